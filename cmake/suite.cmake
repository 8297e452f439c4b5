# Shared build helpers.

# GoogleTest and gMock precompiled once per build, for every test program: parsing them is a third
# of a test source's compile time in the sanitized build. On by default there only: with g++ 12 at
# -O2 a precompiled libstdc++ loses its system-header status and -Warray-bounds reports its inlined
# copies in our test sources.
option(SUITE_TEST_PCH "Precompile the GoogleTest headers once for all test programs" ${SUITE_SANITIZE})
if(SUITE_TEST_PCH)
  # A program, so that the header is compiled with the test programs' -fPIE and not rejected.
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/suite_test_pch.cpp
       CONTENT "// Holds the test programs' precompiled headers.\nint main() { return 0; }\n")
  add_executable(suite_test_pch ${CMAKE_BINARY_DIR}/suite_test_pch.cpp)
  target_link_libraries(suite_test_pch PRIVATE GTest::gmock GTest::gtest)
  target_precompile_headers(suite_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
endif()

# suite_test(NAME SOURCES a.cpp ... [LIBS lib ...] [ENV VAR=value ...])
# A GoogleTest executable whose tests CTest discovers one by one; every test runs with TZ=UTC.
function(suite_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  if(SUITE_TEST_PCH)
    target_precompile_headers(${name} REUSE_FROM suite_test_pch)
  endif()
  # Tests run through env(1) with their variables: a list-valued ENVIRONMENT property does not
  # survive test discovery.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;TZ=UTC;${T_ENV}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
