# Shared build helpers.

# Test sources are compiled without optimisation in every build: the plain build exists to run the
# optimised libraries and programs, and -O2 on the test sources only doubles their compile time.
# Their debug information is cut too, a quarter of their compile time at -g: none in the plain
# build (a failure names its file and line without it), line tables in the sanitized build, whose
# reports name each frame's file and line. SUITE_TEST_DEBUG overrides (e.g. -g to step through
# a test).
if(SUITE_SANITIZE)
  set(SUITE_TEST_DEBUG -g1 CACHE STRING "Debug-information option of the test sources")
else()
  set(SUITE_TEST_DEBUG -g0 CACHE STRING "Debug-information option of the test sources")
endif()
set(SUITE_TEST_OPTIONS -O0 ${SUITE_TEST_DEBUG})

# GoogleTest and gMock precompiled once per build, for every test program: parsing them is a third
# of a test source's compile time. The header is compiled with the test sources' options, or g++
# rejects it.
option(SUITE_TEST_PCH "Precompile the GoogleTest headers once for all test programs" ON)
if(SUITE_TEST_PCH)
  # A program, so that the header is compiled with the test programs' -fPIE and not rejected.
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/suite_test_pch.cpp
       CONTENT "// Holds the test programs' precompiled headers.\nint main() { return 0; }\n")
  add_executable(suite_test_pch ${CMAKE_BINARY_DIR}/suite_test_pch.cpp)
  target_compile_options(suite_test_pch PRIVATE ${SUITE_TEST_OPTIONS})
  target_link_libraries(suite_test_pch PRIVATE GTest::gmock GTest::gtest)
  target_precompile_headers(suite_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
endif()

# Regular expressions for the tests (testing/regex_text.h), compiled once and linked into every test
# program: <regex> instantiated in each program that matched a pattern was a fifth of the test
# programs' compile time.
add_library(testkit_regex STATIC ${PROJECT_SOURCE_DIR}/testing/regex_text.cpp)
target_include_directories(testkit_regex PUBLIC ${PROJECT_SOURCE_DIR}/testing)
target_compile_options(testkit_regex PRIVATE ${SUITE_TEST_OPTIONS})

# Each test program is compiled as one source (a unity build): its files share the GoogleTest and
# test-kit templates they instantiate, which is most of a test source's compile time. A program
# whose files keep file-local names of the same spelling passes SEPARATE_SOURCES.
option(SUITE_TEST_UNITY "Compile each test program's sources as one" ON)

# Each test program runs as SUITE_TEST_SHARDS CTest tests, each running its share of the cases
# (GoogleTest's sharding) in one process: a process per case spent most of the sanitized build's
# test time starting the sanitizer runtime. A failing case is named in the test's output.
set(SUITE_TEST_SHARDS 4 CACHE STRING "CTest tests per test program")

# A test that hangs without polling fails with its name after this many seconds instead of holding
# up the whole run; generous, so that a loaded machine never hits it.
set(SUITE_TEST_TIMEOUT 1200 CACHE STRING "Seconds a CTest test may run")

# suite_test(NAME [SEPARATE_SOURCES] SOURCES a.cpp ... [LIBS lib ...] [ENV VAR=value ...])
# A GoogleTest executable run as SUITE_TEST_SHARDS CTest tests NAME.1 ...; every case runs with
# TZ=UTC.
function(suite_test name)
  cmake_parse_arguments(T "SEPARATE_SOURCES" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${SUITE_TEST_OPTIONS})
  if(SUITE_TEST_UNITY AND NOT T_SEPARATE_SOURCES)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} testkit_regex GTest::gmock GTest::gtest GTest::gtest_main)
  if(SUITE_TEST_PCH)
    target_precompile_headers(${name} REUSE_FROM suite_test_pch)
  endif()
  foreach(shard RANGE 1 ${SUITE_TEST_SHARDS})
    math(EXPR index "${shard} - 1")
    add_test(NAME ${name}.${shard} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}.${shard} PROPERTIES
      ENVIRONMENT "TZ=UTC;${T_ENV};GTEST_TOTAL_SHARDS=${SUITE_TEST_SHARDS};GTEST_SHARD_INDEX=${index}"
      TIMEOUT ${SUITE_TEST_TIMEOUT})
  endforeach()
endfunction()
