# Shared build helpers.

# suite_test(NAME SOURCES a.cpp ... [LIBS lib ...] [ENV VAR=value ...])
# A GoogleTest executable whose tests CTest discovers one by one; every test runs with TZ=UTC.
function(suite_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  # Tests run through env(1) with their variables: a list-valued ENVIRONMENT property does not
  # survive test discovery.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;TZ=UTC;${T_ENV}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
