# Holds a file's bytes inside a target, readable through the symbols
# <symbol>_start and <symbol>_end (extern "C" const unsigned char[]).
# The section directives differ by object format: COFF on Windows (mingw's
# assembler knows no ELF section types, and there is no GNU-stack note).
function(sliventa_embed target symbol file)
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.S")
  if(WIN32)
    set(sectionLine "    .section .rdata\$${symbol},\"dr\"")
    set(stackNote "")
  else()
    set(sectionLine "    .section .rodata.${symbol},\"a\",@progbits")
    set(stackNote "    .section .note.GNU-stack,\"\",@progbits\n")
  endif()
  file(WRITE "${asm}.in"
"${sectionLine}
    .global ${symbol}_start
    .global ${symbol}_end
    .balign 16
${symbol}_start:
    .incbin \"${file}\"
${symbol}_end:
    .byte 0
${stackNote}")
  configure_file("${asm}.in" "${asm}" COPYONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${file}")
  target_sources(${target} PRIVATE "${asm}")
endfunction()
