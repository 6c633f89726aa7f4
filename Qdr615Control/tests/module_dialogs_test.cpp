// The About box and the property sheet as a user sees them: modal, laid out
// from their dialog units, with the texts of the control's resources.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <memory>

#include "AboutBox.h"
#include "CQdr615PropPage.h"
#include "Qdr615CtrlObject.h"
#include "Qdr615Resources.h"
#include "activex/property_sheet.h"
#include "test_support/private_home.h"
#include "test_support/qt_application.h"
#include "test_support/qt_pool_under_tsan.h"
#include "qdr615control/automation_interface.h"

namespace {

// The fixture's private home is held for the whole process, from before the first test until exit.
const test_support::PrivateHome kHome;

// Runs `inspect` on the modal dialog that `open` shows, then closes it.
// False when no modal dialog came up.
bool WithModalDialog(const std::function<void()> &open,
                     const std::function<void(QDialog *)> &inspect) {
    // seen is set from inside the timer callback, which runs in the dialog's own event loop before
    // open() returns.
    bool seen = false;
    // Polls for the dialog: the callback runs inside the nested event loop that open() starts, and
    // until a modal widget exists it re-queues itself every 5 ms.
    std::function<void()> look = [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(5, look);
            return;
        }
        seen = true;
        inspect(dialog);
        // reject() ends the modal loop, so open() returns. inspect runs first, while the dialog is
        // still up and laid out.
        dialog->reject();
    };
    // The timer is queued before open() because open() blocks in the dialog's event loop. A
    // zero-delay timer fires as soon as that loop processes events.
    QTimer::singleShot(0, look);
    open();
    return seen;
}

// Converts a template's dialog-unit rectangle to pixels with the template's own font, so the
// expectations follow whatever font metrics the platform supplies.
QRect Pixels(const activex::DialogTemplate &dialog, QRect units) {
    return activex::DialogUnits(activex::DialogFont(dialog)).ToPixels(units);
}

TEST(Dialogs, DialogUnitsFollowTheFont) {
    // Three sizes check that the unit-to-pixel ratios hold for more than one font. For example, if
    // base_x were 6 and base_y 13, the rectangle (4, 8, 40, 80) would map to (6, 13, 60, 130).
    for (int points : {8, 12, 20}) {
        QFont font;
        font.setPointSize(points);
        const activex::DialogUnits units(font);
        EXPECT_GT(units.base_x(), 1) << points;
        // A vertical base unit is at least one line of the font.
        EXPECT_GE(units.base_y(), QFontMetrics(font).height()) << points;
        // Four horizontal units are one base unit, eight vertical units one line.
        EXPECT_EQ(units.ToPixels(QRect(4, 8, 40, 80)),
                  QRect(units.base_x(), units.base_y(), 10 * units.base_x(), 10 * units.base_y()));
    }
    QFont small, large;
    small.setPointSize(8);
    large.setPointSize(16);
    // A larger font must give a wider horizontal base unit.
    EXPECT_LT(activex::DialogUnits(small).base_x(), activex::DialogUnits(large).base_x());
}

TEST(Dialogs, AboutBoxThroughItsDispidIsModalWithItsTextsIconAndOkButton) {
    auto control = com::make_object<Qdr615CtrlObject>();
    const activex::DialogTemplate about = AboutBoxTemplate();
    const bool shown = WithModalDialog(
        [&] {
            // The About box is opened through its dispatch id, as an automation client calls it.
            EXPECT_EQ(com::call_method(*control, qdr615::automation::kAboutBoxDispId), com::S_OK);
        },
        [&](QDialog *dialog) {
            EXPECT_EQ(dialog->windowTitle(), "About Qdr615 Control");
            // The 260 x 55 units of the template are converted with its font before the sizes are
            // compared.
            EXPECT_EQ(dialog->size(), Pixels(about, QRect(0, 0, 260, 55)).size());
            QStringList texts;
            const QLabel *icon = nullptr;
            // The icon is the label whose pixmap is not null. If several had one, the last would
            // be kept.
            for (const QLabel *label : dialog->findChildren<QLabel *>()) {
                texts << label->text();
                if (!label->pixmap().isNull()) {
                    icon = label;
                }
            }
            EXPECT_TRUE(texts.contains("Qdr615 Control, Version 1.0"));
            EXPECT_EQ(texts.size(), 3);  // icon, version line, second line
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->geometry(), Pixels(about, QRect(10, 10, 20, 20)));
            EXPECT_EQ(icon->pixmap().size(), QSize(32, 32));
            const auto buttons = dialog->findChildren<QPushButton *>();
            ASSERT_EQ(buttons.size(), 1);
            EXPECT_EQ(buttons[0]->text(), "OK");
            // Being the default button, it is the one that Enter activates.
            EXPECT_TRUE(buttons[0]->isDefault());
            EXPECT_EQ(buttons[0]->geometry(), Pixels(about, QRect(221, 7, 32, 16)));
        });
    EXPECT_TRUE(shown);
}

TEST(Dialogs, AboutBoxOkButtonClosesIt) {
    auto control = com::make_object<Qdr615CtrlObject>();
    bool clicked = false;
    // Same polling as WithModalDialog, but it clicks the dialog's button instead of rejecting it.
    // The call can only return if that click closes the box.
    std::function<void()> press = [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(5, press);
            return;
        }
        clicked = true;
        // findChild returns the first push button. The About box has exactly one, as the previous
        // test checks.
        dialog->findChild<QPushButton *>()->click();
    };
    QTimer::singleShot(0, press);
    EXPECT_EQ(com::call_method(*control, qdr615::automation::kAboutBoxDispId), com::S_OK);
    EXPECT_TRUE(clicked);
}

TEST(Dialogs, PropertiesVerbShowsOneGeneralPageWithItsNote) {
    auto control = com::make_object<Qdr615CtrlObject>();
    const activex::DialogTemplate page = CQdr615PropPage::PageTemplate();
    const bool shown = WithModalDialog(
        [&] { EXPECT_EQ(control->show_properties(nullptr), com::S_OK); },
        [&](QDialog *dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Qdr615 Control Properties");
            auto *sheet = dynamic_cast<activex::PropertySheet *>(dialog);
            ASSERT_NE(sheet, nullptr);
            // The sheet must hold exactly one tab, named after resource string 200.
            ASSERT_EQ(sheet->tabs()->count(), 1);
            EXPECT_EQ(sheet->tabs()->tabText(0), "General");
            QWidget *widget = sheet->tabs()->widget(0);
            // The page widget takes the page template's 250 x 62 units in pixels.
            EXPECT_EQ(widget->size(), Pixels(page, QRect(0, 0, 250, 62)).size());
            const auto labels = widget->findChildren<QLabel *>();
            ASSERT_EQ(labels.size(), 1);
            EXPECT_EQ(labels[0]->text(),
                      "TODO: Place controls to manipulate properties of Qdr615 Control on this "
                      "dialog.");
            EXPECT_EQ(labels[0]->geometry(), Pixels(page, QRect(7, 25, 229, 16)));
        });
    EXPECT_TRUE(shown);
}

// A host may tear down the window it gave as the dialog's parent while the
// dialog runs, and may drop its last reference to the control there too (the
// control keeps itself alive until its own call returns). The
// dialog goes with its parent; the call returns normally and nothing is freed
// twice (checked under AddressSanitizer).
TEST(Dialogs, HostDestroyingTheParentWhileADialogRunsEndsItCleanly) {
    struct Case {
        const char *name;
        bool parent_is_host;  // the Properties verb's parent; the About box's is the control
        bool release_control;
        bool later;  // deleteLater from inside the dialog's own event loop
        // The About-box variant ignores the host widget. The properties variant passes it as the
        // sheet's parent.
        std::function<com::HResult(Qdr615CtrlObject &, QWidget *)> open;
    };
    const auto about = [](Qdr615CtrlObject &control, QWidget *) {
        return com::call_method(control, qdr615::automation::kAboutBoxDispId);
    };
    const auto properties = [](Qdr615CtrlObject &control, QWidget *host) {
        return control.show_properties(host);
    };
    const Case cases[] = {
        {"about box, host window deleted", false, false, false, about},
        {"about box, host window deleted and control released", false, true, false, about},
        {"about box, host window deleted later", false, false, true, about},
        {"property sheet, host window deleted", true, false, false, properties},
        {"property sheet, host window deleted and control released", true, true, false, properties},
        {"property sheet, host window deleted later", true, false, true, properties},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // host is not owned by any smart pointer. The destroy callback deletes it, either directly
        // or through deleteLater.
        auto host = new QWidget;
        auto control = com::make_object<Qdr615CtrlObject>();
        // embed makes the control's window a child of host, so deleting host also destroys that
        // window.
        ASSERT_EQ(control->embed(host, QRect(0, 0, 512, 256)), com::S_OK);
        // The open call goes through raw, because control may be reset while that call is still
        // running.
        Qdr615CtrlObject *raw = control.get();
        // A QPointer becomes null when its widget is destroyed, which lets the test see
        // destruction without touching freed memory.
        QPointer<QWidget> window = raw->window();
        QPointer<QDialog> seen;
        std::function<void()> destroy = [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(5, destroy);
                return;
            }
            seen = dialog;
            // The About box's parent is the control's window; the property sheet's parent is the
            // host.
            EXPECT_EQ(dialog->parentWidget(), c.parent_is_host ? host : window.data());
            if (c.later) {
                // deleteLater defers the deletion to the dialog's running event loop, instead of
                // deleting from within the timer callback.
                host->deleteLater();
            } else {
                delete host;
            }
            if (c.release_control) {
                control.reset();
            }
        };
        QTimer::singleShot(0, destroy);
        EXPECT_EQ(c.open(*raw, host), com::S_OK);
        // control is null exactly in the cases that released it.
        EXPECT_EQ(control == nullptr, c.release_control);
        EXPECT_TRUE(seen.isNull()) << "the dialog went with its parent";
        EXPECT_TRUE(window.isNull()) << "the control's window went with the host window";
        // No modal widget may be left once the call has returned.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(Dialogs, StringsAndPictures) {
    EXPECT_EQ(LoadResString(1), "Qdr615 Control");
    EXPECT_EQ(LoadResString(2), "Qdr615 Property Page");
    EXPECT_EQ(LoadResString(200), "General");
    // Id 3 has no string, so it loads as empty text.
    EXPECT_TRUE(LoadResString(3).isEmpty());
    // The toolbox bitmap is 16 x 15 pixels and the control icon is 32 x 32.
    EXPECT_EQ(LoadToolboxBitmap().size(), QSize(16, 15));
    EXPECT_EQ(LoadControlIcon().size(), QSize(32, 32));
}

}  // namespace
