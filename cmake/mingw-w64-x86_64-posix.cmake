# CMake toolchain: Debian 12's MinGW-w64 compilers for 64-bit Windows, with POSIX threads (the default
# "win32" thread model lacks std::mutex and std::thread).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   /usr/bin/${TOOLCHAIN_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER /usr/bin/${TOOLCHAIN_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  /usr/bin/${TOOLCHAIN_PREFIX}-windres)
set(CMAKE_AR           /usr/bin/${TOOLCHAIN_PREFIX}-gcc-ar-posix)
set(CMAKE_RANLIB       /usr/bin/${TOOLCHAIN_PREFIX}-gcc-ranlib-posix)

# The libraries scripts/windows-deps.sh builds into its cache (Qt, libjpeg-turbo, giflib) are searched
# beside MinGW's own.
if(DEFINED ENV{DRIVANE_WINDOWS_CACHE})
  set(DRIVANE_WINDOWS_CACHE "$ENV{DRIVANE_WINDOWS_CACHE}")
else()
  set(DRIVANE_WINDOWS_CACHE "$ENV{HOME}/.cache/drivane-windows")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX} "${DRIVANE_WINDOWS_CACHE}/qt6.4.2-mingw64/prefix"
                         "${DRIVANE_WINDOWS_CACHE}/jpeg-gif")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
