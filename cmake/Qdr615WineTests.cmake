# The runner of the Windows build's tests under Wine: GoogleTest built from Debian's sources by
# the cross compiler, and ctest running every Windows program through scripts/wine-run.sh in one
# Wine prefix, made at the start of the test run and removed at its end. Each layer adds its own
# Wine tests (its tests/win32 folder) and marks them with qdr615_wine_test_properties.
if(NOT BUILD_TESTING)
    message(FATAL_ERROR "QDR615_WINE_TESTS needs BUILD_TESTING")
endif()

set(QDR615_GOOGLETEST_SOURCE /usr/src/googletest
    CACHE PATH "GoogleTest's sources (Debian package googletest)")
set(BUILD_GMOCK OFF CACHE BOOL "GoogleTest without GoogleMock" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "GoogleTest is not installed with the DLL" FORCE)
add_subdirectory(${QDR615_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The simulator is a Linux program: the default preset's build.
set(QDR615_SIM_EXECUTABLE ${PROJECT_SOURCE_DIR}/build/default/bin/qdr615-sim
    CACHE FILEPATH "qdr615-sim built for Linux, for the end-to-end Wine test")

set(QDR615_WINE_RUN ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QDR615_WINE_RUN})
set(QDR615_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
# Wine's menu builder (a shortcut made by the installer), the window manager and
# the simulator write below the home: the Wine tests get one of their own in
# the build tree, never the user's.
set(QDR615_WINE_HOME ${CMAKE_BINARY_DIR}/wine-home)
file(MAKE_DIRECTORY ${QDR615_WINE_HOME})
set(QDR615_WINE_HOME_ENVIRONMENT
    HOME=${QDR615_WINE_HOME} XDG_CONFIG_HOME=${QDR615_WINE_HOME}/config
    XDG_DATA_HOME=${QDR615_WINE_HOME}/data XDG_CACHE_HOME=${QDR615_WINE_HOME}/cache
    XDG_STATE_HOME=${QDR615_WINE_HOME}/state)

add_test(NAME wine.prefix
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-prefix.sh --serve ${QDR615_WINE_PREFIX})
add_test(NAME wine.prefix.remove
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-prefix.sh --remove ${QDR615_WINE_PREFIX})
set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine_prefix)
set_tests_properties(wine.prefix.remove PROPERTIES FIXTURES_CLEANUP wine_prefix)
set_tests_properties(wine.prefix wine.prefix.remove PROPERTIES LABELS wine SKIP_RETURN_CODE 77
    ENVIRONMENT "${QDR615_WINE_HOME_ENVIRONMENT}")

# Marks tests as run under Wine (label wine): in the run's prefix, skipped
# without wine64.
function(qdr615_wine_test_properties)
    set_tests_properties(${ARGN} PROPERTIES
        ENVIRONMENT "WINEPREFIX=${QDR615_WINE_PREFIX};${QDR615_WINE_HOME_ENVIRONMENT}"
        FIXTURES_REQUIRED wine_prefix
        LABELS wine
        SKIP_RETURN_CODE 77)
endfunction()
