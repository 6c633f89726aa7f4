# Build-time checks of qdr615core.dll, run on the build machine (no Windows
# needed): its export table and imports read with objdump, and the public
# header compiled for the target, whose static_asserts fix the record layout
# of its bitness (640 bytes in 32 bits, 664 in 64).
set(_dll_check ${CMAKE_CURRENT_LIST_DIR}/dll_exports_test.sh)
foreach(_what exports imports)
    add_test(NAME dll_${_what}_win${QDR615CORE_BITS}
        COMMAND sh ${_dll_check} ${_what} ${CMAKE_OBJDUMP} $<TARGET_FILE:qdr615core>
                ${QDR615CORE_BITS})
endforeach()

set(_header_check ${CMAKE_CURRENT_LIST_DIR}/../header_check.c)
add_test(NAME header_c_win${QDR615CORE_BITS}
    COMMAND ${CMAKE_C_COMPILER} -std=c11 -Wall -Wextra -Werror -pedantic -fsyntax-only
            -I${CMAKE_CURRENT_SOURCE_DIR}/include ${_header_check})
add_test(NAME header_cxx_win${QDR615CORE_BITS}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -Wall -Wextra -Werror -fsyntax-only -x c++
            -I${CMAKE_CURRENT_SOURCE_DIR}/include ${_header_check})

# A caller linked against the import library: every export resolves through
# the header's declarations. Its import table must name the same 24 exports.
add_executable(dll_caller ${CMAKE_CURRENT_LIST_DIR}/dll_caller.c)
target_link_libraries(dll_caller PRIVATE qdr615core)
add_test(NAME dll_caller_imports_win${QDR615CORE_BITS}
    COMMAND sh ${_dll_check} caller ${CMAKE_OBJDUMP} $<TARGET_FILE:dll_caller> ${QDR615CORE_BITS})
