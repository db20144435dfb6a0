# Cross-building for 64-bit Windows with Debian's mingw-w64 (the -posix compilers, whose C++ library
# has std::thread). The third-party libraries come from scripts/windows-deps.sh, which builds them
# into KEL_WINDOWS_DEPS (build/windows-deps/prefix unless named otherwise); that folder and the
# compiler's own are the only places libraries and headers are looked for, never /usr/include.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KEL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KEL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KEL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KEL_MINGW}-windres)
set(CMAKE_AR ${KEL_MINGW}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${KEL_MINGW}-ranlib CACHE FILEPATH "")

if(NOT KEL_WINDOWS_DEPS)
  if(DEFINED ENV{KEL_WINDOWS_DEPS})
    set(KEL_WINDOWS_DEPS $ENV{KEL_WINDOWS_DEPS})
  else()
    get_filename_component(KEL_WINDOWS_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps/prefix ABSOLUTE)
  endif()
endif()
set(KEL_WINDOWS_DEPS ${KEL_WINDOWS_DEPS} CACHE PATH "Windows libraries built by scripts/windows-deps.sh")
# try_compile projects get the same folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KEL_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH ${KEL_WINDOWS_DEPS} /usr/${KEL_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest runs the Windows programs under Wine (scripts/wine.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine.sh)
