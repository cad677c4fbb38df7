# Hostile and large input for the portable code; OpenSSL is the DES oracle.
find_package(OpenSSL REQUIRED)
kestu_add_test(hostile-input-test
  SOURCES hostile_test.cpp
  LIBRARIES kestu_commands kestu_cipher_core kestu_host kestu_platform OpenSSL::Crypto)
