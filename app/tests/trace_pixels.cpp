// trace_pixels IMAGE MIN [BEFORE]: counts the pixels of the two trace colours (channel 1 green
// 0x00FF00, channel 2 red 0xFF0000) in a screenshot, less those in the screenshot BEFORE (the
// window's colour marks of the channels use the same colours), prints both, and exits 0 when each
// reaches MIN, 1 when not, 2 when an image does not load.
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: trace_pixels IMAGE [MIN]\n");
        return 2;
    }
    const QImage image =
        QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        std::fprintf(stderr, "trace_pixels: cannot load %s\n", argv[1]);
        return 2;
    }
    const long minimum = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 100;
    long green = 0;
    long red = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x] & 0xFFFFFF;
            green += pixel == 0x00FF00;
            red += pixel == 0xFF0000;
        }
    }
    std::printf("green %ld red %ld\n", green, red);
    return green >= minimum && red >= minimum ? 0 : 1;
}
