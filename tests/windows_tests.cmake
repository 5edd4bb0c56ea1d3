# The toolkit-free tests of the Windows build. CTest runs them under Wine
# (CMAKE_CROSSCOMPILING_EMULATOR); the fetch tests talk to the Linux build's
# pool service, which a CTest fixture starts and stops around them.
add_library(limitup_test_support STATIC
  support/downloaded_table.cpp
  support/full_disk_error_win32.cpp
  support/full_disk_writer.cpp
  support/loopback_socket_win32.cpp
  support/old_table_files.cpp
  support/pool_json.cpp
  support/raw_http_server.cpp
  support/temp_dir.cpp
  support/test_servers.cpp
)
set(limitup_test_servers_dir ${CMAKE_BINARY_DIR}/test-servers)
# Every Wine prefix maps drive Z: to the root of the host's file system.
string(REPLACE "/" "\\\\" limitup_test_servers_windows "Z:${limitup_test_servers_dir}/servers.txt")
target_compile_definitions(limitup_test_support PUBLIC
  LIMITUP_SOURCE_DIR="${CMAKE_SOURCE_DIR}" LIMITUP_TEST_SERVERS_FILE="${limitup_test_servers_windows}")
target_link_libraries(limitup_test_support PUBLIC limitup_board_table GTest::gtest ws2_32)

add_library(limitup_com_test_main STATIC support/com_test_main.cpp)
target_link_libraries(limitup_com_test_main PUBLIC limitup_platform GTest::gtest)

add_test(NAME test_servers_start
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/test-servers start ${LIMITUP_HOST_BIN_DIR} ${limitup_test_servers_dir})
add_test(NAME test_servers_stop
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/test-servers stop ${LIMITUP_HOST_BIN_DIR} ${limitup_test_servers_dir})
set_tests_properties(test_servers_start PROPERTIES FIXTURES_SETUP test_servers)
set_tests_properties(test_servers_stop PROPERTIES FIXTURES_CLEANUP test_servers)

include(GoogleTest)

# EXCLUDE: tests of the Linux back-ends' own behaviour (iconv's names, the
# QJSEngine component) that the system's interfaces do not share.
function(limitup_windows_test name)
  cmake_parse_arguments(T "COM;SERVERS;DESKTOP" "" "SOURCES;LIBS;EXCLUDE" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE limitup_test_support ${T_LIBS})
  if(T_COM)
    target_link_libraries(${name} PRIVATE limitup_com_test_main)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set(properties TIMEOUT 300)
  if(T_SERVERS)
    list(APPEND properties FIXTURES_REQUIRED test_servers)
  endif()
  # DESKTOP tests put windows on the test display; the ANSI code page is GBK, as
  # on a Chinese Windows.
  if(T_DESKTOP)
    list(APPEND properties RESOURCE_LOCK x_desktop ENVIRONMENT LANG=zh_CN.UTF-8 LABELS desktop)
  endif()
  set(filter "*")
  if(T_EXCLUDE)
    list(JOIN T_EXCLUDE ":" excluded)
    set(filter "*-${excluded}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_FILTER ${filter}
    PROPERTIES ${properties})
endfunction()

limitup_windows_test(grid_tests
  SOURCES grid/grid_model_test.cpp grid/grid_geometry_test.cpp grid/grid_interaction_test.cpp grid/table_file_test.cpp
          grid/table_file_win32_test.cpp
  LIBS limitup_grid_geometry limitup_board_table)
limitup_windows_test(grid_control_tests DESKTOP
  SOURCES grid/grid_control_win32_test.cpp
  LIBS limitup_grid_control limitup_board_table)
limitup_windows_test(grid_control_edit_tests DESKTOP
  SOURCES grid/grid_control_edit_win32_test.cpp
  LIBS limitup_grid_control limitup_board limitup_board_table)
limitup_windows_test(board_services_tests COM
  SOURCES board/board_services_test.cpp
  LIBS limitup_board limitup_board_table)
limitup_windows_test(board_tests COM SERVERS DESKTOP
  SOURCES board/save_failure_box_win32_test.cpp
  LIBS limitup_board limitup_board_table)
limitup_windows_test(platform_tests SERVERS
  SOURCES platform/encoding_test.cpp platform/encoding_win32_test.cpp platform/fetch_test.cpp platform/fetch_wininet_test.cpp
          platform/fetch_tls_test.cpp
          platform/dispatching_wait_test.cpp
          platform/program_folder_win32_test.cpp platform/desktop_win32_test.cpp platform/file_save_queue_test.cpp
          platform/data_folder_test.cpp platform/data_folder_win32_test.cpp
          platform/replace_failure_reason_test.cpp
  LIBS limitup_platform_fetch limitup_platform_desktop
  EXCLUDE ConvertEncoding.GrowsTheOutputForLongerTargets ConvertEncoding.SkippingInAConversionWhoseOutputGrows)
# The reasons of failed fetches once more under a Chinese system's code page.
add_test(NAME FetchWinInet.ReasonsAreUtf8UnderGbk
  COMMAND platform_tests --gtest_filter=FetchWinInet.ReasonsAreUtf8InAnyCodePage)
set_tests_properties(FetchWinInet.ReasonsAreUtf8UnderGbk
  PROPERTIES ENVIRONMENT LANG=zh_CN.UTF-8 FIXTURES_REQUIRED test_servers TIMEOUT 120)
# Characters typed during a fetch, under a Western code page that lacks them.
add_test(NAME FetchWinInet.CharactersTypedUnderCodePage1252
  COMMAND platform_tests --gtest_filter=FetchWinInet.CharactersTypedDuringTheWaitReachAUnicodeWindowWhole)
set_tests_properties(FetchWinInet.CharactersTypedUnderCodePage1252
  PROPERTIES ENVIRONMENT "LANG=en_US.UTF-8;LC_ALL=en_US.UTF-8" FIXTURES_REQUIRED test_servers TIMEOUT 120)
add_executable(table-file-samples support/table_file_samples.cpp)
target_link_libraries(table-file-samples PRIVATE limitup_test_support)
add_test(NAME TableFile.BytesAreTheLinuxBuilds
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/compare-table-files ${LIMITUP_HOST_BIN_DIR}
          $<TARGET_FILE:table-file-samples> ${CMAKE_BINARY_DIR}/table-file-samples)

add_executable(program-folder-probe platform/program_folder_probe.cpp)
target_link_libraries(program-folder-probe PRIVATE limitup_platform_core)
add_dependencies(platform_tests program-folder-probe)

limitup_windows_test(script_tests COM
  SOURCES script/com_call_test.cpp script/script_engine_test.cpp script/json_document_test.cpp
          script/helper_library_test.cpp script/system_script_control_test.cpp script/strict_json_test.cpp
  LIBS limitup_script
  EXCLUDE Com.VariantConversions NumberConversions.* *UnderACommaLocale.*)
# The system's conversions under a user locale that writes a decimal comma;
# the Linux build's comma-locale tests set the C library's locale, which the
# Windows back-ends do not use. Alone: Wine keeps the user locale in the
# prefix's registry, which every program started meanwhile rewrites.
add_test(NAME SystemScriptControlUnderACommaLocale.NumbersCrossWithADecimalPoint
  COMMAND script_tests --gtest_filter=SystemScriptControlUnderACommaLocale.NumbersCrossWithADecimalPoint)
set_tests_properties(SystemScriptControlUnderACommaLocale.NumbersCrossWithADecimalPoint
  PROPERTIES ENVIRONMENT LC_ALL=de_DE.UTF-8 RUN_SERIAL ON)
# The replies the reply fuzzer once failed on, and its seeds, through the
# Windows build's document and download steps.
limitup_windows_test(reply_regression_tests COM
  SOURCES board/reply_regression_test.cpp
  LIBS limitup_reply_check)
limitup_windows_test(main_window_tests DESKTOP
  SOURCES app/main_window_win32_test.cpp
  LIBS limitup_main_window)
# The window suites once more under a Western ANSI code page (1252, from an
# English locale), where GBK through the ANSI calls would show other
# characters. Alone, as the comma-locale test above.
foreach(suite grid_control_tests main_window_tests)
  add_test(NAME ${suite}.UnderCodePage1252 COMMAND ${suite})
  set_tests_properties(${suite}.UnderCodePage1252 PROPERTIES RUN_SERIAL ON RESOURCE_LOCK x_desktop LABELS desktop
    ENVIRONMENT "LANG=en_US.UTF-8;LC_ALL=en_US.UTF-8;LIMITUP_TEST_ANSI_CODE_PAGE=1252"
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endforeach()

# Programs the Linux build's end-to-end tests of limitup-board.exe run under Wine.
add_executable(window-probe support/window_probe_win32.cpp)
set_target_properties(window-probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
