# The companion cipher library (libkestu-cipher.a, C header kestu_cipher.h)
# and the kestu-cipher tool: the plugin's own cipher core with the command
# and raw forms around it, for programs outside the plugin.
set(kestu_companion_dir ${CMAKE_CURRENT_SOURCE_DIR}/kestu-cipher)

if(WIN32)
  set(kestu_companion_charset ${kestu_companion_dir}/charset_win32.cpp)
else()
  set(kestu_companion_charset ${kestu_companion_dir}/charset_iconv.cpp)
endif()

add_library(kestu_companion_core OBJECT
  ${kestu_companion_dir}/forms.cpp
  ${kestu_companion_dir}/quiet_message_pump.cpp
  ${kestu_companion_dir}/requests.cpp
  ${kestu_companion_charset})
target_link_libraries(kestu_companion_core PRIVATE kestu_product)

# The C boundary catches std::bad_alloc, so it alone is built with exceptions.
add_library(kestu_companion_api OBJECT ${kestu_companion_dir}/c_api.cpp)
target_link_libraries(kestu_companion_api PRIVATE kestu_warnings)

# One archive with the core's objects; a program links only the members it
# needs. The platform's message pump is left out for the library's own.
add_library(kestu_companion STATIC
  $<TARGET_OBJECTS:kestu_companion_api>
  $<TARGET_OBJECTS:kestu_companion_core>
  $<TARGET_OBJECTS:kestu_cipher>
  $<TARGET_OBJECTS:kestu_commands>
  $<TARGET_OBJECTS:kestu_host>
  $<FILTER:$<TARGET_OBJECTS:kestu_platform>,EXCLUDE,message_pump>)
set_target_properties(kestu_companion PROPERTIES OUTPUT_NAME kestu-cipher)
target_include_directories(kestu_companion INTERFACE ${kestu_companion_dir})

add_executable(kestu-cipher
  ${kestu_companion_dir}/cli/main.cpp
  ${kestu_companion_dir}/cli/line_reader.cpp
  ${kestu_companion_dir}/cli/options.cpp)
target_link_libraries(kestu-cipher PRIVATE kestu_product kestu_companion)
