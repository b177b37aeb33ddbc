# The WebAssembly System Interface, as CMake's own platform files describe
# a system: static libraries only, and the program's tests know it by WASI.
set(WASI 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(CMAKE_STATIC_LIBRARY_PREFIX lib)
set(CMAKE_STATIC_LIBRARY_SUFFIX .a)
set(CMAKE_FIND_LIBRARY_PREFIXES lib)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set_property(GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS FALSE)
# Libraries are looked for at the top of each CMAKE_FIND_ROOT_PATH folder:
# its include/ and lib/.
set(CMAKE_SYSTEM_PREFIX_PATH /)
