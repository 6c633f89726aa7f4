// The reason a port cannot be opened, and the simulator lock rule of COM links.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "serialport/open_failure.h"
#include "serialport/port_name.h"
#include "test_support/private_home.h"
#include "test_support/pty_scope_peer.h"
#include "test_support/unprivileged.h"

namespace {

using serialport::describe_open_failure;
using serialport::open_failure_words;

// A private home with the COM link folder made.
class ConfigHome : public test_support::PrivateHome {
public:
    ConfigHome() { std::filesystem::create_directories(ports_folder()); }
    std::string ports() const { return ports_folder().string(); }
};

using test_support::PtyScopePeer;

// Runs `body` in a forked child; its exit code, or -1 when it did not exit normally.
int RunInChild(const std::function<int()> &body) {
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(OpenFailureWords, EveryKnownErrorHasItsSentence) {
    const struct {
        int error;
        const char *words;
    } table[] = {
        {EACCES, "Permission denied"},
        {EPERM, "Permission denied"},
        {ENOENT, "No such device"},
        {ENODEV, "No such device"},
        {ENXIO, "No such device"},
        {EBUSY, "The port is in use by another program"},
        {EWOULDBLOCK, "The port is in use by another program"},
        {ENOTTY, "Not a serial port"},
        {EISDIR, "Not a serial port"},
        {EIO, "The port does not answer (input/output error)"},
    };
    for (const auto &row : table)
        EXPECT_EQ(open_failure_words(row.error), row.words) << row.error;
    // Anything else still says something.
    EXPECT_FALSE(open_failure_words(EMFILE).empty());
}

TEST(DescribeOpenFailure, EachWayAPortFailsGivesItsReason) {
    ConfigHome home;
    PtyScopePeer free_port{PtyScopePeer::PortEnd::kept}, held_port{PtyScopePeer::PortEnd::kept};
    ASSERT_FALSE(free_port.path().empty());
    ASSERT_FALSE(held_port.path().empty());
    // Another program holds this port the way the library does.
    const int holder = open(held_port.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    const std::string plain_file = (home.root() / "notes.txt").string();
    std::ofstream(plain_file) << "not a port";
    std::filesystem::create_symlink(free_port.path(), home.ports() + "/com7");
    std::filesystem::create_symlink(home.root() / "gone", home.ports() + "/com8");
    // A simulator's link left behind: its lock file is held by nobody.
    std::filesystem::create_symlink(free_port.path(), home.ports() + "/com9");
    std::ofstream(home.ports() + "/com9.lock") << "1\n";

    const struct {
        std::string name;
        std::string reason;  // empty: it opens
    } cases[] = {
        {free_port.path(), ""},
        {"COM7", ""},
        {held_port.path(), "The port is in use by another program (" + held_port.path() + ")"},
        {"/dev/qdr615-no-such-port", "No such device (/dev/qdr615-no-such-port)"},
        {"COM8", "No such device (" + home.ports() + "/com8)"},
        {"", "No such device (no name)"},
        {"COM9", "No such device (COM9: no simulator runs behind " + home.ports() + "/com9)"},
        {plain_file, "Not a serial port (" + plain_file + ")"},
        {home.root().string(), "Not a serial port (" + home.root().string() + ")"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(describe_open_failure(c.name), c.reason) << "'" << c.name << "'";
    close(holder);
    EXPECT_EQ(describe_open_failure(held_port.path()), "");
}

// Device nodes of a private /dev, seen by user 65534: each reason names the path, and a
// permission-denied says who may open the device.
TEST(DescribeOpenFailure, EachReasonAsAnUnprivilegedUserSeesIt) {
    if (getuid() != 0)
        GTEST_SKIP() << "needs root for a private /dev and to run as the unprivileged user 65534";
    const group *dialout = getgrnam("dialout");
    if (!dialout)
        GTEST_SKIP() << "no dialout group";
    const gid_t dialout_gid = dialout->gr_gid;
    ConfigHome home;
    PtyScopePeer group_port{PtyScopePeer::PortEnd::kept}, root_port{PtyScopePeer::PortEnd::kept},
        busy_port{PtyScopePeer::PortEnd::kept};
    ASSERT_TRUE(group_port.ok() && root_port.ok() && busy_port.ok());
    // Another program holds this port the way the library does.
    const int holder = open(busy_port.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);

    const struct Node {
        const char *path;
        const PtyScopePeer *port;
        uid_t owner;
        gid_t group;
        mode_t mode;
    } nodes[] = {
        {"/dev/ttyS1", &group_port, 0, dialout_gid, 0660},
        {"/dev/ttyS2", &root_port, 0, 0, 0600},
        {"/dev/ttyS4", &busy_port, 0, 0, 0666},
    };
    const std::string advice = "then log out and in again";
    const struct {
        std::string name;
        std::string reason;
    } cases[] = {
        {"/dev/ttyS1",
         "Permission denied: add your user to the dialout group, " + advice + " (/dev/ttyS1)"},
        {"COM2",
         "Permission denied: add your user to the dialout group, " + advice + " (/dev/ttyS1)"},
        {"/dev/ttyS2", "Permission denied: only its owner root may open it (/dev/ttyS2)"},
        {"/dev/ttyS3", "No such device (/dev/ttyS3)"},
        {"/dev/ttyS4", "The port is in use by another program (/dev/ttyS4)"},
        {"COM4", "No such device (COM4: neither " + home.ports() + "/com4 nor /dev/ttyS3 exists)"},
    };

    const int mismatches = RunInChild([&] {
        // A private mount namespace whose /dev holds only the test's nodes: each a port's
        // pseudo-terminal mounted over an empty file, then given its owner and mode.
        // The ports are taken hold of inside the new namespace (a mount of another namespace
        // cannot be bound), before the tmpfs hides them.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return 100;
        std::vector<int> sources;
        for (const Node &node : nodes)
            sources.push_back(open(node.port->path().c_str(), O_PATH | O_CLOEXEC));
        if (mount("tmpfs", "/dev", "tmpfs", 0, "mode=0755") != 0)
            return 100;
        for (size_t i = 0; i < std::size(nodes); ++i) {
            const Node &node = nodes[i];
            std::ofstream(node.path).close();
            const std::string source = "/proc/self/fd/" + std::to_string(sources[i]);
            if (mount(source.c_str(), node.path, nullptr, MS_BIND, nullptr) != 0 ||
                chown(node.path, node.owner, node.group) != 0 || chmod(node.path, node.mode) != 0) {
                std::perror(node.path);
                return 101;
            }
        }
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            return 102;
        int wrong = 0;
        for (const auto &c : cases) {
            const std::string reason = describe_open_failure(c.name);
            if (reason != c.reason) {
                std::fprintf(stderr, "%s:\n  got      %s\n  expected %s\n", c.name.c_str(),
                             reason.c_str(), c.reason.c_str());
                ++wrong;
            }
        }
        return wrong;
    });
    close(holder);
    EXPECT_EQ(mismatches, 0);
}

TEST(ComLinkLockRule, ASimulatorsLinkCountsOnlyWhileItsLockIsHeld) {
    ConfigHome home;
    PtyScopePeer port{PtyScopePeer::PortEnd::kept};
    ASSERT_FALSE(port.path().empty());
    const std::string link = home.ports() + "/com2";
    const std::string lock = link + ".lock";
    std::filesystem::create_symlink(port.path(), link);

    // No lock file: the user's own map, always followed.
    EXPECT_EQ(resolve_port_path("COM2", home.config()), link);

    std::ofstream(lock) << "12345\n";
    EXPECT_FALSE(lock_file_is_held(lock));
    EXPECT_EQ(resolve_port_path("COM2", home.config()), "");  // stale: nothing opens

    const int holder = open(lock.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(lock_file_is_held(lock));
    EXPECT_EQ(resolve_port_path("COM2", home.config()), link);
    close(holder);  // the simulator ends without removing its files
    EXPECT_FALSE(lock_file_is_held(lock));
    EXPECT_EQ(resolve_port_path("COM2", home.config()), "");  // stale: nothing opens
}

}  // namespace
