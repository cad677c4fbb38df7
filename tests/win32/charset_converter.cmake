# The converter linked in directly (it is not exported from the plugin).
# ConverterSteps records its member calls on an object of the test's own.
# One program, two runs: with the stand-in stream component registered, and
# in a prefix of its own where no usable component exists.
add_executable(charset-converter-test charset_converter_test.cpp charset_converter_steps_test.cpp)
target_link_libraries(charset-converter-test PRIVATE kestu_warnings GTest::gtest_main kestu_transport
                                                     kestu_platform)
if(TARGET kestu-stream-standin)
  add_dependencies(charset-converter-test kestu-stream-standin)
endif()

add_test(NAME charset-converter-test COMMAND charset-converter-test --gtest_filter=-WithoutStream*)
# Wine's own "Adodb.Stream" answers no member by name; with its DLL disabled
# the component cannot even be created. Both must leave every result empty.
add_test(NAME charset-converter-without-stream-test
         COMMAND charset-converter-test --gtest_filter=WithoutStream*)
set_tests_properties(charset-converter-without-stream-test PROPERTIES
  ENVIRONMENT "KESTU_STANDINS=none;KESTU_WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix-nostream")
add_test(NAME charset-converter-stream-disabled-test
         COMMAND charset-converter-test --gtest_filter=WithoutStream*)
set_tests_properties(charset-converter-stream-disabled-test PROPERTIES
  ENVIRONMENT "KESTU_STANDINS=none;KESTU_WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix-nostream;WINEDLLOVERRIDES=msado15=d")

# The prefix without a stream component is stopped after its last user.
add_test(NAME nostream-prefix-stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run --stop)
set_tests_properties(nostream-prefix-stop PROPERTIES
  ENVIRONMENT "KESTU_WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix-nostream" FIXTURES_CLEANUP nostream-prefix)
set_tests_properties(charset-converter-without-stream-test charset-converter-stream-disabled-test PROPERTIES
  FIXTURES_REQUIRED nostream-prefix)
