# Modules whose code (sources and tests) is clean under -Wfloat-conversion,
# an implicit conversion that drops precision (double to float); a module
# joins the list once it is.
set(QS_FLOAT_CONVERSION_CLEAN
  platform_records platform_kit
  vdl_common vdl_numerics vdl_fft vdl_random vdl_strings vdl_math3d vdl_harmonics vdl_messages
  vdl_space_group_tables vdl_scattering_tables vdl_symmetry vdl_cell vdl_magnetic vdl_reflections vdl_atoms vdl_geometry vdl_molecules vdl_magnetic_structure
  vdl_structure_io vdl_export vdl_density_maps vdl_refinement_codes vdl_structure_factors
  qd_run_state qd_console qd_codes qd_phase_symmetry qd_pcr_reader qd_profile_data
  qd_structure_factors qd_peak_shapes qd_irf qd_cycles qd_profile_cw qd_pcr_writer qd_run_job
  vdl_least_squares vdl_tof_profiles vdl_patterns vdl_bond_valence qd_cycle_listing qd_agreement qd_final_output qd_console_main)

# qs_module(<target> [DEPS <targets>...] [TEST_LIBS <libs>...])
#
# One module is one directory: its headers and sources beside this call and
# its GoogleTest sources in tests/. Sources are globbed so that a new file in
# a module needs no edit here. Test data live in tests/data and are found
# through the QS_TEST_DATA definition.
#
# Each module has an include root of its own, holding one link named after
# the module's directory: its headers are included as "<dir>/x.hpp". The
# compiler sees the headers of every module reached through DEPS; a target
# must still name in DEPS (its tests in DEPS or TEST_LIBS) exactly the modules
# its files include, in the layer order: scripts/check-includes.py, run as a
# test, checks both. Directory names are unique over the whole tree.
function(qs_module name)
  cmake_parse_arguments(M "" "" "DEPS;TEST_LIBS" ${ARGN})
  get_filename_component(dir ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${dir})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${dir} SYMBOLIC)
  endif()
  set_property(GLOBAL APPEND PROPERTY QS_MODULES "${name}:${dir}:${CMAKE_CURRENT_SOURCE_DIR}:${M_DEPS}")
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${M_DEPS})
    if(name IN_LIST QS_FLOAT_CONVERSION_CLEAN)
      target_compile_options(${name} PRIVATE -Wfloat-conversion)
    endif()
  else()
    # A module of headers alone (or one whose sources have not landed yet).
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
  if(QS_BUILD_TESTS)
    file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(tsrcs)
      add_executable(${name}_tests ${tsrcs})
      target_link_libraries(${name}_tests PRIVATE ${name} ${M_TEST_LIBS} GTest::gtest GTest::gtest_main)
      if(name IN_LIST QS_FLOAT_CONVERSION_CLEAN)
        target_compile_options(${name}_tests PRIVATE -Wfloat-conversion)
      endif()
      target_compile_definitions(${name}_tests PRIVATE
        QS_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
      gtest_discover_tests(${name}_tests
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_TIMEOUT 60)
    endif()
  endif()
endfunction()
