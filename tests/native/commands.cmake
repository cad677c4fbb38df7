# The portable pieces of the Encryption and Decryption commands, compiled in
# by themselves so the test does not depend on the other commands' needs.
kestu_add_test(commands-text-test
  SOURCES commands_text_test.cpp
          ${CMAKE_SOURCE_DIR}/commands/parameter_text.cpp
          ${CMAKE_SOURCE_DIR}/commands/percent_escape.cpp)
