kestu_add_test(commands-text-test
  SOURCES commands_text_test.cpp
  LIBRARIES kestu_commands kestu_host kestu_platform)
