/*
 * Tests the registration of a COM port link, plus the raw pseudo-terminal. LinkRegistration::claim
 * makes a symlink to a terminal path next to a lock file holding the owner's pid, and destroying
 * the registration removes both. A link whose owner still holds it is refused. A link plus an
 * unlocked lock file is replaced. Anything lacking that pair is left in place with an error naming
 * the path. The pseudo-terminal test checks that bytes pass through unchanged, that nothing is
 * echoed, and that the master reports a hang-up while no client has the slave open.
 */
#include "port_link.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "test_support/private_home.h"
#include "test_support/temp_folder.h"

namespace qdr615sim {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder, and the link lives in a ports subfolder that does not
// exist until claim makes it.
class PortLinkTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        link_ = dir_ + "/ports/com3";
    }

    // Reads where the symlink points without following it, so the targets need not exist.
    std::string target() const { return fs::read_symlink(link_).string(); }

    test_support::TempFolder folder_;
    // This initializer reads folder_, which works only because folder_ is declared, and so
    // constructed, before dir_.
    std::string dir_ = folder_.path().string();
    std::string link_;
};

// The registration lives in the inner block so its destructor runs before the checks after the
// block.
TEST_F(PortLinkTest, ClaimLinksTheTargetAndRemovesItWhenDone) {
    {
        std::string error;
        auto reg = LinkRegistration::claim(link_, "/dev/pts/77", error);
        ASSERT_TRUE(reg) << error;
        EXPECT_EQ(target(), "/dev/pts/77");
        // The lock file holds the owning process's pid as text.
        std::ifstream lock(link_ + ".lock");
        int pid = 0;
        lock >> pid;
        EXPECT_EQ(pid, ::getpid());
        // claim creates the ports folder with owner-only permissions: rwx for the owner and
        // nothing for group or others.
        EXPECT_EQ(fs::status(dir_ + "/ports").permissions() & fs::perms::all, fs::perms::owner_all);
    }
    // symlink_status looks at the link itself; plain exists would follow it to a target that is
    // not there and report false even if the link remained.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link_)));
    EXPECT_FALSE(fs::exists(link_ + ".lock"));
}

TEST_F(PortLinkTest, RefusesALiveOwnerAndKeepsItsLink) {
    std::string error;
    auto first = LinkRegistration::claim(link_, "/dev/pts/1", error);
    ASSERT_TRUE(first) << error;
    // A second claim from the same process counts as a live owner: it is refused, the error names
    // the pid, and the first link keeps its target.
    auto second = LinkRegistration::claim(link_, "/dev/pts/2", error);
    EXPECT_FALSE(second);
    EXPECT_NE(error.find("running simulator"), std::string::npos) << error;
    EXPECT_NE(error.find(std::to_string(::getpid())), std::string::npos) << error;
    EXPECT_EQ(target(), "/dev/pts/1");
}

TEST_F(PortLinkTest, ReplacesAStaleLinkWhoseOwnerIsGone) {
    // What a killed simulator leaves: link and an unlocked lock file.
    fs::create_directories(dir_ + "/ports");
    fs::create_symlink("/dev/pts/5", link_);
    // A pid in a lock file that no process has locked is what marks the link stale.
    std::ofstream(link_ + ".lock") << "999999\n";
    std::string error;
    auto reg = LinkRegistration::claim(link_, "/dev/pts/6", error);
    ASSERT_TRUE(reg) << error;
    EXPECT_EQ(target(), "/dev/pts/6");
}

// Each case leaves something at the link path that lacks the link-and-lock pair; claim must fail,
// name the path and leave the thing there.
TEST_F(PortLinkTest, LeavesAloneWhatNoSimulatorMade) {
    fs::create_directories(dir_ + "/ports");
    struct Case {
        const char *name;
        void (*make)(const std::string &);
    };
    const Case cases[] = {
        {"a link without a lock file",
         [](const std::string &p) { fs::create_symlink("/dev/ttyUSB0", p); }},
        {"a plain file with a stale lock",
         [](const std::string &p) {
             std::ofstream(p) << "x";
             std::ofstream(p + ".lock") << "1\n";
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.make(link_);
        std::string error;
        EXPECT_FALSE(LinkRegistration::claim(link_, "/dev/pts/6", error));
        EXPECT_NE(error.find(link_), std::string::npos) << error;
        EXPECT_TRUE(fs::exists(fs::symlink_status(link_)));
        // The path is cleared between cases so each case starts from an empty ports folder.
        fs::remove(link_);
        fs::remove(link_ + ".lock");
    }
}

// PrivateHome points the config location at its own folder, and the port path is built as
// config/qdr615/ports/comN.
TEST_F(PortLinkTest, ComLinkPathFollowsXdgConfigHome) {
    const test_support::PrivateHome home;
    EXPECT_EQ(com_link_path(4), home.config().string() + "/qdr615/ports/com4");
}

TEST(PseudoTerminal, RawBothWaysAndHangUpWithoutAClient) {
    auto pty = open_pseudo_terminal();
    ASSERT_TRUE(pty);
    pollfd p{pty->master, POLLIN, 0};
    // A zero timeout polls without waiting; with no slave open yet, the master reports POLLHUP.
    ASSERT_EQ(::poll(&p, 1, 0), 1);
    EXPECT_TRUE(p.revents & POLLHUP);

    // O_NOCTTY keeps the test process from taking the terminal as its controlling terminal.
    const int slave = ::open(pty->slave_path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    // Bytes that a cooked terminal would change or echo: CR, ^C, ^D, 0xFF.
    const uint8_t bytes[] = {0x0F, 0x0D, 0x03, 0x04, 0x0A, 0xFF, 0x11, 0x13};
    ASSERT_EQ(::write(pty->master, bytes, sizeof bytes), ssize_t(sizeof bytes));
    uint8_t got[16] = {};
    size_t n = 0;
    // Reads repeat until all eight bytes arrive, since one read may return fewer.
    while (n < sizeof bytes) {
        const ssize_t r = ::read(slave, got + n, sizeof got - n);
        ASSERT_GT(r, 0);
        n += size_t(r);
    }
    EXPECT_EQ(std::string(got, got + n), std::string(bytes, bytes + sizeof bytes));
    // Nothing echoed back to the scope's end.
    p = {pty->master, POLLIN, 0};
    // A 50 ms wait with no readable bytes shows the slave side did not echo what it received.
    EXPECT_EQ(::poll(&p, 1, 50), 0);
    ::close(slave);
    ::close(pty->master);
}

}  // namespace
}  // namespace qdr615sim
