// A private XDG home for one test process, so the debug trace (and anything
// else under the user's folders) never touches the real home.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <iterator>

namespace rx_test {

class TempXdgHome {
public:
    TempXdgHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rx-test-XXXXXX").string();
        root_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
        for (const char *var : {"XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            setenv(var, root_.c_str(), 1);
        }
    }
    ~TempXdgHome() {
        std::error_code ignored;
        if (!root_.empty())
            std::filesystem::remove_all(root_, ignored);
    }
    TempXdgHome(const TempXdgHome &) = delete;
    TempXdgHome &operator=(const TempXdgHome &) = delete;

    bool ok() const { return !root_.empty(); }

    // The debug trace written so far, empty if there is none.
    std::string trace_text() const {
        std::ifstream in(std::filesystem::path(root_) / "qdr615" / "qdr615dbg.log",
                         std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string root_;
};

}  // namespace rx_test
