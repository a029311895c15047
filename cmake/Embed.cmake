# Holds a file's bytes inside a target, readable through the symbols
# <symbol>_start and <symbol>_end (extern "C" const unsigned char[]).
function(sliventa_embed target symbol file)
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.S")
  file(WRITE "${asm}.in"
"    .section .rodata.${symbol},\"a\",@progbits
    .global ${symbol}_start
    .global ${symbol}_end
    .balign 16
${symbol}_start:
    .incbin \"${file}\"
${symbol}_end:
    .byte 0
    .section .note.GNU-stack,\"\",@progbits
")
  configure_file("${asm}.in" "${asm}" COPYONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${file}")
  target_sources(${target} PRIVATE "${asm}")
endfunction()
