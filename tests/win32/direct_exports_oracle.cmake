# The direct exports on random texts, keys and malformed cipher texts: the
# calls run under Wine, the expected values come from Python and OpenSSL on
# the build machine (the script is shared with the native cipher check).
add_executable(direct-exports-oracle-driver direct_exports_oracle_driver.cpp)
target_link_libraries(direct-exports-oracle-driver PRIVATE kestu_warnings)
add_dependencies(direct-exports-oracle-driver Kestu)
find_program(KESTU_PYTHON3 python3 REQUIRED)
add_test(NAME direct-exports-oracle-test
  COMMAND ${KESTU_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/native/cipher_oracle.py --exports-only
          --runner ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:direct-exports-oracle-driver>)
set_tests_properties(direct-exports-oracle-test PROPERTIES ENVIRONMENT "KESTU_STANDINS=none")
