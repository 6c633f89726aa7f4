/*
 * Carries out the scope screen's commands with Qt: a popup menu, a save dialog and a warning box,
 * all parented to the control's widget, plus the clipboard and file and PNG writes. Image turns a
 * ScreenPicture into a QImage that owns its pixels and carries the picture's settings as texts,
 * and both the clipboard copy and the PNG write go through it. DrawScreenWords lays a centred,
 * framed box of text over a frame: it copies the frame into a QImage through a gdi::Bitmap view of
 * the image's bits, paints with QPainter, then copies the result back.
 */
#include "ControlScreenShell.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QString>
#include <algorithm>

#include "gdi/bitmap.h"
#include "qdr615control/atomic_file.h"

namespace {

// Heading text is 18 px bold and body text is 12 px regular; Qt uses the first family in the list
// that is installed.
QFont ScreenFont(bool heading) {
    QFont font;
    font.setFamilies({"DejaVu Sans", "Liberation Sans", "Nimbus Sans"});
    font.setPixelSize(heading ? 18 : 12);
    font.setBold(heading);
    return font;
}

// Rebuilds the colour from its red, green and blue parts, so the byte order inside gdi::ColorRef
// does not matter here.
QColor Color(gdi::ColorRef color) {
    return QColor(gdi::red_of(color), gdi::green_of(color), gdi::blue_of(color));
}

QString Text(const std::string &text) {
    return QString::fromStdString(text);
}

// The lines centred in a framed dark box; the first is the heading.
void DrawBox(QImage &image, const std::vector<QString> &lines, QColor heading_color) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QFontMetrics heading(ScreenFont(true));
    const QFontMetrics body(ScreenFont(false));
    int width = 0;
    int height = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QFontMetrics &m = i == 0 ? heading : body;
        width = std::max(width, m.horizontalAdvance(lines[i]));
        height += m.height();
    }
    const int pad = 10;
    // Centres the text block and pads it by 10 on every side: a 400 x 300 image with 120 x 45 of
    // text gets a 140 x 65 box at (130, 117).
    const QRect box((image.width() - width) / 2 - pad, (image.height() - height) / 2 - pad,
                    width + 2 * pad, height + 2 * pad);
    painter.fillRect(box, QColor(16, 16, 16));
    painter.setPen(QColor(200, 200, 200));
    // A 1-pixel pen covers one pixel more to the right and below than the rectangle, so shrinking
    // it by one keeps the outline on the box's own edge.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    int y = box.top() + pad;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QFontMetrics &m = i == 0 ? heading : body;
        painter.setFont(ScreenFont(i == 0));
        painter.setPen(i == 0 ? heading_color : QColor(230, 230, 230));
        painter.drawText(QRect(box.left(), y, box.width(), m.height()), Qt::AlignCenter, lines[i]);
        y += m.height();
    }
}

}  // namespace

void DrawScreenWords(gdi::Surface *pdc, const gdi::Rect &frame,
                     const qdr615screen::ScreenWords &words) {
    // With no lines or a frame with no area, the surface is left as it is; the frame is taken to
    // start at (0, 0), with right and bottom as its size.
    if (words.lines.empty() || frame.right <= 0 || frame.bottom <= 0) {
        return;
    }
    std::vector<QString> lines;
    for (const std::string &line : words.lines) {
        lines.push_back(Text(line));
    }
    // The frame goes through an image the text can be drawn on, and back.
    QImage image(frame.right, frame.bottom, QImage::Format_RGB32);
    // The view shares the image's memory, with the stride counted in pixels from bytesPerLine, so
    // what the surface copies in is what QPainter paints over.
    gdi::Bitmap view(reinterpret_cast<gdi::Pixel *>(image.bits()), image.width(), image.height(),
                     static_cast<int>(image.bytesPerLine() / sizeof(gdi::Pixel)));
    gdi::Surface scratch;
    gdi::Bitmap *old_bitmap = scratch.select(&view);
    scratch.copy_block(0, 0, frame.right, frame.bottom, *pdc, 0, 0);
    // DrawBox's painter ends when it returns, so all of its painting is in the image before the
    // block is copied back to pdc.
    DrawBox(image, lines, Color(words.heading));
    pdc->copy_block(0, 0, frame.right, frame.bottom, scratch, 0, 0);
    scratch.select(old_bitmap);
}

// Items become actions in order; disabled ones are shown but cannot be chosen. The result is the
// chosen action's position, for example 2 for the third item, or -1 when the menu is dismissed.
int ControlScreenShell::RunMenu(const std::vector<MenuItem> &items, gdi::Point where) {
    QMenu menu(parent_);
    std::vector<QAction *> actions;
    for (const MenuItem &item : items) {
        QAction *action = menu.addAction(Text(item.text));
        action->setEnabled(item.enabled);
        actions.push_back(action);
    }
    QAction *chosen = menu.exec(QPoint(where.x, where.y));
    const auto found = std::find(actions.begin(), actions.end(), chosen);
    return chosen != nullptr && found != actions.end() ? static_cast<int>(found - actions.begin())
                                                       : -1;
}

std::string ControlScreenShell::ChooseFile(const FileChoice &choice) {
    // A filter text "Pictures" with extension "png" reads "Pictures (*.png)", and the default
    // suffix adds ".png" to a name typed without one.
    QFileDialog dialog(
        parent_, Text(choice.caption), Text(choice.suggested_name),
        QStringLiteral("%1 (*.%2)").arg(Text(choice.filter), Text(choice.extension)));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(Text(choice.extension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst().toStdString();
}

void ControlScreenShell::ReportFailure(const std::string &text) {
    // parent_ is a QPointer, so once the control's widget is gone it reads null and the box has no
    // parent.
    QMessageBox::warning(parent_, QStringLiteral("Error"), Text(text));
}

std::string ControlScreenShell::CopyPicture(const qdr615screen::ScreenPicture &picture) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return "no clipboard";
    }
    clipboard->setImage(Image(picture));
    return {};
}

std::string ControlScreenShell::WriteFile(const std::string &path, const std::string &bytes) {
    return qdr615control::WriteFileAtomically(Text(path), QByteArray::fromStdString(bytes))
        .toStdString();
}

std::string ControlScreenShell::WritePng(const std::string &path,
                                         const qdr615screen::ScreenPicture &picture) {
    return qdr615control::WritePngAtomically(Text(path), Image(picture)).toStdString();
}

QImage ControlScreenShell::Image(const qdr615screen::ScreenPicture &picture) {
    // A picture with no area, or with fewer pixels than width times height, gives a null image.
    // The QImage below only borrows picture.pixels, so copy() gives the returned image pixels of
    // its own that outlive the picture.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() < static_cast<size_t>(picture.width) * picture.height) {
        return {};
    }
    // Format_RGB32 holds 0xFFRRGGBB, the pixel layout of the picture.
    QImage image(reinterpret_cast<const uchar *>(picture.pixels.data()), picture.width,
                 picture.height, picture.width * static_cast<int>(sizeof(gdi::Pixel)),
                 QImage::Format_RGB32);
    QImage own = image.copy();
    // Each setting becomes an image text, which Qt's PNG writer stores as a text chunk.
    for (const auto &[key, value] : picture.settings) {
        own.setText(Text(key), Text(value));
    }
    return own;
}

std::unique_ptr<qdr615screen::ScreenShell> MakeScreenShell(activex::Window window) {
    return std::make_unique<ControlScreenShell>(window);
}
