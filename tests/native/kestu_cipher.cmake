find_package(OpenSSL REQUIRED)

# The companion library's C interface, against an OpenSSL oracle.
kestu_add_test(kestu-cipher-api-test
  SOURCES kestu_cipher_api_test.cpp
  LIBRARIES kestu_cipher OpenSSL::Crypto)

# Key contexts, flags, strict and lenient decryption, error details, batches, threads.
kestu_add_test(kestu-cipher-key-test
  SOURCES kestu_cipher_key_test.cpp
  LIBRARIES kestu_cipher OpenSSL::Crypto)

# The tool's command line, input modes, error paths and exit codes.
add_test(NAME kestu-cipher-tool-test
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/kestu_cipher_tool_test.py $<TARGET_FILE:kestu-cipher>)

# The header from plain C (linked by the C++ driver for the library's runtime).
add_executable(kestu-cipher-c-test kestu_cipher_c_test.c)
target_link_libraries(kestu-cipher-c-test PRIVATE kestu_cipher)
target_compile_options(kestu-cipher-c-test PRIVATE -std=c99 -Wall -Wextra -pedantic -Werror)
set_target_properties(kestu-cipher-c-test PROPERTIES LINKER_LANGUAGE CXX)
add_test(NAME kestu-cipher-c-test COMMAND kestu-cipher-c-test)

# A failed allocation inside the library, as a status. The cipher core is
# built without exceptions, so the temporaries its frames hold when a request
# fails are not released on the way out (LeakSanitizer reports them): leak
# checking is off for this program alone.
kestu_add_test(kestu-cipher-oom-test
  SOURCES kestu_cipher_oom_test.cpp
  LIBRARIES kestu_cipher
  ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
