# Throughput of the cipher core beside OpenSSL's libcrypto on the same data.
# Optimised native builds only: sanitizers would distort every figure.
if(NOT WIN32 AND NOT KESTU_SANITIZE)
  find_package(benchmark QUIET)
  find_package(OpenSSL QUIET)
  if(benchmark_FOUND AND OpenSSL_FOUND)
    add_executable(cipher_bench cipher_bench.cpp)
    target_link_libraries(cipher_bench PRIVATE kestu_warnings kestu_cipher kestu_host kestu_platform
                                               benchmark::benchmark OpenSSL::Crypto)
  else()
    message(STATUS "cipher_bench skipped: Google Benchmark or OpenSSL not found")
  endif()
endif()
