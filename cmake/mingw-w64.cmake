# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which
# std::thread needs): Trevo's programs and tests, GoogleTest, and Qt itself. The compiler's
# runtime (libstdc++, libgcc, winpthread) stays in its DLLs, which Qt's DLLs and the
# programs share; they are copied beside the programs (scripts/windows-dlls).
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

# A Qt for mingw (TREVO_WINDOWS_QT, the prefix scripts/setup-windows-qt prints) is searched
# like the target's own tree.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TREVO_WINDOWS_QT)
if(TREVO_WINDOWS_QT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TREVO_WINDOWS_QT})
  list(APPEND CMAKE_PREFIX_PATH ${TREVO_WINDOWS_QT})
endif()
