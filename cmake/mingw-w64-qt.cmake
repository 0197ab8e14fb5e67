# Cross-builds Qt itself, and programs that use the Qt DLLs, for 64-bit Windows with
# Debian's mingw-w64 (posix threads). Unlike mingw-w64.cmake the compiler's runtime stays in
# its DLLs, which Qt's DLLs and the programs then share.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TREVO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TREVO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TREVO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TREVO_MINGW_TRIPLET}-windres)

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
