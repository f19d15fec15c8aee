# varnesk_add_test(NAME SOURCES ... LIBS ... [GUI] [SERIAL] [TIMEOUT s])
# One GoogleTest executable per call; each test case runs in its own process with
# fresh settings, user, common, runtime and temporary folders (tests/support).
function(varnesk_add_test name)
  cmake_parse_arguments(T "GUI;SERIAL" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE varnesk_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE varnesk_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # SERIAL: tests that type into the real program on an X display run alone, so that the
  # tests beside them cannot starve them of the processor. Timing rules are tested on the
  # manual clock, and recordings on the real clock check only what holds on a busy machine.
  if(T_SERIAL)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT} RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
endfunction()

# varnesk_add_bench(NAME SOURCES ... LIBS ... [QT_MAIN] [GUI_MAIN])
# QT_MAIN gives the benchmark the shared entry point with a QCoreApplication, GUI_MAIN with
# an offscreen QApplication (bench/support); without either the sources bring their own.
function(varnesk_add_bench name)
  cmake_parse_arguments(B "QT_MAIN;GUI_MAIN" "" "SOURCES;LIBS" ${ARGN})
  if(B_QT_MAIN OR B_GUI_MAIN)
    list(APPEND B_SOURCES ${CMAKE_SOURCE_DIR}/bench/support/benchmain.cpp)
  endif()
  add_executable(${name} ${B_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench/support)
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  if(B_GUI_MAIN)
    target_compile_definitions(${name} PRIVATE VARNESK_BENCH_GUI)
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
  elseif(B_QT_MAIN)
    target_link_libraries(${name} PRIVATE Qt6::Core)
  endif()
endfunction()
