# Modules whose code (sources and tests) is clean under -Wfloat-conversion,
# an implicit conversion that drops precision (double to float); a module
# joins the list once it is.
set(QS_FLOAT_CONVERSION_CLEAN
  platform_records platform_kit
  vdl_common vdl_numerics vdl_fft vdl_random vdl_strings vdl_math3d vdl_harmonics vdl_messages
  vdl_space_group_tables vdl_scattering_tables vdl_symmetry vdl_cell vdl_magnetic vdl_reflections vdl_atoms vdl_geometry vdl_molecules vdl_magnetic_structure
  vdl_structure_io vdl_export vdl_density_maps vdl_refinement_codes vdl_structure_factors vdl_annealing
  qd_run_state qd_console qd_codes qd_phase_symmetry qd_pcr_reader qd_profile_data
  qd_structure_factors qd_peak_shapes qd_irf qd_cycles qd_profile_cw qd_pcr_writer qd_run_job
  vdl_least_squares vdl_tof_profiles vdl_patterns vdl_bond_valence qd_cycle_listing qd_agreement qd_final_output qd_console_main
  qd2k)

# The root of the source tree, also when another project (fuzz/) includes
# this file.
get_filename_component(QS_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# The layer a module's headers are included through, from the module's place,
# and the module's path below it: library/<dir> "vdl", refinement/<dir> "qd",
# platform/<dir> "platform" (a module inside another keeps its whole path:
# platform/kit/qt is "platform/kit/qt"), programs/<name>/<dir> "<name>", and
# <top>/<dir> "<top>" for the programs with a top-level folder (plotter/,
# editor/, viewer/, maps/).
function(qs_include_layer out out_dir dir)
  file(RELATIVE_PATH rel ${QS_SOURCE_ROOT} ${dir})
  string(REPLACE "/" ";" parts "${rel}")
  list(GET parts 0 top)
  list(LENGTH parts n)
  set(first 1)
  if(top STREQUAL "library")
    set(layer vdl)
  elseif(top STREQUAL "refinement")
    set(layer qd)
  elseif(top STREQUAL "programs" AND n GREATER 2)
    list(GET parts 1 layer)
    set(first 2)
  else()
    set(layer ${top})
  endif()
  list(SUBLIST parts ${first} -1 below)
  string(REPLACE ";" "/" below "${below}")
  set(${out} ${layer} PARENT_SCOPE)
  set(${out_dir} ${below} PARENT_SCOPE)
endfunction()

# The headers nearly every test source includes (GoogleTest and the
# standard library's), compiled once per tree into one precompiled header
# that every test executable reuses.
set(QS_TEST_PCH_HEADERS <gtest/gtest.h> <string> <vector> <fstream> <cmath> <sstream> <filesystem>
  <algorithm> <map> <array>)

# The code under test is built -O3 in Release; the tests' own sources
# (assertion macros, fixtures) gain nothing from it and compile in half the
# time at -O1.
function(qs_test_compile_options target)
  # The fuzzer's coverage guides the drivers through the code under test;
  # the tests' own sources are never fuzzed and run faster without it.
  if(QS_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  # Under the sanitizers the tests' own sources keep the tree's -O1: an
  # inline function that a test and the code under test both use has one
  # copy in the program, often the test's (the first object linked), and an
  # -O0 copy of std::string's members doubles the time of the code under test.
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -O1)
    # At -O1 g++ 12 also reports -Warray-bounds, -Wstringop-overflow and
    # -Wstringop-overread inside libstdc++'s std::string (a copy into or
    # from a temporary's local buffer): the compiler's false positive for
    # which CMakeLists.txt turns -Wrestrict off.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
    endif()
  endif()
endfunction()

# A test executable of a module or program: its GoogleTest sources, linked
# with what it tests, reading its data from tests/data.
function(qs_add_tests name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;DEFINITIONS;PROPERTIES" ${ARGN})
  # The header holds the code model it was compiled for: the test sources
  # and the target that compiles it are all position-independent code
  # (-fPIC), as Qt makes the Qt view's tests.
  if(NOT TARGET qs_test_pch)
    add_executable(qs_test_pch ${QS_SOURCE_ROOT}/cmake/test_pch.cpp)
    target_compile_options(qs_test_pch PRIVATE -fPIC)
    target_link_libraries(qs_test_pch PRIVATE GTest::gtest)
    target_precompile_headers(qs_test_pch PRIVATE ${QS_TEST_PCH_HEADERS})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      # No time stamp in clang's header, so that ccache can cache its users.
      target_compile_options(qs_test_pch PRIVATE -Xclang -fno-pch-timestamp)
    endif()
    qs_test_compile_options(qs_test_pch)
  endif()
  # Each test executable under a HOME of its own (cmake/test_home.cpp).
  add_executable(${name}_tests ${T_SOURCES} ${QS_SOURCE_ROOT}/cmake/test_home.cpp)
  target_link_libraries(${name}_tests PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_options(${name}_tests PRIVATE -fPIC)
  target_precompile_headers(${name}_tests REUSE_FROM qs_test_pch)
  qs_test_compile_options(${name}_tests)
  if(name IN_LIST QS_FLOAT_CONVERSION_CLEAN)
    target_compile_options(${name}_tests PRIVATE -Wfloat-conversion)
  endif()
  target_compile_definitions(${name}_tests PRIVATE
    QS_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data" ${T_DEFINITIONS})
  gtest_discover_tests(${name}_tests
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${T_PROPERTIES})
endfunction()

# qs_module(<target> [DEPS <targets>...] [TEST_LIBS <libs>...] [LIBS <libs>...] [GUI])
#
# One module is one directory: its headers and sources beside this call and
# its GoogleTest sources in tests/. Sources are globbed so that a new file in
# a module needs no edit here. Test data live in tests/data and are found
# through the QS_TEST_DATA definition.
#
# Each module has an include root of its own, holding one link named after
# the module's layer and directory: its headers are included as
# "<layer>/<dir>/x.hpp" ("vdl/symmetry/builder.hpp", "qd/cycles/cycles.hpp",
# "platform/records/records.hpp"). The compiler sees the headers of every
# module reached through DEPS; a target must still name in DEPS (its tests
# in DEPS or TEST_LIBS) exactly the modules its files include, in the layer
# order: scripts/check-includes.py, run as a test, checks both. A directory
# name need be unique only within its layer. LIBS are outside libraries the
# module links (Qt for the kit's Qt view); GUI marks a module whose tests
# show windows: they are labelled "gui" and run on the offscreen Qt
# platform.
function(qs_module name)
  cmake_parse_arguments(M "GUI" "" "DEPS;TEST_LIBS;LIBS" ${ARGN})
  qs_include_layer(layer dir ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  get_filename_component(parent ${root}/${layer}/${dir} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${layer}/${dir})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${layer}/${dir} SYMBOLIC)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${M_DEPS} ${M_LIBS})
    if(name IN_LIST QS_FLOAT_CONVERSION_CLEAN)
      target_compile_options(${name} PRIVATE -Wfloat-conversion)
    endif()
  else()
    # A module of headers alone (or one whose sources have not landed yet).
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
    target_link_libraries(${name} INTERFACE ${M_DEPS} ${M_LIBS})
  endif()
  if(QS_BUILD_TESTS)
    file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(tsrcs)
      set(props)
      if(M_GUI)
        set(props LABELS gui ENVIRONMENT QT_QPA_PLATFORM=offscreen)
      endif()
      qs_add_tests(${name} SOURCES ${tsrcs} LIBS ${name} ${M_TEST_LIBS} PROPERTIES ${props})
    endif()
  endif()
endfunction()

# qs_program(<name> [DEPS <targets>...] [TEST_LIBS <libs>...] [GUI] [COST <n>])
#
# One program is one directory, programs/<name>/ (or a top-level folder for
# the large programs): a thin main.cpp (with any other .cpp beside it) linked
# with the modules in DEPS, and its GoogleTest sources in tests/, which see
# the program's path as QS_PROGRAM_PATH, the source tree as QS_SOURCE_DIR and
# their data as QS_TEST_DATA, and link DEPS and TEST_LIBS. The program's own
# modules are qs_module() calls in subdirectories, added before this call;
# its windowed code is a module of its own (gui) that the model never
# includes. GUI marks a windowed program: its tests are labelled "gui" and
# run on the offscreen Qt platform (tests of real windows start their own
# display).
function(qs_program name)
  cmake_parse_arguments(P "GUI" "COST" "DEPS;TEST_LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${P_DEPS})
  # `cmake --install` puts every program of the suite in bin/.
  install(TARGETS ${name} RUNTIME DESTINATION bin)
  if(name IN_LIST QS_FLOAT_CONVERSION_CLEAN)
    target_compile_options(${name} PRIVATE -Wfloat-conversion)
  endif()
  if(QS_BUILD_TESTS)
    file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(tsrcs)
      set(props)
      if(P_GUI)
        set(props LABELS gui ENVIRONMENT QT_QPA_PLATFORM=offscreen)
      endif()
      # COST starts a long-running program's tests first in a build that
      # has no times of earlier runs yet (a fresh clone), so that they do
      # not trail behind the rest.
      if(P_COST)
        list(APPEND props COST ${P_COST})
      endif()
      qs_add_tests(${name} SOURCES ${tsrcs} LIBS ${P_DEPS} ${P_TEST_LIBS}
        DEFINITIONS QS_PROGRAM_PATH="$<TARGET_FILE:${name}>" QS_SOURCE_DIR="${QS_SOURCE_ROOT}"
        PROPERTIES ${props})
      add_dependencies(${name}_tests ${name})
    endif()
  endif()
endfunction()

# qs_screen_test(<test> <tests target> <gtest filter> [WINDOW_MANAGER] [ENVIRONMENT <VAR=value>...])
#
# The tests of a test executable that a filter picks, run on a real X server
# under xvfb-run (what a person sees: grabs, the pointer, OpenGL) with the
# label gui. Nothing without tests, without the target or without xvfb-run.
find_program(QS_XVFB_RUN xvfb-run)

# qs_xvfb_server(<var>)
#
# A server number of its own for one test under xvfb-run (xvfb-run -a -n
# <var>). xvfb-run -a takes the first number without a lock file, so two
# tests that start at once from the same number can pick the same display
# and one of them fails; each test starts its search from a number five
# past the last one given.
function(qs_xvfb_server var)
  get_property(given GLOBAL PROPERTY QS_XVFB_SERVERS)
  if(NOT given)
    set(given 0)
  endif()
  math(EXPR next "${given} + 1")
  set_property(GLOBAL PROPERTY QS_XVFB_SERVERS ${next})
  math(EXPR number "200 + 5 * ${given}")
  set(${var} ${number} PARENT_SCOPE)
endfunction()

#
# With WINDOW_MANAGER the tests run under the openbox window manager
# (scripts/under-openbox.py), as a person's desktop places windows; nothing
# without openbox.
find_program(QS_OPENBOX openbox)
function(qs_screen_test test target filter)
  cmake_parse_arguments(S "WINDOW_MANAGER" "" "ENVIRONMENT" ${ARGN})
  if(NOT QS_BUILD_TESTS OR NOT QS_XVFB_RUN OR NOT TARGET ${target})
    return()
  endif()
  set(wm)
  if(S_WINDOW_MANAGER)
    if(NOT QS_OPENBOX)
      return()
    endif()
    set(wm ${QS_SOURCE_ROOT}/scripts/under-openbox.py)
  endif()
  qs_xvfb_server(server)
  add_test(NAME ${test} COMMAND ${QS_XVFB_RUN} -a -n ${server} ${wm} $<TARGET_FILE:${target}>
    --gtest_filter=${filter})
  set(env QT_QPA_PLATFORM=xcb ${S_ENVIRONMENT})
  set_tests_properties(${test} PROPERTIES LABELS gui ENVIRONMENT "${env}")
endfunction()
