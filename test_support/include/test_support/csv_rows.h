// The cells of a CSV text's rows, skipping its '#' comment lines.
#pragma once

#include <string>
#include <vector>

namespace test_support {

std::vector<std::vector<std::string>> csv_rows(const std::string &text);

}  // namespace test_support
