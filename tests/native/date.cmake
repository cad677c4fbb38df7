# The date command's text, built from its own sources with the host helpers.
kestu_add_test(date-command-test
  SOURCES date_command_test.cpp ${CMAKE_SOURCE_DIR}/commands/date_command.cpp
  LIBRARIES kestu_host kestu_platform)
