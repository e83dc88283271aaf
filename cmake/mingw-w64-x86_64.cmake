# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, which
# std::thread and std::mutex need). The toolkit (Qt, ICU, xxHash, GoogleTest built for Windows)
# is found under SKERRIN_WINDOWS_PREFIX, or the environment variable of that name.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SKERRIN_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${SKERRIN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SKERRIN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${SKERRIN_MINGW}-windres)
set(CMAKE_AR ${SKERRIN_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${SKERRIN_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT SKERRIN_WINDOWS_PREFIX AND DEFINED ENV{SKERRIN_WINDOWS_PREFIX})
  set(SKERRIN_WINDOWS_PREFIX $ENV{SKERRIN_WINDOWS_PREFIX})
endif()
# try_compile projects run this file again without the cache; the variable goes along.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SKERRIN_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${SKERRIN_MINGW} ${SKERRIN_WINDOWS_PREFIX})
# Programs run on the build machine (Qt's moc, rcc, uic come from the host's Qt through
# QT_HOST_PATH); libraries and headers only from the Windows side.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(NOT DEFINED QT_HOST_PATH)
  set(QT_HOST_PATH /usr)
endif()
# Debian keeps the host Qt's CMake files in its multiarch folder, which the root path above hides.
if(NOT DEFINED QT_HOST_PATH_CMAKE_DIR)
  execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH OUTPUT_VARIABLE SKERRIN_MULTIARCH
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  set(QT_HOST_PATH_CMAKE_DIR ${QT_HOST_PATH}/lib/${SKERRIN_MULTIARCH}/cmake)
endif()
set(Qt6HostInfo_DIR ${QT_HOST_PATH_CMAKE_DIR}/Qt6HostInfo CACHE PATH "")

# Test programs run under Wine.
find_program(SKERRIN_WINE NAMES wine)
if(SKERRIN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SKERRIN_WINE})
endif()
