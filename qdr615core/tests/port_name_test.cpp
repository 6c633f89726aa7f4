// Port names: COMn through the user's link folder, else the serial device.
#include <gtest/gtest.h>

#include "core_test_support.h"
#include "port_name.h"

namespace {

TEST(PortName, ComNamesResolveAndOtherNamesPassUnchanged) {
    core_test::isolated_home home;
    const std::string ports = home.config() + "/qdr615/ports";
    std::filesystem::create_directories(ports);
    std::filesystem::create_symlink("/dev/null", ports + "/com3");
    std::filesystem::create_symlink(home.root() + "/gone", ports + "/com5");  // dangling

    struct name_case {
        std::string name;
        std::string config_home;
        std::string path;
    };
    const std::string cfg = home.config();
    const name_case cases[] = {
        {"COM1", cfg, "/dev/ttyS0"},
        {"com12", cfg, "/dev/ttyS11"},
        {"COM3", cfg, ports + "/com3"},
        {"cOm3", cfg, ports + "/com3"},
        {"COM5", cfg, ports + "/com5"},
        {"COM3", "", "/dev/ttyS2"},
        {"COM4294967296", cfg, "/dev/ttyS4294967295"},
        {"COM0", cfg, "COM0"},
        {"COM03", cfg, "COM03"},
        {"COM", cfg, "COM"},
        {"COM3a", cfg, "COM3a"},
        {"COM-1", cfg, "COM-1"},
        {"COM99999999999", cfg, "COM99999999999"},
        {"/dev/pts/4", cfg, "/dev/pts/4"},
        {"LPT1", cfg, "LPT1"},
        {"", cfg, ""},
    };
    for (const name_case &c : cases) {
        SCOPED_TRACE(c.name + " in '" + c.config_home + "'");
        EXPECT_EQ(resolve_port_path(c.name, c.config_home), c.path);
    }
}

TEST(PortName, ConfigHomeFollowsTheEnvironment) {
    core_test::isolated_home home;
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(user_config_home(), home.config());
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(user_config_home(), "/home/someone/.config");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    EXPECT_EQ(user_config_home(), "");
}

}  // namespace
