// The start-up sequence step by step, with what the program shows at each step, and the About
// item of the main window's menu bringing the splash back as a modal box.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTimer>
#include <stdexcept>
#include <string>
#include <vector>

#include "SplashForm.h"
#include "qt/Startup.h"
#include "fake_scope_control.h"
#include "test_support/qt_application.h"
#include "test_support/qt_events.h"
#include "test_support/qt_pool_under_tsan.h"

namespace qdr615app::test {
namespace {

using test_support::click_at;

// SplashScreen is null before the splash is created and after it is freed, so the check serves
// both ends of the sequence.
bool SplashVisible() {
    return SplashScreen && SplashScreen->isVisible();
}

// Runs every real step except the two-second sleep, noting each step and the state around it.
class RecordingStartup : public StartupSequence {
public:
    // One entry per overridden step in call order; the first test compares the whole list at once.
    std::vector<std::string> steps;
    // While the program waits: the splash on the screen, at its size, not yet a main window.
    std::chrono::milliseconds waited{0};
    bool splashVisibleWhileWaiting = false;
    QSize splashSizeWhileWaiting;
    QPoint splashPlace;
    // Starts true, and splashVisibleInLoop below likewise, so a step that never runs leaves its
    // check failing instead of passing by default.
    bool mainWindowWhileWaiting = true;
    // When the main window is made: the title is already the program's.
    QString nameAtMainWindow;
    // In the message loop, once it runs.
    bool splashVisibleInLoop = true;
    bool mainVisibleInLoop = false;
    QString captionInLoop;
    // Optional, run inside the message loop just before the loop is ended; the About test uses it.
    std::function<void(TfrmMain &)> inLoop;

protected:
    void CreateSplash() override {
        steps.push_back("create splash");
        StartupSequence::CreateSplash();
    }
    void ShowSplash() override {
        steps.push_back("show splash");
        StartupSequence::ShowSplash();
    }
    void InitApplication(QApplication &app) override {
        // Notes whether the splash is already visible when the application is initialised, which
        // the expected order requires.
        steps.push_back(SplashVisible() ? "init (splash visible)" : "init");
        StartupSequence::InitApplication(app);
    }
    void RepaintSplash() override {
        steps.push_back("repaint splash");
        StartupSequence::RepaintSplash();
    }
    void Wait(std::chrono::milliseconds time) override {
        steps.push_back("wait");
        waited = time;
        splashVisibleWhileWaiting = SplashVisible();
        if (SplashScreen) {
            splashSizeWhileWaiting = SplashScreen->size();
            splashPlace = SplashScreen->pos();
        }
        // Any top-level widget named "frmMain" means the main window already exists during the
        // wait.
        mainWindowWhileWaiting = false;
        for (QWidget *window : QApplication::topLevelWidgets())
            mainWindowWhileWaiting |= window->objectName() == "frmMain";
    }
    void SetTitle(const QString &title) override {
        steps.push_back("title " + title.toStdString());
        StartupSequence::SetTitle(title);
    }
    std::unique_ptr<TfrmMain> CreateMainWindow(const ControlSetup &setupControl) override {
        steps.push_back("create main window");
        // Taken before the base call, to prove that the title step had already set the application
        // name.
        nameAtMainWindow = QCoreApplication::applicationName();
        return StartupSequence::CreateMainWindow(setupControl);
    }
    void HideSplash() override {
        steps.push_back("hide splash");
        StartupSequence::HideSplash();
    }
    int RunMessageLoop(QApplication &app, TfrmMain &mainWindow) override {
        steps.push_back("message loop");
        // Queued before the base call because the base call does not return until the loop ends;
        // the shot fires inside that loop, records its state, runs inLoop and ends the loop with
        // 7, which Run must pass back.
        QTimer::singleShot(0, [this, &mainWindow] {
            steps.push_back("loop running");
            splashVisibleInLoop = SplashVisible();
            mainVisibleInLoop = mainWindow.isVisible();
            captionInLoop = mainWindow.windowTitle();
            if (inLoop)
                inLoop(mainWindow);
            QCoreApplication::exit(7);
        });
        return StartupSequence::RunMessageLoop(app, mainWindow);
    }
    void FreeSplash() override {
        steps.push_back("free splash");
        StartupSequence::FreeSplash();
    }
};

ControlSetup FakeControl() {
    // The fake control lives in a shared_ptr captured by the setup, so it stays alive with every
    // copy of the function and hosts itself in the site the main window passes.
    return [scope = std::make_shared<FakeScopeControl>()](TQdr615Control &site) {
        scope->HostIn(site);
    };
}

TEST(Startup, StepsRunInOrderWithTheSplashCoveringTheWait) {
    RecordingStartup startup;
    EXPECT_EQ(startup.Run(*qApp, FakeControl()), 7) << "the loop's exit code";
    const std::vector<std::string> expected = {
        "create splash", "show splash",  "init (splash visible)", "repaint splash",
        "wait",          "title QDR615", "create main window",    "hide splash",
        "message loop",  "loop running", "free splash",
    };
    EXPECT_EQ(startup.steps, expected);
    EXPECT_EQ(startup.waited, std::chrono::milliseconds(2000));
    EXPECT_TRUE(startup.splashVisibleWhileWaiting);
    EXPECT_EQ(startup.splashSizeWhileWaiting, QSize(355, 139));
    EXPECT_FALSE(startup.mainWindowWhileWaiting);
    EXPECT_EQ(startup.nameAtMainWindow, "QDR615");
    EXPECT_FALSE(startup.splashVisibleInLoop);
    EXPECT_TRUE(startup.mainVisibleInLoop);
    // The window's caption stays "QDR615 (BETA)" even though the title step set "QDR615".
    EXPECT_EQ(startup.captionInLoop, "QDR615 (BETA)") << "the title is not appended to captions";
    EXPECT_EQ(SplashScreen, nullptr);
}

TEST(Startup, AboutItemShowsTheSplashModallyAtItsStartUpPlaceUntilClicked) {
    RecordingStartup startup;
    bool modalShown = false;
    QPoint aboutPlace;
    bool stillShownAfterOutsideClick = false;
    bool hiddenAfterward = false;
    startup.inLoop = [&](TfrmMain &mainWindow) {
        // Queued before trigger, which blocks in the modal box's loop; the shot fires inside that
        // loop, checks the box and clicks it, first outside the picture and then inside.
        QTimer::singleShot(0, [&] {
            modalShown = SplashVisible() && QApplication::activeModalWidget() == SplashScreen;
            aboutPlace = SplashScreen->pos();
            click_at(SplashScreen->imgSplash, QPoint(400, 70));  // outside the picture
            stillShownAfterOutsideClick = SplashVisible();
            click_at(SplashScreen->imgSplash, QPoint(177, 70));
        });
        mainWindow.itAbout->trigger();  // returns once the click has closed the box
        hiddenAfterward = !SplashVisible();
    };
    EXPECT_EQ(startup.Run(*qApp, FakeControl()), 7);
    EXPECT_TRUE(modalShown);
    // splashPlace was recorded during the wait, when the splash sat at its start-up place.
    EXPECT_EQ(aboutPlace, startup.splashPlace);
    EXPECT_TRUE(stillShownAfterOutsideClick);
    EXPECT_TRUE(hiddenAfterward);
}

// The setup throws while the main window is made; the last two steps show that the splash is still
// freed before the exception leaves Run.
TEST(Startup, AMainWindowThatCannotBeMadeFreesTheSplashAndReportsTheFailure) {
    RecordingStartup startup;
    const ControlSetup failing = [](TQdr615Control &) {
        throw std::runtime_error("the scope control is not registered");
    };
    EXPECT_THROW(startup.Run(*qApp, failing), std::runtime_error);
    // Guards the size() - 2 index below.
    ASSERT_GE(startup.steps.size(), 2u);
    EXPECT_EQ(startup.steps[startup.steps.size() - 2], "create main window");
    EXPECT_EQ(startup.steps.back(), "free splash");
    EXPECT_EQ(SplashScreen, nullptr);
}

}  // namespace
}  // namespace qdr615app::test
