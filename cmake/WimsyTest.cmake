# wimsy_add_test(NAME <name> LABEL <area> SOURCES <files...> [LIBS <targets...>] [TIMEOUT <s>] [XVFB])
# One QtTest executable registered with CTest under the label of its area. Tests run on the
# offscreen platform with their own HOME and XDG directories, so they touch nothing of the user's.
# XVFB: the test runs on xcb in an X server of its own (xvfb-run with Mesa's software GL), for
# what the offscreen platform does not draw, such as video.
function(wimsy_add_test)
  cmake_parse_arguments(T "XVFB" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE App Qt6::Test ${T_LIBS})
  if(TARGET WimsyTestSupport)
    target_link_libraries(${T_NAME} PRIVATE WimsyTestSupport)
  endif()
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  # Screenshots of end-to-end tests go to one folder of the build tree.
  target_compile_definitions(${T_NAME} PRIVATE WIMSY_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  set(platform offscreen)
  if(T_XVFB)
    add_test(NAME ${T_NAME} COMMAND xvfb-run --auto-servernum "--server-args=-screen 0 1280x1024x24"
      $<TARGET_FILE:${T_NAME}>)
    set(platform xcb)
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(home ${CMAKE_BINARY_DIR}/test-home/${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    LABELS "${T_LABEL}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_CACHE_HOME=${home}/.cache;WIMSY_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
