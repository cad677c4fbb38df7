# The server side's table-driven conversions against the library's current
# converters and codec, input for input.
kestu_add_test(fast-text-charset-test
  SOURCES fast_text_charset_test.cpp
  LIBRARIES kestu_cipher_fast_text kestu_companion)

kestu_add_test(fast-text-codec-test
  SOURCES fast_text_codec_test.cpp
  LIBRARIES kestu_cipher_fast_text kestu_companion)
