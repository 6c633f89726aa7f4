/*
 * Counts this process's open descriptors and threads as the entries of /proc/self/fd and
 * /proc/self/task; an error stops the count where it is, so an unreadable folder gives 0.
 */
#include "testing/process_counts.h"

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
    return count_entries("/proc/self/fd");
}

size_t running_threads() {
    return count_entries("/proc/self/task");
}

}  // namespace test_support
