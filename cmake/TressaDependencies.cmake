# Finds every library and data set the build needs, and when some are missing
# stops once, listing all of them with the packages that provide them on
# Debian/Ubuntu, Fedora/RHEL and macOS (Homebrew). Defines the targets the
# layers link: tressa::re2, tressa::nettle, tressa::brotlidec, tressa::freetype,
# tressa::zlib and TBB::tbb.
#
# TRESSA_STATIC_DEPS links the libraries marked "static" below from their
# static archives, with what an archive needs in turn (pkg-config --static),
# so that the Python module carries just the parts it uses: the self-contained
# wheel is built this way (scripts/wheel.sh). The others stay shared libraries,
# which auditwheel copies into the wheel: oneTBB ships no archive, RE2's uses
# thread-local storage of a model only executables may use, FreeType's needs
# libpng's, which is not position-independent, and FreeType's shared library
# brings zlib and Brotli with it anyway.

set(TRESSA_MISSING_WHAT "")
set(TRESSA_MISSING_APT "")
set(TRESSA_MISSING_DNF "")
set(TRESSA_MISSING_BREW "")

# Records a missing piece: what it is and its package on each system.
macro(tressa_missing what apt dnf brew)
  list(APPEND TRESSA_MISSING_WHAT "${what}")
  list(APPEND TRESSA_MISSING_APT ${apt})
  list(APPEND TRESSA_MISSING_DNF ${dnf})
  list(APPEND TRESSA_MISSING_BREW ${brew})
endmacro()

# An imported target `tressa::<name>` for a pkg-config module, its libraries
# resolved to full paths (static archives with TRESSA_STATIC_DEPS where
# `static` is given).
function(tressa_pkg_target name module)
  set(static OFF)
  if(TRESSA_STATIC_DEPS AND ARGV2 STREQUAL "static")
    set(static ON)
  endif()
  set(prefix TRESSA_PC_${name})
  pkg_check_modules(${prefix} QUIET ${module})
  if(NOT ${prefix}_FOUND)
    set(TRESSA_${name}_FOUND FALSE PARENT_SCOPE)
    return()
  endif()
  set(TRESSA_${name}_FOUND TRUE PARENT_SCOPE)
  add_library(tressa::${name} INTERFACE IMPORTED GLOBAL)
  if(static)
    set(libs ${${prefix}_STATIC_LIBRARIES})
    set(dirs ${${prefix}_STATIC_LIBRARY_DIRS})
    set(includes ${${prefix}_STATIC_INCLUDE_DIRS})
  else()
    set(libs ${${prefix}_LIBRARIES})
    set(dirs ${${prefix}_LIBRARY_DIRS})
    set(includes ${${prefix}_INCLUDE_DIRS})
  endif()
  set(paths "")
  foreach(lib ${libs})
    unset(path)
    if(lib MATCHES "^(m|dl|rt|pthread|c|stdc\\+\\+)$")
      # The C and C++ runtimes stay as they are.
      set(path ${lib})
    elseif(static)
      find_library(path NAMES lib${lib}.a HINTS ${dirs} NO_CACHE)
    endif()
    if(NOT path)
      find_library(path NAMES ${lib} HINTS ${dirs} NO_CACHE)
    endif()
    if(path)
      list(APPEND paths ${path})
    else()
      list(APPEND paths ${lib})
    endif()
  endforeach()
  set_target_properties(tressa::${name} PROPERTIES
    INTERFACE_LINK_LIBRARIES "${paths}"
    INTERFACE_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_LINK_OPTIONS "${${prefix}_LDFLAGS_OTHER}"
    INTERFACE_COMPILE_OPTIONS "${${prefix}_CFLAGS_OTHER}")
endfunction()

if(NOT CMAKE_CXX_COMPILER)
  # Library folders are named by the architecture the compiler would report.
  execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH
                  OUTPUT_VARIABLE CMAKE_LIBRARY_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  tressa_missing("a C++20 compiler (g++ 11 or later, or clang 14 or later)" g++ gcc-c++ llvm)
endif()

find_package(PkgConfig QUIET)
if(NOT PKG_CONFIG_FOUND)
  tressa_missing("pkg-config" pkg-config pkgconf-pkg-config pkgconf)
endif()

# name, pkg-config module, what it is, apt, dnf, brew, and "static" where the
# wheel links the library statically
set(TRESSA_PKG_DEPENDENCIES
  "re2|re2|RE2 (regular expressions)|libre2-dev|re2-devel|re2"
  "nettle|nettle|Nettle (AES, SHA-2 for encrypted files)|nettle-dev|nettle-devel|nettle|static"
  "brotlidec|libbrotlidec|Brotli decoder|libbrotli-dev|brotli-devel|brotli"
  "freetype|freetype2|FreeType (embedded font programs)|libfreetype-dev|freetype-devel|freetype"
  "zlib|zlib|zlib (Flate streams)|zlib1g-dev|zlib-devel|zlib")
foreach(entry ${TRESSA_PKG_DEPENDENCIES})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 module)
  list(GET fields 2 what)
  list(GET fields 3 apt)
  list(GET fields 4 dnf)
  list(GET fields 5 brew)
  set(linking "")
  list(LENGTH fields count)
  if(count GREATER 6)
    list(GET fields 6 linking)
  endif()
  if(PKG_CONFIG_FOUND)
    tressa_pkg_target(${name} ${module} ${linking})
  else()
    set(TRESSA_${name}_FOUND FALSE)
  endif()
  if(NOT TRESSA_${name}_FOUND)
    tressa_missing("${what}" ${apt} ${dnf} ${brew})
  endif()
endforeach()

find_package(TBB QUIET)
if(NOT TBB_FOUND)
  tressa_missing("oneTBB (the thread pool)" libtbb-dev tbb-devel tbb)
endif()

# The predefined CJK CMaps and CID -> Unicode tables are generated from
# poppler-data's resources into the build tree (too large to keep in git).
find_path(TRESSA_POPPLER_DATA_DIR NAMES cMap/Adobe-Japan1/90ms-RKSJ-H
  PATHS /usr/share/poppler /usr/local/share/poppler /opt/homebrew/share/poppler
  DOC "Resource folder of poppler-data (holds cMap/ and cidToUnicode/)" NO_DEFAULT_PATH)
if(NOT TRESSA_POPPLER_DATA_DIR)
  tressa_missing("poppler-data (CJK CMaps), or -DTRESSA_POPPLER_DATA_DIR=<its folder>"
                 poppler-data poppler-data poppler)
endif()

find_package(Python3 QUIET COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  tressa_missing("Python 3 (runs the table generators)" python3 python3 python)
endif()

if(TRESSA_BUILD_PYTHON)
  find_package(Python 3.9 QUIET COMPONENTS Interpreter Development.Module)
  if(NOT Python_Development.Module_FOUND)
    tressa_missing("Python's C headers" python3-dev python3-devel python)
  endif()
endif()

if(TRESSA_BUILD_TESTS OR TRESSA_BUILD_FUZZERS)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    tressa_missing("GoogleTest (the C++ tests)" libgtest-dev gtest-devel googletest)
  endif()
  if(PKG_CONFIG_FOUND)
    tressa_pkg_target(brotlienc libbrotlienc)
    if(NOT TRESSA_brotlienc_FOUND)
      tressa_missing("Brotli encoder (test data)" libbrotli-dev brotli-devel brotli)
    endif()
  endif()
endif()

if(TRESSA_MISSING_WHAT)
  list(REMOVE_DUPLICATES TRESSA_MISSING_APT)
  list(REMOVE_DUPLICATES TRESSA_MISSING_DNF)
  list(REMOVE_DUPLICATES TRESSA_MISSING_BREW)
  list(JOIN TRESSA_MISSING_WHAT "\n  - " what)
  list(JOIN TRESSA_MISSING_APT " " apt)
  list(JOIN TRESSA_MISSING_DNF " " dnf)
  list(JOIN TRESSA_MISSING_BREW " " brew)
  message(FATAL_ERROR
    "tressa cannot be built: missing\n  - ${what}\n"
    "Install them with one of:\n"
    "  Debian/Ubuntu:  sudo apt-get install ${apt}\n"
    "  Fedora/RHEL:    sudo dnf install ${dnf}\n"
    "  macOS:          brew install ${brew}\n"
    "(on Debian/Ubuntu, `bash scripts/setup.sh` installs everything; README: Build from source)")
endif()
