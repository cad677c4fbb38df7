# The cipher core on random well-formed and malformed inputs, checked by a
# Python script against hashlib, base64, the openssl command line and its own
# transcription of the lenient decoding rules.
add_executable(cipher-oracle-driver cipher_oracle_driver.cpp)
target_link_libraries(cipher-oracle-driver PRIVATE kestu_warnings kestu_cipher_core kestu_direct_exports kestu_host kestu_platform)
add_test(NAME cipher-oracle-test
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/cipher_oracle.py $<TARGET_FILE:cipher-oracle-driver>)
