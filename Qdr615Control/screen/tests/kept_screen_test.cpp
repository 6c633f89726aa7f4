// The screen's commands over a scripted shell: what the menu offers and when,
// the names the dialog suggests, the extension added, what is written, and
// the picture's settings, the lines of the sample file's comment header.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "qdr615control/sample_csv.h"
#include "qdr615screen/KeptScreen.h"

namespace {

using qdr615control::SampleFrame;
using qdr615screen::ScreenPicture;
using qdr615screen::ScreenShell;

// 2026-12-17 12:03:01.500 UTC.
constexpr int64_t kCaptured = 1797508981500;

// Holds the scripted answers the shell returns and every call it records, which the tests read
// back.
struct Script {
    // -1 makes RunMenu report that nothing was chosen.
    int menu_answer = -1;
    std::vector<std::vector<ScreenShell::MenuItem>> menus;
    std::string file_answer;
    std::vector<ScreenShell::FileChoice> choices;
    std::vector<std::string> failures;
    // When nonempty, every copy and write fails with this text and records nothing, as a failed
    // write leaves no file.
    std::string write_error;
    std::map<std::string, std::string> files;
    std::map<std::string, ScreenPicture> pngs;
    // Counts copy attempts, failed ones included.
    int copies = 0;
};

class ScriptedShell : public ScreenShell {
public:
    explicit ScriptedShell(Script &script) : s_(script) {}
    int RunMenu(const std::vector<MenuItem> &items, gdi::Point) override {
        s_.menus.push_back(items);
        return s_.menu_answer;
    }
    std::string ChooseFile(const FileChoice &choice) override {
        s_.choices.push_back(choice);
        return s_.file_answer;
    }
    void ReportFailure(const std::string &text) override { s_.failures.push_back(text); }
    std::string CopyPicture(const ScreenPicture &) override {
        ++s_.copies;
        return s_.write_error;
    }
    std::string WriteFile(const std::string &path, const std::string &bytes) override {
        if (s_.write_error.empty()) {
            s_.files[path] = bytes;
        }
        return s_.write_error;
    }
    std::string WritePng(const std::string &path, const ScreenPicture &picture) override {
        if (s_.write_error.empty()) {
            s_.pngs[path] = picture;
        }
        return s_.write_error;
    }

private:
    Script &s_;
};

// Only channel 0 is enabled, and every one of its samples equals level.
SampleFrame Frame(uint8_t level) {
    SampleFrame frame;
    frame.captured_ms = kCaptured;
    frame.timebase = 14;
    frame.channel[0].enabled = 1;
    frame.channel[0].probe = 1;
    for (uint8_t &sample : frame.channel[0].samples) {
        sample = level;
    }
    return frame;
}

class KeptScreenTest : public testing::Test {
protected:
    // The render callback reads kept_ through this and runs only when a command asks for a
    // picture, after construction. Its settings and capture time follow ShownFrame, as the
    // control's own picture does.
    KeptScreenTest()
        : kept_(std::make_unique<ScriptedShell>(script_), [this] {
              ScreenPicture picture;
              picture.width = 2;
              picture.height = 1;
              picture.pixels = {1, 2};
              if (const SampleFrame *frame = kept_.ShownFrame()) {
                  picture.settings = qdr615screen::PictureSettings(*frame);
                  picture.captured_ms = frame->captured_ms;
              }
              return picture;
          }) {
        // UTC makes the local time that DefaultFileName uses equal the UTC capture time, so the
        // expected names hold on any machine.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    bool SamplesOffered() {
        // Answering -1 runs no command, so only the offered menu is inspected; item 2 is Save
        // samples.
        script_.menu_answer = -1;
        kept_.ShowMenu({0, 0});
        return script_.menus.back().at(2).enabled;
    }

    Script script_;
    qdr615screen::KeptScreen kept_;
};

// Save samples follows the frame shown: none at first, the frame kept, none
// after a new connection until its own first frame.
TEST_F(KeptScreenTest, SaveSamplesOnlyForTheFrameOfThisConnection) {
    script_.file_answer = "/f/s.csv";
    const struct {
        const char *step;
        int level;  // -1: a new connection, else a frame at this level is kept
        bool offered;
        const char *saved;  // sample 0 of channel 1 in the file, or null: none written
    } steps[] = {
        {"nothing yet", -2, false, nullptr},
        {"first frame", 10, true, "0,10,"},
        {"new connection", -1, false, nullptr},
        {"its first frame", 20, true, "0,20,"},
    };
    // A level of -2 neither keeps a frame nor starts a connection, so the first step sees the
    // screen as constructed.
    for (const auto &c : steps) {
        SCOPED_TRACE(c.step);
        if (c.level == -1) {
            kept_.NewConnection();
        } else if (c.level >= 0) {
            kept_.Keep(Frame(static_cast<uint8_t>(c.level)));
        }
        EXPECT_EQ(SamplesOffered(), c.offered);
        script_.files.clear();
        script_.failures.clear();
        // Chosen from the menu while disabled, nothing happens.
        script_.menu_answer = 2;
        kept_.ShowMenu({0, 0});
        // When it is offered, the menu runs Save samples with /f/s.csv and writes exactly one
        // file.
        EXPECT_EQ(script_.files.size(), c.offered ? 1u : 0u);
        EXPECT_TRUE(script_.failures.empty());
        // Asked directly, it says that there is no frame.
        kept_.SaveSamples();
        if (c.saved == nullptr) {
            EXPECT_TRUE(script_.files.empty());
            EXPECT_EQ(script_.failures,
                      std::vector<std::string>{"No sample frame has arrived yet."});
        } else {
            // The row after the column header must match the step's expected text, which shows
            // which frame was written.
            const std::string &csv = script_.files.at("/f/s.csv");
            EXPECT_NE(csv.find("\nsample,ch1,ch2\n" + std::string(c.saved) + "\n"),
                      std::string::npos);
        }
    }
    // The last frame kept is still there for whoever asks for it.
    ASSERT_NE(kept_.LastKept(), nullptr);
    // Two Keep calls give sequence 2: NewConnection hid the first frame but did not restart the
    // numbering.
    EXPECT_EQ(kept_.LastKept()->sequence, 2u);
}

TEST_F(KeptScreenTest, NamesCarryTheCaptureTimeAndGetTheirExtension) {
    // A kept frame makes both commands available and fixes the capture time used in the suggested
    // names.
    kept_.Keep(Frame(10));
    // "@" stands for the command's extension.
    const struct {
        const char *typed;
        const char *written;
    } cases[] = {
        {"/f/shot", "/f/shot.@"},       {"/f/shot.@", "/f/shot.@"},
        {"/f/shot.", "/f/shot.@"},      {"/f/v1.2/shot", "/f/v1.2/shot.@"},
        {"/f/.hidden", "/f/.hidden.@"}, {"/f/my.shot", "/f/my.shot"},
    };
    const auto with = [](std::string text, const std::string &extension) {
        const size_t at = text.find('@');
        return at == std::string::npos ? text : text.replace(at, 1, extension);
    };
    // Every typed name is tried with both commands, its "@" replaced by png or csv, so the same
    // rules hold for either extension.
    for (const auto &c : cases) {
        for (const bool picture : {true, false}) {
            SCOPED_TRACE(std::string(c.typed) + (picture ? " picture" : " samples"));
            const std::string extension = picture ? "png" : "csv";
            script_.file_answer = with(c.typed, extension);
            script_.files.clear();
            script_.pngs.clear();
            script_.choices.clear();
            picture ? kept_.SavePicture() : kept_.SaveSamples();
            ASSERT_EQ(script_.choices.size(), 1u);
            // Both suggested names carry the frame's capture time, not the current time.
            EXPECT_EQ(
                script_.choices[0].suggested_name,
                picture ? "scope-2026-12-17-120301.png" : "scope-2026-12-17-120301-samples.csv");
            EXPECT_EQ(script_.choices[0].extension, extension);
            const std::string expected = with(c.written, extension);
            EXPECT_EQ(picture ? script_.pngs.count(expected) : script_.files.count(expected), 1u)
                << expected;
        }
    }
    // Cancelled: nothing written.
    script_.file_answer.clear();
    script_.files.clear();
    // An empty answer from ChooseFile stops the command before any write.
    kept_.SaveSamples();
    EXPECT_TRUE(script_.files.empty());
}

TEST(WithExtension, AddsOnlyWhereTheNameHasNone) {
    const struct {
        const char *path;
        const char *expected;
    } cases[] = {
        {"a", "a.png"},
        {"a.png", "a.png"},
        {"a.PNG", "a.PNG"},
        {"a.", "a.png"},
        {"dir.d/a", "dir.d/a.png"},
        {"/x/.a", "/x/.a.png"},
        {"/x/a.b.c", "/x/a.b.c"},
        {"/x/", "/x/"},
        {"", ""},
    };
    // None of these paths exists, so only the name after the last slash is examined for a dot.
    for (const auto &c : cases) {
        EXPECT_EQ(qdr615screen::WithExtension(c.path, "png"), c.expected) << c.path;
    }
    // A name that exists, file or folder, is the one the user confirmed.
    namespace fs = std::filesystem;
    // The process id keeps parallel runs from sharing a folder, and the folder with its contents
    // is removed at the end.
    const fs::path folder = fs::temp_directory_path() / ("kept-screen-" + std::to_string(getpid()));
    fs::create_directories(folder / "taken-folder");
    std::ofstream(folder / "notes") << "x";
    for (const char *name : {"notes", "taken-folder"}) {
        const std::string path = (folder / name).string();
        EXPECT_EQ(qdr615screen::WithExtension(path, "png"), path);
    }
    // A name that does not exist in the same folder still gets its extension.
    EXPECT_EQ(qdr615screen::WithExtension((folder / "fresh").string(), "png"),
              (folder / "fresh.png").string());
    fs::remove_all(folder);
}

TEST_F(KeptScreenTest, PictureSettingsAreTheSampleFilesCommentLines) {
    SampleFrame frame = Frame(10);
    frame.channel[1].probe = 10;
    frame.channel[1].volt_div = 3;
    const auto settings = qdr615screen::PictureSettings(frame);
    std::string lines;
    for (const auto &[key, value] : settings) {
        // Rebuilding each line from its pair must give back the header exactly: a Title line
        // without a key, and the others as key, ": ", value.
        lines += key == "Title" ? "# " + value + "\n" : "# " + key + ": " + value + "\n";
    }
    EXPECT_EQ(lines, qdr615control::CsvSettingsLines(frame));
    ASSERT_GT(settings.size(), 3u);
    EXPECT_EQ(settings[0].first, "Title");
    EXPECT_EQ(settings[1],
              (std::pair<std::string, std::string>{"captured", "2026-12-17T12:03:01.500Z"}));
    EXPECT_EQ(settings[2], (std::pair<std::string, std::string>{"timebase", "1ms/div"}));

    // A saved picture carries them; one of a screen without a frame carries none.
    script_.file_answer = "/f/p.png";
    // Before any Keep, ShownFrame is null, so the rendered picture carries no settings.
    kept_.SavePicture();
    EXPECT_TRUE(script_.pngs.at("/f/p.png").settings.empty());
    // The same path is saved again, and the map entry is replaced by the picture that has
    // settings.
    kept_.Keep(frame);
    kept_.SavePicture();
    EXPECT_EQ(script_.pngs.at("/f/p.png").settings, settings);
}

TEST_F(KeptScreenTest, FailuresAreReportedWithThePath) {
    kept_.Keep(Frame(10));
    // One error string fails all three shell calls, so each command's message format is checked,
    // in order.
    script_.write_error = "disk full";
    script_.file_answer = "/f/x";
    kept_.SaveSamples();
    kept_.SavePicture();
    kept_.CopyPicture();
    EXPECT_EQ(script_.failures,
              (std::vector<std::string>{"Unable to save the samples to /f/x.csv: disk full",
                                        "Unable to save the picture to /f/x.png: disk full",
                                        "Unable to copy the picture: disk full"}));
    // The copy was attempted once, even though it failed.
    EXPECT_EQ(script_.copies, 1);
}

}  // namespace
