# The control's type library Qdr615Control.tlb, built from the one description
# of its Automation interface: qdr615-idl prints the interface definition and
# widl (Debian package mingw-w64-tools) compiles it.
#
#   qdr615_generate_typelib(<out-var> <32|64>)
#
# sets <out-var> to the path of the type library and defines the target
# qdr615_typelib that builds it. A target that embeds the file depends on
# qdr615_typelib (add_dependencies) and lists the path in its resource
# source's OBJECT_DEPENDS. Every call returns the same file; the first call's
# bits decide how it is built.
#
# In a cross build the generator is a build-machine program: it is compiled with
# QDR615_HOST_CXX, not with the target's compiler. In a native build it is the
# target qdr615-idl.

set(QDR615_HOST_CXX c++ CACHE STRING "The build machine's C++20 compiler, for qdr615-idl in cross builds")
# widl resolves importlib("stdole2.tlb") against a file on its library path;
# Wine (Debian package wine64, installed for the Wine tests) supplies it.
find_path(QDR615_STDOLE2_DIR stdole2.tlb
    PATHS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/wine/x86_64-windows
        /usr/lib/i386-linux-gnu/wine/i386-windows /usr/lib/wine/i386-windows
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
    DOC "Folder holding stdole2.tlb, for widl's importlib")

set(_qdr615_typelib_source_dir ${CMAKE_CURRENT_LIST_DIR}/../Qdr615Control/interface)

function(qdr615_generate_typelib out_var bits)
    set(_dir ${CMAKE_BINARY_DIR}/typelib)
    set(_tlb ${_dir}/Qdr615Control.tlb)
    set(${out_var} ${_tlb} PARENT_SCOPE)
    get_property(_done GLOBAL PROPERTY QDR615_TYPELIB_DEFINED)
    if(_done)
        return()
    endif()
    set_property(GLOBAL PROPERTY QDR615_TYPELIB_DEFINED TRUE)

    if(NOT bits STREQUAL "32" AND NOT bits STREQUAL "64")
        message(FATAL_ERROR "qdr615_generate_typelib: bits must be 32 or 64, not '${bits}'")
    endif()
    if(NOT QDR615_STDOLE2_DIR)
        message(FATAL_ERROR "stdole2.tlb not found (Debian package wine64); set QDR615_STDOLE2_DIR")
    endif()
    if(QDR615_MINGW_TRIPLE)
        set(_widl_name ${QDR615_MINGW_TRIPLE}-widl)
    else()
        set(_widl_name x86_64-w64-mingw32-widl)
    endif()
    find_program(QDR615_WIDL NAMES ${_widl_name} widl REQUIRED
        DOC "widl, the interface compiler (Debian package mingw-w64-tools)")

    set(_source ${_qdr615_typelib_source_dir}/qdr615_idl.cpp)
    set(_header ${_qdr615_typelib_source_dir}/include/qdr615control/automation_interface.h)
    if(CMAKE_CROSSCOMPILING)
        set(_generator ${_dir}/qdr615-idl)
        add_custom_command(OUTPUT ${_generator}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
            COMMAND ${QDR615_HOST_CXX} -std=c++20 -O1 -Wall -Wextra -Werror
                -I${_qdr615_typelib_source_dir}/include ${_source} -o ${_generator}
            DEPENDS ${_source} ${_header}
            COMMENT "Building qdr615-idl for the build machine"
            VERBATIM)
        set(_generator_dep ${_generator})
    else()
        set(_generator $<TARGET_FILE:qdr615-idl>)
        set(_generator_dep qdr615-idl)
    endif()

    set(_idl ${_dir}/Qdr615Control.idl)
    add_custom_command(OUTPUT ${_idl}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
        COMMAND ${_generator} ${_idl}
        DEPENDS ${_generator_dep}
        COMMENT "Writing the interface definition of Qdr615ControlLib"
        VERBATIM)
    add_custom_command(OUTPUT ${_tlb}
        COMMAND ${QDR615_WIDL} -t -m${bits} --nostdinc -L ${QDR615_STDOLE2_DIR} -o ${_tlb} ${_idl}
        DEPENDS ${_idl}
        COMMENT "Compiling the type library Qdr615Control.tlb (${bits}-bit)"
        VERBATIM)
    add_custom_target(qdr615_typelib DEPENDS ${_tlb})
endfunction()
