// Words on the scope screen: the lost link and a host's status text. The
// frame is composed first; the words go on top, so the live screen without
// words is drawn exactly as before.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <string>
#include <vector>

#include "CQdr615Ctrl.h"
#include "gdi/bitmap.h"
#include "gdi/surface.h"

namespace {

QFont ScreenFont(bool heading) {
    QFont font;
    font.setFamilies({"DejaVu Sans", "Liberation Sans", "Nimbus Sans"});
    font.setPixelSize(heading ? 18 : 12);
    font.setBold(heading);
    return font;
}

std::vector<QString> SplitLines(const std::string &text) {
    std::vector<QString> lines;
    for (const QString &line : QString::fromStdString(text).split('\n')) {
        if (!line.isEmpty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Halves every colour: what stays on a stale screen is plainly not live.
void Veil(QImage &image) {
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<uint32_t *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            row[x] = 0xFF000000u | ((row[x] >> 1) & 0x007F7F7Fu);
        }
    }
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
    const QRect box((image.width() - width) / 2 - pad, (image.height() - height) / 2 - pad,
                    width + 2 * pad, height + 2 * pad);
    painter.fillRect(box, QColor(16, 16, 16));
    painter.setPen(QColor(200, 200, 200));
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

void CQdr615Ctrl::DrawScreenText(gdi::Surface *pdc, const gdi::Rect &frame) {
    std::vector<QString> lines;
    if (link_lost_) {
        lines.push_back(QStringLiteral("Link lost"));
        lines.push_back(QString::fromStdString("Port " + connected_port_ + " went away"));
    }
    for (QString &line : SplitLines(status_text_)) {
        lines.push_back(std::move(line));
    }
    if (lines.empty() || frame.right <= 0 || frame.bottom <= 0) {
        return;
    }
    // The frame goes through an image the text can be drawn on, and back.
    QImage image(frame.right, frame.bottom, QImage::Format_RGB32);
    gdi::Bitmap view(reinterpret_cast<gdi::Pixel *>(image.bits()), image.width(), image.height(),
                     static_cast<int>(image.bytesPerLine() / sizeof(gdi::Pixel)));
    gdi::Surface scratch;
    gdi::Bitmap *old_bitmap = scratch.select(&view);
    scratch.copy_block(0, 0, frame.right, frame.bottom, *pdc, 0, 0);
    if (link_lost_) {
        Veil(image);
    }
    DrawBox(image, lines, link_lost_ ? QColor(255, 80, 80) : QColor(255, 210, 60));
    pdc->copy_block(0, 0, frame.right, frame.bottom, scratch, 0, 0);
    scratch.select(old_bitmap);
}
