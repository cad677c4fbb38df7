# Encryption when the stream component loses the text: one program, run
# where every conversion comes back empty in three ways.
add_executable(encryption-lost-text-test encryption_lost_text_test.cpp)
target_link_libraries(encryption-lost-text-test PRIVATE kestu_warnings GTest::gtest_main kestu_box_watcher)
add_dependencies(encryption-lost-text-test Kestu kestu-stream-standin)

# The stand-in registered, but its "Read" refuses every call.
add_test(NAME encryption-lost-text-read-fails-test COMMAND encryption-lost-text-test)
set_tests_properties(encryption-lost-text-read-fails-test PROPERTIES
  ENVIRONMENT "KESTU_STREAM_STANDIN_FAIL=Read")
# The stand-in registered, its DLL disabled: the component cannot be created.
add_test(NAME encryption-lost-text-stream-disabled-test COMMAND encryption-lost-text-test)
set_tests_properties(encryption-lost-text-stream-disabled-test PROPERTIES
  ENVIRONMENT "WINEDLLOVERRIDES=kestu-stream-standin=d")
# No stand-in: Wine's own component answers no member by name.
add_test(NAME encryption-lost-text-without-stream-test COMMAND encryption-lost-text-test)
set_tests_properties(encryption-lost-text-without-stream-test PROPERTIES
  ENVIRONMENT "KESTU_STANDINS=none;KESTU_WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix-nostream"
  FIXTURES_REQUIRED nostream-prefix)

# The converter itself when "Read" fails: every result empty.
add_test(NAME charset-converter-read-fails-test COMMAND charset-converter-test --gtest_filter=WithoutStream*)
set_tests_properties(charset-converter-read-fails-test PROPERTIES
  ENVIRONMENT "KESTU_STREAM_STANDIN_FAIL=Read")
