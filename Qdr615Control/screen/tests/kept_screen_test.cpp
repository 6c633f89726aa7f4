// The screen's commands over a scripted shell: what the menu offers and when,
// what is written, and what a failure says.
#include <gtest/gtest.h>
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

struct Script {
    int menu_answer = -1;
    std::vector<std::vector<ScreenShell::MenuItem>> menus;
    std::string file_answer;
    std::vector<ScreenShell::FileChoice> choices;
    std::vector<std::string> failures;
    std::string write_error;
    std::map<std::string, std::string> files;
    std::map<std::string, ScreenPicture> pngs;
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
    KeptScreenTest()
        : kept_(std::make_unique<ScriptedShell>(script_), [this] {
              ScreenPicture picture;
              picture.width = 2;
              picture.height = 1;
              picture.pixels = {1, 2};
              return picture;
          }) {}
    bool SamplesOffered() {
        script_.menu_answer = -1;
        kept_.ShowMenu({0, 0});
        return script_.menus.back().at(2).enabled;
    }

    Script script_;
    qdr615screen::KeptScreen kept_;
};

// Save samples follows the frame shown: none at first, then the last one kept.
TEST_F(KeptScreenTest, SaveSamplesOnlyOnceAFrameIsShown) {
    script_.file_answer = "/f/s.csv";
    const struct {
        const char *step;
        int level;  // -1: a new connection, else a frame at this level is kept
        bool offered;
        const char *saved;  // sample 0 of channel 1 in the file, or null: none written
    } steps[] = {
        {"nothing yet", -2, false, nullptr},
        {"first frame", 10, true, "0,10,"},
        {"next frame", 20, true, "0,20,"},
    };
    for (const auto &c : steps) {
        SCOPED_TRACE(c.step);
        if (c.level >= 0) {
            kept_.Keep(Frame(static_cast<uint8_t>(c.level)));
        }
        EXPECT_EQ(SamplesOffered(), c.offered);
        script_.files.clear();
        script_.failures.clear();
        // Chosen from the menu while disabled, nothing happens.
        script_.menu_answer = 2;
        kept_.ShowMenu({0, 0});
        EXPECT_EQ(script_.files.size(), c.offered ? 1u : 0u);
        EXPECT_TRUE(script_.failures.empty());
        // Asked directly, it says that there is no frame.
        kept_.SaveSamples();
        if (c.saved == nullptr) {
            EXPECT_TRUE(script_.files.empty());
            EXPECT_EQ(script_.failures,
                      std::vector<std::string>{"No sample frame has arrived yet."});
        } else {
            const std::string &csv = script_.files.at("/f/s.csv");
            EXPECT_NE(csv.find("\nsample,ch1,ch2\n" + std::string(c.saved) + "\n"),
                      std::string::npos);
        }
    }
}

TEST_F(KeptScreenTest, FailuresAreReportedWithThePath) {
    kept_.Keep(Frame(10));
    script_.write_error = "disk full";
    script_.file_answer = "/f/x";
    kept_.SaveSamples();
    kept_.SavePicture();
    kept_.CopyPicture();
    EXPECT_EQ(script_.failures,
              (std::vector<std::string>{"Unable to save the samples to /f/x: disk full",
                                        "Unable to save the picture to /f/x: disk full",
                                        "Unable to copy the picture: disk full"}));
    EXPECT_EQ(script_.copies, 1);
}

}  // namespace
