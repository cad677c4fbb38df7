# The bitsliced DES engine as the Windows tool builds it (32-bit), every code
# path the processor has: the native test program without its OpenSSL cases.
# Wine maps the Linux root to drive Z:.
kestu_add_test(bitslice-windows-test
  SOURCES ${CMAKE_SOURCE_DIR}/tests/native/bitslice_test.cpp
  LIBRARIES kestu_cipher_bitslice kestu_cipher kestu_host kestu_platform)
target_compile_definitions(bitslice-windows-test PRIVATE
  KESTU_DES_KNOWN_ANSWERS="Z:${KESTU_TEST_DATA}/des-known-answers.tsv")
