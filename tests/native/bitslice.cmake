# The bitsliced DES engine of the server side, every code path, against the
# published known answers, OpenSSL's libcrypto and the plugin's own engine.
find_package(OpenSSL REQUIRED)
kestu_add_test(bitslice-test
  SOURCES bitslice_test.cpp cipher_test_support.cpp
  LIBRARIES kestu_cipher_bitslice kestu_cipher kestu_host kestu_platform OpenSSL::Crypto)
target_compile_definitions(bitslice-test PRIVATE KESTU_TEST_OPENSSL
  KESTU_DES_KNOWN_ANSWERS="${KESTU_TEST_DATA}/des-known-answers.tsv")

# The committed circuit header is what its generator makes from the tables.
find_program(KESTU_PYTHON3 python3 REQUIRED)
set(kestu_circuit_generator ${CMAKE_SOURCE_DIR}/kestu_cipher/bitslice/generator/make_sbox_circuits.py)
add_test(NAME bitslice-generator-run
  COMMAND ${KESTU_PYTHON3} ${kestu_circuit_generator}
          --output ${CMAKE_CURRENT_BINARY_DIR}/des_sbox_circuits.h)
set_tests_properties(bitslice-generator-run PROPERTIES FIXTURES_SETUP kestu_regenerated_circuits)
add_test(NAME bitslice-generator-test
  COMMAND ${CMAKE_COMMAND} -E compare_files ${CMAKE_CURRENT_BINARY_DIR}/des_sbox_circuits.h
          ${CMAKE_SOURCE_DIR}/kestu_cipher/bitslice/des_sbox_circuits.h)
set_tests_properties(bitslice-generator-test PROPERTIES FIXTURES_REQUIRED kestu_regenerated_circuits)
