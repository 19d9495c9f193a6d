# qs_module(<target> [DEPS <targets>...] [TEST_LIBS <libs>...])
#
# One module is one directory: its headers and sources beside this call and
# its GoogleTest sources in tests/. Sources are globbed so that a new file in
# a module needs no edit here. Test data live in tests/data and are found
# through the QS_TEST_DATA definition.
function(qs_module name)
  cmake_parse_arguments(M "" "" "DEPS;TEST_LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  else()
    # A module of headers alone (or one whose sources have not landed yet).
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
  if(QS_BUILD_TESTS)
    file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(tsrcs)
      add_executable(${name}_tests ${tsrcs})
      target_link_libraries(${name}_tests PRIVATE ${name} ${M_TEST_LIBS} GTest::gtest GTest::gtest_main)
      target_compile_definitions(${name}_tests PRIVATE
        QS_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
      gtest_discover_tests(${name}_tests
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_TIMEOUT 60)
    endif()
  endif()
endfunction()
