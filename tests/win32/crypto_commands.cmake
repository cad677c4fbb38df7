# The Encryption and Decryption handlers through the plugin's registry.
add_executable(crypto-commands-test crypto_commands_test.cpp)
target_link_libraries(crypto-commands-test PRIVATE kestu_warnings GTest::gtest_main kestu_box_watcher)
add_dependencies(crypto-commands-test Kestu)
if(TARGET kestu-stream-standin)
  add_dependencies(crypto-commands-test kestu-stream-standin)
endif()
add_test(NAME crypto-commands-test COMMAND crypto-commands-test --gtest_filter=-*WithoutStream*)
# No usable stream component: Wine's own answers no member by name.
add_test(NAME crypto-commands-without-stream-test COMMAND crypto-commands-test --gtest_filter=*WithoutStream*)
set_tests_properties(crypto-commands-without-stream-test PROPERTIES
  ENVIRONMENT "KESTU_STANDINS=none;KESTU_WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix-nostream")
set_tests_properties(crypto-commands-without-stream-test PROPERTIES FIXTURES_REQUIRED nostream-prefix)

# The independent check: the calls run under Wine, the expected values come
# from OpenSSL and Python on the build machine.
add_executable(crypto-commands-batch crypto_commands_batch.cpp)
target_link_libraries(crypto-commands-batch PRIVATE kestu_warnings kestu_box_watcher)
add_dependencies(crypto-commands-batch Kestu)
if(TARGET kestu-stream-standin)
  add_dependencies(crypto-commands-batch kestu-stream-standin)
endif()
find_program(KESTU_PYTHON3 python3 REQUIRED)
add_test(NAME crypto-commands-oracle-test
         COMMAND ${KESTU_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/crypto_commands_oracle.py
                 --runner ${CMAKE_CROSSCOMPILING_EMULATOR} --program $<TARGET_FILE:crypto-commands-batch>)
