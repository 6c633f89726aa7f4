# Project-wide compile options: warnings, sanitizers, hidden symbols.
option(QDR615_WERROR "Treat warnings as errors" OFF)
set(QDR615_SANITIZE "" CACHE STRING "Sanitizer set: empty, asan (address+undefined) or tsan (thread)")

add_compile_options(-Wall -Wextra)
if(QDR615_WERROR)
    add_compile_options(-Werror)
endif()

if(QDR615_SANITIZE STREQUAL "asan")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(QDR615_SANITIZE STREQUAL "tsan")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT QDR615_SANITIZE STREQUAL "")
    message(FATAL_ERROR "QDR615_SANITIZE must be empty, asan or tsan")
endif()

set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

find_program(QDR615_CCACHE ccache)
if(QDR615_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${QDR615_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${QDR615_CCACHE})
endif()

# One test executable per name in TESTS, built from NAME.cpp in DIRECTORY (default: the calling
# folder) and linked with LIBRARIES and GoogleTest; its cases are discovered into CTest. Only
# for folders added when BUILD_TESTING is on.
function(qdr615_add_tests)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "DIRECTORY" "TESTS;LIBRARIES")
    if(NOT BUILD_TESTING)
        message(FATAL_ERROR "qdr615_add_tests called with BUILD_TESTING off")
    endif()
    if(arg_UNPARSED_ARGUMENTS OR NOT arg_TESTS)
        message(FATAL_ERROR "qdr615_add_tests: TESTS name... [DIRECTORY dir] [LIBRARIES lib...]")
    endif()
    if(NOT arg_DIRECTORY)
        set(arg_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    foreach(_name IN LISTS arg_TESTS)
        add_executable(${_name} ${arg_DIRECTORY}/${_name}.cpp)
        target_link_libraries(${_name} PRIVATE ${arg_LIBRARIES} GTest::gtest GTest::gtest_main)
        gtest_discover_tests(${_name} DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endforeach()
endfunction()
