# Cross-compiles for Windows with the posix-thread MinGW compilers of
# KESTU_MINGW_TRIPLET (the win32-thread ones have no std::mutex); included by
# the toolchain file of each width.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${KESTU_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTU_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KESTU_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KESTU_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Windows test programs run under Wine through the project's runner, which
# picks the prefix of the program's width.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
