# Cross-compiling for Windows x86_64 with Debian's MinGW-w64 (the -posix compilers, whose C++
# library has std::thread and std::mutex). Qt for MinGW is built with this same file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)
set(CMAKE_AR /usr/bin/${TOOLCHAIN_PREFIX}-ar)
set(CMAKE_RANLIB /usr/bin/${TOOLCHAIN_PREFIX}-ranlib)
set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The cross-built Qt, where the program's build names it (the windows preset: the prebuilt one at
# /opt/qt6-mingw-w64). Qt's own build uses this file without it.
if(TARVELO_QT_MINGW)
    list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARVELO_QT_MINGW)
    list(PREPEND CMAKE_FIND_ROOT_PATH ${TARVELO_QT_MINGW})
    list(PREPEND CMAKE_PREFIX_PATH ${TARVELO_QT_MINGW}/lib/cmake)
endif()
