// Keeping what the screen shows: the control keeps the last sample frame in
// its notification, and the picture, the clipboard and the saved files come
// from that copy; a failed save leaves no file behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QDateTime>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <atomic>
#include <chrono>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "ControlScreenShell.h"
#include "ctrl_probe.h"
#include "qdr615control/atomic_file.h"
#include "qdr615control/scope_labels.h"
#include "test_support/csv_rows.h"
#include "test_support/private_home.h"
#include "test_support/pty_scope_peer.h"
#include "test_support/qt_application.h"
#include "test_support/qt_events.h"
#include "test_support/scope_frames.h"

namespace {

using test_support::process_events_until;
using test_support::show_exposed;
using Frame = test_support::Bytes;
using test_support::PtyScopePeer;

const test_support::PrivateHome kHome;

// A sample frame with the channels given on; channel 1's sample i is
// first(i), channel 2's second(i).
template <class F1, class F2>
Frame SamplesFrame(bool ch1, bool ch2, F1 first, F2 second) {
    return test_support::sample_frame(test_support::channel_flags(ch1, ch2),
                                      [&](int channel, int i) -> std::array<uint8_t, 3> {
                                          const uint8_t v = channel == 1 ? first(i) : second(i);
                                          return {v, v, v};
                                      });
}

uint8_t Ramp(int i) {
    return static_cast<uint8_t>(i);
}
uint8_t Zigzag(int i) {
    return static_cast<uint8_t>(20 + (i * 37) % 200);
}

// The cells of the rows after the '#' lines.
std::vector<std::vector<std::string>> CsvRows(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return test_support::csv_rows(file.readAll().toStdString());
}

using MenuItems = std::vector<qdr615screen::ScreenShell::MenuItem>;

// Qt's shell with the user's answers scripted: the menu and the file dialog
// answer what the test says, failure reports are collected; clipboard and
// files are real.
class ScriptedShell : public ControlScreenShell {
public:
    ScriptedShell(QWidget *parent, std::function<int(const MenuItems &)> &menu,
                  std::function<std::string(const FileChoice &)> &file,
                  std::vector<std::string> &failures)
        : ControlScreenShell(parent), menu_(menu), file_(file), failures_(failures) {}
    int RunMenu(const MenuItems &items, gdi::Point) override { return menu_ ? menu_(items) : -1; }
    std::string ChooseFile(const FileChoice &choice) override { return file_(choice); }
    void ReportFailure(const std::string &text) override { failures_.push_back(text); }

private:
    std::function<int(const MenuItems &)> &menu_;
    std::function<std::string(const FileChoice &)> &file_;
    std::vector<std::string> &failures_;
};

// The control connected to a peer on a pseudo-terminal, its file dialog
// answering `next_path` and its failure reports collected.
class KeepTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer_.ok());
        ASSERT_TRUE(folder_.isValid());
        ctrl_.port_name = peer_.path();
        choose_file_ = [this](const qdr615screen::ScreenShell::FileChoice &choice) {
            ++dialogs_;
            choices_.push_back(choice);
            return next_path_.toStdString();
        };
        ctrl_.GetKeptScreen().SetShell(
            std::make_unique<ScriptedShell>(ctrl_.GetWindow(), run_menu_, choose_file_, failures_));
        ASSERT_NE(ctrl_.Connect(), 0);
    }
    void TearDown() override { ctrl_.Disconnect(); }

    void SaveSamples() { ctrl_.GetKeptScreen().SaveSamples(); }
    void SavePicture() { ctrl_.GetKeptScreen().SavePicture(); }
    void CopyPicture() { ctrl_.GetKeptScreen().CopyPicture(); }
    void ShowMenu() { ctrl_.GetKeptScreen().ShowMenu({0, 0}); }

    // Sends a frame and waits until the control has shown it.
    void ShowFrame(const Frame &frame) {
        qdr615control::SampleFrame before;
        const uint64_t seen = ctrl_.LastFrame(before) ? before.sequence : 0;
        ASSERT_TRUE(peer_.send(frame));
        ASSERT_TRUE(process_events_until([&] {
            qdr615control::SampleFrame now;
            return ctrl_.LastFrame(now) && now.sequence > seen;
        }));
    }

    // What OnDraw paints now into a 512 x 256 window surface.
    QImage ControlDrawing() {
        QImage image(512, 256, QImage::Format_RGB32);
        image.fill(Qt::black);
        gdi::Surface surface(reinterpret_cast<gdi::Pixel *>(image.bits()), image.width(),
                             image.height(), static_cast<int>(image.bytesPerLine() / 4));
        ctrl_.OnDraw(&surface, {0, 0, 512, 256}, {0, 0, 512, 256});
        return image;
    }

    QStringList Files() const {
        return QDir(folder_.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    PtyScopePeer peer_;
    CtrlProbe ctrl_;
    QTemporaryDir folder_;
    QString next_path_;
    int dialogs_ = 0;
    std::vector<qdr615screen::ScreenShell::FileChoice> choices_;
    std::vector<std::string> failures_;
    std::function<int(const MenuItems &)> run_menu_;
    std::function<std::string(const qdr615screen::ScreenShell::FileChoice &)> choose_file_;
};

TEST_F(KeepTest, SavedSamplesAreTheFrameShownForEachChannelMode) {
    struct Case {
        const char *name;
        bool ch1, ch2;
    };
    for (const Case &c :
         {Case{"both", true, true}, Case{"ch1 only", true, false}, Case{"ch2 only", false, true}}) {
        SCOPED_TRACE(c.name);
        ShowFrame(SamplesFrame(c.ch1, c.ch2, Ramp, Zigzag));
        next_path_ = folder_.filePath(QString("%1.csv").arg(c.name));
        SaveSamples();
        EXPECT_TRUE(failures_.empty());
        const auto rows = CsvRows(next_path_);
        ASSERT_EQ(rows.size(), 257u);
        EXPECT_EQ(rows[0], (std::vector<std::string>{"sample", "ch1", "ch2"}));
        for (int i = 0; i < 256; ++i) {
            const std::vector<std::string> expected = {std::to_string(i),
                                                       c.ch1 ? std::to_string(Ramp(i)) : "",
                                                       c.ch2 ? std::to_string(Zigzag(i)) : ""};
            ASSERT_EQ(rows[i + 1], expected) << "sample " << i;
        }
    }
    // Cancelling the dialog writes nothing.
    const QStringList before = Files();
    next_path_.clear();
    SaveSamples();
    EXPECT_EQ(Files(), before);
}

TEST_F(KeepTest, PictureIsTheControlsOwnDrawingOfTheFrame) {
    ShowFrame(SamplesFrame(true, true, Ramp, Zigzag));
    const QImage picture = ctrl_.RenderPicture();
    ASSERT_EQ(picture.size(), QSize(512, 256));
    EXPECT_EQ(picture, ControlDrawing());
    // Both traces are in it, not only the grid.
    EXPECT_EQ(picture.pixel(2 * 100, 256 - Ramp(100)), qRgb(0, 255, 0));
    EXPECT_EQ(picture.pixel(2 * 50, 256 - Zigzag(50)), qRgb(255, 0, 0));

    next_path_ = folder_.filePath("screen.png");
    SavePicture();
    EXPECT_TRUE(failures_.empty());
    QImage saved(next_path_);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), picture);

    CopyPicture();
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), picture);

    // After a disconnect the screen shows no traces, and neither does the picture.
    ctrl_.Disconnect();
    EXPECT_EQ(ctrl_.RenderPicture(), ControlDrawing());
    EXPECT_NE(ctrl_.RenderPicture(), picture);
}

// The peer alternates two known frames as fast as the line takes them while
// the GUI thread saves again and again: each save is one of the two, whole.
TEST_F(KeepTest, CaptureWhileFramesStreamNeverMixesTwoFrames) {
    const Frame a = SamplesFrame(
        true, true, [](int) { return 10; }, [](int) { return 20; });
    const Frame b = SamplesFrame(
        true, true, [](int) { return 200; }, [](int) { return 100; });
    std::atomic<bool> stop{false};
    std::thread scope([&] {
        for (int n = 0; !stop; ++n) {
            if (!peer_.send(n % 2 == 0 ? a : b, &stop)) {
                return;
            }
        }
    });
    next_path_ = folder_.filePath("stream.csv");
    int saves = 0;
    uint64_t first = 0;
    uint64_t last = 0;
    std::set<std::string> kinds;
    for (; saves < 150; ++saves) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        qdr615control::SampleFrame frame;
        if (!ctrl_.LastFrame(frame)) {
            --saves;
            continue;
        }
        first = first == 0 ? frame.sequence : first;
        last = frame.sequence;
        SaveSamples();
        const auto rows = CsvRows(next_path_);
        ASSERT_EQ(rows.size(), 257u);
        const std::vector<std::string> one = rows[1];
        for (int i = 2; i <= 256; ++i) {
            ASSERT_EQ(rows[i][1], one[1])
                << "save " << saves << " mixes frames at sample " << i - 1;
            ASSERT_EQ(rows[i][2], one[2])
                << "save " << saves << " mixes frames at sample " << i - 1;
        }
        const std::string kind = one[1] + "/" + one[2];
        ASSERT_TRUE(kind == "10/20" || kind == "200/100") << kind;
        kinds.insert(kind);
        const QImage picture = ctrl_.RenderPicture();
        const int row = kind == "10/20" ? 256 - 10 : 256 - 200;
        ASSERT_EQ(picture.pixel(101, row), qRgb(0, 255, 0)) << "save " << saves;
    }
    stop = true;
    scope.join();
    EXPECT_TRUE(failures_.empty());
    // Frames went on arriving during the saves, of both kinds.
    EXPECT_GT(last, first + 10);
    EXPECT_EQ(kinds.size(), 2u);
}

// The reader has decoded the next frame into the record and waits to
// deliver it: what is saved and drawn is still the frame the screen shows.
TEST_F(KeepTest, SavesTheFrameShownNotOneDecodedSince) {
    const Frame a = SamplesFrame(
        true, true, [](int) { return 10; }, [](int) { return 20; });
    const Frame b = SamplesFrame(
        true, true, [](int) { return 200; }, [](int) { return 100; });
    ShowFrame(a);
    const QImage shown = ctrl_.RenderPicture();
    ASSERT_TRUE(peer_.send(b));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (QDR615_LOAD(ctrl_.device.channel[1].samples[255]) != 100) {
        ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the reader never decoded b";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    next_path_ = folder_.filePath("shown.csv");
    SaveSamples();
    auto rows = CsvRows(next_path_);
    ASSERT_EQ(rows.size(), 257u);
    for (int i = 1; i <= 256; ++i) {
        ASSERT_EQ(rows[i][1], "10") << "sample " << i - 1;
        ASSERT_EQ(rows[i][2], "20") << "sample " << i - 1;
    }
    EXPECT_EQ(ctrl_.RenderPicture(), shown);

    // Once delivered, b is the frame shown.
    ASSERT_TRUE(process_events_until([&] {
        qdr615control::SampleFrame frame;
        return ctrl_.LastFrame(frame) && frame.channel[0].samples[0] == 200;
    }));
    SaveSamples();
    rows = CsvRows(next_path_);
    ASSERT_EQ(rows.size(), 257u);
    EXPECT_EQ(rows[256], (std::vector<std::string>{"255", "200", "100"}));
}

TEST_F(KeepTest, ContextMenuFromMouseMenuKeyAndShiftF10) {
    QWidget *screen = ctrl_.GetWindow();
    screen->resize(512, 256);
    ASSERT_TRUE(show_exposed(screen));
    std::vector<std::vector<std::pair<std::string, bool>>> menus;
    run_menu_ = [&](const MenuItems &items) {
        std::vector<std::pair<std::string, bool>> shown;
        for (const auto &item : items) {
            shown.emplace_back(item.text, item.enabled);
        }
        menus.push_back(shown);
        return -1;
    };
    const auto open = [&](const std::function<void()> &trigger) {
        menus.clear();
        trigger();
        QCoreApplication::processEvents();
        return menus.size();
    };
    EXPECT_EQ(open([&] {
                  QTest::mouseClick(screen->windowHandle(), Qt::RightButton, {}, {100, 100});
              }),
              1u);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], (std::vector<std::pair<std::string, bool>>{{"Copy picture", true},
                                                                   {"Save picture\u2026", true},
                                                                   {"Save samples\u2026", false}}));
    struct KeyCase {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        size_t menus;
    };
    for (const KeyCase &c : {KeyCase{"menu key", Qt::Key_Menu, {}, 1},
                             KeyCase{"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, 1},
                             KeyCase{"F10 alone", Qt::Key_F10, {}, 0},
                             KeyCase{"Ctrl+F10", Qt::Key_F10, Qt::ControlModifier, 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(open([&] {
                      QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
                      QCoreApplication::sendEvent(screen, &press);
                  }),
                  c.menus);
    }
    EXPECT_EQ(screen->focusPolicy(), Qt::StrongFocus);

    // With a frame shown, Save samples is offered, and choosing an item runs it.
    ShowFrame(SamplesFrame(true, false, Ramp, Zigzag));
    run_menu_ = [](const MenuItems &) { return 2; };
    next_path_ = folder_.filePath("from-menu.csv");
    ShowMenu();
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(CsvRows(next_path_).size(), 257u);
    run_menu_ = [](const MenuItems &) { return 1; };
    next_path_ = folder_.filePath("from-menu.png");
    ShowMenu();
    EXPECT_EQ(QImage(next_path_).convertToFormat(QImage::Format_RGB32), ctrl_.RenderPicture());
}

// Default names carry the frame's capture time in local time, a name typed
// without an extension gets one, and the PNG carries the frame's settings as
// text chunks: the lines of the sample file's comment header.
TEST_F(KeepTest, SavedFilesAreNamedByTheirTimeAndThePictureCarriesTheSettings) {
    ShowFrame(SamplesFrame(true, true, Ramp, Zigzag));
    qdr615control::SampleFrame frame;
    ASSERT_TRUE(ctrl_.LastFrame(frame));
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(frame.captured_ms).toString("yyyy-MM-dd-HHmmss");

    next_path_ = folder_.filePath("typed");
    SavePicture();
    SaveSamples();
    ASSERT_TRUE(failures_.empty()) << failures_[0];
    ASSERT_EQ(choices_.size(), 2u);
    EXPECT_EQ(QString::fromStdString(choices_[0].suggested_name), "scope-" + stamp + ".png");
    EXPECT_EQ(QString::fromStdString(choices_[1].suggested_name),
              "scope-" + stamp + "-samples.csv");
    EXPECT_EQ(CsvRows(folder_.filePath("typed.csv")).size(), 257u);

    const QString png = folder_.filePath("typed.png");
    const QImage saved(png);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), ctrl_.RenderPicture());
    // Every comment line of the sample file, as key and value.
    QFile csv(folder_.filePath("typed.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    int lines = 0;
    for (const QByteArray &line : csv.readAll().split('\n')) {
        if (!line.startsWith("# ")) {
            continue;
        }
        ++lines;
        const QString text = QString::fromUtf8(line.mid(2));
        const qsizetype colon = text.indexOf(": ");
        const QString key = colon < 0 ? QStringLiteral("Title") : text.left(colon);
        const QString value = colon < 0 ? text : text.mid(colon + 2);
        EXPECT_EQ(saved.text(key), value) << key.toStdString();
    }
    EXPECT_GT(lines, 10);
    EXPECT_EQ(saved.text("timebase"),
              QString::fromStdString(qdr615labels::TimebaseLabel(frame.timebase)));
    // Plain PNG text chunks, as any viewer reads them.
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains(QByteArray("tEXtch1 coupling\0", 17)));
}

TEST_F(KeepTest, SaveSamplesBeforeAnyFrameReportsIt) {
    SaveSamples();
    EXPECT_EQ(dialogs_, 0);
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_TRUE(Files().isEmpty());
}

// A failed save is reported with its path and leaves no file, and an older
// file of that name keeps its content.
TEST_F(KeepTest, FailedSaveLeavesNoFile) {
    ShowFrame(SamplesFrame(true, true, Ramp, Zigzag));
    ASSERT_TRUE(QDir(folder_.path()).mkdir("a-folder"));
    QFile old(folder_.filePath("old.csv"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content\n");
    old.close();

    struct Case {
        const char *name;
        QString path;
        bool limit_file_size;  // as on a full disk: writing fails half-way
    };
    const std::vector<Case> cases = {
        {"folder missing", folder_.filePath("missing/s.csv"), false},
        {"name of a folder", folder_.filePath("a-folder"), false},
        {"file size limit", folder_.filePath("new.csv"), true},
        {"file size limit over an older file", folder_.filePath("old.csv"), true},
    };
    const QStringList before = Files();
    for (const Case &c : cases) {
        for (const bool picture : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (picture ? " (picture)" : " (samples)"));
            failures_.clear();
            next_path_ = c.path;
            rlimit saved{};
            if (c.limit_file_size) {
                signal(SIGXFSZ, SIG_IGN);
                getrlimit(RLIMIT_FSIZE, &saved);
                const rlimit small{100, saved.rlim_max};
                setrlimit(RLIMIT_FSIZE, &small);
            }
            picture ? SavePicture() : SaveSamples();
            if (c.limit_file_size) {
                setrlimit(RLIMIT_FSIZE, &saved);
            }
            ASSERT_EQ(failures_.size(), 1u);
            EXPECT_NE(failures_[0].find(c.path.toStdString()), std::string::npos) << failures_[0];
            EXPECT_EQ(Files(), before);
        }
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old content\n");
}

// Where file modes count (not for root), a folder the user may not write to
// refuses the file whole, and nothing is left in it.
TEST(AtomicFile, UnwritableFolderAsUnprivilegedUser) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_EQ(chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(QFile::encodeName(folder.path()).constData(), 0555), 0);
    }
    const QString path = folder.filePath("s.csv");
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);
        if (geteuid() == 0 &&
            (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)) {
            _exit(3);
        }
        const QString error = qdr615control::WriteFileAtomically(path, QByteArray(4096, 'x'));
        _exit(error.isEmpty() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) {
        GTEST_SKIP() << "cannot become uid 65534 here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write went through";
    EXPECT_TRUE(QDir(folder.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
    chmod(QFile::encodeName(folder.path()).constData(), 0700);
}

}  // namespace
