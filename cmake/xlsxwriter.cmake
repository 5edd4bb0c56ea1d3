# libxlsxwriter for the table tool's xlsx command, as the target
# limitup_xlsxwriter. Linux: Debian's libxlsxwriter-dev. Windows: the library's
# own sources (Debian's source package, which scripts/install-deps unpacks into
# third_party/), built with the same cross compiler as a static library over
# Debian's zlib for mingw-w64. Without those sources the Windows build has no
# limitup_xlsxwriter, and its tool goes without the command.
if(NOT WIN32)
  pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
  add_library(limitup_xlsxwriter INTERFACE)
  target_link_libraries(limitup_xlsxwriter INTERFACE PkgConfig::XLSXWRITER)
  return()
endif()

set(LIMITUP_XLSXWRITER_SOURCE_DIR ${CMAKE_SOURCE_DIR}/third_party/libxlsxwriter CACHE PATH
    "libxlsxwriter sources for the cross build (scripts/install-deps unpacks them)")
if(NOT EXISTS ${LIMITUP_XLSXWRITER_SOURCE_DIR}/CMakeLists.txt)
  message(STATUS "No libxlsxwriter sources in ${LIMITUP_XLSXWRITER_SOURCE_DIR}: limitup-table.exe has no xlsx command")
  return()
endif()

include(ExternalProject)
set(xlsxwriter_prefix ${CMAKE_BINARY_DIR}/xlsxwriter)
set(xlsxwriter_library ${xlsxwriter_prefix}/lib/libxlsxwriter.a)
ExternalProject_Add(xlsxwriter_cross_build
  SOURCE_DIR ${LIMITUP_XLSXWRITER_SOURCE_DIR}
  BINARY_DIR ${xlsxwriter_prefix}/build
  INSTALL_DIR ${xlsxwriter_prefix}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR> -DBUILD_SHARED_LIBS=OFF
             -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}
  BUILD_BYPRODUCTS ${xlsxwriter_library}
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
file(MAKE_DIRECTORY ${xlsxwriter_prefix}/include)
add_library(limitup_xlsxwriter INTERFACE)
add_dependencies(limitup_xlsxwriter xlsxwriter_cross_build)
target_include_directories(limitup_xlsxwriter SYSTEM INTERFACE ${xlsxwriter_prefix}/include)
# The toolchain links statically, so -lz is Debian's libz.a for mingw-w64.
target_link_libraries(limitup_xlsxwriter INTERFACE ${xlsxwriter_library} z)
