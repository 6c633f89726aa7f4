// What this process holds, to check that a call gives back what it took.
#pragma once

#include <cstddef>

namespace test_support {

size_t open_descriptors();
size_t running_threads();

}  // namespace test_support
