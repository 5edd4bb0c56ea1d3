# The Windows build's own CTest entries beside the test list in CMakeLists.txt:
# suites run once more under other code pages and locales, the comparison of
# the table file bytes with the Linux build's, and helper programs.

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
add_test(NAME TableFile.BytesAreTheLinuxBuilds
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/compare-table-files ${LIMITUP_HOST_BIN_DIR}
          $<TARGET_FILE:table-file-samples> ${CMAKE_BINARY_DIR}/table-file-samples)

add_executable(program-folder-probe platform/program_folder_probe.cpp)
target_link_libraries(program-folder-probe PRIVATE limitup_system)
add_dependencies(platform_tests program-folder-probe)

# The system's conversions under a user locale that writes a decimal comma;
# the Linux build's comma-locale tests set the C library's locale, which the
# Windows back-ends do not use. Alone: Wine keeps the user locale in the
# prefix's registry, which every program started meanwhile rewrites.
add_executable(system_comma_locale_tests script/system_script_control_comma_locale_test.cpp)
target_link_libraries(system_comma_locale_tests PRIVATE limitup_test_support limitup_test_main limitup_script)
gtest_discover_tests(system_comma_locale_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  PROPERTIES ENVIRONMENT LC_ALL=de_DE.UTF-8 RUN_SERIAL ON)

# The window suites once more under a Western ANSI code page (1252, from an
# English locale), where GBK through the ANSI calls would show other
# characters. Alone, as the comma-locale test above.
foreach(suite grid_control_tests main_window_tests desktop_tests)
  add_test(NAME ${suite}.UnderCodePage1252 COMMAND ${suite})
  set_tests_properties(${suite}.UnderCodePage1252 PROPERTIES RUN_SERIAL ON RESOURCE_LOCK x_desktop LABELS desktop
    ENVIRONMENT "LANG=en_US.UTF-8;LC_ALL=en_US.UTF-8;LIMITUP_TEST_ANSI_CODE_PAGE=1252"
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endforeach()

# Programs the Linux build's end-to-end tests of limitup-board.exe run under Wine.
add_executable(window-probe support/window_probe_win32.cpp)
set_target_properties(window-probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
