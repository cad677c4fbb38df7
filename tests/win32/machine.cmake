# The processor-id and own-file digest commands, under Wine.
set(KESTU_MACHINE_PLUGIN_TESTS machine-cpuid-test machine-cpuid-standin-test machine-md5-test)

# Through Wine's own script control; then with the control disabled by an
# override, followed by a process without it, where creation works again.
add_executable(machine-cpuid-test machine_cpuid_test.cpp)
target_link_libraries(machine-cpuid-test PRIVATE kestu_warnings GTest::gtest_main)
add_test(NAME machine-cpuid-test COMMAND machine-cpuid-test --gtest_filter=RealScriptControl.*)
add_test(NAME machine-cpuid-disabled-test
  COMMAND bash -c [[WINEDLLOVERRIDES=msscript.ocx=d "$0" "$1" --gtest_filter=DisabledScriptControl.* &&
                    "$0" "$1" --gtest_filter=RealScriptControl.*]]
          ${CMAKE_SOURCE_DIR}/scripts/wine-run $<TARGET_FILE:machine-cpuid-test>)

# Against the script control stand-in, in a prefix of its own where the
# stand-in is "ScriptControl"; the last test stops that prefix.
kestu_add_test(machine-cpuid-standin-test
  SOURCES machine_cpuid_standin_test.cpp
  ENVIRONMENT KESTU_WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix-script KESTU_STANDINS=script)
add_dependencies(machine-cpuid-standin-test kestu-script-standin)
add_test(NAME machine-cpuid-standin-prefix-stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run --stop)
set_tests_properties(machine-cpuid-standin-prefix-stop PROPERTIES
  ENVIRONMENT KESTU_WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix-script FIXTURES_CLEANUP script-prefix)
set_tests_properties(machine-cpuid-standin-test PROPERTIES FIXTURES_REQUIRED script-prefix)

# The host executable's digest, checked against md5sum by a wrapper that
# also runs the program from a drive root and from a path over 260 bytes.
add_executable(machine-md5-test machine_md5_test.cpp)
target_link_libraries(machine-md5-test PRIVATE kestu_warnings GTest::gtest_main)
add_test(NAME machine-md5-test COMMAND ${CMAKE_CURRENT_LIST_DIR}/machine_md5_run.sh $<TARGET_FILE:machine-md5-test>)

foreach(test IN LISTS KESTU_MACHINE_PLUGIN_TESTS)
  add_dependencies(${test} Kestu)
endforeach()

# Reading and hashing a whole file, on files the test controls.
kestu_add_test(machine-file-digest-test
  SOURCES machine_file_digest_test.cpp ${CMAKE_SOURCE_DIR}/commands/file_digest.cpp
  LIBRARIES kestu_cipher_core kestu_host kestu_platform ole32 oleaut32 uuid)
