# One settings target that every library, program and test links: language
# level, warnings, and the sanitizer switch of the "asan" preset.
add_library(tavrisk_settings INTERFACE)
target_compile_features(tavrisk_settings INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(tavrisk_settings INTERFACE -Wall -Wextra -Wpedantic)
target_compile_definitions(tavrisk_settings INTERFACE _FILE_OFFSET_BITS=64)
if(TAVRISK_WERROR)
  target_compile_options(tavrisk_settings INTERFACE -Werror)
endif()

set(TAVRISK_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")
if(TAVRISK_SANITIZE)
  target_compile_options(tavrisk_settings INTERFACE
    -fsanitize=${TAVRISK_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(tavrisk_settings INTERFACE -fsanitize=${TAVRISK_SANITIZE})
endif()

set(TAVRISK_TEST_TIMEOUT 120 CACHE STRING "Seconds any single test may run")

# tavrisk_add_gtest(NAME SOURCES ... LIBS ...): a GoogleTest executable whose
# cases are registered one by one, each with the test timeout.
function(tavrisk_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tavrisk_settings ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT ${TAVRISK_TEST_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
endfunction()

# tavrisk_add_qtest(NAME SOURCES ... LIBS ...): one QtTest executable, one
# ctest, run on the offscreen platform so no display is needed and a modal
# window can never wait for a user.
function(tavrisk_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tavrisk_settings ${ARG_LIBS} Qt6::Test Qt6::Widgets)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${TAVRISK_TEST_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
endfunction()

# tavrisk_add_qtest_at_scale(NAME FACTOR): runs the QtTest program NAME once
# more as its own ctest, with every screen scaled by FACTOR (Qt reads the
# factor once, when the application starts), for rendering on high-DPI screens.
function(tavrisk_add_qtest_at_scale name factor)
  add_test(NAME ${name}@${factor} COMMAND ${name})
  set_tests_properties(${name}@${factor} PROPERTIES
    TIMEOUT ${TAVRISK_TEST_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;QT_SCALE_FACTOR=${factor}")
endfunction()

# tavrisk_add_script_test(NAME SCRIPT ARGS...): a bash script as one ctest,
# with the test timeout; the script fails (non-zero) on any failed check.
function(tavrisk_add_script_test name script)
  add_test(NAME ${name} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/${script} ${ARGN})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${TAVRISK_TEST_TIMEOUT}
    ENVIRONMENT "CMAKE_COMMAND=${CMAKE_COMMAND};CPACK_COMMAND=${CMAKE_CPACK_COMMAND}")
endfunction()
