# The Windows build (cross-built with cmake/windows-toolchain.cmake, preset `windows`): the
# third-party libraries come as static libraries from KEL_WINDOWS_DEPS (scripts/windows-deps.sh) and
# take the names the Linux build gets from pkg-config, so the layers link them the same way. The
# program and the tests link everything statically: the program folder then holds kelantra.exe and
# nothing else of ours, and the result imports only Windows system libraries.
if(NOT EXISTS ${KEL_WINDOWS_DEPS}/lib/libsodium.a)
  message(FATAL_ERROR "Windows libraries not found in ${KEL_WINDOWS_DEPS}: run scripts/windows-deps.sh first")
endif()

# Windows 10 and later; the W functions are called by name, with UTF-16 text made from UTF-8 at
# each call (platform/wide.hpp).
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX WIN32_LEAN_AND_MEAN)
add_link_options(-static -static-libgcc -static-libstdc++)

set(KEL_DEPS_INCLUDE ${KEL_WINDOWS_DEPS}/include)
set(KEL_DEPS_LIB ${KEL_WINDOWS_DEPS}/lib)

# kel_windows_lib(TARGET INCLUDES... LIBS... DEFINES...): an imported target for a built library.
function(kel_windows_lib target)
  cmake_parse_arguments(W "" "" "INCLUDES;LIBS;DEFINES" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${W_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${W_LIBS}"
    INTERFACE_COMPILE_DEFINITIONS "${W_DEFINES}")
endfunction()

kel_windows_lib(PkgConfig::SODIUM INCLUDES ${KEL_DEPS_INCLUDE} LIBS ${KEL_DEPS_LIB}/libsodium.a DEFINES SODIUM_STATIC)
kel_windows_lib(PkgConfig::MARIADB INCLUDES ${KEL_DEPS_INCLUDE}/mariadb
  LIBS ${KEL_DEPS_LIB}/mariadb/libmariadbclient.a ${KEL_DEPS_LIB}/libz.a ws2_32 secur32 crypt32 bcrypt shlwapi advapi32)
kel_windows_lib(PkgConfig::CURL INCLUDES ${KEL_DEPS_INCLUDE}
  LIBS ${KEL_DEPS_LIB}/libcurl.a ${KEL_DEPS_LIB}/libz.a ws2_32 crypt32 bcrypt secur32 advapi32 wldap32 normaliz
  DEFINES CURL_STATICLIB)
kel_windows_lib(PkgConfig::XLSXWRITER INCLUDES ${KEL_DEPS_INCLUDE} LIBS ${KEL_DEPS_LIB}/libxlsxwriter.a ${KEL_DEPS_LIB}/libz.a)
kel_windows_lib(PkgConfig::HTTPLIB INCLUDES ${KEL_DEPS_INCLUDE} LIBS ws2_32 crypt32)
kel_windows_lib(nlohmann_json::nlohmann_json INCLUDES ${KEL_DEPS_INCLUDE})
kel_windows_lib(kel_hpdf INCLUDES ${KEL_DEPS_INCLUDE}
  LIBS ${KEL_DEPS_LIB}/libhpdfs.a ${KEL_DEPS_LIB}/libpng16.a ${KEL_DEPS_LIB}/libz.a)
set(HPDF_LIB kel_hpdf)
find_package(fmt REQUIRED)
find_package(Threads REQUIRED)

# Every Windows program of the build (the tests too) carries the program's manifest: Windows 10 and
# later, never elevated, UTF-8 as the code page of narrow calls.
set(KEL_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/kelantra.manifest)
set(KEL_WINDOWS_MANIFEST_RC ${CMAKE_BINARY_DIR}/generated/windows/manifest.rc)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/manifest.rc.in ${KEL_WINDOWS_MANIFEST_RC} @ONLY)
set_property(SOURCE ${KEL_WINDOWS_MANIFEST_RC} PROPERTY OBJECT_DEPENDS ${KEL_MANIFEST})

# Receipts go to the Windows spooler (and network printers through Winsock).
set(KEL_PRINT_LIBS winspool ws2_32)
# Sockets of the loopback server; the process, folder and shell calls of the platform layer.
set(KEL_PLATFORM_LIBS ws2_32 shell32 advapi32 userenv)
set(KEL_PLATFORM_SOURCES src/platform/platform.cpp src/platform/platform_windows.cpp src/platform/open.cpp
    src/platform/process_windows.cpp src/platform/program_windows.cpp)
set(KEL_PRINT_SOURCES src/print/printer_windows.cpp)
set(KEL_SERVER_SOURCES src/server/local_server_windows.cpp)
