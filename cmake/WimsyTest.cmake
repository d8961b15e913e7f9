# wimsy_add_test(NAME <name> LABEL <area> SOURCES <files...> [LIBS <targets...>] [TIMEOUT <s>])
# One QtTest executable registered with CTest under the label of its area. Tests run on the
# offscreen platform with their own HOME and XDG directories, so they touch nothing of the user's.
function(wimsy_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE App Qt6::Test ${T_LIBS})
  if(TARGET WimsyTestSupport)
    target_link_libraries(${T_NAME} PRIVATE WimsyTestSupport)
  endif()
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  # Screenshots of end-to-end tests go to one folder of the build tree.
  target_compile_definitions(${T_NAME} PRIVATE WIMSY_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(home ${CMAKE_BINARY_DIR}/test-home/${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    LABELS "${T_LABEL}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_CACHE_HOME=${home}/.cache;WIMSY_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
