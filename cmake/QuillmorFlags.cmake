# Every target links quillmor_flags: one place for the language level, warnings and sanitizers.
add_library(quillmor_flags INTERFACE)
target_compile_features(quillmor_flags INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(quillmor_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough)
target_include_directories(quillmor_flags INTERFACE ${PROJECT_SOURCE_DIR})

# Debug information as line tables only: a backtrace still names files and lines, and the build
# takes a third of the disk (full information is some 90% of every test program, and the CI
# machine holds one build at a time). Coming after the build type's -g, -g1 wins; a Debug build
# keeps everything for the debugger.
target_compile_options(quillmor_flags INTERFACE $<$<CONFIG:RelWithDebInfo>:-g1>)

# A section per function in the program's libraries, so that the link can put the functions a
# start runs side by side one by one (app/main/CMakeLists.txt), not with all else of their file.
# The sanitizer and fuzzing builds place nothing.
if(NOT QUILLMOR_SANITIZE AND NOT QUILLMOR_FUZZ)
  target_compile_options(quillmor_flags INTERFACE
    $<$<OR:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,STATIC_LIBRARY>,$<STREQUAL:$<TARGET_PROPERTY:NAME>,quillmor>>:-ffunction-sections>)
endif()

# GCC 12 at -O3 (the Release build) reports -Wrestrict on std::string concatenation inside
# libstdc++'s own inlined code: a known false positive of that compiler, off there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(quillmor_flags INTERFACE -Wno-restrict)
endif()

# With that, the tree builds without a warning in every build type and in the sanitizer and
# fuzzing builds. ./dev (and so CI) turns warnings into errors, so that a new one fails there
# rather than scroll past; anyone else building from source, a packager with another compiler
# among them, gets them as warnings.
option(QUILLMOR_WERROR "Treat compiler warnings as errors" OFF)
if(QUILLMOR_WERROR)
  target_compile_options(quillmor_flags INTERFACE -Werror)
endif()

if(QUILLMOR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUILLMOR_FUZZ needs clang (libFuzzer): configure with CXX=clang++")
  endif()
  # Coverage for libFuzzer in every library; the fuzz programs link libFuzzer's main themselves.
  target_compile_options(quillmor_flags INTERFACE -fsanitize=fuzzer-no-link)
  set(QUILLMOR_SANITIZE ON)
endif()

# A double cast to an integer it does not fit is undefined, but only clang counts it among
# "undefined": named here, so that GCC's sanitizer build checks it as well.
if(QUILLMOR_SANITIZE)
  target_compile_options(quillmor_flags INTERFACE
    -fsanitize=address,undefined,float-cast-overflow
    -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
  target_link_options(quillmor_flags INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()

# The project's libraries are archives, so that the program is one file; the sanitizer build
# makes them shared objects instead: instrumented, a static copy of them in each of some twenty
# test programs came to 4.7 GB, more than the CI machine's disk spares for a build.
if(QUILLMOR_SANITIZE AND NOT QUILLMOR_FUZZ)
  set(QUILLMOR_LIBRARY_KIND SHARED)
else()
  set(QUILLMOR_LIBRARY_KIND STATIC)
endif()

# Core sources compiled together in one unit: the standard library, nlohmann JSON and the
# project's headers are parsed once per batch instead of once per file.
set(QUILLMOR_CORE_UNITY_BATCH 8 CACHE STRING
  "Core library sources compiled together in one unit; 0 compiles each file on its own")

# A core library made of every source file in the calling folder.
#   quillmor_core_library(quillmor_model LINKS ...)
function(quillmor_core_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} ${QUILLMOR_LIBRARY_KIND} ${sources})
  target_link_libraries(${name} PUBLIC quillmor_flags ${ARG_LINKS})
  if(QUILLMOR_CORE_UNITY_BATCH GREATER 0)
    set_target_properties(${name} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUILLMOR_CORE_UNITY_BATCH})
  endif()
endfunction()
