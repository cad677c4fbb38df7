# The table-driven conversions against the Windows build's code-page
# converters, with the same exhaustive cases as natively; the codec and the
# escapes on the 32-bit build's word-at-a-time paths.
set(kestu_fast_text_tests ${CMAKE_SOURCE_DIR}/tests/native)
kestu_add_test(fast-text-charset-test
  SOURCES ${kestu_fast_text_tests}/fast_text_charset_test.cpp
  LIBRARIES kestu_cipher_fast_text kestu_companion)

kestu_add_test(fast-text-codec-test
  SOURCES ${kestu_fast_text_tests}/fast_text_codec_test.cpp
  LIBRARIES kestu_cipher_fast_text kestu_companion)
