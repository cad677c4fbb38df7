# kestu-cipher.dll beside kestu-cipher.exe: a C program linked with its
# import library runs under Wine, and the DLL exports exactly the header's
# functions and imports Windows system DLLs only.
add_executable(kestu-cipher-dll-consumer ${CMAKE_SOURCE_DIR}/tests/package/consumer/consumer.c)
target_link_libraries(kestu-cipher-dll-consumer PRIVATE kestu_cipher_shared)
add_test(NAME kestu-cipher-dll-consumer COMMAND kestu-cipher-dll-consumer)
# Printed only when every call gave what it should.
set_tests_properties(kestu-cipher-dll-consumer PROPERTIES
  PASS_REGULAR_EXPRESSION "plain Base64: kWVt680pydfvMa8QdDmJ9g==\r?\nversion ${PROJECT_VERSION}\r?\n")

find_program(KESTU_PYTHON3 python3 REQUIRED)
add_test(NAME kestu-cipher-dll-exports
  COMMAND ${KESTU_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/kestu_cipher_dll_exports.py ${CMAKE_OBJDUMP}
          $<TARGET_FILE:kestu_cipher_shared> ${CMAKE_SOURCE_DIR}/kestu_cipher/kestu_cipher.h)
