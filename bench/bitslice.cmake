# The bitsliced DES engine alone, each code path beside OpenSSL's
# DES_ecb_encrypt. Optimised native builds only.
if(NOT WIN32 AND NOT KESTU_SANITIZE)
  find_package(OpenSSL QUIET)
  if(OpenSSL_FOUND)
    add_executable(bitslice_bench bitslice_bench.cpp)
    target_link_libraries(bitslice_bench PRIVATE kestu_warnings kestu_cipher_bitslice kestu_cipher kestu_host
                                                 kestu_platform OpenSSL::Crypto)
  else()
    message(STATUS "bitslice_bench skipped: OpenSSL not found")
  endif()
endif()
