// Port names: COMn through the user's link folder, else the serial device.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "serialport/port_name.h"
#include "test_support/private_home.h"

namespace {

TEST(PortName, ComNamesResolveAndOtherNamesPassUnchanged) {
    test_support::PrivateHome home;
    const std::string ports = home.config().string() + "/qdr615/ports";
    std::filesystem::create_directories(ports);
    std::filesystem::create_symlink("/dev/null", ports + "/com3");
    std::filesystem::create_symlink(home.root().string() + "/gone", ports + "/com5");  // dangling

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

TEST(PortName, ASimulatorsLinkCountsOnlyWhileItsLockIsHeld) {
    test_support::PrivateHome home;
    const std::string ports = home.config().string() + "/qdr615/ports";
    std::filesystem::create_directories(ports);
    const std::string cfg = home.config();
    // A held lock: an open file description of the lock file with an
    // exclusive flock on it, as a running simulator keeps it.
    std::vector<int> held;
    struct lock_case {
        const char *label;
        int n;
        int lock;  // -1 no lock file, 0 a lock file nobody holds, 1 held
        std::string path;
    };
    const lock_case cases[] = {
        {"user's own link, no lock file", 2, -1, ports + "/com2"},
        {"simulator running", 3, 1, ports + "/com3"},
        {"simulator gone", 4, 0, ""},
    };
    for (const lock_case &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string link = ports + "/com" + std::to_string(c.n);
        std::filesystem::create_symlink("/dev/null", link);
        if (c.lock >= 0) {
            const int fd = open((link + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_GE(fd, 0);
            if (c.lock == 1) {
                ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
                held.push_back(fd);
            } else {
                close(fd);
            }
        }
        EXPECT_EQ(resolve_port_path("COM" + std::to_string(c.n), cfg), c.path);
    }
    // Looking did not take the owner's lock away or keep one of its own.
    const int other = open((ports + "/com3.lock").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_NE(flock(other, LOCK_SH | LOCK_NB), 0);
    close(other);
    const int stale = open((ports + "/com4.lock").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(flock(stale, LOCK_EX | LOCK_NB), 0);
    close(stale);
    for (const int fd : held)
        close(fd);
    // Once its owner is gone, the link counts no more.
    EXPECT_EQ(resolve_port_path("COM3", cfg), "");
}

TEST(PortName, ConfigHomeFollowsTheEnvironment) {
    test_support::PrivateHome home;
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(user_config_home(), home.config());
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(user_config_home(), "/home/someone/.config");
    unsetenv("XDG_CONFIG_HOME");
    // Without HOME the home is the one the passwd database gives the user.
    unsetenv("HOME");
    const passwd *account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(user_config_home(), std::string(account->pw_dir) + "/.config");
}

}  // namespace
