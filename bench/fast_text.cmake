# The server side's fast conversions beside the library's current code,
# OpenSSL's Base64 and, where installed, modp_b64 (libmodpbase64-dev).
if(NOT WIN32 AND NOT KESTU_SANITIZE)
  find_package(benchmark QUIET)
  find_package(OpenSSL QUIET)
  if(benchmark_FOUND AND OpenSSL_FOUND)
    add_executable(fast_text_bench fast_text_bench.cpp)
    target_link_libraries(fast_text_bench PRIVATE kestu_warnings kestu_cipher_fast_text kestu_companion
                                                  benchmark::benchmark OpenSSL::Crypto)
    # Looked for at every configure: the package may come and go.
    find_library(KESTU_MODP_B64 modpbase64 NO_CACHE)
    find_path(KESTU_MODP_B64_INCLUDE modp_b64.h NO_CACHE)
    if(KESTU_MODP_B64 AND KESTU_MODP_B64_INCLUDE)
      target_link_libraries(fast_text_bench PRIVATE ${KESTU_MODP_B64})
      target_compile_definitions(fast_text_bench PRIVATE KESTU_BENCH_MODP)
    endif()
  else()
    message(STATUS "fast_text_bench skipped: Google Benchmark or OpenSSL not found")
  endif()
endif()
