# velmor_add_test(Name LIBS lib... [SOURCES extra...] [GUI|X11] [E2E] [STACK] [TIMEOUT s])
# Builds tests/<folder>/<Name>.cpp (plus SOURCES) into one GoogleTest program and registers
# every case with ctest. GUI tests run on the offscreen platform, X11 tests on a private
# Xvfb server that their main starts; E2E tests get the label
# "e2e"; STACK tests also need the local stack (broker, stream, reference service) that
# the velmor_stack fixture starts once for the whole run and stops at its end; they run one
# at a time.
find_package(GTest REQUIRED)
include(GoogleTest)

# What every program the tests build needs in a sanitizer build (tests/support/TsanCompat.cpp):
# the test programs themselves and the helper programs they start.
function(velmor_test_program name)
  if(TARGET velmor_tsan_compat)
    target_link_libraries(${name} PRIVATE velmor_tsan_compat)
  endif()
endfunction()

function(velmor_add_test name)
  cmake_parse_arguments(T "GUI;X11;E2E;STACK" "TIMEOUT" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${name}.cpp ${T_SOURCES})
  if(T_X11)
    target_link_libraries(${name} PRIVATE velmor_testmain_x11)
  elseif(T_GUI)
    target_link_libraries(${name} PRIVATE velmor_testmain_gui)
  else()
    target_link_libraries(${name} PRIVATE velmor_testmain_core)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  velmor_test_program(${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # The trees are compiled in: a list-valued ENVIRONMENT would not survive test discovery.
  target_compile_definitions(${name} PRIVATE
    VELMOR_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VELMOR_TEST_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(props TIMEOUT ${T_TIMEOUT} ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  if(T_E2E OR T_STACK)
    list(APPEND props LABELS e2e)
  endif()
  if(T_STACK)
    # One stack, one chat room: tests that post into it and wait for the push would see
    # each other's lines, so they take turns.
    list(APPEND props FIXTURES_REQUIRED velmor_stack RESOURCE_LOCK velmor_stack)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
