/*
 * Splits text into rows of comma-separated cells and skips lines that start with '#'. There is no
 * quoting, so every comma splits a cell.
 */
#include "test_support/csv_rows.h"

#include <sstream>

namespace test_support {

std::vector<std::vector<std::string>> csv_rows(const std::string &text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with('#'))
            continue;
        // Each row starts with one empty cell. So "a,,b" gives {"a", "", "b"}, and an empty line
        // gives a row of one empty cell.
        std::vector<std::string> cells(1);
        for (char c : line) {
            if (c == ',')
                cells.emplace_back();
            else
                cells.back().push_back(c);
        }
        rows.push_back(cells);
    }
    return rows;
}

}  // namespace test_support
