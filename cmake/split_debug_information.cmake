# kestu_split_debug_information(TARGET FILE_NAME): after each link of a
# Windows binary, its debug information moves into FILE_NAME.debug beside it,
# which a debug link in the binary names (with its checksum). So the file the
# tests run is the file users get, and a debugger given both finds the
# symbols. FILE_NAME is the binary's name in the build folder.
function(kestu_split_debug_information target file_name)
  if(NOT CMAKE_OBJCOPY OR NOT CMAKE_STRIP)
    message(FATAL_ERROR "objcopy and strip of the MinGW binutils are needed")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${CMAKE_STRIP} --strip-all $<TARGET_FILE:${target}>
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug $<TARGET_FILE:${target}>
    BYPRODUCTS ${CMAKE_BINARY_DIR}/${file_name}.debug
    VERBATIM)
endfunction()
