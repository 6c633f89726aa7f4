#include "test_support/process_counts.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>

namespace test_support {
namespace {

size_t count_entries(const char *folder) {
    size_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

}  // namespace

size_t open_descriptors() {
#ifdef _WIN32
    // The handles of the process: its files, events, threads and the like.
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
#else
    return count_entries("/proc/self/fd");
#endif
}

size_t running_threads() {
    return count_entries("/proc/self/task");
}

}  // namespace test_support
