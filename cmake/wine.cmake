# Runs this build's Windows programs under Wine. Each build folder has Wine
# prefixes of its own, made on first use; CMAKE_CROSSCOMPILING_EMULATOR makes
# ctest and the test discovery go through the runner.
find_program(EDITOR_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(EDITOR_WINE NAMES wine64 wine REQUIRED)
find_program(EDITOR_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(EDITOR_WINESERVER NAMES wineserver REQUIRED)
find_program(EDITOR_FLOCK flock REQUIRED)
find_program(EDITOR_SETPRIV setpriv REQUIRED)

set(EDITOR_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)

# The runner for everything; the unprivileged one for cases that need access
# to be refused, which Wine run by root never does.
set(EDITOR_WINE_RUNNER ${CMAKE_BINARY_DIR}/wine-run)
set(EDITOR_WINE_RUNNER_UNPRIVILEGED ${CMAKE_BINARY_DIR}/wine-run-unprivileged)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${EDITOR_WINE_RUNNER}
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE
               @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run-unprivileged.sh.in
               ${EDITOR_WINE_RUNNER_UNPRIVILEGED}
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE
               @ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${EDITOR_WINE_RUNNER})
# Listing the tests needs Wine, which is not ready while the build runs.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
