find_package(OpenSSL REQUIRED)

# The companion library's C interface, against an OpenSSL oracle.
kestu_add_test(kestu-cipher-api-test
  SOURCES kestu_cipher_api_test.cpp
  LIBRARIES kestu_companion OpenSSL::Crypto)

# The tool's command line, input modes, error paths and exit codes.
add_test(NAME kestu-cipher-tool-test
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/kestu_cipher_tool_test.py $<TARGET_FILE:kestu-cipher>)
