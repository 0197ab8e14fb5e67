# Cross-builds the core and its tests for 64-bit Windows with Debian's mingw-w64 (the posix
# thread model, which std::thread needs). The runtime is linked statically so that the
# .exe files run under wine, or on Windows, without the compiler's DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TREVO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TREVO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TREVO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TREVO_MINGW_TRIPLET}-windres)

# Look for libraries and headers only in the target's tree; run programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TREVO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread inside the executable.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
