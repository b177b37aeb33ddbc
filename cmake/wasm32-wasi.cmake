# WebAssembly build for WASI with Debian's clang-16, wasi-libc and the
# wasm32 libc++ (scripts/build_wasm installs them). That libc++ is built
# without exceptions, and so is everything here: a raised error ends the
# program where it is raised (src/base/failure.h).
set(CMAKE_SYSTEM_NAME WASI)  # described in Platform/WASI.cmake beside this file
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_C_COMPILER clang-16)
set(CMAKE_CXX_COMPILER clang++-16)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# Only the WASI headers: without -nostdlibinc a header that WASI lacks would
# be found among the host's own in /usr/include.
set(CMAKE_CXX_FLAGS_INIT
    "-fno-exceptions -nostdlibinc -isystem /usr/include/wasm32-wasi/c++/v1 -isystem /usr/include/wasm32-wasi")
set(CMAKE_C_FLAGS_INIT "-nostdlibinc -isystem /usr/include/wasm32-wasi")
# The link sees the compile flags too, and clang warns of the include ones.
# The stack is Linux's usual 8 MiB rather than wasm-ld's 64 KiB: the block
# decoder keeps its tables there.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wno-unused-command-line-argument -Wl,-z,stack-size=8388608")
# WASI's own libraries, and giflib as scripts/wasm_deps builds it (the wasm
# preset names its folder).
set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi ${DEBUNDLE_WASM_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
