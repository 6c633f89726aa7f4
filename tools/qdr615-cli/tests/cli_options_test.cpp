/*
 * Checks the qdr615-cli command-line parser without a scope. ParseCli turns an argument list into
 * either CliOptions or a non-empty error text, and the tests judge only those two results. One
 * table pairs each command line with whether it must parse and a check of the options it yields. A
 * second table pairs refused lines with words their error must contain. Further tests look at the
 * MemberValue each --set carries, at LabelText and PlainText, at CliHelpText against every entry
 * of AllMemberValues, and at how PortLine escapes one port line.
 */
#include "cli_options.h"
#include "cli_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace qdr615cli {
namespace {

// One command line, whether it must parse without error, and a check run on the options of a
// successful parse. A null check means only the outcome is tested.
struct CliCase {
    QStringList args;
    bool ok;
    std::function<void(const CliOptions &)> check;
};

// Accepted lines come first. The usage errors cover a missing action, an unknown option, a stray
// argument, a missing value, bad frame counts, malformed NAME=VALUE pairs and options that do not
// go together.
TEST(CliOptions, CommandLines) {
    const std::vector<CliCase> cases = {
        {{"--help"}, true, [](const CliOptions &o) { EXPECT_TRUE(o.help); }},
        {{"-h"}, true, [](const CliOptions &o) { EXPECT_TRUE(o.help); }},
        {{"--version"}, true, [](const CliOptions &o) { EXPECT_TRUE(o.version); }},
        {{"--list-ports"}, true, [](const CliOptions &o) { EXPECT_TRUE(o.list_ports); }},
        {{"--get", "Timebase"},
         true,
         [](const CliOptions &o) {
             // With no --port the parsed port is COM1.
             EXPECT_EQ(o.port, "COM1");
             ASSERT_EQ(o.gets.size(), 1u);
             EXPECT_EQ(o.gets[0].name, "Timebase");
             // A name without parentheses carries no index.
             EXPECT_FALSE(o.gets[0].index);
             // A --get on its own asks for no frames.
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
             // ProbeMode(2)=10 splits into the name, index 2 and the value text after the equals
             // sign.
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
             // Without --output the rows go to "-", standard output.
             EXPECT_EQ(o.output, "-");
             // -n is the short form of --frames, so two frames are captured.
             EXPECT_EQ(o.FramesToCapture(), 2);
         }},
        {{"--png", "s.png"}, true, [](const CliOptions &o) { EXPECT_EQ(o.FramesToCapture(), 1); }},
        {{"--measure", "--timeout", "0.5"},
         true,
         [](const CliOptions &o) {
             EXPECT_TRUE(o.measure);
             EXPECT_DOUBLE_EQ(o.timeout_s, 0.5);
             // A measurement, like a --png picture, needs one frame when no count is given.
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
    // SCOPED_TRACE names the command line, and the error text is printed on a mismatch, so an
    // unexpected refusal shows its reason.
    for (const CliCase &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ParsedCli parsed = ParseCli(c.args);
        EXPECT_EQ(parsed.error.isEmpty(), c.ok) << parsed.error.toStdString();
        // Options of a refused line are not checked, so a wrong refusal fails once rather than
        // again inside the check.
        if (c.check && parsed.error.isEmpty()) {
            c.check(parsed.options);
        }
    }
}

// Refused before connecting, with words that name what is wrong.
TEST(CliOptions, MembersChannelsAndValuesOutsideTheirSets) {
    // Each refused line with a fragment its error must contain. Some cases pin a whole message,
    // others only its key words.
    const std::vector<std::pair<QStringList, const char *>> cases = {
        {{"--set", "Nosuch=1"}, "no such member: Nosuch"},
        {{"--get", "Nosuch"}, "no such member: Nosuch"},
        {{"--get", "AboutBox"}, "AboutBox is a method: only properties can be got"},
        {{"--get", "connect"}, "connect is a method"},
        {{"--get", "Disconnect"}, "is a method"},
        {{"--set", "Beep=1"}, "Beep is a method: only properties can be set"},
        {{"--get", "ProbeMode(3)"}, "ProbeMode(3) takes channel 1 or 2, not 3"},
        {{"--get", "ProbeMode(0)"}, "takes channel 1 or 2"},
        {{"--get", "VoltDiv(3)"}, "takes channel 1 or 2"},
        {{"--set", "VoltDiv(4)=1"}, "takes channel 1 or 2 (3 both when set)"},
        {{"--get", "ProbeMode(4294967297)"}, "--get needs a property name"},
        {{"--get", "InputCoupling"}, "InputCoupling needs its channel"},
        {{"--get", "Timebase(1)"}, "Timebase takes no channel"},
        {{"--set", "Timebase=270"}, "Timebase takes 0..34 (25ns/div .. 1h/div), not 270"},
        {{"--set", "Timebase=35"}, "not 35"},
        {{"--set", "Timebase=4294967295"}, "not 4294967295"},
        {{"--set", "Timebase=4294967310"}, "not 4294967310"},
        {{"--set", "Timebase=-1"}, "not -1"},
        {{"--set", "Timebase=0x0E"}, "not 0x0E"},
        {{"--set", "Timebase= 14"}, "not  14"},
        {{"--set", "VDivCh1=258"}, "VDivCh1 takes 0..13"},
        {{"--set", "VDivCh2=14"}, "VDivCh2 takes 0..13"},
        {{"--set", "ProbeMode(1)=2"}, "ProbeMode takes 1 x1, 10 x10, not 2"},
        {{"--set", "TriggerEdge=5"}, "TriggerEdge takes 1 rising, 2 falling, not 5"},
        {{"--set", "ChannelMode=0"}, "ChannelMode takes 1 ch1, 2 ch2, 3 both"},
        {{"--set", "TriggerMode=4"}, "TriggerMode takes 0 normal"},
        {{"--set", "InpCouplCh2=GND"}, "InpCouplCh2 takes 1 AC, 2 DC"},
        {{"--set", "Hold=yes"}, "Hold takes true or false, not yes"},
        {{"--set", "YPosCh1=256"}, "YPosCh1 takes 0..255"},
        {{"--set", "TriggerLevel=300"}, "TriggerLevel takes 0..255"},
        {{"--set", "YPos(1)=3"}, "YPos(1) is not sent to the scope"},
        {{"--set", "ChanYPos(2)=3"}, "the scope does not echo it"},
        {{"--set", "LinkState=1"}, "LinkState is read only"},
        {{"--set", "SampleFrames=0"}, "SampleFrames is read only"},
        {{"--set", "ComPort=COM2"}, "--port"},
        {{"--get", "Hold", "--timeout", "inf"},
         "--timeout needs seconds above 0 and at most 86400"},
        {{"--get", "Hold", "--timeout", "1e16"}, "not 1e16"},
        {{"--get", "Hold", "--timeout", "nan"}, "not nan"},
        {{"--get", "Hold", "--timeout", "86401"}, "not 86401"},
        {{"--get", "Hold", "--timeout", "-5"}, "not -5"},
        {{"--frames", "1", "--labels"}, "--labels goes with --get"},
    };
    for (const auto &[args, words] : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ParsedCli parsed = ParseCli(args);
        // A line that parses has an empty error, which contains none of the words, so an accepted
        // line fails here too.
        EXPECT_TRUE(parsed.error.contains(QString::fromUtf8(words))) << parsed.error.toStdString();
    }
}

// What a set carries once checked: numbers, labels, booleans and text.
TEST(CliOptions, ValuesInTheirSetsByNumberOrLabel) {
    // The expected result of one --set. The kind decides which of number, boolean and text carries
    // the value; the others must stay at 0, false and empty.
    struct Case {
        const char *set;
        ValueKind kind;
        std::uint32_t number;
        bool boolean;
        const char *text;
    };
    using enum ValueKind;
    // Labels resolve to the same numbers as steps, and member names and labels match in any case:
    // timebase=1ms/div gives 14, and ProbeMode x10 gives 10.
    for (const Case &c : {
             Case{"Timebase=0", number, 0, false, ""},
             Case{"Timebase=34", number, 34, false, ""},
             Case{"timebase=1ms/div", number, 14, false, ""},
             Case{"Timebase=0.1\u00B5s/div", number, 2, false, ""},
             Case{"VDivCh1=13", number, 13, false, ""},
             Case{"VoltDiv(3)=4", number, 4, false, ""},
             Case{"TriggerEdge=falling", number, 2, false, ""},
             Case{"InpCouplCh1=dc", number, 2, false, ""},
             Case{"ProbeMode(2)=x10", number, 10, false, ""},
             Case{"ProbeMode(2)=1", number, 1, false, ""},
             Case{"TriggerMode=roll", number, 3, false, ""},
             Case{"ChannelMode=both", number, 3, false, ""},
             Case{"YPosCh2=255", number, 255, false, ""},
             Case{"TriggerLLimit=0", number, 0, false, ""},
             Case{"Hold=TRUE", boolean, 0, true, ""},
             Case{"GroundCh1=0", boolean, 0, false, ""},
             Case{"StatusText=a=b, c", text, 0, false, "a=b, c"},
             Case{"StatusText=", text, 0, false, ""},
         }) {
        SCOPED_TRACE(c.set);
        const ParsedCli parsed = ParseCli({"--set", QString::fromUtf8(c.set)});
        ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
        ASSERT_EQ(parsed.options.sets.size(), 1u);
        // parsed holds the checked value. member.values must point at the member's value set after
        // any accepted --set.
        const MemberValue &value = parsed.options.sets[0].parsed;
        EXPECT_EQ(value.kind, c.kind);
        EXPECT_EQ(value.number, c.number);
        EXPECT_EQ(value.boolean, c.boolean);
        EXPECT_EQ(value.text, c.text);
        EXPECT_NE(parsed.options.sets[0].member.values, nullptr);
    }
    // The adjacent literals join to "sampleframes". Read-only members and Port are accepted for
    // --get although --set refuses them, and 86400 is the largest timeout taken.
    const ParsedCli gets = ParseCli({"--get", "LinkState", "--get",
                                     "samplefr"
                                     "ames",
                                     "--get", "Port", "--labels", "--timeout", "86400"});
    ASSERT_TRUE(gets.error.isEmpty()) << gets.error.toStdString();
    EXPECT_EQ(gets.options.gets.size(), 3u);
    // --labels is accepted here because it comes with --get, unlike after --frames alone.
    EXPECT_TRUE(gets.options.labels);
}

// --get prints numbers; --labels prints what the program shows.
TEST(CliOptions, LabelsOfValues) {
    // A raw number, the probe factor it is shown with, and the label expected.
    struct Case {
        const char *member;
        std::uint32_t value;
        std::uint32_t probe;
        const char *label;
    };
    // Numbers outside a member's labels come back as #N, so Timebase 35 reads #35. Step 5 is
    // 0.5V/div on VDivCh1 with probe 1 and 5V/div on VDivCh2 with probe 10, so the probe scales
    // the volts.
    for (const Case &c : {Case{"Timebase", 14, 1, "1ms/div"}, Case{"Timebase", 35, 1, "#35"},
                          Case{"VDivCh1", 5, 1, "0.5V/div"}, Case{"VDivCh2", 5, 10, "5V/div"},
                          Case{"VoltDiv", 13, 1, "1mV/div"}, Case{"TriggerMode", 3, 1, "roll"},
                          Case{"ChannelMode", 0, 1, "#0"}, Case{"InpCouplCh1", 1, 1, "AC"},
                          Case{"LinkState", 2, 1, "link lost"}, Case{"YPosCh1", 200, 1, "200"}}) {
        SCOPED_TRACE(c.member);
        // FindMemberValues returns null for an unknown name; the assertion stops the case before
        // it is dereferenced.
        const MemberValues *values = FindMemberValues(c.member);
        ASSERT_NE(values, nullptr);
        MemberValue value;
        value.number = c.value;
        EXPECT_EQ(LabelText(*values, value, c.probe), c.label);
        // PlainText ignores the value set and gives the bare number, which is what --get prints
        // without --labels.
        EXPECT_EQ(PlainText(value), std::to_string(c.value));
    }
}

// The help must name every option, the CSV header, the three exit codes and the section headings.
TEST(CliOptions, HelpNamesEveryOptionAndTheExitCodes) {
    const QString help = CliHelpText();
    for (const char *word :
         {"--list-ports", "--port", "--set", "--get", "--frames", "--output", "--png", "--measure",
          "--timeout", "--help", "--version", "--labels", "frame,sample,ch1,ch2", "\n  0   done",
          "\n  1   failed", "\n  2   usage error", "\nExamples:\n", "\nExit status:\n",
          "\nProperties:\n"}) {
        // Each missing word is printed. The exit-code and heading entries start with a newline, so
        // they only match at the start of a line.
        EXPECT_TRUE(help.contains(QString::fromUtf8(word))) << word;
    }
    // Every property on a line of its own with its value set.
    const QStringList lines = help.split('\n');
    // Each member's line must begin with two spaces, the name, "(1|2)" for indexed members, and
    // two more spaces.
    for (const MemberValues &values : AllMemberValues()) {
        const QString name = QString::fromUtf8(values.name.data(), values.name.size());
        const QString set = QString::fromStdString(ValueSetText(values));
        const bool listed = std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
            // Members confirmed by the port or not sent are checked only for their line. All
            // others must also show their ValueSetText on it.
            return line.startsWith("  " + name + (IsIndexed(values) ? "(1|2)  " : "  ")) &&
                   (values.confirmation == Confirmation::port ||
                    values.confirmation == Confirmation::not_sent || line.contains(set));
        });
        EXPECT_TRUE(listed) << name.toStdString() << " " << set.toStdString();
    }
}

// A port is one line of --list-ports whatever its name or a link's target holds: control
// characters and backslashes as \xNN, bytes beyond ASCII as they are.
TEST(PortLine, NameTabDescriptionOnOneLine) {
    EXPECT_EQ(PortLine({"COM3", "simulator"}), "COM3\tsimulator");
    // An empty description leaves no tab, so the line is the name alone.
    EXPECT_EQ(PortLine({"/dev/ttyUSB0", ""}), "/dev/ttyUSB0");
    // Newline, tab and backslash become \x0A, \x09 and \x5C, so a link's target cannot start a new
    // port line or add a field, and escapes stay unambiguous.
    EXPECT_EQ(PortLine({"COM3", "link to /tmp/a\nCOM9\tfake\\"}),
              "COM3\tlink to /tmp/a\\x0ACOM9\\x09fake\\x5C");
    // The DEL byte is escaped, while multi-byte UTF-8 sequences pass through unchanged in both the
    // name and the description.
    EXPECT_EQ(PortLine({"/dev/serial/by-id/usb-Caf\xC3\xA9\x7F", "Maker \xC2\xB5Scope"}),
              "/dev/serial/by-id/usb-Caf\xC3\xA9\\x7F\tMaker \xC2\xB5Scope");
}

}  // namespace
}  // namespace qdr615cli
