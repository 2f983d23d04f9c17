# Cross-building the Windows programs on Debian with MinGW-w64:
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The posix flavour of the compiler gives std::thread and the rest of the
# C++ library in full. The tests run under Wine (ctest prefixes them with it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VANTRY_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VANTRY_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VANTRY_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VANTRY_MINGW_TRIPLE}-windres)

# Headers and libraries only from the MinGW tree (and from prefixes given on
# the command line, such as a cross-built GoogleTest); programs from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VANTRY_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VANTRY_WINE NAMES wine wine64)
if(VANTRY_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTRY_WINE})
endif()
