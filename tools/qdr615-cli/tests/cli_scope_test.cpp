// qdr615-cli as a script runs it, against the simulator with a fixed seed:
// the control registered in a private home, the simulator on a link of its
// own logging every byte it sends.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ctrl_probe.h"
#include "testing/control_registration.h"
#include "testing/csv_rows.h"
#include "testing/private_home.h"
#include "testing/simulator_log.h"
#include "testing/simulator_process.h"
#include "testing/qt_application.h"
#include "testing/qt_events.h"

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
        {"no such member", {"--port", link, "--get", "NoSuchName"}, 1, "no member NoSuchName"},
        {"value refused",
         {"--port", link, "--timeout", "1", "--set", "TriggerEdge=5"},
         1,
         "did not confirm TriggerEdge=5"},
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

}  // namespace
