// The Linux control's picture of one sample frame, compared pixel by pixel
// with a picture another build drew of the same frame (the Windows control's
// IViewObject2::Draw into a 32-bit top-down bitmap, under Wine).
//   ctrl_picture_compare FRAME.hex OTHER.bmp OUT.ppm
// FRAME.hex: the frame's bytes in hex, as the simulator's log writes them.
// The frame goes through the library's decoder and the control's own
// sample-frame handler, and the control draws its 512 x 256 screen; the
// picture is written to OUT.ppm. Exit 0 when every pixel equals, 1 when some
// differ (counted and the first few shown), 2 when an input is unreadable.
#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ctrl_probe.h"
#include "decoders.h"

namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 256;

std::vector<uint8_t> ReadHex(const char *path) {
    std::ifstream in(path);
    std::vector<uint8_t> bytes;
    std::string word;
    while (in >> word) {
        if (word.size() != 2 || word.find_first_not_of("0123456789abcdefABCDEF") != word.npos)
            break;  // the log's words after the bytes
        bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    }
    return bytes;
}

// The colours (0x00RRGGBB) of a 32-bit top-down bitmap of kWidth x kHeight.
bool ReadBmp(const char *path, std::vector<uint32_t> &pixels) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, file.data() + at, 4);
        return v;
    };
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M')
        return false;
    const uint32_t offset = u32(10);
    const auto width = static_cast<int32_t>(u32(18));
    const auto height = static_cast<int32_t>(u32(22));
    const uint16_t bits = static_cast<uint16_t>(file[28] | file[29] << 8);
    if (width != kWidth || height != -kHeight || bits != 32 ||
        file.size() < offset + size_t{4} * kWidth * kHeight)
        return false;
    pixels.resize(size_t{kWidth} * kHeight);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = u32(offset + 4 * i) & 0xFFFFFFu;
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: ctrl_picture_compare FRAME.hex OTHER.bmp OUT.ppm\n");
        return 2;
    }
    const std::vector<uint8_t> frame = ReadHex(argv[1]);
    std::vector<uint32_t> other;
    if (frame.size() < 6 || frame[0] != 0x0F || frame[1] != 0x31) {
        std::fprintf(stderr, "%s holds no sample frame\n", argv[1]);
        return 2;
    }
    if (!ReadBmp(argv[2], other)) {
        std::fprintf(stderr, "%s is no 512 x 256 32-bit top-down bitmap\n", argv[2]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qt_argc = 1;
    QApplication app(qt_argc, argv);

    CtrlProbe control;
    if (frame.size() > control.device.stream.capacity) {
        std::fprintf(stderr, "the frame is longer than the stream buffer\n");
        return 2;
    }
    control.FakeConnected(true);
    std::memcpy(control.device.stream.data, frame.data(), frame.size());
    control.device.stream.used = static_cast<uint32_t>(frame.size());
    qdr615::decode_samples(&control.device);
    control.WindowProc(WM_SCOPE_SAMPLES, reinterpret_cast<uintptr_t>(&control.device), 0);
    control.device.stream.used = 0;

    std::vector<gdi::Pixel> pixels(size_t{kWidth} * kHeight, gdi::kBlackPixel);
    gdi::Surface surface(pixels.data(), kWidth, kHeight, kWidth);
    control.OnDraw(&surface, {0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight});

    std::ofstream ppm(argv[3], std::ios::binary);
    ppm << "P6\n" << kWidth << ' ' << kHeight << "\n255\n";
    int differ = 0, green = 0, red = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t mine = pixels[i] & 0xFFFFFFu;
        const char rgb[3] = {static_cast<char>(mine >> 16), static_cast<char>(mine >> 8),
                             static_cast<char>(mine)};
        ppm.write(rgb, 3);
        green += mine == 0x00FF00;
        red += mine == 0xFF0000;
        if (mine != other[i] && ++differ <= 5) {
            std::printf("pixel (%zu, %zu): Linux %06X, other %06X\n", i % kWidth, i / kWidth,
                        static_cast<unsigned>(mine), static_cast<unsigned>(other[i]));
        }
    }
    ppm.close();
    std::printf("Linux picture %s: %d green and %d red pixels; %d of %d pixels differ\n", argv[3],
                green, red, differ, kWidth * kHeight);
    return differ == 0 && ppm ? 0 : 1;
}
