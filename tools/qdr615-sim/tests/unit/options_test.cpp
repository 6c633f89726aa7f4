/*
 * Tests parse_options, parse_com_name and help_text. Each command line in a table must either
 * parse, after which an optional check looks at the resulting Options, or fail with a non-empty
 * error. The tables fix the defaults, the accepted spellings and the refusals. Among the refusals
 * are a repeated channel in --wave, --port combined with --link in either order, and an option
 * missing its value. --help or -h anywhere makes the line succeed even beside bad options.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qdr615sim {
namespace {

// ok says whether parsing must succeed, meaning the error string comes back empty; check is null
// for lines that must fail, since their Options are not inspected.
struct OptionCase {
    std::vector<std::string_view> args;
    bool ok;
    void (*check)(const Options &);
};

TEST(Options, CommandLines) {
    const std::vector<OptionCase> cases = {
        {{},
         true,
         [](const Options &o) {
             EXPECT_EQ(o.com_number, 1);
             EXPECT_TRUE(o.paced);
             // With no arguments the optional fields stay unset and help stays false, so one
             // combined false expectation covers all four.
             EXPECT_FALSE(o.link || o.seed || o.log_path || o.help);
             EXPECT_EQ(o.waves[0], WaveShape::kSine);
             EXPECT_EQ(o.waves[1], WaveShape::kSquare);
         }},
        {{"--port", "com12"}, true, [](const Options &o) { EXPECT_EQ(o.com_number, 12); }},
        {{"--link", "/tmp/x"}, true, [](const Options &o) { EXPECT_EQ(*o.link, "/tmp/x"); }},
        {{"--unpaced"}, true, [](const Options &o) { EXPECT_FALSE(o.paced); }},
        {{"--seed", "42"}, true, [](const Options &o) { EXPECT_EQ(*o.seed, 42u); }},
        {{"--log", "f.log"}, true, [](const Options &o) { EXPECT_EQ(*o.log_path, "f.log"); }},
        {{"--help"}, true, [](const Options &o) { EXPECT_TRUE(o.help); }},
        {{"--log-all-bytes"}, true, [](const Options &o) { EXPECT_TRUE(o.log_all_bytes); }},
        {{"--wave", "ch2=triangle"},
         true,
         [](const Options &o) {
             EXPECT_EQ(o.waves[0], WaveShape::kSine);
             EXPECT_EQ(o.waves[1], WaveShape::kTriangle);
         }},
        {{"--wave", "ch1=dc,ch2=sawtooth"},
         true,
         [](const Options &o) {
             EXPECT_EQ(o.waves[0], WaveShape::kDc);
             EXPECT_EQ(o.waves[1], WaveShape::kSawtooth);
         }},
        {{"--port"}, false, nullptr},
        {{"--port", "COM0"}, false, nullptr},
        {{"--port", "/dev/ttyS0"}, false, nullptr},
        {{"--seed", "-1"}, false, nullptr},
        {{"--seed", "12x"}, false, nullptr},
        {{"--wave", "ch3=sine"}, false, nullptr},
        {{"--wave", "ch1=noise"}, false, nullptr},
        {{"--wave", "ch1"}, false, nullptr},
        {{"--log"}, false, nullptr},
        {{"--paced"}, false, nullptr},
        {{"--wave", ""}, false, nullptr},
        {{"--wave", ","}, false, nullptr},
        {{"--wave", "ch1=sine,"}, false, nullptr},
        {{"--wave", "ch1=sine,ch1=dc"}, false, nullptr},
        {{"--wave", "ch2=dc,ch1=sine,ch2=dc"}, false, nullptr},
        {{"--port", "COM3", "--link", "/tmp/x"}, false, nullptr},
        {{"--link", "/tmp/x", "--port", "COM1"}, false, nullptr},
        // Help wins over anything else on the line, bad or not.
        {{"--bogus", "--help"}, true, [](const Options &o) { EXPECT_TRUE(o.help); }},
        {{"--help", "--bogus"}, true, [](const Options &o) { EXPECT_TRUE(o.help); }},
        {{"--wave", "", "-h"}, true, [](const Options &o) { EXPECT_TRUE(o.help); }},
        {{"--port", "COM3", "--link", "/tmp/x", "--help"},
         true,
         [](const Options &o) { EXPECT_TRUE(o.help); }},
    };
    // The arguments are joined with spaces only to label failures through SCOPED_TRACE; parsing
    // gets the vector itself.
    for (const auto &c : cases) {
        std::string line;
        for (auto a : c.args)
            line += std::string(a) + " ";
        SCOPED_TRACE(line);
        const ParsedOptions parsed = parse_options(c.args);
        // Success is judged only by an empty error, and the error text is printed when the
        // expectation fails.
        EXPECT_EQ(parsed.error.empty(), c.ok) << parsed.error;
        // Checks run even on failed parses whenever check is set; the help cases rely on this,
        // since they must report help despite bad options.
        if (c.check)
            c.check(parsed.options);
    }
}

// A refused --wave says what is wrong with it.
TEST(Options, WaveErrorsInWords) {
    // Only the start of each error is fixed, so longer messages still pass as long as they begin
    // with these words.
    const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
        {{"--wave", "ch1=sine,ch1=dc"}, "--wave names ch1 twice"},
        {{"--wave", "ch2=dc,ch1=sine,ch2=dc"}, "--wave names ch2 twice"},
        {{"--wave", "ch1=noise"}, "--wave needs ch1=SHAPE,ch2=SHAPE"},
        {{"--wave", "ch1=noise,ch1=dc"}, "--wave needs ch1=SHAPE,ch2=SHAPE"},
        {{"--wave"}, "--wave needs ch1=SHAPE,ch2=SHAPE"},
    };
    for (const auto &[args, error] : cases) {
        // args[1 % args.size()] names the --wave value in the trace, and for the one-element line
        // {"--wave"} the index becomes 1 % 1 = 0, so it stays in range.
        EXPECT_EQ(parse_options(args).error.substr(0, error.size()), error)
            << args[1 % args.size()];
    }
}

// Names match COM regardless of case and take a whole positive decimal number: "CoM255" gives 255,
// while "COM0", an empty number, a sign or a trailing character give nullopt.
TEST(Options, ComNames) {
    const std::vector<std::pair<std::string_view, std::optional<int>>> cases = {
        {"COM1", 1},
        {"com7", 7},
        {"CoM255", 255},
        {"COM0", std::nullopt},
        {"COM", std::nullopt},
        {"COM-1", std::nullopt},
        {"COM1x", std::nullopt},
        {"LPT1", std::nullopt}};
    for (const auto &[name, number] : cases)
        EXPECT_EQ(parse_com_name(name), number) << name;
}

// Besides every option, the help must mention the scaling and mode words listed, matched as plain
// substrings anywhere in the text.
TEST(Options, HelpExplainsEveryOptionAndTheScaling) {
    const std::string help = help_text();
    for (const char *word :
         {"--port", "--link", "--unpaced", "--wave", "--seed", "--log", "--log-all-bytes", "--help",
          "counts per division", "5760", "AC coupling", "once", "roll", "Hold"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace qdr615sim
