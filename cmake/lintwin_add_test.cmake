# Declares one GoogleTest executable and registers each of its tests with CTest:
#
#   lintwin_add_test(NAME
#     SOURCES file.cpp...
#     [LIBRARIES target...]
#     [DEFINITIONS NAME=VALUE...]
#     [OWN_MAIN]                      the sources hold main(), so gtest_main is not linked
#     [ENVIRONMENT NAME=VALUE...])    set for every test of the executable
#
# Tests name their helpers by folder, as in "support/text_fixtures.h", and build with the
# project's warnings.
include(GoogleTest)

function(lintwin_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "OWN_MAIN" "" "SOURCES;LIBRARIES;DEFINITIONS;ENVIRONMENT")
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "lintwin_add_test(${name}) names no SOURCES")
  endif()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "lintwin_add_test(${name}) does not know ${arg_UNPARSED_ARGUMENTS}")
  endif()

  add_executable(${name} ${arg_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(arg_OWN_MAIN)
    set(gtest GTest::gtest)
  else()
    set(gtest GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} lintwin_warnings ${gtest})
  if(arg_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  endif()

  # Listing the tests starts the program; a sanitized build, or one that opens a window, takes
  # longer than CMake's 5 s to do it on a busy machine.
  set(properties)
  if(arg_ENVIRONMENT)
    set(properties PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 ${properties})
endfunction()
