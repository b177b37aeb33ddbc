# Cross build for Windows with Debian's MinGW-w64 (the -posix flavour, for
# std::thread and friends), linked statically; programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# MinGW's own libraries, and those that scripts/windows_deps cross-builds
# (the windows preset names its folder).
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${DEBUNDLE_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# pkg-config reads the cross-built libraries' files alone, never the system's.
if(DEBUNDLE_WINDOWS_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} ${DEBUNDLE_WINDOWS_DEPS}/lib/pkgconfig)
endif()
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(ZLIB_USE_STATIC_LIBS ON)  # libz.a, not the import library of zlib1.dll
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
