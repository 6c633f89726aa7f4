// Whole-or-nothing saving: what a name stands for (links, FIFOs, devices,
// standard output, things that are not files), the mode a replaced file
// keeps, names as bytes, and failures that leave nothing behind.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "qdr615control/atomic_file.h"
#include "test_support/temp_folder.h"

namespace {

using qdr615control::WriteFileAtomically;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        ::umask(022);
    }
    QByteArray At(const std::string &name) const {
        return QByteArray::fromStdString((folder_.path() / name).string());
    }
    static std::string Content(const QByteArray &path) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return "<missing>";
        }
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<size_t>(n));
        }
        ::close(fd);
        return text;
    }
    static void Put(const QByteArray &path, const std::string &text, mode_t mode) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << path.constData();
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
        ASSERT_EQ(::chmod(path.constData(), mode), 0);
    }
    static struct stat Lstat(const QByteArray &path) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0) {
            st.st_mode = 0;
        }
        return st;
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(folder_.path())) {
            names.insert(entry.path().lexically_relative(folder_.path()).string());
        }
        return names;
    }

    test_support::TempFolder folder_;
};

// The final target of any links is replaced; links stay links, and a file
// that was there keeps its mode.
TEST_F(AtomicFileTest, ReplacesTheFinalTargetKeepingItsMode) {
    ASSERT_EQ(::mkdir(At("sub").constData(), 0755), 0);
    Put(At("private.csv"), "old", 0600);
    Put(At("read-only.csv"), "old", 0444);
    Put(At("real.csv"), "old", 0640);
    Put(At("far.csv"), "old", 0604);
    ASSERT_EQ(::symlink("real.csv", At("link.csv").constData()), 0);
    ASSERT_EQ(::symlink("sub/hop", At("chain.csv").constData()), 0);
    ASSERT_EQ(::symlink("../far.csv", At("sub/hop").constData()), 0);
    ASSERT_EQ(::symlink(At("made.csv").constData(), At("dangling.csv").constData()), 0);
    const std::set<std::string> before = Names();

    struct Case {
        const char *given;
        const char *written;  // the file that gets the bytes
        mode_t mode;
    };
    const Case cases[] = {
        {"new.csv", "new.csv", 0644},  // a new file follows the umask
        {"private.csv", "private.csv", 0600},
        {"read-only.csv", "read-only.csv", 0444},
        {"link.csv", "real.csv", 0640},
        {"chain.csv", "far.csv", 0604},  // relative hops, through a subfolder and back
        {"dangling.csv", "made.csv", 0644},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        const std::string bytes = std::string("new content of ") + c.given;
        EXPECT_EQ(WriteFileAtomically(At(c.given), QByteArray::fromStdString(bytes)), QString());
        EXPECT_EQ(Content(At(c.written)), bytes);
        EXPECT_TRUE(S_ISREG(Lstat(At(c.written)).st_mode));
        EXPECT_EQ(Lstat(At(c.written)).st_mode & 07777, c.mode);
    }
    for (const char *link : {"link.csv", "chain.csv", "sub/hop", "dangling.csv"}) {
        EXPECT_TRUE(S_ISLNK(Lstat(At(link)).st_mode)) << link;
    }
    std::set<std::string> expected = before;
    expected.insert({"new.csv", "made.csv"});
    EXPECT_TRUE(before.contains("link.csv")) << "links are listed";
    EXPECT_EQ(Names(), expected) << "a temporary file was left";
}

// Reads a FIFO until its writer closes it or nothing comes for a while.
std::string ReadFifo(int fd) {
    std::string text;
    pollfd ready{fd, POLLIN, 0};
    while (::poll(&ready, 1, 3000) > 0) {
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

// A FIFO is written, not replaced; one nobody reads fails at once.
TEST_F(AtomicFileTest, WritesIntoAFifoThroughItsNameOrALink) {
    ASSERT_EQ(::mkfifo(At("p").constData(), 0600), 0);
    ASSERT_EQ(::symlink("p", At("to-p").constData()), 0);
    const std::string bytes(100000, 'x');  // more than a pipe holds at once
    for (const char *name : {"p", "to-p"}) {
        SCOPED_TRACE(name);
        const int reader = ::open(At("p").constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        std::string got;
        std::thread reading([&] { got = ReadFifo(reader); });
        EXPECT_EQ(WriteFileAtomically(At(name), QByteArray::fromStdString(bytes)), QString());
        reading.join();
        ::close(reader);
        EXPECT_EQ(got.size(), bytes.size());
        EXPECT_TRUE(S_ISFIFO(Lstat(At("p")).st_mode));
    }
    const QString error = WriteFileAtomically(At("p"), "rows\n");
    EXPECT_NE(error.indexOf("no program reads"), -1) << error.toStdString();
    EXPECT_TRUE(S_ISFIFO(Lstat(At("p")).st_mode));
    EXPECT_EQ(Names(), (std::set<std::string>{"p", "to-p"}));
}

// A folder, a socket, or a link to one, are refused with words and stay.
TEST_F(AtomicFileTest, RefusesWhatIsNotAFile) {
    ASSERT_EQ(::mkdir(At("folder").constData(), 0755), 0);
    ASSERT_EQ(::symlink("folder", At("to-folder").constData()), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray sock_path = At("sock");
    ASSERT_LT(static_cast<size_t>(sock_path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, sock_path.constData(), static_cast<size_t>(sock_path.size()));
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    struct Case {
        const char *name;
        const char *says;
        mode_t type;
    };
    const Case cases[] = {
        {"folder", "a folder", S_IFDIR},
        {"to-folder", "a folder", S_IFLNK},
        {"sock", "a socket", S_IFSOCK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString error = WriteFileAtomically(At(c.name), "rows\n");
        EXPECT_NE(error.indexOf(c.says), -1) << error.toStdString();
        EXPECT_EQ(Lstat(At(c.name)).st_mode & S_IFMT, c.type);
    }
    ::close(sock);
    EXPECT_EQ(Names(), (std::set<std::string>{"folder", "to-folder", "sock"}));
}

// Device nodes and standard output, in a mount namespace of its own with a
// /dev of its own: a character device and "-" take the bytes in place.
TEST_F(AtomicFileTest, DevicesAndStandardOutputAreWrittenInPlace) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", "/dev", "tmpfs", 0, "mode=0755") != 0) {
            ::_exit(77);
        }
        if (::mknod("/dev/null", S_IFCHR | 0666, ::makedev(1, 3)) != 0 ||
            ::symlink("/proc/self/fd/1", "/dev/stdout") != 0 ||
            ::mknod("/dev/disk", S_IFBLK | 0600, ::makedev(7, 250)) != 0 ||
            ::dup2(out[1], STDOUT_FILENO) < 0) {
            ::_exit(3);
        }
        int failures = 0;
        struct stat st {};
        failures += !WriteFileAtomically(QByteArray("/dev/null"), "null\n").isEmpty();
        failures += ::lstat("/dev/null", &st) != 0 || !S_ISCHR(st.st_mode);
        failures += !WriteFileAtomically(QByteArray("-"), "dash\n").isEmpty();
        failures += !WriteFileAtomically(QByteArray("/dev/stdout"), "stdout\n").isEmpty();
        failures += WriteFileAtomically(QByteArray("/dev/disk"), "disk\n").indexOf("block") < 0;
        failures += ::lstat("/dev/disk", &st) != 0 || !S_ISBLK(st.st_mode);
        ::_exit(failures);
    }
    ::close(out[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string written = ReadFifo(out[0]);
    ::close(out[0]);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "no private mount namespace here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "checks that failed";
    EXPECT_EQ(written, "dash\nstdout\n");
}

// Any bytes but '/' make a name, up to the longest name the system takes.
TEST_F(AtomicFileTest, NamesAreBytesUpToTheLongest) {
    const std::string names[] = {
        "caf\xe9.csv",                           // Latin-1, not UTF-8
        "\xff\xfe.png",                          // no text at all
        std::string(251, 'n') + ".csv",          // 255 bytes
        "caf\xc3\xa9-" + std::string(249, 'u'),  // 255 bytes, UTF-8
    };
    std::set<std::string> expected;
    for (const std::string &name : names) {
        SCOPED_TRACE(name.size());
        EXPECT_EQ(WriteFileAtomically(At(name), QByteArray::fromStdString(name)), QString());
        EXPECT_EQ(Content(At(name)), name);
        expected.insert(name);
    }
    EXPECT_EQ(Names(), expected);
}

// Command-line arguments come back byte for byte; UTF-8 reads as its text.
TEST(ArgumentNames, RoundTripAnyBytes) {
    const char *arguments[] = {
        "frames.csv",
        "caf\xc3\xa9.csv",
        "caf\xe9.csv",
        "\xff\xfe",
        "\xed\xa0\x80",  // an encoded surrogate is no UTF-8
        "\xc0\xaf",      // overlong
        "\xe2\x82",      // cut short
        "\xf0\x9f\x98\x80.csv",
        "\xf4\x90\x80\x80",  // beyond U+10FFFF
        "\xed\xb2\x80",      // what an escaped byte would be, as UTF-8
    };
    for (const char *argument : arguments) {
        SCOPED_TRACE(argument);
        const QString text = qdr615control::ArgumentText(argument);
        EXPECT_EQ(qdr615control::ArgumentBytes(text), QByteArray(argument));
    }
    EXPECT_EQ(qdr615control::ArgumentText("caf\xc3\xa9 \xf0\x9f\x98\x80"),
              QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x98\x80"));
}

// Names another user could guess and take first in a shared folder do not
// stop a save.
TEST_F(AtomicFileTest, GuessedTemporaryNamesDoNotBlockASave) {
    for (int n = 0; n < 200; ++n) {
        const std::string taken =
            ".x.csv." + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp";
        ASSERT_EQ(::mkdir(At(taken).constData(), 0700), 0);
    }
    EXPECT_EQ(WriteFileAtomically(At("x.csv"), "rows\n"), QString());
    EXPECT_EQ(Content(At("x.csv")), "rows\n");
}

// Past a file-size limit the save fails with words, even where the signal
// that limit raises would end the process, and leaves nothing behind.
TEST_F(AtomicFileTest, FileSizeLimitIsAFailureNotTheEnd) {
    Put(At("old.csv"), "old", 0640);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit small{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &small);
        int failures = 0;
        for (const char *name : {"new.csv", "old.csv"}) {
            const QString error = WriteFileAtomically(At(name), QByteArray(4096, 'x'));
            failures += error.indexOf("write") < 0;
        }
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Names(), std::set<std::string>{"old.csv"});
    EXPECT_EQ(Content(At("old.csv")), "old");
}

}  // namespace
