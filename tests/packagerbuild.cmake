cmake_minimum_required(VERSION 3.25)
# The build a packager makes: the source tree configured with nothing but the Release type, as
# `cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release` does. Its compile commands must be
# optimised and must not turn warnings into errors, and a source that GCC 12 at -O3 used to
# warn about falsely must compile without a warning even with -Werror added. (CI's own build is
# that Release build with -Werror, over the whole tree.) Run by ctest with -D SOURCE_DIR, WORK,
# GENERATOR, CXX.
file(REMOVE_RECURSE "${WORK}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK}" -G "${GENERATOR}"
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CXX}
  RESULT_VARIABLE configured OUTPUT_QUIET ERROR_VARIABLE configure_errors)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring with the defaults failed: ${configure_errors}")
endif()

file(READ "${WORK}/compile_commands.json" commands)
string(JSON count LENGTH "${commands}")
if(count EQUAL 0)
  message(FATAL_ERROR "the default configuration compiles nothing")
endif()
math(EXPR last "${count} - 1")
set(model_command "")
foreach(i RANGE ${last})
  string(JSON command GET "${commands}" ${i} command)
  string(JSON file GET "${commands}" ${i} file)
  if(command MATCHES "(^| )-Werror( |$)")
    message(FATAL_ERROR "the default build makes warnings errors: ${file}")
  endif()
  if(NOT command MATCHES " -O3 ")
    message(FATAL_ERROR "the Release build does not optimise ${file}: ${command}")
  endif()
  if(model_command STREQUAL "" AND file MATCHES "/model/")
    set(model_command "${command}")
  endif()
endforeach()
if(model_command STREQUAL "")
  message(FATAL_ERROR "no compile command of the model library")
endif()

# The flags of a model source (everything between the compiler and its -o), on one file that
# concatenates std::string in the way that drew the false -Wrestrict.
separate_arguments(words UNIX_COMMAND "${model_command}")
list(POP_FRONT words compiler)
set(flags "")
foreach(word IN LISTS words)
  if(word STREQUAL "-o")
    break()
  endif()
  list(APPEND flags "${word}")
endforeach()
execute_process(
  COMMAND "${compiler}" ${flags} -Werror -c "${SOURCE_DIR}/model/enums.cpp" -o "${WORK}/enums.o"
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE compiled OUTPUT_VARIABLE compile_output ERROR_VARIABLE compile_output)
if(NOT compiled EQUAL 0 OR NOT compile_output STREQUAL "")
  message(FATAL_ERROR "model/enums.cpp in the Release build warns:\n${compile_output}")
endif()
file(REMOVE_RECURSE "${WORK}")
