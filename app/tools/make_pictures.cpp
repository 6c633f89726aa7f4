// Draws the pictures of the program and of the scope control:
//   make_pictures <app resources folder> <control resources folder>
// The output is committed; run again only to change the art.
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QVector>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// The splash image has no alpha channel, so every pixel left in this colour is outside the
// outline; no drawn colour may equal it.
const QColor kKey(255, 0, 255);  // cut out of the splash window
const QColor kTrace1(0x00, 0xFF, 0x00);
const QColor kTrace2(0xFF, 0x30, 0x30);

// Families are tried in the order listed, and the size is in pixels rather than points, so text
// covers the same pixels of the image whatever the screen's resolution.
QFont Font(int pixelSize, int weight, bool condensed = false) {
    QFont font;
    font.setFamilies({"Nimbus Sans", "Liberation Sans", "DejaVu Sans"});
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    if (condensed)
        font.setStretch(QFont::SemiCondensed);
    return font;
}

// A scope screen: black, grey grid, a green sine and a red square wave.
void DrawScreen(QPainter &p, QRectF area, double lineWidth) {
    p.fillRect(area, Qt::black);
    p.setPen(QPen(QColor(0x48, 0x48, 0x48), 1));
    // Seven vertical and five horizontal grid lines split the screen into 8 by 6 cells; in a
    // 120-pixel-wide area the vertical lines fall every 15 pixels.
    for (int i = 1; i < 8; ++i) {
        const double x = area.left() + area.width() * i / 8.0;
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    for (int i = 1; i < 6; ++i) {
        const double y = area.top() + area.height() * i / 6.0;
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    QPolygonF sine, square;
    // One polyline point per unit of width in painter coordinates, so a scaled painter gets as
    // many points as the area's unscaled width.
    const int steps = static_cast<int>(area.width());
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double x = area.left() + t * area.width();
        // Two full sine periods across the width, centred at 32% of the height and swinging 20%
        // either way, so the green trace stays between 12% and 52%, above the square wave.
        sine << QPointF(
            x, area.top() + area.height() * (0.32 - 0.2 * std::sin(t * 4 * std::numbers::pi)));
        // Three square periods shifted by a tenth of a period: at t = 0 the phase is 0.1 and the
        // wave sits at 62% of the height; at t = 0.2 the phase is 0.7 and it drops to 84%.
        const double phase = std::fmod(t * 3.0 + 0.1, 1.0);
        square << QPointF(x, area.top() + area.height() * (phase < 0.5 ? 0.62 : 0.84));
    }
    // Only the traces are smoothed, so the grid stays on whole pixels; smoothing is left off on
    // return, and callers that draw smooth shapes afterwards turn it on again.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kTrace1, lineWidth));
    p.drawPolyline(sine);
    p.setPen(QPen(kTrace2, lineWidth));
    p.drawPolyline(square);
    p.setRenderHint(QPainter::Antialiasing, false);
}

QImage Splash() {
    // 24-bit colour with no alpha: the window's shape comes from the key colour alone.
    QImage image(355, 139, QImage::Format_RGB888);
    image.fill(kKey);
    QPainter p(&image);

    // The outline is drawn without smoothing so no blend of the key colour is left at the edge.
    QPainterPath outline;
    // The body and the tab overlap; with the winding rule and simplified() they merge into one
    // closed outline, so the border stroke runs around the union and not across the tab where it
    // meets the body.
    outline.addRoundedRect(QRectF(0, 12, 355, 127), 18, 18);
    outline.addRoundedRect(QRectF(22, 0, 120, 30), 8, 8);  // the handle tab
    outline.setFillRule(Qt::WindingFill);
    outline = outline.simplified();
    // The gradient spans the image's full height, lighter at the top.
    QLinearGradient body(0, 0, 0, 139);
    body.setColorAt(0, QColor(0x2E, 0x3F, 0x52));
    body.setColorAt(1, QColor(0x10, 0x18, 0x22));
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawPath(outline);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x8A, 0xA4, 0xBE), 2));
    p.drawPath(outline.translated(0, 0));

    // Bezel and screen.
    const QRectF bezel(16, 28, 146, 98);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x05, 0x08, 0x0C));
    p.drawRect(bezel);
    // Inset 4 pixels inside the dark bezel, leaving a 138 by 90 screen.
    DrawScreen(p, bezel.adjusted(4, 4, -4, -4), 1.6);

    // DrawScreen returned with smoothing off; it is turned back on for the title, underline and
    // text, which all lie inside the body.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setPen(QColor(0xF2, 0xF6, 0xFA));
    p.setFont(Font(44, QFont::Bold));
    p.drawText(QRectF(174, 30, 176, 50), Qt::AlignLeft | Qt::AlignVCenter, "QDR615");
    p.setPen(QPen(kTrace1, 2));
    p.drawLine(QPointF(176, 82), QPointF(336, 82));
    p.setPen(QColor(0xC8, 0xD4, 0xE0));
    p.setFont(Font(13, QFont::Normal));
    p.drawText(QRectF(176, 88, 176, 18), Qt::AlignLeft | Qt::AlignVCenter,
               "Two-channel PC oscilloscope");
    p.setPen(QColor(0x7E, 0x92, 0xA6));
    p.setFont(Font(11, QFont::Normal));
    p.drawText(QRectF(176, 106, 176, 16), Qt::AlignLeft | Qt::AlignVCenter,
               "Version 1.4");
    p.end();
    return image;
}

// Reduces to the given colours, nearest match, no dithering, so edges stay crisp.
QImage Reduce(const QImage &image, const QVector<QRgb> &palette) {
    // Colours not in the palette, such as smoothed edge pixels, take whichever entry is nearest;
    // the result is an 8-bit indexed image with this palette as its colour table.
    return image.convertToFormat(QImage::Format_Indexed8, palette,
                                 Qt::ThresholdDither | Qt::AvoidDither);
}

// Sixteen entries, the first being the panel face colour LogoSmall fills with; the trace, grid,
// border, fill, black and white colours drawn there are all in the list, so they pass the
// reduction unchanged.
QVector<QRgb> LogoPalette() {
    return {qRgb(0xD4, 0xD0, 0xC8), qRgb(0x00, 0x00, 0x00), qRgb(0x10, 0x18, 0x22),
            qRgb(0x2E, 0x3F, 0x52), qRgb(0x48, 0x48, 0x48), qRgb(0x80, 0x80, 0x80),
            qRgb(0x8A, 0xA4, 0xBE), qRgb(0xC8, 0xD4, 0xE0), qRgb(0xFF, 0xFF, 0xFF),
            qRgb(0x00, 0xFF, 0x00), qRgb(0x00, 0x80, 0x00), qRgb(0xFF, 0x30, 0x30),
            qRgb(0x80, 0x18, 0x18), qRgb(0x5A, 0x6E, 0x84), qRgb(0xA0, 0xA0, 0xA0),
            qRgb(0x1E, 0x2A, 0x38)};
}

QImage LogoSmall() {
    // Drawn in full colour first so the rounded border and text can be smoothed, then reduced to
    // the logo palette on return.
    QImage image(119, 27, QImage::Format_RGB32);
    image.fill(QColor(0xD4, 0xD0, 0xC8));  // the face colour of the panel it sits on
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0x8A, 0xA4, 0xBE), 1));
    p.setBrush(QColor(0x1E, 0x2A, 0x38));
    p.drawRoundedRect(QRectF(0.5, 0.5, 118, 26), 5, 5);
    // Off again before the screen so the tiny grid lines land on whole pixels; DrawScreen smooths
    // only its traces.
    p.setRenderHint(QPainter::Antialiasing, false);
    DrawScreen(p, QRectF(5, 5, 26, 17), 1.0);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setPen(QColor(0xFF, 0xFF, 0xFF));
    p.setFont(Font(17, QFont::Bold));
    p.drawText(QRectF(36, 1, 80, 25), Qt::AlignLeft | Qt::AlignVCenter, "QDR615");
    p.end();
    return Reduce(image, LogoPalette());
}

// The sixteen colours of the classic 4-bit palette, for the toolbox bitmap.
QVector<QRgb> ClassicPalette() {
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// 16 x 15, drawn pixel by pixel: a small scope with a green trace.
QImage ToolboxBitmap() {
    // Each character is one pixel; every row holds exactly 16 characters, so rows[y][x] stays
    // inside the string for x below 16.
    static const char *const rows[15] = {
        "................",  //
        ".GGGGGGGGGGGGGG.",  //
        ".GWWWWWWWWWWWWD.",  //
        ".GWkkkkkkkkkkWD.",  //
        ".GWkkkkkkkgkkWD.",  //
        ".GWkkkkkkgkgkWD.",  //
        ".GWkgkkkgkkkkWD.",  //
        ".GWgkgkgkkkkkWD.",  //
        ".GWkkkgkkkkkkWD.",  //
        ".GWkkkkkkkkkkWD.",  //
        ".GWWWWWWWWWWWWD.",  //
        ".GSSSSSSSSSSSSD.",  //
        ".GSrSSSSSSSSgSD.",  //
        ".DDDDDDDDDDDDDD.",  //
        "................",  //
    };
    const QVector<QRgb> palette = ClassicPalette();
    // setPixel on an indexed image takes an index into its colour table, so the table is set
    // before any pixel.
    QImage image(16, 15, QImage::Format_Indexed8);
    image.setColorTable(palette);
    // Maps a pattern letter to an index into ClassicPalette: 15 white, 8 grey, 7 silver, 10 green,
    // 9 red, 0 black.
    auto index = [](char c) -> uint {
        switch (c) {
            case 'G':
                return 15;  // white highlight
            case 'W':
                return 8;  // grey bezel
            case 'D':
                return 0;  // black shadow
            case 'k':
                return 0;
            case 'g':
                return 10;  // trace green
            case 'r':
                return 9;  // red lamp
            case 'S':
                return 7;  // silver panel
            default:
                // Any other character, here '.', gives index 13, the palette's magenta.
                return 13;  // magenta: transparent in a toolbox
        }
    };
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, index(rows[y][x]));
    return image;
}

// The program's icon at `size` pixels: drawn on a 32-unit grid, scaled.
QImage Icon(int size) {
    // With an alpha channel cleared to transparent, so only the drawn shapes show.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Every coordinate below is in 32-unit space: at size 16 one unit is half a pixel, at 256 it
    // is eight pixels.
    p.scale(size / 32.0, size / 32.0);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient body(0, 0, 0, 32);
    body.setColorAt(0, QColor(0x3A, 0x4E, 0x64));
    body.setColorAt(1, QColor(0x14, 0x1E, 0x2A));
    p.setPen(QPen(QColor(0x8A, 0xA4, 0xBE), 1));
    p.setBrush(body);
    // At size 32 the half-unit offsets put the one-unit border exactly on whole pixels.
    p.drawRoundedRect(QRectF(1.5, 3.5, 29, 25), 4, 4);
    // The grid is smoothed only above 32 pixels; at 32 and below its lines stay sharp. DrawScreen
    // smooths its traces anyway and returns with smoothing off, hence it is turned on again below.
    p.setRenderHint(QPainter::Antialiasing, size > 32);
    // The area is 20 units wide, so each trace has 20 segments at every icon size.
    DrawScreen(p, QRectF(4, 6, 20, 19), 1.3);
    // Two knobs beside the screen.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC8, 0xD4, 0xE0));
    p.drawEllipse(QRectF(25.5, 8, 4, 4));
    p.drawEllipse(QRectF(25.5, 15, 4, 4));
    p.setBrush(kTrace1);
    p.drawEllipse(QRectF(26.5, 22.5, 2, 2));
    p.end();
    return image;
}

// The same icon as scalable vector graphics, from the same geometry.
QString IconSvg() {
    // Same screen rectangle as Icon, so the vector and bitmap icons line up.
    const QRectF area(4, 6, 20, 19);
    QString grid;
    for (int i = 1; i < 8; ++i) {
        const double x = area.left() + area.width() * i / 8.0;
        // Each grid line is a move and a vertical (V) or horizontal (H) line command; for i = 1
        // the vertical line is M6.5 6V25, from the top edge 6 to the bottom edge 25.
        grid += QString("M%1 %2V%3").arg(x).arg(area.top()).arg(area.bottom());
    }
    for (int i = 1; i < 6; ++i) {
        const double y = area.top() + area.height() * i / 6.0;
        grid += QString("M%1 %2H%3").arg(area.left()).arg(y).arg(area.right());
    }
    QString sine, square;
    // A fixed 80 points per trace, since a scalable icon can be shown large; the formulas match
    // DrawScreen's.
    const int steps = 80;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double x = area.left() + t * area.width();
        const double ys =
            area.top() + area.height() * (0.32 - 0.2 * std::sin(t * 4 * std::numbers::pi));
        const double phase = std::fmod(t * 3.0 + 0.1, 1.0);
        const double yq = area.top() + area.height() * (phase < 0.5 ? 0.62 : 0.84);
        // Points are written with two decimals and separated by single spaces; the first point has
        // no leading space.
        sine += QString(i ? " %1,%2" : "%1,%2").arg(x, 0, 'f', 2).arg(ys, 0, 'f', 2);
        square += QString(i ? " %1,%2" : "%1,%2").arg(x, 0, 'f', 2).arg(yq, 0, 'f', 2);
    }
    // clang-format off
    return QString(R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <defs><linearGradient id="body" x1="0" y1="0" x2="0" y2="32" gradientUnits="userSpaceOnUse">
    <stop offset="0" stop-color="#3a4e64"/><stop offset="1" stop-color="#141e2a"/></linearGradient></defs>
  <rect x="1.5" y="3.5" width="29" height="25" rx="4" fill="url(#body)" stroke="#8aa4be"/>
  <rect x="4" y="6" width="20" height="19" fill="#000"/>
  <path d="%1" stroke="#484848" stroke-width="1" fill="none"/>
  <polyline points="%2" stroke="#00ff00" stroke-width="1.3" fill="none"/>
  <polyline points="%3" stroke="#ff3030" stroke-width="1.3" fill="none"/>
  <circle cx="27.5" cy="10" r="2" fill="#c8d4e0"/><circle cx="27.5" cy="17" r="2" fill="#c8d4e0"/>
  <circle cx="27.5" cy="23.5" r="1" fill="#00ff00"/>
</svg>
)svg")
        .arg(grid, sine, square);
    // clang-format on
}

// Writes the image in the format its file suffix implies and reports each file on standard output
// with its size and bit depth, such as 355x139 and 24 bits for the splash.
bool Save(const QImage &image, const QString &path) {
    const bool ok = image.save(path);
    std::printf("%s %s (%dx%d, %d bits)\n", ok ? "wrote" : "FAILED", qPrintable(path),
                image.width(), image.height(), image.depth());
    return ok;
}

}  // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);  // fonts need the application object
    // Exit code 2 for wrong usage, 1 when any file failed, 0 when all were written.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s APP_RESOURCES CONTROL_RESOURCES\n", argv[0]);
        return 2;
    }
    const QString appDir = QString::fromLocal8Bit(argv[1]);
    const QString controlDir = QString::fromLocal8Bit(argv[2]);
    // Rendered once and saved under three names; the suffix picks PNG or ICO.
    const QImage icon = Icon(32);
    bool ok = Save(Splash(), appDir + "/splash.bmp");
    // Save comes first in each && so every file is attempted even after an earlier failure; ok
    // only records whether all succeeded.
    ok = Save(LogoSmall(), appDir + "/logo_small.bmp") && ok;
    ok = Save(icon, appDir + "/qdr615.png") && ok;
    ok = Save(ToolboxBitmap(), controlDir + "/toolbox.bmp") && ok;
    ok = Save(icon, controlDir + "/icon.png") && ok;
    ok = Save(icon, controlDir + "/icon.ico") && ok;
    // The desktop's icon theme sizes, and a scalable one.
    const QString themeDir = appDir + "/icons/hicolor";
    // One PNG per size in the hicolor layout, such as icons/hicolor/48x48/apps/qdr615.png, each
    // drawn afresh at that size.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QString("%1/%2x%2/apps").arg(themeDir).arg(size);
        // The result of mkpath is not checked; a missing folder shows up as a FAILED save.
        QDir().mkpath(folder);
        ok = Save(Icon(size), folder + "/qdr615.png") && ok;
    }
    QDir().mkpath(themeDir + "/scalable/apps");
    QFile svg(themeDir + "/scalable/apps/qdr615.svg");
    // A failed open and a write of no bytes both count as failure; the file is closed when svg
    // goes out of scope.
    const bool svgOk = svg.open(QIODevice::WriteOnly) && svg.write(IconSvg().toUtf8()) > 0;
    std::printf("%s %s\n", svgOk ? "wrote" : "FAILED", qPrintable(svg.fileName()));
    return ok && svgOk ? 0 : 1;
}
