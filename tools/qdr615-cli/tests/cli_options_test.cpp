#include "cli_options.h"

#include <gtest/gtest.h>

#include <functional>

namespace qdr615cli {
namespace {

struct CliCase {
    QStringList args;
    bool ok;
    std::function<void(const CliOptions &)> check;
};

TEST(CliOptions, CommandLines) {
    const std::vector<CliCase> cases = {
        {{"--help"}, true, [](const CliOptions &o) { EXPECT_TRUE(o.help); }},
        {{"-h"}, true, [](const CliOptions &o) { EXPECT_TRUE(o.help); }},
        {{"--version"}, true, [](const CliOptions &o) { EXPECT_TRUE(o.version); }},
        {{"--list-ports"}, true, [](const CliOptions &o) { EXPECT_TRUE(o.list_ports); }},
        {{"--get", "Timebase"},
         true,
         [](const CliOptions &o) {
             EXPECT_EQ(o.port, "COM1");
             ASSERT_EQ(o.gets.size(), 1u);
             EXPECT_EQ(o.gets[0].name, "Timebase");
             EXPECT_FALSE(o.gets[0].index);
             EXPECT_EQ(o.FramesToCapture(), 0);
         }},
        {{"--port", "/dev/ttyUSB0", "--set", "Timebase=14", "--set", "ProbeMode(2)=10", "--get",
          "VDivCh1", "--get", "InputCoupling(1)"},
         true,
         [](const CliOptions &o) {
             EXPECT_EQ(o.port, "/dev/ttyUSB0");
             ASSERT_EQ(o.sets.size(), 2u);
             EXPECT_EQ(o.sets[0].member.name, "Timebase");
             EXPECT_EQ(o.sets[0].value, "14");
             EXPECT_EQ(o.sets[1].member.name, "ProbeMode");
             EXPECT_EQ(o.sets[1].member.index, 2u);
             EXPECT_EQ(o.sets[1].value, "10");
             ASSERT_EQ(o.gets.size(), 2u);
             EXPECT_EQ(o.gets[1].index, 1u);
         }},
        {{"--frames", "3", "--output", "out.csv"},
         true,
         [](const CliOptions &o) {
             EXPECT_EQ(o.frames, 3);
             EXPECT_EQ(o.output, "out.csv");
             EXPECT_EQ(o.FramesToCapture(), 3);
         }},
        {{"-n", "2"},
         true,
         [](const CliOptions &o) {
             EXPECT_EQ(o.output, "-");
             EXPECT_EQ(o.FramesToCapture(), 2);
         }},
        {{"--png", "s.png"}, true, [](const CliOptions &o) { EXPECT_EQ(o.FramesToCapture(), 1); }},
        {{"--measure", "--timeout", "0.5"},
         true,
         [](const CliOptions &o) {
             EXPECT_TRUE(o.measure);
             EXPECT_DOUBLE_EQ(o.timeout_s, 0.5);
             EXPECT_EQ(o.FramesToCapture(), 1);
         }},
        // Usage errors.
        {{}, false, nullptr},
        {{"--port", "COM2"}, false, nullptr},
        {{"--bogus"}, false, nullptr},
        {{"stray", "--measure"}, false, nullptr},
        {{"--port"}, false, nullptr},
        {{"--frames", "0"}, false, nullptr},
        {{"--frames", "-2"}, false, nullptr},
        {{"--frames", "x"}, false, nullptr},
        {{"--output", "f.csv", "--measure"}, false, nullptr},
        {{"--set", "Timebase"}, false, nullptr},
        {{"--set", "=3"}, false, nullptr},
        {{"--set", "Port=COM2"}, false, nullptr},
        {{"--set", "Probe Mode=1"}, false, nullptr},
        {{"--get", "ProbeMode(x)"}, false, nullptr},
        {{"--get", ""}, false, nullptr},
        {{"--png", "-"}, false, nullptr},
        {{"--measure", "--timeout", "0"}, false, nullptr},
        {{"--list-ports", "--get", "Hold"}, false, nullptr},
    };
    for (const CliCase &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ParsedCli parsed = ParseCli(c.args);
        EXPECT_EQ(parsed.error.isEmpty(), c.ok) << parsed.error.toStdString();
        if (c.check && parsed.error.isEmpty()) {
            c.check(parsed.options);
        }
    }
}

TEST(CliOptions, HelpNamesEveryOptionAndTheExitCodes) {
    const QString help = CliHelpText();
    for (const char *word : {"--list-ports", "--port", "--set", "--get", "--frames", "--output",
                             "--png", "--measure", "--timeout", "--help", "--version",
                             "frame,sample,ch1,ch2", "0 done", "1 failed", "2 usage"}) {
        EXPECT_TRUE(help.contains(QString::fromUtf8(word))) << word;
    }
}

}  // namespace
}  // namespace qdr615cli
