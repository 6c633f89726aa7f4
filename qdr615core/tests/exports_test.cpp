// The shared library exports exactly its 24 functions, and the version
// script lists them in ordinal order.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// The first test compares these as a set, the second as a sequence against the version script.
const std::vector<std::string> kOrdinalOrder = {
    "qdr615_init",
    "qdr615_shutdown",
    "qdr615_connect",
    "qdr615_disconnect",
    "qdr615_checksum",
    "qdr615_cmd_beep",
    "qdr615_set_baud_rate",
    "qdr615_cmd_hold",
    "qdr615_cmd_req_settings",
    "qdr615_cmd_keybeep",
    "qdr615_cmd_reset",
    "qdr615_cmd_channel_mode",
    "qdr615_cmd_autorange",
    "qdr615_cmd_trigger_edge",
    "qdr615_cmd_trigger_limits",
    "qdr615_cmd_trigger_mode",
    "qdr615_cmd_trigger_chan",
    "qdr615_cmd_input_coupling",
    "qdr615_cmd_probe_mode",
    "qdr615_cmd_y_pos",
    "qdr615_cmd_volt_div",
    "qdr615_cmd_timebase",
    "qdr615_cmd_gnd",
    "qdr615_cmd_trigger_level",
};

TEST(Exports, SharedLibraryDefinesExactlyTheInterface) {
    // Lists only the dynamic symbols the library itself defines, at the path given by the build.
    FILE *nm = popen("nm -D --defined-only '" QDR615CORE_SO "'", "r");
    ASSERT_NE(nm, nullptr);
    std::set<std::string> functions, others;
    char line[512];
    while (std::fgets(line, sizeof line, nm) != nullptr) {
        char type = 0;
        char name[400] = {};
        // Skips the address and reads the type letter and the name; a line that does not give both
        // is ignored.
        if (std::sscanf(line, "%*s %c %399s", &type, name) != 2)
            continue;
        (type == 'T' ? functions : others).insert(name);
    }
    ASSERT_EQ(pclose(nm), 0);
    EXPECT_EQ(functions, std::set<std::string>(kOrdinalOrder.begin(), kOrdinalOrder.end()));
    EXPECT_TRUE(others.empty()) << "unexpected symbol " << *others.begin();
}

TEST(Exports, VersionScriptKeepsOrdinalOrder) {
    std::ifstream map(QDR615CORE_MAP);
    ASSERT_TRUE(map.good());
    // Matches entries such as "qdr615_init;" at a line's start; lines without a qdr615_ name
    // followed by a semicolon are skipped.
    const std::regex entry(R"(^\s*(qdr615_\w+)\s*;)");
    std::vector<std::string> listed;
    for (std::string line; std::getline(map, line);) {
        std::smatch m;
        if (std::regex_search(line, m, entry))
            listed.push_back(m[1]);
    }
    EXPECT_EQ(listed, kOrdinalOrder);
}

}  // namespace
