# The Windows build (presets win64 and win32, cross-compiled with mingw-w64):
# the device library qdr615core.dll with its build-time checks, the scope
# control Qdr615Control.ocx and the program Qdr615.exe.
option(BUILD_TESTING "Build the tests" ON)
if(BUILD_TESTING)
    enable_testing()
endif()
find_package(Threads REQUIRED)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

add_subdirectory(qdr615core)
add_subdirectory(app/win32)

# The control's type library, built from its interface's description.
include(Qdr615TypeLib)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    qdr615_generate_typelib(QDR615_TYPELIB 64)
else()
    qdr615_generate_typelib(QDR615_TYPELIB 32)
endif()
add_custom_target(Qdr615ControlTypeLib ALL)
add_dependencies(Qdr615ControlTypeLib qdr615_typelib)

# The control's interface description (header only), and the control module.
add_library(qdr615automation INTERFACE)
target_include_directories(qdr615automation
    INTERFACE ${PROJECT_SOURCE_DIR}/Qdr615Control/interface/include)
add_library(qdr615::automation ALIAS qdr615automation)
add_subdirectory(platform/com)
add_subdirectory(platform/gdi)
add_subdirectory(platform/activex)
add_subdirectory(Qdr615Control/capture)
add_subdirectory(Qdr615Control/screen)
add_subdirectory(Qdr615Control/windows)

# Tests and programs that run the DLL under Wine: ON in the win64 preset (the
# 32-bit build cannot run here); cmake/Qdr615WineTests.cmake adds them. Before
# the installer, whose test runs under Wine too.
option(QDR615_WINE_TESTS "Build the tests and examples that run the DLL under Wine" OFF)
if(QDR615_WINE_TESTS)
    include(Qdr615WineTests)
endif()
add_subdirectory(packaging/windows)
