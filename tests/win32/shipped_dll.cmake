# Kestu.dll as users get it, read from its PE tables on the build machine:
# its imports, its nine exports, no debug sections but a link to
# Kestu.dll.debug.
find_program(KESTU_PYTHON3 python3 REQUIRED)
add_test(NAME shipped-dll-test
         COMMAND ${KESTU_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/shipped_dll_test.py $<TARGET_FILE:Kestu>)

# scripts/package on this build's DLL.
add_test(NAME package-test
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
