// Where qdr615-cli's --output goes, run as a script runs it against the
// simulator: names as bytes, links followed, a FIFO written in place, what is
// not a file refused, and a file-size limit that fails the run cleanly.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "test_support/child_process.h"
#include "test_support/control_registration.h"
#include "test_support/file_text.h"
#include "test_support/private_home.h"
#include "test_support/simulator_process.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_text;

// The first line frames output carries; the checks only search for it, not for sample values.
constexpr const char kHeader[] = "frame,sample,ch1,ch2\n";

class CliFilesTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so home_ exists before link_ is placed inside it,
    // and the simulator starts with that link and a fixed seed.
    CliFilesTest()
        : registered_(test_support::register_control_module(QDR615_REGSVR, QDR615_CONTROL_MODULE)),
          link_((home_.root() / "scope").string()),
          sim_(QDR615_SIM, {"--link", link_, "--seed", "1"}) {}

    void SetUp() override {
        ASSERT_TRUE(registered_);
        ASSERT_TRUE(sim_.ready());
        // Waits up to about five seconds (500 steps of 10 ms) for the simulator to create its
        // link.
        for (int i = 0; i < 500 && !fs::exists(link_); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(fs::exists(link_));
        fs::create_directories(out_);
    }

    // Each run must end within 60 seconds; the result carries exit code and standard error.
    test_support::FinishedRun Frames(const std::string &output, int frames = 1) const {
        return test_support::run_to_end(
            QDR615_CLI, {"--port", link_, "--frames", std::to_string(frames), "--output", output},
            std::chrono::seconds(60));
    }
    // lstat reports a symbolic link itself, not its target, so a replaced link is caught.
    static bool IsA(const fs::path &path, mode_t type) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
    }
    std::vector<std::string> Left() const { return test_support::folder_entries(out_); }

    test_support::PrivateHome home_;
    bool registered_;
    std::string link_;
    test_support::SimulatorProcess sim_;
    fs::path out_ = home_.root() / "out";
};

TEST_F(CliFilesTest, OutputNamesAreBytesLinksAreFollowedAFifoIsWrittenInPlace) {
    const std::string latin1 = "caf\xe9.csv";  // not UTF-8
    fs::create_symlink("real.csv", out_ / "link.csv");
    ASSERT_EQ(::mkfifo((out_ / "p").c_str(), 0600), 0);
    fs::create_directory(out_ / "folder");

    // Byte 0xe9 alone is not UTF-8; the file must exist under exactly these bytes.
    test_support::FinishedRun r = Frames((out_ / latin1).string());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(read_text(out_ / latin1).find(kHeader), std::string::npos);

    r = Frames((out_ / "link.csv").string());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The link is kept and its target real.csv receives the frames.
    EXPECT_TRUE(IsA(out_ / "link.csv", S_IFLNK));
    EXPECT_NE(read_text(out_ / "real.csv").find(kHeader), std::string::npos);

    // A reader waits on the FIFO, as a script's would.
    const int reader = ::open((out_ / "p").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // O_NONBLOCK lets this open return without a writer, so the tool's later open for writing
    // finds a reader.
    ASSERT_GE(reader, 0);
    std::string piped;
    // Collects until poll times out after 60 seconds or read returns 0 or less once the tool
    // closes its end.
    std::thread reading([&] {
        pollfd ready{reader, POLLIN, 0};
        char buffer[4096];
        for (ssize_t n;
             ::poll(&ready, 1, 60000) > 0 && (n = ::read(reader, buffer, sizeof buffer)) > 0;) {
            piped.append(buffer, static_cast<size_t>(n));
        }
    });
    r = Frames((out_ / "p").string());
    reading.join();
    ::close(reader);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(piped.find(kHeader), std::string::npos) << piped;
    EXPECT_TRUE(IsA(out_ / "p", S_IFIFO));

    r = Frames((out_ / "folder").string());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("a folder"), std::string::npos) << r.err;

    // latin1 file, link.csv, real.csv, p and folder: a sixth entry would be a leftover.
    EXPECT_EQ(Left().size(), 5u) << "a temporary file was left";
}

// The frames' CSV is larger than the file-size limit: the run fails with
// words, ends normally, and leaves no file.
TEST_F(CliFilesTest, AFileSizeLimitFailsTheRunWithoutLeftovers) {
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const rlimit small{8192, before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);  // inherited by the tool only
    const test_support::FinishedRun r = Frames((out_ / "big.csv").string(), 5);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
    EXPECT_TRUE(r.ended);
    // main ignores SIGXFSZ, so the write past 8192 bytes fails with an error instead of killing
    // the tool.
    EXPECT_EQ(r.exit_code, 1) << "ended by a signal when -1";
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    // Not even a partial big.csv may remain.
    EXPECT_TRUE(Left().empty());
}

}  // namespace
