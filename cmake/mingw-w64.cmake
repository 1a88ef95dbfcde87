# Cross-builds the core, trackmint-cli, the desktop program trackmint.exe
# (win32/) and their tests for 64-bit Windows with Debian's mingw-w64 (the
# POSIX-threads flavour, which has std::thread), and runs the results under
# wine64:
#   cmake --preset mingw   (or -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#                           -DTRACKMINT_BENCH=OFF)
set(CMAKE_SYSTEM_NAME Windows)

# No Qt for Windows here: the desktop program is the native one.
set(TRACKMINT_GUI OFF CACHE BOOL "Build the Qt desktop program")
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TRACKMINT_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TRACKMINT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRACKMINT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TRACKMINT_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TRACKMINT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The run time linked in, so that an .exe runs on its own: no libstdc++,
# libgcc or winpthread DLL to ship or to find.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Header-only libraries are the same for every target: take the host's, but
# through a folder of their own, so that the rest of /usr/include (glibc's
# headers) never comes before mingw-w64's.
set(CLI11_DIR ${CMAKE_CURRENT_LIST_DIR}/host-headers CACHE PATH "")
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/host-headers CACHE PATH "")

# Test discovery and CTest run the Windows programs under wine64, in a wine
# prefix of the build's own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wine)
