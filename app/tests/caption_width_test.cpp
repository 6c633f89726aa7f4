// Every text of the main window is shown whole in the font the window actually uses.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include "form_fixture.h"
#include "vcl/check_box.h"

namespace qdr615app::test {
namespace {

// Measures the text in the widget's own font; the ampersand is dropped before measuring.
int TextWidth(const QWidget *widget, const QString &text) {
    QString shown = text;
    shown.remove('&');  // a mnemonic marker takes no room
    return QFontMetrics(widget->font()).horizontalAdvance(shown);
}

// The room a widget's own rectangle leaves for its text.
int RoomForText(const QWidget *widget) {
    // Subtracts from the widget's width what the style draws beside the text: the indicator and
    // its spacing for radio and check boxes, and a margin for tool buttons. Combo boxes use the
    // style's edit-field rectangle, group boxes lose 16 pixels, and any other widget keeps its
    // full width.
    const QStyle *style = widget->style();
    if (qobject_cast<const QRadioButton *>(widget)) {
        return widget->width() - style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) -
               style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    }
    if (qobject_cast<const QCheckBox *>(widget)) {
        return widget->width() - style->pixelMetric(QStyle::PM_IndicatorWidth) -
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    }
    if (qobject_cast<const QToolButton *>(widget))
        return widget->width() - 2 * style->pixelMetric(QStyle::PM_ButtonMargin) / 2;
    if (const auto *box = qobject_cast<const QComboBox *>(widget)) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        option.frame = box->hasFrame();
        return style
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
            .width();
    }
    if (qobject_cast<const QGroupBox *>(widget))  // the title sits between the frame's corners
        return widget->width() - 16;
    return widget->width();
}

class CaptionWidthTest : public FormTest {};

// The window must resolve to Liberation Sans at 11 pixels, and its icon must offer a 256 by 256
// size.
TEST_F(CaptionWidthTest, TheWindowUsesItsLayoutFont) {
    const QFontInfo used(form->font());
    EXPECT_EQ(used.family(), "Liberation Sans")
        << "the font the window is laid out for is missing (Debian: fonts-liberation2)";
    EXPECT_EQ(used.pixelSize(), 11);
    EXPECT_FALSE(form->windowIcon().isNull());
    EXPECT_TRUE(form->windowIcon().availableSizes().contains(QSize(256, 256)));
}

// Collects the texts each kind of widget shows: a non-empty label text, a button text, a group
// title, or a combo box's items and current text. Each is checked against the room RoomForText
// leaves, in the widget's own font.
TEST_F(CaptionWidthTest, EveryTextFitsItsRectangle) {
    form->show();  // styles settle their metrics on show
    int checked = 0;
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        QStringList texts;
        if (const auto *label = qobject_cast<QLabel *>(widget); label && !label->text().isEmpty())
            texts << label->text();
        else if (const auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << button->text();
        else if (const auto *group = qobject_cast<QGroupBox *>(widget))
            texts << group->title();
        else if (const auto *box = qobject_cast<QComboBox *>(widget)) {
            for (int i = 0; i < box->count(); ++i) {
                // Items of an editable box are skipped, but its current text is still checked
                // below.
                if (!box->isEditable())  // an editable box scrolls long device paths
                    texts << box->itemText(i);
            }
            texts << box->currentText();
        }
        texts.removeAll(QString());
        for (const QString &text : texts) {
            SCOPED_TRACE(text.toStdString());
            EXPECT_EQ(QFontInfo(widget->font()).family(), "Liberation Sans");
            EXPECT_LE(TextWidth(widget, text), RoomForText(widget))
                << widget->metaObject()->className() << " " << widget->objectName().toStdString();
            ++checked;
        }
        // A label that grows with its text must not run into a neighbour or out of its parent.
        if (qobject_cast<QLabel *>(widget) && widget->parentWidget()) {
            const QRect place = widget->geometry();
            EXPECT_TRUE(widget->parentWidget()->rect().contains(place))
                << qobject_cast<QLabel *>(widget)->text().toStdString();
            for (QObject *object : widget->parentWidget()->children()) {
                auto *sibling = qobject_cast<QWidget *>(object);
                // Only siblings that are visible within the form count, and group boxes are left
                // out of the overlap check.
                if (!sibling || sibling == widget || !sibling->isVisibleTo(form.get()) ||
                    qobject_cast<QGroupBox *>(sibling))
                    continue;
                EXPECT_FALSE(place.intersects(sibling->geometry()))
                    << qobject_cast<QLabel *>(widget)->text().toStdString() << " runs into a "
                    << sibling->metaObject()->className();
            }
        }
    }
    // A floor on the number of texts checked, so that the test cannot pass by finding nothing.
    EXPECT_GE(checked, 30) << "the window's texts were not all found";

    // The menu bar's titles side by side within the window, and every entry within its menu.
    int titles = 0;
    for (QAction *menuAction : form->menuBar()->actions()) {
        // Each menu title is counted with 16 pixels of padding, and the sum must fit the window's
        // width.
        titles += TextWidth(form->menuBar(), menuAction->text()) + 16;
        QMenu *menu = menuAction->menu();
        ASSERT_NE(menu, nullptr);
        for (QAction *entry : menu->actions()) {
            if (entry->isSeparator())
                continue;
            EXPECT_LE(TextWidth(menu, entry->text()), menu->actionGeometry(entry).width())
                << entry->text().toStdString();
        }
    }
    EXPECT_LE(titles, form->width());
}

}  // namespace
}  // namespace qdr615app::test
