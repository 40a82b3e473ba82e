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

# The libraries scripts/windows-deps.sh builds into its cache (Qt, libjpeg-turbo, giflib, the PNG, WebP and
# HEIF decoders) are searched
# beside MinGW's own.
if(DEFINED ENV{DRIVANE_WINDOWS_CACHE})
  set(DRIVANE_WINDOWS_CACHE "$ENV{DRIVANE_WINDOWS_CACHE}")
else()
  set(DRIVANE_WINDOWS_CACHE "$ENV{HOME}/.cache/drivane-windows")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX} "${DRIVANE_WINDOWS_CACHE}/qt6.4.2-mingw64/prefix"
                         "${DRIVANE_WINDOWS_CACHE}/jpeg-gif" "${DRIVANE_WINDOWS_CACHE}/image-libs")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config (libwebp, libheif) answers from the cache's files and MinGW's own, never from the build machine's
# Linux libraries; with --static, as every library in the cache is a static archive whose own dependencies
# (libheif's libde265, dav1d and C++ runtime) the program must link too.
set(ENV{PKG_CONFIG_LIBDIR} "${DRIVANE_WINDOWS_CACHE}/image-libs/lib/pkgconfig:/usr/${TOOLCHAIN_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_ARGN --static CACHE STRING "Arguments to supply to pkg-config")
# MinGW's zlib package also has an import library for a zlib1.dll that drivane.exe does not ship beside it:
# libpng's zlib is the static archive.
set(ZLIB_LIBRARY /usr/${TOOLCHAIN_PREFIX}/lib/libz.a CACHE FILEPATH "zlib, static")

# Links with lld where it is installed (about ten times faster with the static Qt); DRIVANE_MINGW_LLD=OFF keeps
# GNU ld.
option(DRIVANE_MINGW_LLD "Link the Windows programs with lld" ON)
find_program(DRIVANE_LLD_PROGRAM ld.lld)
if(DRIVANE_MINGW_LLD AND DRIVANE_LLD_PROGRAM)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-wrapper ${CMAKE_CURRENT_LIST_DIR}/mingw-lld-wrapper.sh,${DRIVANE_LLD_PROGRAM}")
  set(CMAKE_SHARED_LINKER_FLAGS_INIT "${CMAKE_EXE_LINKER_FLAGS_INIT}")
  set(CMAKE_MODULE_LINKER_FLAGS_INIT "${CMAKE_EXE_LINKER_FLAGS_INIT}")
endif()
