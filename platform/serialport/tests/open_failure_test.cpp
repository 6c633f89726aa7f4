// The reason a port cannot be opened, and the simulator lock rule of COM links.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "serialport/open_failure.h"
#include "serialport/port_name.h"
#include "testing/private_home.h"
#include "testing/pty_scope_peer.h"
#include "testing/unprivileged.h"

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

TEST(OpenFailureWords, EveryKnownErrorHasItsSentence) {
    const struct {
        int error;
        const char *words;
    } table[] = {
        {EACCES, "Permission denied: add your user to the dialout group"},
        {EPERM, "Permission denied: add your user to the dialout group"},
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
        {"COM9", "No such device (the simulator behind COM9 is not running)"},
        {plain_file, "Not a serial port (" + plain_file + ")"},
        {home.root().string(), "Not a serial port (" + home.root().string() + ")"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(describe_open_failure(c.name), c.reason) << "'" << c.name << "'";
    close(holder);
    EXPECT_EQ(describe_open_failure(held_port.path()), "");
}

TEST(DescribeOpenFailure, AnotherUsersPortIsPermissionDenied) {
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to open a port as the unprivileged user 65534";
    PtyScopePeer port{PtyScopePeer::PortEnd::kept};
    ASSERT_FALSE(port.path().empty());
    ASSERT_EQ(chmod(port.path().c_str(), 0600), 0);
    EXPECT_EQ(test_support::run_unprivileged([&] {
                  return describe_open_failure(port.path()) ==
                                 "Permission denied: add your user to the dialout group (" +
                                     port.path() + ")"
                             ? 0
                             : 1;
              }),
              0);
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
