// Who answers behind a port name: a reconnect finds the same simulator or device again, and
// never takes a pseudo-terminal named by hand or another simulator for the scope it lost.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "serialport/port_identity.h"
#include "test_support/private_home.h"
#include "test_support/pty_scope_peer.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using serialport::identify_port;
using serialport::port_identity;
using serialport::same_scope;
using test_support::PtyScopePeer;

// Another process holding an exclusive lock on a file, as a running simulator holds its lock
// file; it lets go when this goes.
class LockHolder {
public:
    explicit LockHolder(const fs::path &file) {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            const char ok = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            [[maybe_unused]] const ssize_t n = write(ready[1], &ok, 1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char ok = 'n';
        held_ = pid_ > 0 && read(ready[0], &ok, 1) == 1 && ok == 'y';
        close(ready[0]);
    }
    ~LockHolder() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;
    bool held() const { return held_; }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

class PortIdentity : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.ok());
        fs::create_directories(home_.ports_folder());
    }
    // name as the programs resolve it in this home, with the real sysfs or `sys`.
    port_identity Identify(const std::string &name, const fs::path &sys = "/sys") const {
        return identify_port(name, home_.config().string(), sys.string());
    }
    fs::path Link(int n) const { return home_.ports_folder() / ("com" + std::to_string(n)); }
    static void Point(const fs::path &link, const fs::path &target) {
        fs::remove(link);
        fs::create_symlink(target, link);
    }

    test_support::PrivateHome home_;
};

TEST_F(PortIdentity, APseudoTerminalNamedByHandOrThroughTheUsersLinkIsNeverRecognised) {
    PtyScopePeer pty;
    ASSERT_TRUE(pty.ok());
    Point(Link(2), pty.path());
    const fs::path plain = home_.root() / "plain";
    std::ofstream(plain) << "not a port\n";
    const struct {
        const char *label;
        std::string name;
    } cases[] = {
        {"typed path", pty.path()},
        {"the user's own COM link", "COM2"},
        {"a path to nothing", (home_.root() / "nothing").string()},
        {"a plain file", plain.string()},
        {"a gone simulator's link", "COM3"},
    };
    Point(Link(3), pty.path());
    std::ofstream(Link(3).string() + ".lock") << "12345\n";  // nobody holds it
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const port_identity id = Identify(c.name);
        EXPECT_FALSE(id.recognisable()) << id.key;
        EXPECT_FALSE(same_scope(id, Identify(c.name)));
    }
}

TEST_F(PortIdentity, ASimulatorIsTheProcessHoldingItsLockWhereverItsTerminalMoves) {
    PtyScopePeer first, moved, other;
    ASSERT_TRUE(first.ok() && moved.ok() && other.ok());
    const fs::path lock = Link(4).string() + ".lock";
    Point(Link(4), first.path());
    port_identity running;
    {
        LockHolder simulator(lock);
        ASSERT_TRUE(simulator.held());
        running = Identify("COM4");
        EXPECT_EQ(running.what, port_identity::kind::simulator);
        Point(Link(4), moved.path());  // the simulator moved to a fresh terminal
        EXPECT_TRUE(same_scope(running, Identify("com4")));
    }
    // Gone: nothing answers, and a new simulator on the same name (even on the very terminal
    // the first one had) is another scope.
    EXPECT_FALSE(Identify("COM4").recognisable());
    Point(Link(4), first.path());
    LockHolder newcomer(lock);
    ASSERT_TRUE(newcomer.held());
    const port_identity now = Identify("COM4");
    EXPECT_EQ(now.what, port_identity::kind::simulator);
    EXPECT_FALSE(same_scope(running, now));
}

TEST_F(PortIdentity, ADeviceIsItsStableNameOrItsNumberAndPlaceInSysfs) {
    // /dev/null stands in for a serial device node: only looked at, never opened.
    const fs::path by_id = home_.root() / "dev" / "serial" / "by-id";
    fs::create_directories(by_id);
    const fs::path adapter = by_id / "usb-Maker_Cable_A1-if00-port0";
    Point(adapter, "/dev/null");
    const port_identity stable = Identify(adapter.string());
    EXPECT_EQ(stable.what, port_identity::kind::device);
    Point(Link(5), adapter);  // the user's own COM name for it
    EXPECT_TRUE(same_scope(stable, Identify("COM5")));
    Point(adapter, "/dev/zero");  // plugged back in as another node
    EXPECT_TRUE(same_scope(stable, Identify(adapter.string())));

    // Without a stable name: the node's number and where sysfs places it, with the adapter's
    // serial number.
    test_support::TempFolder sys;
    const fs::path usb_port = sys.path() / "devices" / "usb1" / "1-2";
    const fs::path tty = usb_port / "1-2:1.0" / "ttyUSB0" / "tty" / "ttyUSB0";
    fs::create_directories(tty);
    fs::create_directories(sys.path() / "dev" / "char");
    fs::create_directory_symlink(tty, sys.path() / "dev" / "char" / "1:3");
    std::ofstream(usb_port / "serial") << "A1\n";
    const port_identity first = Identify("/dev/null", sys.path());
    EXPECT_EQ(first.what, port_identity::kind::device);
    EXPECT_TRUE(same_scope(first, Identify("/dev/null", sys.path())));
    EXPECT_FALSE(same_scope(first, Identify("/dev/zero", sys.path()))) << "another number";
    std::ofstream(usb_port / "serial") << "B7\n";  // another adapter in the same place
    EXPECT_FALSE(same_scope(first, Identify("/dev/null", sys.path())));
    fs::remove(sys.path() / "dev" / "char" / "1:3");
    fs::create_directories(sys.path() / "devices" / "usb1" / "1-3" / "tty");
    fs::create_directory_symlink(sys.path() / "devices" / "usb1" / "1-3" / "tty",
                                 sys.path() / "dev" / "char" / "1:3");
    EXPECT_FALSE(same_scope(first, Identify("/dev/null", sys.path()))) << "another place";
}

}  // namespace
