// qdr615-cli as a script runs it, against the simulator with a fixed seed:
// the control registered in a private home, the simulator on a link of its
// own logging every byte it sends.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <chrono>
#include <filesystem>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "ctrl_probe.h"
#include "test_support/pty_scope_peer.h"
#include "test_support/scope_frames.h"
#include "test_support/control_registration.h"
#include "test_support/csv_rows.h"
#include "test_support/private_home.h"
#include "test_support/simulator_log.h"
#include "test_support/simulator_process.h"
#include "test_support/qt_application.h"
#include "test_support/qt_events.h"

namespace {

using test_support::process_events_until;

struct Result {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// One sample frame as the simulator logged it.
struct SampleFrameSent {
    bool on[2] = {false, false};
    std::vector<int> samples[2];
};

// Home, registration and simulator for the whole program.
class CliEnvironment {
public:
    CliEnvironment()
        : registered_(test_support::register_control_module(QDR615_REGSVR, QDR615_CONTROL_MODULE)),
          root_(QString::fromStdString(home_.root().string())),
          link_(root_ + "/scope"),
          log_(root_ + "/sim.log"),
          sim_(QDR615_SIM, {"--link", link_.toStdString(), "--log", log_.toStdString(),
                            "--log-all-bytes", "--seed", "1"}) {}

    bool Ready() const {
        return registered_ && sim_.ready() &&
               process_events_until([this] { return QFileInfo::exists(link_); });
    }
    const QString &link() const { return link_; }
    const QString &root() const { return root_; }

    Result Run(const QStringList &args) const {
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");  // the tool picks off-screen drawing itself
        cli.setProcessEnvironment(env);
        cli.start(QDR615_CLI, args);
        Result r;
        if (!cli.waitForFinished(60000)) {
            cli.kill();
            cli.waitForFinished();
            return r;
        }
        r.exit_code = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
        r.out = cli.readAllStandardOutput().toStdString();
        r.err = cli.readAllStandardError().toStdString();
        return r;
    }

    // The frames of the simulator's log so far.
    std::vector<test_support::LoggedFrame> Log() const {
        return test_support::read_frame_log(log_.toStdString());
    }

    // The sample frames the simulator sent, oldest first, from their logged bytes.
    std::vector<SampleFrameSent> SentSampleFrames() const {
        std::vector<SampleFrameSent> frames;
        for (const test_support::LoggedFrame &logged : Log()) {
            const std::vector<uint8_t> &bytes = logged.head;
            if (logged.direction != "sent" || bytes.size() < 2 || bytes[0] != 0x0F ||
                bytes[1] != 0x31) {
                continue;
            }
            SampleFrameSent frame;
            frame.on[0] = (bytes.at(2) & 0x04) != 0;
            frame.on[1] = (bytes.at(2) & 0x08) != 0;
            size_t pos = 5;
            for (int i = 0; i < 256; ++i) {
                for (int ch = 0; ch < 2; ++ch) {
                    if (frame.on[ch]) {
                        frame.samples[ch].push_back(bytes.at(pos));
                        pos += 3;
                    }
                }
            }
            frames.push_back(frame);
        }
        return frames;
    }

private:
    test_support::PrivateHome home_;
    bool registered_ = false;
    QString root_;
    QString link_;
    QString log_;
    test_support::SimulatorProcess sim_;
};

CliEnvironment *g_env = nullptr;

// Stops the simulator and removes the home after the last test.
class CliCleanUp : public ::testing::Environment {
public:
    void TearDown() override {
        delete g_env;
        g_env = nullptr;
    }
};
::testing::Environment *const kCliCleanUp = ::testing::AddGlobalTestEnvironment(new CliCleanUp);

class CliScopeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!g_env) {
            g_env = new CliEnvironment;
        }
    }
    void SetUp() override { ASSERT_TRUE(g_env->Ready()); }
    QStringList Scope(const QStringList &args) const {
        return QStringList{"--port", g_env->link()} + args;
    }
    // Runs the tool and expects success.
    Result Ok(const QStringList &args) const {
        const Result r = g_env->Run(Scope(args));
        EXPECT_EQ(r.exit_code, 0) << args.join(' ').toStdString() << "\n" << r.err;
        return r;
    }
};

// The tool started, not waited for, in the test's environment without a display.
void StartCli(QProcess &cli, const QStringList &args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    cli.setProcessEnvironment(env);
    cli.start(QDR615_CLI, args);
}

// The next command frame the tool writes to the peer; empty when none comes
// within 20 s (the port reads as closed until the tool has opened it).
test_support::Bytes NextCommand(const test_support::PtyScopePeer &peer) {
    test_support::Bytes got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (got.size() < 6 && std::chrono::steady_clock::now() < end) {
        const test_support::Bytes more =
            peer.receive(6 - got.size(), std::chrono::milliseconds(200));
        got.insert(got.end(), more.begin(), more.end());
        if (more.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return got;
}

// CSV rows after the '#' lines: frame, sample, ch1, ch2.
using test_support::csv_rows;

std::string ReadText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

TEST_F(CliScopeTest, UsageErrorsAndFailuresAsExitCodes) {
    struct Case {
        const char *name;
        QStringList args;
        int exit_code;
        std::string text;  // in standard error, or standard output when 0
    };
    const QString link = g_env->link();
    const std::vector<Case> cases = {
        {"help", {"--help"}, 0, "Usage: qdr615-cli"},
        {"version", {"--version"}, 0, "qdr615-cli 1."},
        {"list ports", {"--list-ports"}, 0, ""},
        {"nothing to do", {}, 2, "nothing to do"},
        {"unknown option", {"--bogus"}, 2, "Unknown option"},
        {"value missing", {"--frames"}, 2, "Missing value"},
        {"no frames", {"--frames", "0"}, 2, "--frames"},
        {"set without value", {"--set", "Timebase"}, 2, "NAME=VALUE"},
        {"output without frames", {"--output", "x.csv", "--measure"}, 2, "--output"},
        {"stray argument", {"now", "--measure"}, 2, "unexpected argument now"},
        {"no such port",
         {"--port", g_env->root() + "/none", "--get", "Hold"},
         1,
         "Unable to connect to " + g_env->root().toStdString() + "/none: No such device"},
        // Refused before connecting: no such port is tried.
        {"no such member",
         {"--port", g_env->root() + "/none", "--get", "NoSuchName"},
         2,
         "no such member: NoSuchName"},
        {"set of no such member",
         {"--port", g_env->root() + "/none", "--set", "Nosuch=1"},
         2,
         "no such member: Nosuch"},
        {"a method is not run", {"--port", link, "--get", "AboutBox"}, 2, "AboutBox is a method"},
        {"value outside its set",
         {"--port", link, "--set", "TriggerEdge=5"},
         2,
         "TriggerEdge takes 1 rising, 2 falling, not 5"},
        {"no such channel", {"--port", link, "--get", "ProbeMode(3)"}, 2, "channel 1 or 2"},
        {"endless timeout", {"--port", link, "--timeout", "inf", "--get", "Hold"}, 2, "--timeout"},
        {"unwritable output",
         {"--port", link, "--frames", "1", "--output", g_env->root() + "/none/f.csv"},
         1,
         "cannot write"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = g_env->Run(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        const std::string &where = c.exit_code == 0 ? r.out : r.err;
        EXPECT_NE(where.find(c.text), std::string::npos) << where;
        if (c.exit_code != 0) {
            EXPECT_TRUE(r.out.empty()) << r.out;
        }
    }
    EXPECT_FALSE(QFileInfo::exists(g_env->root() + "/none"));
}

// A set is sent as the command frame, confirmed by the scope's echo, and a
// get afterwards prints the scope's value.
TEST_F(CliScopeTest, GetAndSetByNameRoundTripThroughTheScope) {
    struct Case {
        const char *set;
        const char *get;
        const char *value;
        const char *frame;  // the command frame the scope received
    };
    for (const Case &c : {
             Case{"Timebase=14", "Timebase", "14", "0F 23 0E 00 C0 04"},
             Case{"Timebase=9", "Timebase", "9", "0F 23 09 00 C5 04"},
             Case{"VDivCh1=3", "VDivCh1", "3", "0F 24 03 00 CA 04"},
             Case{"ProbeMode(2)=10", "ProbeMode(2)", "10", "0F 15 00 00 DC 04"},
             Case{"ProbeMode(2)=1", "ProbeMode(2)", "1", "0F 14 00 00 DD 04"},
             Case{"Hold=true", "Hold", "true", "0F 18 00 00 D9 04"},
             Case{"Hold=false", "Hold", "false", "0F 19 00 00 D8 04"},
         }) {
        SCOPED_TRACE(c.set);
        const Result r = Ok({"--set", c.set, "--get", c.get});
        EXPECT_EQ(r.out, std::string(c.value) + "\n");
        bool received = false;
        for (const test_support::LoggedFrame &logged : g_env->Log()) {
            received = received || (logged.direction == "recv" &&
                                    test_support::log_hex(logged.head) == c.frame);
        }
        EXPECT_TRUE(received) << c.frame;
        // A fresh run reads the scope's value back without setting it.
        EXPECT_EQ(Ok({"--get", c.get}).out, std::string(c.value) + "\n");
    }
}

// The CSV's rows are the sample bytes of consecutive frames the simulator sent.
TEST_F(CliScopeTest, FramesAreTheSampleBytesTheScopeSent) {
    struct Case {
        const char *mode;
        bool on[2];
    };
    const QString csv = g_env->root() + "/frames.csv";
    for (const Case &c : {Case{"3", {true, true}}, Case{"1", {true, false}},
                          Case{"2", {false, true}}, Case{"3", {true, true}}}) {
        SCOPED_TRACE(std::string("ChannelMode ") + c.mode);
        Ok({"--set", QString("ChannelMode=") + c.mode, "--frames", "3", "--output", csv});
        const std::string text = ReadText(csv);
        EXPECT_NE(text.find(std::string("# ch1: ") + (c.on[0] ? "on" : "off")), std::string::npos);
        const auto rows = csv_rows(text);
        ASSERT_EQ(rows.size(), 1u + 3 * 256);
        EXPECT_EQ(rows[0], (std::vector<std::string>{"frame", "sample", "ch1", "ch2"}));

        const std::vector<SampleFrameSent> sent = g_env->SentSampleFrames();
        // Where the first captured frame lies in the log: the last match
        // that leaves room for the other two.
        auto matches = [&](const SampleFrameSent &logged, int frame) {
            for (int i = 0; i < 256; ++i) {
                const auto &row = rows[1 + frame * 256 + i];
                for (int ch = 0; ch < 2; ++ch) {
                    const std::string expected =
                        logged.on[ch] ? std::to_string(logged.samples[ch][i]) : "";
                    if (row[2 + ch] != expected) {
                        return false;
                    }
                }
            }
            return true;
        };
        int found = -1;
        for (int start = 0; start + 3 <= static_cast<int>(sent.size()); ++start) {
            if (matches(sent[start], 0) && matches(sent[start + 1], 1) &&
                matches(sent[start + 2], 2)) {
                found = start;
            }
        }
        ASSERT_GE(found, 0) << "no three consecutive logged frames match the CSV";
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_EQ(sent[found + frame].on[0], c.on[0]);
            EXPECT_EQ(sent[found + frame].on[1], c.on[1]);
            EXPECT_EQ(rows[1 + frame * 256][0], std::to_string(frame));
        }
    }
}

// The PNG is what the control draws for the frame written beside it.
TEST_F(CliScopeTest, PictureIsTheControlsDrawingOfTheFrame) {
    const QString csv = g_env->root() + "/one.csv";
    const QString png = g_env->root() + "/one.png";
    const Result r = Ok({"--frames", "1", "--output", csv, "--png", png});
    const auto rows = csv_rows(ReadText(csv));
    ASSERT_EQ(rows.size(), 257u);
    CtrlProbe ctrl;
    ctrl.FakeConnected(true);
    for (int ch = 0; ch < 2; ++ch) {
        uint8_t samples[256];
        for (int i = 0; i < 256; ++i) {
            samples[i] = static_cast<uint8_t>(std::stoi(rows[1 + i][2 + ch]));
        }
        ctrl.SetChannel(ch, 1, samples);
    }
    QImage drawn(512, 256, QImage::Format_RGB32);
    drawn.fill(Qt::black);
    gdi::Surface surface(reinterpret_cast<gdi::Pixel *>(drawn.bits()), drawn.width(),
                         drawn.height(), static_cast<int>(drawn.bytesPerLine() / 4));
    ctrl.OnDraw(&surface, {0, 0, 512, 256}, {0, 0, 512, 256});
    const QImage saved(png);
    ASSERT_EQ(saved.size(), QSize(512, 256));
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), drawn);
}

// The simulator's signals: 1 kHz sine on channel 1 and 500 Hz square on
// channel 2, 10 ms per frame of 256 samples; a grounded input is flat.
TEST_F(CliScopeTest, MeasurementsOfKnownWaveforms) {
    Ok({"--set", "Timebase=14", "--set", "ChannelMode=3"});
    struct Case {
        const char *name;
        QStringList sets;
        const char *channel;
        double period;  // 0: none
    };
    for (const Case &c : {Case{"sine", {}, "ch1", 25.6}, Case{"square", {}, "ch2", 51.2},
                          Case{"ground", {"--set", "GroundCh1=true"}, "ch1", 0}}) {
        SCOPED_TRACE(c.name);
        const Result r = Ok(c.sets + QStringList{"--measure"});
        std::istringstream in(r.out);
        bool seen = false;
        for (std::string line; std::getline(in, line);) {
            if (!line.starts_with(std::string(c.channel) + ": ")) {
                continue;
            }
            seen = true;
            unsigned min = 0, max = 0, pp = 0;
            double mean = 0;
            char period[16] = {};
            ASSERT_EQ(std::sscanf(line.c_str() + 5, "min %u max %u pp %u mean %lf period %15s",
                                  &min, &max, &pp, &mean, period),
                      5)
                << line;
            EXPECT_EQ(pp, max - min);
            EXPECT_GE(mean, min);
            EXPECT_LE(mean, max);
            if (c.period > 0) {
                EXPECT_GT(pp, 40u) << line;
                EXPECT_NEAR(std::atof(period), c.period, 1.0) << line;
            } else {
                EXPECT_LE(pp, 2u) << line;
                EXPECT_STREQ(period, "-") << line;
            }
        }
        EXPECT_TRUE(seen) << r.out;
    }
    Ok({"--set", "GroundCh1=false"});
}

// A set counts only when the scope confirms the value that was set: the test is
// the scope and echoes what each case says (nothing, the value, or another).
TEST_F(CliScopeTest, ASetIsCheckedAgainstTheValueTheScopeConfirms) {
    using test_support::command_bytes;
    struct Case {
        const char *name;
        QStringList args;
        test_support::Bytes command;  // what the tool must send
        test_support::Bytes echo;     // the scope's answer; empty: none
        int exit_code;
        std::string text;  // in standard error, or standard output when 0
    };
    const std::vector<Case> cases = {
        {"confirmed",
         {"--set", "Timebase=14", "--get", "Timebase"},
         command_bytes(0x23, 14),
         command_bytes(0x23, 14),
         0,
         "14\n"},
        {"another step",
         {"--set", "Timebase=14"},
         command_bytes(0x23, 14),
         command_bytes(0x23, 13),
         1,
         "the scope did not take Timebase=14: it confirmed Timebase=13"},
        {"hold refused",
         {"--set", "Hold=true"},
         command_bytes(0x18),
         command_bytes(0x19),
         1,
         "the scope did not take Hold=true: it confirmed Hold=false"},
        {"no echo",
         {"--set", "VDivCh2=3"},
         command_bytes(0x25, 3),
         {},
         1,
         "the scope did not confirm VDivCh2=3 within 1 s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test_support::PtyScopePeer peer;
        ASSERT_TRUE(peer.ok());
        QProcess cli;
        StartCli(cli, QStringList{"--port", QString::fromStdString(peer.path()), "--timeout", "1"} +
                          c.args);
        ASSERT_EQ(NextCommand(peer), command_bytes(0x2F));  // the settings, asked for at connect
        ASSERT_TRUE(peer.send(test_support::settings_frame()));
        EXPECT_EQ(NextCommand(peer), c.command);
        if (!c.echo.empty()) {
            ASSERT_TRUE(peer.send(c.echo));
        }
        ASSERT_TRUE(cli.waitForFinished(30000));
        EXPECT_EQ(cli.exitCode(), c.exit_code);
        const std::string out = cli.readAllStandardOutput().toStdString();
        const std::string err = cli.readAllStandardError().toStdString();
        EXPECT_NE((c.exit_code == 0 ? out : err).find(c.text), std::string::npos) << out << err;
    }
}

// Rows go out as each frame arrives, and a link that goes away mid-capture ends
// the run at once with that reason, long before the wait for a frame is over.
TEST_F(CliScopeTest, RowsAsFramesArriveAndALostLinkEndsTheCapture) {
    test_support::PtyScopePeer peer;
    ASSERT_TRUE(peer.ok());
    QProcess cli;
    StartCli(cli, {"--port", QString::fromStdString(peer.path()), "--timeout", "120", "--frames",
                   "1000"});
    ASSERT_TRUE(cli.waitForStarted());
    ASSERT_EQ(NextCommand(peer), test_support::command_bytes(0x2F));
    ASSERT_TRUE(peer.send(test_support::settings_frame()));
    // Each frame's rows on standard output before the next frame is sent.
    const uint8_t both = test_support::channel_flags(true, true);
    std::string out;
    for (size_t frames = 1; frames <= 2; ++frames) {
        ASSERT_TRUE(peer.send(test_support::sample_frame(both)));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (test_support::csv_rows(out).size() < 1 + frames * 256 &&
               std::chrono::steady_clock::now() < end && cli.state() == QProcess::Running) {
            cli.waitForReadyRead(200);
            out += cli.readAllStandardOutput().toStdString();
        }
        ASSERT_EQ(test_support::csv_rows(out).size(), 1 + frames * 256)
            << cli.readAllStandardError().toStdString();
    }
    const auto rows = test_support::csv_rows(out);
    EXPECT_EQ(cli.state(), QProcess::Running);
    EXPECT_EQ(rows[1][0], "0");
    EXPECT_EQ(rows[257][0], "1");

    peer.unplug();
    // 30 s is a fourth of the tool's own wait for a frame.
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 1);
    const std::string err = cli.readAllStandardError().toStdString();
    EXPECT_NE(err.find("was lost while capturing (2 of 1000 sample frames received)"),
              std::string::npos)
        << err;
}

// A member the control holds itself needs no answer of the scope; labels are
// the program's.
TEST_F(CliScopeTest, HostSideMembersAndLabels) {
    EXPECT_EQ(Ok({"--timeout", "1", "--set", "StatusText=two words", "--get", "StatusText"}).out,
              "two words\n");
    EXPECT_EQ(Ok({"--set", "Timebase=1ms/div", "--set", "ProbeMode(1)=10", "--set", "VDivCh1=5",
                  "--set", "TriggerEdge=falling", "--get", "Timebase", "--get", "VDivCh1", "--get",
                  "TriggerEdge", "--get", "ProbeMode(1)", "--get", "LinkState", "--labels"})
                  .out,
              "1ms/div\n5V/div\nfalling\nx10\nconnected\n");
    EXPECT_EQ(Ok({"--get", "Timebase", "--get", "VDivCh1", "--get", "TriggerEdge"}).out,
              "14\n5\n2\n");
    // Back to the simulator's power-on state for the other tests.
    Ok({"--set", "ProbeMode(1)=1", "--set", "VDivCh1=4", "--set", "TriggerEdge=rising"});
}

// Output that cannot be written is a failure with words, never a success.
TEST_F(CliScopeTest, StandardOutputThatCannotBeWritten) {
    // The user's own COM link, so that --list-ports has a line to write.
    const QString ports = QString::fromStdString(
        (std::filesystem::path(g_env->root().toStdString()) / "config/qdr615/ports").string());
    QDir().mkpath(ports);
    QFile::remove(ports + "/com7");
    ASSERT_TRUE(QFile::link("/dev/ttyS6", ports + "/com7"));
    // A private /dev on a tmpfs with its own full device (the machine's stays
    // untouched); the terminals stay reachable for the simulator's link.
    const QString private_dev = QStringLiteral(
        "set -e; d=$(mktemp -d); mkdir \"$d/pts\"; mount --rbind /dev/pts \"$d/pts\"; "
        "mount -t tmpfs tmpfs /dev; mkdir /dev/pts; mount --move \"$d/pts\" /dev/pts; "
        "rmdir \"$d/pts\" \"$d\"; mknod -m 666 /dev/full c 1 7; mknod -m 666 /dev/null c 1 3; set "
        "+e; ");
    const bool namespaces =
        QProcess::execute("unshare", {"-m", "--propagation", "private", "true"}) == 0;
    struct Case {
        const char *name;
        QStringList args;
        bool full;  // else closed
        const char *text;
    };
    const QString link = g_env->link();
    const std::vector<Case> cases = {
        {"frames, closed", {"--port", link, "--frames", "1"}, false, "standard output is closed"},
        {"get, closed", {"--port", link, "--get", "Timebase"}, false, "standard output is closed"},
        {"frames, full", {"--port", link, "--frames", "1"}, true, "No space left on device"},
        {"get, full", {"--port", link, "--get", "Timebase"}, true, "No space left on device"},
        {"measure, full", {"--port", link, "--measure"}, true, "No space left on device"},
        {"ports, full", {"--list-ports"}, true, "No space left on device"},
        {"help, full", {"--help"}, true, "No space left on device"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.full && !namespaces) {
            ADD_FAILURE() << "no private mount namespace here (unshare -m)";
            continue;
        }
        QProcess shell;
        const QString script = c.full ? private_dev + "exec \"$0\" \"$@\" >/dev/full"
                                      : QStringLiteral("exec \"$0\" \"$@\" >&-");
        QStringList args =
            c.full ? QStringList{"-m", "--propagation", "private", "sh", "-c"} : QStringList{"-c"};
        args << script << QDR615_CLI << c.args;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        shell.setProcessEnvironment(env);
        shell.start(c.full ? "unshare" : "sh", args);
        ASSERT_TRUE(shell.waitForFinished(60000));
        EXPECT_EQ(shell.exitCode(), 1);
        const std::string err = shell.readAllStandardError().toStdString();
        EXPECT_NE(err.find(std::string("qdr615-cli: ") +
                           (c.full ? "cannot write to standard output: " : "") + c.text),
                  std::string::npos)
            << err;
    }
    QFile::remove(ports + "/com7");
}

}  // namespace
