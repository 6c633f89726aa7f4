# Options of the Windows build (presets win64 and win32, cross-compiled with mingw-w64). The
# layers themselves are the same folders as on Linux: see the top CMakeLists.txt.
if(BUILD_TESTING)
    enable_testing()
endif()

# The tests and examples that run the Windows build under Wine: ON in the win64 preset (the
# 32-bit build cannot run here); cmake/Qdr615WineTests.cmake sets up their runner.
option(QDR615_WINE_TESTS "Build the tests and examples that run the DLL under Wine" OFF)
