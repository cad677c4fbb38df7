# Agreement of the companion tool with the plugin itself, byte for byte:
# prepare (native tool, on the build machine) -> producer (Kestu.dll and the
# Windows library, under Wine) -> compare (both, and the Windows tool).
set(KESTU_NATIVE_CIPHER_TOOL ${CMAKE_SOURCE_DIR}/build/native/kestu-cipher
    CACHE FILEPATH "The native build's kestu-cipher, the other side of the agreement tests")
find_program(KESTU_PYTHON3 python3 REQUIRED)
set(kestu_agreement_work ${CMAKE_CURRENT_BINARY_DIR}/kestu-cipher-agreement)
set(kestu_agreement_script ${CMAKE_CURRENT_SOURCE_DIR}/kestu_cipher_agreement.py)

add_executable(kestu-cipher-agreement-producer kestu_cipher_agreement_producer.cpp)
target_link_libraries(kestu-cipher-agreement-producer PRIVATE kestu_warnings kestu_cipher)
add_dependencies(kestu-cipher-agreement-producer Kestu kestu-cipher)
if(TARGET kestu-stream-standin)
  add_dependencies(kestu-cipher-agreement-producer kestu-stream-standin)
endif()

add_test(NAME kestu-cipher-agreement-prepare
  COMMAND ${KESTU_PYTHON3} ${kestu_agreement_script} prepare
          --native ${KESTU_NATIVE_CIPHER_TOOL} --work ${kestu_agreement_work})
set_tests_properties(kestu-cipher-agreement-prepare PROPERTIES FIXTURES_SETUP kestu_cipher_cases)

# Wine maps the Linux root to drive Z:.
add_test(NAME kestu-cipher-agreement-producer
  COMMAND kestu-cipher-agreement-producer Z:${kestu_agreement_work}/cases.tsv Z:${kestu_agreement_work}/results.tsv)
set_tests_properties(kestu-cipher-agreement-producer PROPERTIES
  FIXTURES_REQUIRED kestu_cipher_cases FIXTURES_SETUP kestu_cipher_results)

add_test(NAME kestu-cipher-agreement-test
  COMMAND ${KESTU_PYTHON3} ${kestu_agreement_script} compare
          --native ${KESTU_NATIVE_CIPHER_TOOL} --work ${kestu_agreement_work}
          --windows-tool $<TARGET_FILE:kestu-cipher> --wine-run ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(kestu-cipher-agreement-test PROPERTIES FIXTURES_REQUIRED kestu_cipher_results)

# The Windows library's own conversions, without the plugin.
kestu_add_test(kestu-cipher-windows-test
  SOURCES kestu_cipher_windows_test.cpp
  LIBRARIES kestu_cipher)
