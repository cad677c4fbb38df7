# The cipher core against published vectors and OpenSSL's libcrypto.
find_package(OpenSSL REQUIRED)
kestu_add_test(cipher-test
  SOURCES cipher_des_test.cpp cipher_md5_test.cpp cipher_base64_test.cpp cipher_text_test.cpp
          cipher_test_support.cpp
  LIBRARIES kestu_cipher_core kestu_direct_exports kestu_host kestu_platform OpenSSL::Crypto GTest::gmock)
target_compile_definitions(cipher-test PRIVATE
  KESTU_DES_KNOWN_ANSWERS="${KESTU_TEST_DATA}/des-known-answers.tsv")
