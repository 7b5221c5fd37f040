include(GoogleTest)

# Test files compile in unity batches: one batch parses GoogleTest, the standard library and the
# project's headers once for several test files, which is most of what a test file costs to
# compile. A batch stays small, so a change to one test file recompiles only a few others.
set(QUILLMOR_TEST_UNITY_BATCH 8 CACHE STRING
  "Test files compiled together in one unit; 0 compiles each file on its own")

# Registers a GoogleTest executable with the pinned test environment:
#   quillmor_add_test(NAME model_tests SOURCES a.cpp b.cpp LIBS quillmor_model [QT])
# Every test case becomes its own ctest entry (in the sanitizer build, every program), run with
# LC_ALL=C.UTF-8 and TZ=UTC (and the offscreen Qt platform for QT tests), so results never depend
# on the developer's machine.
function(quillmor_add_test)
  cmake_parse_arguments(ARG "QT" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE quillmor_flags ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  # Test programs are compiled without optimisation whatever the build type: the optimiser is
  # most of their compile time and buys nothing for code that runs once per case. Coming after
  # the build type's flags, -O0 wins; the libraries under test keep their optimisation.
  target_compile_options(${ARG_NAME} PRIVATE -O0)
  if(QUILLMOR_TEST_UNITY_BATCH GREATER 0)
    set_target_properties(${ARG_NAME} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUILLMOR_TEST_UNITY_BATCH})
  endif()
  set(env "LC_ALL=C.UTF-8;TZ=UTC;QUILLMOR_TEST=1")
  if(ARG_QT)
    string(APPEND env ";QT_QPA_PLATFORM=offscreen")
  endif()
  if(QUILLMOR_SANITIZE)
    # A sanitized process takes half a second of processor time to start and end, twenty times
    # what most cases take: the sanitizer build runs each test program once, all its cases in it.
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
    set_tests_properties(${ARG_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 1800)
    return()
  endif()
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${ARG_NAME}."
    TEST_LIST ${ARG_NAME}_TESTS
    PROPERTIES TIMEOUT 120)
  # Discovery flattens list-valued properties, so the environment is set by a script that ctest
  # runs after the discovered tests are defined.
  set(env_script "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_environment.cmake")
  file(WRITE "${env_script}"
    "if(${ARG_NAME}_TESTS)\n"
    "  set_tests_properties(\${${ARG_NAME}_TESTS} PROPERTIES ENVIRONMENT \"${env}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${env_script}")
endfunction()
