// Reaching the window: every control from the keyboard, the focus on the scope screen, the port
// box's list and text, the failure box, and the window's place on a small screen.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <chrono>
#include <string>
#include <vector>

#include "ConnectFailure.h"
#include "MessageBox.h"
#include "qt/WindowPlace.h"
#include "form_fixture.h"
#include "test_support/qt_events.h"

namespace qdr615app::test {
namespace {

using test_support::process_events_until;

// Delivers a key press and its release straight to the focus widget through sendEvent, so any
// write the key causes has reached the fake by the time this returns. With no focus widget, the
// ASSERT ends this helper before any event is built. Space carries the text " " and every other
// key carries none.
void Press(Qt::Key key) {
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "");
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "");
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// Adds to the form fixture a window that is shown and active, with keyboard focus starting on the
// scope control's own child window, which these tests call the screen.
class AccessTest : public FormTest {
protected:
    // Connected with the typical settings, on the screen and active, the focus on the screen.
    void ShowActive() {
        // The real control's window takes the focus (for its menu key); the fake's is made to.
        screen = axWindow();
        ASSERT_NE(screen, nullptr);
        // StrongFocus puts the screen into the Tab chain, so the Tab test can land on it and
        // Backtab can leave it.
        screen->setFocusPolicy(Qt::StrongFocus);
        ConnectAndRefresh();
        ASSERT_TRUE(test_support::show_exposed(form.get()));
        // Keyboard focus only reaches widgets of the active window, so the window is activated and
        // awaited before the focus is moved.
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(process_events_until([&] { return form->isActiveWindow(); }));
        screen->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(process_events_until([&] { return QApplication::focusWidget() == screen; }));
    }
    // Takes the first child widget found under the ActiveX site, searching recursively. A site
    // with no child widget gives nullptr, which ShowActive's assertion catches.
    QWidget *axWindow() const {
        const auto children = form->axQdr615->findChildren<QWidget *>();
        return children.isEmpty() ? nullptr : children.front();
    }
    QWidget *screen = nullptr;
};

// Starting from the screen, each Tab must land on the next widget of the list. The list ends on
// the screen itself, so its 22 entries make one full round of the Tab chain.
TEST_F(AccessTest, TabGoesThroughEveryControlInLayoutOrder) {
    ShowActive();
    TfrmMain &f = *form;
    const std::vector<std::pair<const char *, QWidget *>> order = {
        {"scTrigLvl", f.scTrigLvl},
        {"cmdTrigSlopeRising", f.cmdTrigSlopeRising},
        {"cmdTrigSlopeFalling", f.cmdTrigSlopeFalling},
        {"cboTrigChan", f.cboTrigChan},
        {"cboTrigMode", f.cboTrigMode},
        {"scYPosCh1", f.scYPosCh1},
        {"spACCh1", f.spACCh1},
        {"spDCCh1", f.spDCCh1},
        {"spGNDCh1", f.spGNDCh1},
        {"scVDivCh1", f.scVDivCh1},
        {"cmdProbeCh1", f.cmdProbeCh1},
        {"scYPosCh2", f.scYPosCh2},
        {"spACCh2", f.spACCh2},
        {"spDCCh2", f.spDCCh2},
        {"spGNDCh2", f.spGNDCh2},
        {"scVDivCh2", f.scVDivCh2},
        {"cmdProbeCh2", f.cmdProbeCh2},
        {"chkHold", f.chkHold},
        {"chkAutorange", f.chkAutorange},
        {"grpChannel (its selected item)", f.grpChannel->ItemButton(0)},
        {"scTimebase", f.scTimebase},
        // The port box is disabled while connected: Tab comes round to the screen.
        {"scope screen", screen},
    };
    // EXPECT rather than ASSERT lets the loop finish. The message names the widget expected and
    // the class of the one that holds the focus, or nothing.
    for (const auto &[name, widget] : order) {
        Press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), widget)
            << "expected " << name << ", focus on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "nothing");
    }
    // Backwards from the screen: the timebase.
    Press(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), f.scTimebase);
    // calls holds only puts and method calls. Reads are counted in gets, which this test does not
    // check.
    EXPECT_TRUE(scope->calls.empty()) << "moving the focus writes nothing";
}

// Each case gives one control the focus and presses one key, and exactly one put must reach the
// fake, traced from the typical setting. For example, page down takes the trigger level from 100
// to 97, while page up takes Y 2 from 64 to 79 but VDiv 2 from 7 to 4, so step size and direction
// differ from control to control.
TEST_F(AccessTest, EachControlWorksFromTheKeyboard) {
    ShowActive();
    using namespace dispid;
    struct Case {
        const char *name;
        // Captureless lambdas convert to this plain function pointer, and each one picks its
        // widget out of the live form when the case runs.
        QWidget *(*control)(TfrmMain &);
        Qt::Key key;
        Call expected;
    };
    // Typical settings: trigger level 100 in 60..200 (position 160), Y 128 and 64, VDiv 5 and 7,
    // timebase 10, channel 1 AC and channel 2 DC, channel 2 grounded and x10, trigger run 0.
    const Case cases[] = {
        {"trigger level up", [](TfrmMain &f) -> QWidget * { return f.scTrigLvl; }, Qt::Key_Up,
         PutCall(TriggerLevel, com::Variant::ui1(101))},
        {"trigger level page down", [](TfrmMain &f) -> QWidget * { return f.scTrigLvl; },
         Qt::Key_PageDown, PutCall(TriggerLevel, com::Variant::ui1(97))},
        {"Y 1 down", [](TfrmMain &f) -> QWidget * { return f.scYPosCh1; }, Qt::Key_Down,
         PutCall(YPosCh1, com::Variant::ui1(127))},
        {"Y 2 page up", [](TfrmMain &f) -> QWidget * { return f.scYPosCh2; }, Qt::Key_PageUp,
         PutCall(YPosCh2, com::Variant::ui1(79))},
        {"VDiv 1 right", [](TfrmMain &f) -> QWidget * { return f.scVDivCh1; }, Qt::Key_Right,
         PutCall(VDivCh1, com::Variant::ui4(6))},
        {"VDiv 2 page up", [](TfrmMain &f) -> QWidget * { return f.scVDivCh2; }, Qt::Key_PageUp,
         PutCall(VDivCh2, com::Variant::ui4(4))},
        {"timebase left", [](TfrmMain &f) -> QWidget * { return f.scTimebase; }, Qt::Key_Left,
         PutCall(Timebase, com::Variant::ui4(9))},
        {"timebase page down", [](TfrmMain &f) -> QWidget * { return f.scTimebase; },
         Qt::Key_PageDown, PutCall(Timebase, com::Variant::ui4(14))},
        {"falling", [](TfrmMain &f) -> QWidget * { return f.cmdTrigSlopeFalling; }, Qt::Key_Space,
         PutCall(TriggerEdge, com::Variant::ui4(2))},
        {"DC 1", [](TfrmMain &f) -> QWidget * { return f.spDCCh1; }, Qt::Key_Space,
         PutCall(InpCouplCh1, com::Variant::ui4(2))},
        {"AC 2", [](TfrmMain &f) -> QWidget * { return f.spACCh2; }, Qt::Key_Space,
         PutCall(InpCouplCh2, com::Variant::ui4(1))},
        {"GND 1 on", [](TfrmMain &f) -> QWidget * { return f.spGNDCh1; }, Qt::Key_Space,
         PutCall(GroundCh1, com::Variant::from_bool(true))},
        {"GND 2 off", [](TfrmMain &f) -> QWidget * { return f.spGNDCh2; }, Qt::Key_Space,
         PutCall(GroundCh2, com::Variant::from_bool(false))},
        {"probe 1 x10",
         [](TfrmMain &f) -> QWidget * { return f.cmdProbeCh1; },
         Qt::Key_Space,
         {ProbeMode, com::DISPATCH_PROPERTYPUT, {com::Variant::ui4(1), com::Variant::ui4(10)}}},
        {"hold", [](TfrmMain &f) -> QWidget * { return f.chkHold; }, Qt::Key_Space,
         PutCall(Hold, com::Variant::from_bool(true))},
        {"autorange", [](TfrmMain &f) -> QWidget * { return f.chkAutorange; }, Qt::Key_Space,
         PutCall(AutoRange, com::Variant::from_bool(true))},
        {"channel mode down", [](TfrmMain &f) -> QWidget * { return f.grpChannel->ItemButton(0); },
         Qt::Key_Down, PutCall(ChannelMode, com::Variant::ui4(2))},
        {"trigger channel down", [](TfrmMain &f) -> QWidget * { return f.cboTrigChan; },
         Qt::Key_Down, PutCall(TriggerChannel, com::Variant::ui4(2))},
        {"trigger mode down", [](TfrmMain &f) -> QWidget * { return f.cboTrigMode; }, Qt::Key_Down,
         PutCall(TriggerMode, com::Variant::ui4(1))},
    };
    // The fake's put stores nothing, so its properties stay at the typical values.
    // ConnectAndRefresh puts the widgets back to those values after the previous case moved one,
    // and clears calls so that only this key's writes are counted.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConnectAndRefresh();  // the typical settings again, the record cleared
        QWidget *control = c.control(*form);
        // The focus is set and awaited first because Press sends to whatever widget holds the
        // focus.
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(process_events_until([&] { return QApplication::focusWidget() == control; }));
        Press(c.key);
        // ASSERT stops at a key that wrote nothing or wrote more than once, before calls[0] is
        // read. The message prints the last argument, which is a put's value.
        ASSERT_EQ(scope->calls.size(), 1u);
        EXPECT_EQ(scope->calls[0], c.expected) << "wrote " << scope->calls[0].args.back().as_ui4()
                                               << " to member " << scope->calls[0].dispid;
    }
}

// Grabs the whole window twice, first with the screen focused and then with the trigger level
// slider focused. The 512 by 256 screen area must be identical in both grabs, while the one-pixel
// ring kFocusFrameGap outside it must differ.
TEST_F(AccessTest, TheScreenShowsItsFocusInTheFramesPixelsOnly) {
    ShowActive();
    // The ActiveX site's origin, mapped into window coordinates, gives the screen's top left
    // corner in the grabbed image.
    const QRect screenPlace(form->axQdr615->mapTo(form.get(), QPoint(0, 0)), QSize(512, 256));
    const QImage focused = form->grab().toImage();
    form->scTrigLvl->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(
        process_events_until([&] { return QApplication::focusWidget() == form->scTrigLvl; }));
    const QImage elsewhere = form->grab().toImage();

    EXPECT_EQ(focused.copy(screenPlace), elsewhere.copy(screenPlace))
        << "a pixel of the screen changed with the focus";
    // The frame lies in the gap around the screen, drawn by the panel that holds it.
    const int gap = vcl::TPanel::kFocusFrameGap;
    const QRect ring = screenPlace.adjusted(-gap, -gap, gap, gap);
    // The top and bottom rows and the left and right columns are counted, with the corners counted
    // twice, so at most 2w+2h pixels can differ for a ring w wide and h high. More than w changed
    // pixels means a drawn frame rather than a stray pixel or two.
    int changed = 0;
    for (int x = ring.left(); x <= ring.right(); ++x)
        for (int y : {ring.top(), ring.bottom()})
            changed += focused.pixel(x, y) != elsewhere.pixel(x, y);
    for (int y = ring.top(); y <= ring.bottom(); ++y)
        for (int x : {ring.left(), ring.right()})
            changed += focused.pixel(x, y) != elsewhere.pixel(x, y);
    EXPECT_GT(changed, ring.width()) << "no focus frame around the screen";
}

// Checks three things: the box keeps its fixed geometry, the popup list is wide enough to show the
// long path and its description side by side, and both a long and a short text end in view in the
// edit field.
TEST_F(AccessTest, PortBoxListsLongPathsWholeWithTheirDescriptions) {
    const QString longPath = "/dev/serial/by-id/usb-Serial_Adapter_Long_Name_A1B2C3-if00-port0";
    form->SetPortChoices({{"COM1", {}},
                          {"COM2", "simulator"},
                          {"/dev/ttyS0", {}},
                          {longPath, "Serial Adapter (ttyUSB0)"}});
    ASSERT_TRUE(test_support::show_exposed(form.get()));
    vcl::TComboBox *box = form->cboPort;
    EXPECT_EQ(box->geometry(), QRect(456, 8, 65, 21)) << "the box keeps its place and size";
    EXPECT_EQ(box->ItemNote(3), "Serial Adapter (ttyUSB0)");

    box->showPopup();
    QAbstractItemView *list = box->view();
    ASSERT_TRUE(process_events_until([&] { return list->isVisible(); }));
    const QFontMetrics metrics(list->font());
    // The width needed is the long path's advance plus its description's advance, in the list's
    // own font. No gap between them is counted.
    const int needed =
        metrics.horizontalAdvance(longPath) + metrics.horizontalAdvance("Serial Adapter (ttyUSB0)");
    EXPECT_GE(list->viewport()->width(), needed) << "the list cuts its longest entry";
    box->hidePopup();

    // Picked or typed, the box shows the end of a long name and the whole text as its tip.
    for (const QString &text : {longPath, QString("/dev/ttyUSB0")}) {
        // The centre of the cursor rectangle lying inside the edit's rect shows that the scrolled
        // text has its end in view.
        box->SetText(text);
        QLineEdit *edit = box->lineEdit();
        edit->repaint();  // the text is scrolled as it is painted
        EXPECT_EQ(box->toolTip(), text);
        EXPECT_EQ(edit->cursorPosition(), text.size());
        EXPECT_TRUE(
            edit->rect().contains(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center()))
            << "the end of " << text.toStdString() << " is out of sight: cursor at "
            << edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() << " in "
            << edit->width();
    }
}

// First checks that a refused connection shows exactly one box, whose details are the
// ConnectFailureReason text. Then it shows a box with a long reason and lays the label's text out
// again at the label's width to see where the path falls.
TEST_F(AccessTest, FailureBoxHasTheErrorIconAndKeepsThePathOnOneLine) {
    const QString path = "/dev/qdr615-no-such-port-with-a-long-name-0";
    const QString reason = ConnectFailureReason(path);
    ASSERT_EQ(reason, "No such device (" + path + ")");
    std::vector<QString> details;
    SetMessageBoxDetailsHook(
        [&](const QString &, const QString &, const QString &d) { details.push_back(d); });
    form->cboPort->SetText(path);
    form->ConnectScope();  // the fake control refuses
    // The hook is removed right after ConnectScope, so only boxes from that call are collected.
    SetMessageBoxDetailsHook({});
    ASSERT_EQ(details, std::vector<QString>{reason});

    // The box as it is shown, with a reason long enough to wrap somewhere.
    QString longReason;
    // Eight copies of the 26-character sentence, plus the 43-character path in brackets, make 253
    // characters.
    for (int i = 0; i < 8; ++i)
        longReason += "The port does not answer. ";
    longReason += "(" + path + ")";
    const auto box = MakeMessageBox("Unable to connect", "Error", longReason, BoxIcon::Error);
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->font(), form->font());
    box->show();
    test_support::process_events_for(std::chrono::milliseconds(50));
    auto *label = box->findChild<QLabel *>("qt_msgbox_informativelabel");
    ASSERT_NE(label, nullptr);
    // A document with the label's font, its HTML, no margin and the label's content width
    // reproduces the label's wrapping, so line numbers can be asked of it.
    QTextDocument shown;
    shown.setDefaultFont(label->font());
    shown.setDefaultTextOption(QTextOption(Qt::AlignLeft | Qt::AlignTop));  // wraps at words
    shown.setHtml(label->text());
    shown.setDocumentMargin(0);
    shown.setTextWidth(label->contentsRect().width());
    // The label's text may carry U+2060 word joiners, which forbid line breaks. With them removed,
    // the text must read exactly as the reason.
    EXPECT_EQ(QString(shown.toPlainText()).remove(QChar(0x2060)), longReason);
    ASSERT_GT(shown.size().height(), 0);  // lays the text out
    const QTextBlock block = shown.begin();
    QTextLayout *layout = block.layout();
    const QString shownText = shown.toPlainText();
    // Positions are taken in the shown text, joiners included, because that is the text the layout
    // indexes.
    const int start = static_cast<int>(shownText.indexOf('('));
    const int end = static_cast<int>(shownText.size()) - 1;
    // Without a wrap, the same-line check below would pass trivially.
    EXPECT_GT(layout->lineCount(), 1) << "the test needs a reason that wraps";
    EXPECT_EQ(layout->lineForTextPosition(start).lineNumber(),
              layout->lineForTextPosition(end).lineNumber())
        << "the path is broken over two lines; width " << label->contentsRect().width() << " of "
        << label->width() << ", path "
        << QFontMetrics(label->font()).horizontalAdvance(shownText.mid(start)) << " min "
        << label->minimumWidth();
    box->hide();
}

TEST_F(AccessTest, MenusUseTheWindowsFont) {
    for (QMenu *menu : {form->itDevice, form->itView, form->itHelp})
        EXPECT_EQ(menu->font(), form->font()) << menu->title().toStdString();
}

// Each expected corner is the frame centred in the available area, rounded down, and clamped to
// the area's top left. (1280-531)/2 gives 374 and (900-620)/2 gives 140. Below a 30-pixel panel, y
// is 30+(870-620)/2=155. A frame 1270 high on a 900-high screen gives y 0 rather than -185. On the
// second screen, x is 1280+(1024-531)/2, which gives 1526.
TEST(WindowPlace, CentredWithTheFrameAndTitleOnTheScreen) {
    struct Case {
        const char *name;
        QRect frame, available;
        QPoint place;
    };
    const Case cases[] = {
        {"fits", {0, 0, 531, 620}, {0, 0, 1280, 900}, {374, 140}},
        {"below a panel", {0, 0, 531, 620}, {0, 30, 1280, 870}, {374, 155}},
        // Twice the size on a small screen: the top-left corner stays on it.
        {"taller than the screen", {0, 0, 1070, 1270}, {0, 0, 1280, 900}, {105, 0}},
        {"wider and taller", {0, 0, 1400, 1000}, {0, 24, 1280, 876}, {0, 24}},
        {"second screen", {0, 0, 531, 620}, {1280, 0, 1024, 768}, {1526, 74}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CentredOnScreen(c.frame, c.available), c.place) << c.name;
}

}  // namespace
}  // namespace qdr615app::test
