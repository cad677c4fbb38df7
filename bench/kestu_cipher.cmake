# kestu-cipher on a 100 MiB file of lines, beside openssl enc plus base64.
# Optimised native builds only: `cmake --build build/bench --target kestu-cipher-bench`.
if(NOT WIN32 AND NOT KESTU_SANITIZE)
  add_custom_target(kestu-cipher-bench
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/kestu_cipher_bench.sh $<TARGET_FILE:kestu-cipher>
            ${CMAKE_BINARY_DIR}/kestu-cipher-bench 100
    DEPENDS kestu-cipher
    USES_TERMINAL
    VERBATIM)
endif()
