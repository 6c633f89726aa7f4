/*
 * Checks the CSV export of scope frames: SampleCsv for one frame, FramesCsv for several, and
 * CsvSettingsLines for the '#' settings lines, plus the qdr615labels tables those lines use.
 * MakeFrame builds one fixed frame whose channels ramp in opposite directions, so every cell can
 * be predicted from its row index. Rows parses the text back by splitting lines on bare commas,
 * with no quote handling. It drops the '#' lines and fails the test if one follows a data row.
 */
#include "qdr615control/sample_csv.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "qdr615control/scope_labels.h"

namespace qdr615control {
namespace {

// Channel 1 counts up from 0 and channel 2 down from 255, so a row's values identify both the
// sample and the channel. The two channels differ in every setting, so a swapped channel shows up
// in the label test.
SampleFrame MakeFrame(int32_t ch1_on, int32_t ch2_on) {
    SampleFrame f;
    f.sequence = 7;
    f.captured_ms = 1797490146123;  // 2026-12-17T06:49:06.123Z
    // These trigger and timebase steps are the ones the settings test expects as 1µs/div, run,
    // falling, ch2 and level 140.
    f.timebase = 5;
    f.trigger_mode = 1;
    f.trigger_edge = 2;
    f.trigger_channel = 2;
    f.trigger_level = 140;
    f.channel[0] = {ch1_on, 1, 2, 0, 13, 128, {}};
    f.channel[1] = {ch2_on, 10, 1, 1, 8, 64, {}};
    for (int i = 0; i < 256; ++i) {
        f.channel[0].samples[i] = static_cast<uint8_t>(i);
        f.channel[1].samples[i] = static_cast<uint8_t>(255 - i);
    }
    return f;
}

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The rows after the '#' lines, as the header and cells.
std::vector<std::vector<std::string>> Rows(const std::string &text) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string &line : Lines(text)) {
        // Settings lines must all come before the header. One found later still fails the check
        // but is skipped, so the data rows stay parseable.
        if (line.starts_with('#')) {
            EXPECT_TRUE(rows.empty()) << "comment after the header: " << line;
            continue;
        }
        std::vector<std::string> cells;
        std::string cell;
        for (char c : line) {
            if (c == ',') {
                cells.push_back(cell);
                cell.clear();
            } else {
                cell += c;
            }
        }
        // The last cell is pushed after the loop, so a line with n commas gives n+1 cells and a
        // trailing comma gives an empty last cell, as for an off channel 2.
        cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

TEST(SampleCsv, RowsCarryTheCountsOfTheChannelsThatAreOn) {
    struct Case {
        const char *name;
        int32_t ch1, ch2;
    };
    for (const Case &c : {Case{"both", 1, 1}, Case{"ch1 only", 1, 0}, Case{"ch2 only", 0, 1}}) {
        SCOPED_TRACE(c.name);
        const SampleFrame frame = MakeFrame(c.ch1, c.ch2);
        const auto rows = Rows(SampleCsv(frame));
        // One header row plus 256 sample rows. The '#' settings lines are not counted because Rows
        // drops them.
        ASSERT_EQ(rows.size(), 257u);
        EXPECT_EQ(rows[0], (std::vector<std::string>{"sample", "ch1", "ch2"}));
        for (int i = 0; i < 256; ++i) {
            // An off channel keeps its column with an empty cell, so every row has three cells
            // whichever channels are on.
            const std::vector<std::string> expected = {std::to_string(i),
                                                       c.ch1 == 1 ? std::to_string(i) : "",
                                                       c.ch2 == 1 ? std::to_string(255 - i) : ""};
            ASSERT_EQ(rows[i + 1], expected) << "sample " << i;
        }
    }
}

TEST(SampleCsv, SeveralFramesAreNumberedFromZero) {
    const SampleFrame frames[] = {MakeFrame(1, 1), MakeFrame(0, 1)};
    const auto rows = Rows(FramesCsv(frames));
    // Two frames of 256 rows each under one header. Frame 1 has channel 1 off, so its ch1 cells
    // are empty from row 257 on.
    ASSERT_EQ(rows.size(), 1u + 512u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"frame", "sample", "ch1", "ch2"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"0", "0", "0", "255"}));
    EXPECT_EQ(rows[256], (std::vector<std::string>{"0", "255", "255", "0"}));
    EXPECT_EQ(rows[257], (std::vector<std::string>{"1", "0", "", "255"}));
    EXPECT_EQ(rows[512], (std::vector<std::string>{"1", "255", "", "0"}));
    // With no frames, only the header row remains.
    EXPECT_EQ(Rows(FramesCsv({})),
              (std::vector<std::vector<std::string>>{{"frame", "sample", "ch1", "ch2"}}));
}

TEST(SampleCsv, SettingsLinesShowTheProgramsLabels) {
    const std::string text = CsvSettingsLines(MakeFrame(1, 0));
    for (const char *line : {
             "# captured: 2026-12-17T06:49:06.123Z",
             "# timebase: 1\u00B5s/div",
             "# ch1: on",
             "# ch1 volts/div: 1mV/div",
             "# ch1 probe: x1",
             "# ch1 coupling: DC",
             "# ch1 ground: off",
             "# ch1 position: 128",
             "# ch2: off",
             "# ch2 volts/div: 0.5V/div",  // x10 table
             "# ch2 probe: x10",
             "# ch2 coupling: AC",
             "# ch2 ground: on",
             "# ch2 position: 64",
             "# trigger mode: run",
             "# trigger edge: falling",
             "# trigger channel: ch2",
             "# trigger level: 140",
             "# hold: off",
         }) {
        // Each line is searched with its newline, so a label cannot match as the prefix of a
        // longer one, such as position 128 inside 1280.
        EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << text;
    }
    // Every line a comment without a field separator or quote, so a CSV
    // reader sees each as one cell.
    for (const std::string &line : Lines(text)) {
        EXPECT_TRUE(line.starts_with("# ")) << line;
        EXPECT_EQ(line.find_first_of(",\""), std::string::npos) << line;
    }
}

TEST(SampleCsv, UnknownStepsShowTheirNumber) {
    SampleFrame frame = MakeFrame(1, 1);
    // Steps past the tables (timebase 40, volt_div 20) and values outside the coupling and
    // trigger-mode tables (0 and 9) must print as '#' followed by the raw number.
    frame.timebase = 40;
    frame.channel[0].volt_div = 20;
    frame.channel[0].coupling = 0;
    frame.trigger_mode = 9;
    const std::string text = CsvSettingsLines(frame);
    for (const char *line : {"# timebase: #40\n", "# ch1 volts/div: #20\n", "# ch1 coupling: #0\n",
                             "# trigger mode: #9\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

TEST(ScopeLabels, TablesAndFallback) {
    // The timebase table runs from step 0 to 34. Step 35 is the first to fall back to "#35".
    EXPECT_EQ(qdr615labels::TimebaseLabel(0), "25ns/div");
    EXPECT_EQ(qdr615labels::TimebaseLabel(2), "0.1\u00B5s/div");
    EXPECT_EQ(qdr615labels::TimebaseLabel(34), "1h/div");
    EXPECT_EQ(qdr615labels::TimebaseLabel(35), "#35");
    // The first argument picks the table: 10 gives ten times the 1 table at step 0 (200V against
    // 20V). Step 14 is past the end of the 1 table.
    EXPECT_EQ(qdr615labels::VDivLabel(1, 0), "20V/div");
    EXPECT_EQ(qdr615labels::VDivLabel(10, 0), "200V/div");
    EXPECT_EQ(qdr615labels::VDivLabel(0, 13), "10mV/div");
    EXPECT_EQ(qdr615labels::VDivLabel(1, 14), "#14");
}

}  // namespace
}  // namespace qdr615control
