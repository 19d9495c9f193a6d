# Checks of the source tree, run as tests: the module boundaries
# (scripts/check-includes.py) with the check's own cases, the shape of a new
# program (qs_program in a tree of its own), that no function is over 150
# lines (scripts/function_lengths.py) with the scan's own cases, that every
# field of the run state the engine reads is set by it
# (scripts/run_state_fields.py) with the scan's own cases, that the numbers
# of the input are converted by one routine (scripts/number_conversions.py)
# with the check's own cases, that no call of std::filesystem can throw
# (scripts/filesystem_calls.py) with the check's own cases, and how
# tools/regenerate.py finds the generated files and their scripts; the
# commands of the pages; the build's suite folder, the installed suite, and
# the sweep of the numbers of the input files.
if(QS_BUILD_TESTS)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME SourceTree.ModuleBoundaries
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/check-includes.py ${PROJECT_SOURCE_DIR})
  add_test(NAME SourceTree.ModuleBoundaryCheckCases
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/tests/check_includes_test.py)
  add_test(NAME SourceTree.NewProgramShape
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/tests/program_shape_test.py)
  add_test(NAME SourceTree.FunctionLengths
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/function_lengths.py ${PROJECT_SOURCE_DIR})
  add_test(NAME SourceTree.FunctionLengthCases
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/tests/function_lengths_test.py)
  add_test(NAME SourceTree.RunStateFields
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/run_state_fields.py ${PROJECT_SOURCE_DIR})
  add_test(NAME SourceTree.RunStateFieldCases
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/tests/run_state_fields_test.py)
  # Every number of the input is converted by the suite's routine.
  add_test(NAME SourceTree.NumberConversions
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/number_conversions.py ${PROJECT_SOURCE_DIR})
  add_test(NAME SourceTree.NumberConversionCases
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/tests/number_conversions_test.py)
  # No call of std::filesystem that can throw: each takes an error_code.
  add_test(NAME SourceTree.FilesystemCalls
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/filesystem_calls.py ${PROJECT_SOURCE_DIR})
  add_test(NAME SourceTree.FilesystemCallCases
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/tests/filesystem_calls_test.py)
  add_test(NAME SourceTree.RegenerateDiscoveryCases
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/tests/regenerate_test.py)
  # The build's suite folder holds the suite's data and the help made.
  add_test(NAME Build.SuiteFolderHoldsTheDataAndTheHelp
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/tests/suite_folder_test.py ${PROJECT_SOURCE_DIR}
    ${PROJECT_BINARY_DIR})
  # The commands of the pages of docs/ and the README, run as they are
  # written there on copies of the examples.
  # In three parts, each a third of the runs and READMEs (the first also
  # the checks of the pages' lines), so that each stays short under the
  # sanitizers.
  # Under the sanitizers a README that says a command takes 20 s or more is
  # left out (QS_SANITIZED), as the sweep leaves out such jobs.
  set(readme_tree "")
  if(QS_SANITIZE)
    set(readme_tree QS_SANITIZED=1)
  endif()
  foreach(part RANGE 1 3)
    add_test(NAME Docs.PageCommandsRunAsWritten.${part}
      COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/tests/docs_commands_test.py ${PROJECT_SOURCE_DIR}
      ${PROJECT_BINARY_DIR} ${part}/3)
    if(readme_tree)
      set_tests_properties(Docs.PageCommandsRunAsWritten.${part} PROPERTIES ENVIRONMENT ${readme_tree})
    endif()
  endforeach()
  # Every program takes "--" as the end of its options.
  add_test(NAME Programs.EveryProgramTakesTheEndOfOptions
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/tests/end_of_options_test.py ${PROJECT_SOURCE_DIR}
    ${PROJECT_BINARY_DIR})
  set_tests_properties(Programs.EveryProgramTakesTheEndOfOptions PROPERTIES LABELS gui
    ENVIRONMENT "QUANDREL=${PROJECT_BINARY_DIR}/data;QT_QPA_PLATFORM=offscreen")
  # Every windowed program given a file it cannot read (missing, empty,
  # another program's, a pipe, a device, a folder, reads that fail) ends in
  # error and says why, on the scripted view.
  add_test(NAME Windows.EveryProgramRefusesAFileItCannotRead
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/tests/windows_inputs_test.py ${PROJECT_SOURCE_DIR}
    ${PROJECT_BINARY_DIR})
  set_tests_properties(Windows.EveryProgramRefusesAFileItCannotRead PROPERTIES LABELS gui
    ENVIRONMENT QUANDREL=${PROJECT_BINARY_DIR}/data)
  # The settings and last-folder files of the windowed programs take the
  # place of a link (the file it led to kept) and remember a folder so that
  # it reads back as the same folder, on the scripted view and on a window.
  add_test(NAME Windows.SettingsFilesTakeTheirPlaceAndRememberTheFolder
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/tests/windows_settings_test.py ${PROJECT_SOURCE_DIR}
    ${PROJECT_BINARY_DIR})
  set_tests_properties(Windows.SettingsFilesTakeTheirPlaceAndRememberTheFolder PROPERTIES LABELS gui
    ENVIRONMENT QUANDREL=${PROJECT_BINARY_DIR}/data)
  # Every windowed program ends when its script runs out, on a window (with
  # and without a window manager) and on the scripted view.
  if(QS_XVFB_RUN)
    qs_xvfb_server(settings_server)
    add_test(NAME Windows.SettingsFilesTakeTheirPlaceAndRememberTheFolderOnAWindow
      COMMAND ${QS_XVFB_RUN} -a -n ${settings_server} ${Python3_EXECUTABLE}
        ${PROJECT_SOURCE_DIR}/scripts/tests/windows_settings_test.py ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
        --window)
    set_tests_properties(Windows.SettingsFilesTakeTheirPlaceAndRememberTheFolderOnAWindow PROPERTIES LABELS gui
      ENVIRONMENT QUANDREL=${PROJECT_BINARY_DIR}/data)
    qs_xvfb_server(end_server)
    add_test(NAME Windows.EveryProgramEndsWhenItsScriptEnds
      COMMAND ${QS_XVFB_RUN} -a -n ${end_server} ${Python3_EXECUTABLE}
        ${PROJECT_SOURCE_DIR}/scripts/tests/windows_end_test.py ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    set_tests_properties(Windows.EveryProgramEndsWhenItsScriptEnds PROPERTIES LABELS gui
      ENVIRONMENT QUANDREL=${PROJECT_BINARY_DIR}/data)
    # The picture of -grab= of every windowed program never replaces a file
    # it may not, nor a picture by a cut one.
    qs_xvfb_server(grab_server)
    add_test(NAME Windows.EveryGrabGoesThroughATemporary
      COMMAND ${QS_XVFB_RUN} -a -n ${grab_server} ${Python3_EXECUTABLE}
        ${PROJECT_SOURCE_DIR}/scripts/tests/windows_grab_test.py ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    set_tests_properties(Windows.EveryGrabGoesThroughATemporary PROPERTIES LABELS gui
      ENVIRONMENT QUANDREL=${PROJECT_BINARY_DIR}/data)
    if(QS_OPENBOX)
      qs_xvfb_server(end_wm_server)
      add_test(NAME Windows.EveryProgramEndsWhenItsScriptEndsUnderOpenbox
        COMMAND ${QS_XVFB_RUN} -a -n ${end_wm_server} ${PROJECT_SOURCE_DIR}/scripts/under-openbox.py
          ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/tests/windows_end_test.py ${PROJECT_SOURCE_DIR}
          ${PROJECT_BINARY_DIR})
      set_tests_properties(Windows.EveryProgramEndsWhenItsScriptEndsUnderOpenbox PROPERTIES LABELS gui
        ENVIRONMENT QUANDREL=${PROJECT_BINARY_DIR}/data)
    endif()
  endif()
  # The build installed into a scratch prefix runs each program's example
  # with QUANDREL unset.
  add_test(NAME Install.ExamplesRunFromTheInstalledSuite
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/tests/install_test.py ${PROJECT_BINARY_DIR})
  # And the commands of every installed example's README, as they are
  # written there; a line under xvfb-run takes a server number of its own.
  # In three parts, each a third of the READMEs, as the pages' test.
  foreach(part RANGE 1 3)
    add_test(NAME Install.ReadmeCommandsRunFromTheInstalledSuite.${part}
      COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/tests/install_readme_test.py ${PROJECT_BINARY_DIR}
      ${part}/3)
    qs_xvfb_server(readme_server)
    set(readme_env QS_XVFB_SERVER=${readme_server})
    if(readme_tree)
      list(APPEND readme_env ${readme_tree})
    endif()
    set_tests_properties(Install.ReadmeCommandsRunFromTheInstalledSuite.${part} PROPERTIES TIMEOUT 1800
      ENVIRONMENT "${readme_env}")
  endforeach()
  # Every number and record of every input file of the examples and the
  # test fixtures written as a user or another program may write it, in each
  # program run that reads the file (scripts/sweep): one test a group of
  # jobs or a part of one, each running four programs at a time, those of
  # the most runs started first. Under the sanitizers every 32nd run of each file a job
  # reads is made, and at least one (the offset moving on from file to file).
  set(sweep ${PROJECT_SOURCE_DIR}/scripts/sweep)
  # The sweep starts each program once and forks its runs from it
  # (start_once.cpp, preloaded), built without the sanitizers: the program
  # it is loaded into brings its own.
  add_library(sweep_start_once MODULE ${sweep}/start_once.cpp)
  target_link_libraries(sweep_start_once PRIVATE ${CMAKE_DL_LIBS})
  target_compile_options(sweep_start_once PRIVATE -fno-sanitize=all)
  target_link_options(sweep_start_once PRIVATE -fno-sanitize=all)
  set_target_properties(sweep_start_once PROPERTIES PREFIX "" OUTPUT_NAME start_once
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/sweep)
  # The sweep's own rules: the lines it writes, samples and judges, and its
  # runs forked from one start.
  add_test(NAME SourceTree.SweepCases
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/tests/sweep_test.py ${PROJECT_BINARY_DIR})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sweep}/jobs.py ${sweep}/sweep.py)
  # The examples' READMEs give the sweep's jobs: a new one is a new job.
  file(GLOB sweep_readmes ${PROJECT_SOURCE_DIR}/examples/*/README.md)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sweep_readmes})
  execute_process(COMMAND ${Python3_EXECUTABLE} ${sweep}/sweep.py ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
    --print-groups OUTPUT_VARIABLE sweep_groups OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" sweep_groups "${sweep_groups}")
  set(sweep_every 1)
  if(QS_SANITIZE)
    set(sweep_every 32)
  endif()
  foreach(entry IN LISTS sweep_groups)
    # A test: its name, its runs, its group and its part (N/M).
    string(REPLACE " " ";" entry "${entry}")
    list(GET entry 0 name)
    list(GET entry 1 runs)
    list(GET entry 2 group)
    list(GET entry 3 part)
    add_test(NAME Sweep.${name} COMMAND Python3::Interpreter ${sweep}/sweep.py ${PROJECT_SOURCE_DIR}
      ${PROJECT_BINARY_DIR} --group ${group} --part ${part} --every ${sweep_every} --workers 4)
    set_tests_properties(Sweep.${name} PROPERTIES PROCESSORS 4 TIMEOUT 600 COST ${runs})
  endforeach()
endif()
