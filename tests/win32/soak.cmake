# The soak and leak test: a plain program without GoogleTest and with the
# system's printf, stripped, because the own-file digest command hashes the
# calling program's file on every call.
add_executable(soak-test soak_test.cpp)
target_compile_definitions(soak-test PRIVATE __USE_MINGW_ANSI_STDIO=0)
target_link_libraries(soak-test PRIVATE kestu_warnings psapi user32 ole32)
target_link_options(soak-test PRIVATE -s)
add_dependencies(soak-test Kestu kestu-stream-standin kestu-script-standin)

# A prefix of its own, where the script control stand-in answers the
# processor-id query: under Wine every fresh query through the real script
# control and WMI starts a surrogate process that never ends, and the load
# cycles make a thousand of them. The last entry stops the prefix.
set(kestu_soak_prefix ${CMAKE_BINARY_DIR}/wine-prefix-soak)
add_test(NAME soak-test COMMAND soak-test)
set_tests_properties(soak-test PROPERTIES
  ENVIRONMENT "KESTU_WINEPREFIX=${kestu_soak_prefix};KESTU_STANDINS=stream script;KESTU_SCRIPT_STANDIN_RESULT=text:42464542464246463030303330364333"
  FIXTURES_REQUIRED soak-prefix)
# Load cycles past the process's 1088 thread-local storage indexes.
add_test(NAME soak-load-cycles-test COMMAND soak-test --tls)
set_tests_properties(soak-load-cycles-test PROPERTIES
  ENVIRONMENT "KESTU_WINEPREFIX=${kestu_soak_prefix};KESTU_STANDINS=stream script"
  FIXTURES_REQUIRED soak-prefix)
add_test(NAME soak-prefix-stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run --stop)
set_tests_properties(soak-prefix-stop PROPERTIES
  ENVIRONMENT KESTU_WINEPREFIX=${kestu_soak_prefix} FIXTURES_CLEANUP soak-prefix)
