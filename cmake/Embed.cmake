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

# A program of this build as another program holds it: a copy without
# symbols in the current build folder, copied anew whenever the program is
# rebuilt. Sanitized builds hold the program as built, because their reports
# need its symbols. Sets var to the held file's path; the target
# <target>_held brings the file up to date.
function(sliventa_held_program var target)
  get_target_property(builtDir ${target} BINARY_DIR)
  set(built "${builtDir}/${target}${CMAKE_EXECUTABLE_SUFFIX}")
  if(SLIVENTA_SANITIZE)
    add_custom_target(${target}_held DEPENDS ${target})
    set(${var} "${built}" PARENT_SCOPE)
    return()
  endif()
  set(held "${CMAKE_CURRENT_BINARY_DIR}/held/${target}${CMAKE_EXECUTABLE_SUFFIX}")
  file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/held")
  add_custom_command(OUTPUT "${held}"
    COMMAND "${CMAKE_STRIP}" --strip-all -o "${held}" "${built}"
    DEPENDS ${target}
    COMMENT "Stripping ${target} to be held"
    VERBATIM)
  add_custom_target(${target}_held DEPENDS "${held}")
  set(${var} "${held}" PARENT_SCOPE)
endfunction()
