# 64-bit Windows: the server side only (the plugin is a 32-bit DLL).
set(KESTU_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
