# The in-process COM server both stand-in DLLs are built on: the class
# factory, DllGetClassObject and DllCanUnloadNow, and the objects' IUnknown.
add_library(kestu_com_server OBJECT ${CMAKE_CURRENT_LIST_DIR}/com-server/in_process_server.cpp)
target_link_libraries(kestu_com_server PUBLIC kestu_warnings ole32 oleaut32 uuid)
target_compile_definitions(kestu_com_server PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX)
