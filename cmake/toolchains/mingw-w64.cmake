# Cross build for Windows with Debian's mingw-w64, for the processor that the
# including toolchain file names (CMAKE_SYSTEM_PROCESSOR).
set(CMAKE_SYSTEM_NAME Windows)
set(QDR615_MINGW_TRIPLE ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)

# The -posix compilers: std::thread and std::mutex need their threading model.
set(CMAKE_C_COMPILER ${QDR615_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QDR615_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QDR615_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${QDR615_MINGW_TRIPLE}-objdump CACHE FILEPATH "objdump of the target's binaries")

set(CMAKE_FIND_ROOT_PATH /usr/${QDR615_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own runtime (libgcc, libstdc++, winpthread) is linked in, so
# the DLLs, modules and programs need only the system's DLLs.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
