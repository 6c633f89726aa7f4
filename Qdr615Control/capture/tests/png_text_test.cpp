// Text chunks put into an encoder's PNG read back as the toolkit's own writer
// gives them (the Windows control saves its pictures this way).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <string>
#include <utility>
#include <vector>

#include "qdr615control/png_text.h"

namespace {

using qdr615control::AddPngText;

// Encodes through the toolkit's PNG writer into a memory buffer and returns the bytes as a
// std::string, the form AddPngText takes.
std::string PngOf(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// An 8 by 4 opaque green RGB32 image whose uniform fill lets a test check any one pixel after the
// text chunks are added.
QImage Picture() {
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(0xFF00FF00u);
    return image;
}

using Texts = std::vector<std::pair<std::string, std::string>>;

TEST(PngText, ReadBackAsWritten) {
    const std::string long_value(300, 'x');
    const std::string long_key(100, 'k');
    const Texts texts = {
        {"timebase", "0.5 ms/div"},    {"ch1 coupling", "AC"},
        {"Title", "QDR615 capture"},   {"latin", "10 \xC2\xB5s, 5 \xC3\x97"},  // µ and ×: Latin-1
        {"beyond", "\xE2\x86\x92 ok"},  // an arrow: beyond Latin-1
        {"long", long_value},          {long_key, "key cut to 79"},
        {"", "no key: skipped"},
    };
    const std::string png = AddPngText(PngOf(Picture()), texts);
    ASSERT_FALSE(png.empty());
    QImage read;
    ASSERT_TRUE(read.loadFromData(QByteArray::fromStdString(png), "PNG"));
    EXPECT_EQ(read.pixel(3, 2), 0xFF00FF00u);
    for (const auto &[key, value] : texts) {
        // An entry with an empty key is expected to be dropped, so there is nothing to look it up
        // by.
        if (key.empty())
            continue;
        // Keys are expected cut to their first 79 characters, so the 100-character key is looked
        // up by its 79-character prefix.
        const QString stored_key = QString::fromUtf8(key).left(79);
        EXPECT_EQ(read.text(stored_key), QString::fromUtf8(value)) << key;
    }
    // Eight texts minus the keyless one leave seven, so cutting the long key must neither add a
    // key nor lose one.
    EXPECT_EQ(read.textKeys().size(), 7);
}

TEST(PngText, SameTextsAsTheToolkitsWriter) {
    const Texts texts = {
        {"timebase", "0.5 ms/div"}, {"ch2 probe", "x10"}, {"latin", "5 \xC2\xB5s"}};
    QImage own = Picture();
    for (const auto &[key, value] : texts)
        own.setText(QString::fromUtf8(key), QString::fromUtf8(value));
    QImage by_toolkit, by_chunks;
    ASSERT_TRUE(by_toolkit.loadFromData(QByteArray::fromStdString(PngOf(own)), "PNG"));
    ASSERT_TRUE(by_chunks.loadFromData(
        QByteArray::fromStdString(AddPngText(PngOf(Picture()), texts)), "PNG"));
    // Compares the whole key-to-value maps, so the two images must agree in keys, values and
    // count, including the Latin-1 value.
    EXPECT_EQ(by_chunks.text(), by_toolkit.text());
}

TEST(PngText, RefusesWhatIsNoPng) {
    const std::string png = PngOf(Picture());
    // Empty input, a foreign signature, a PNG cut to 20 bytes, and a correct 8-byte signature
    // followed only by zeros must each give an empty string rather than a PNG.
    const std::vector<std::string> bad = {"", "GIF89a", png.substr(0, 20),
                                          "\x89PNG\r\n\x1a\n" + std::string(25, '\0')};
    for (const std::string &bytes : bad)
        EXPECT_EQ(AddPngText(bytes, {{"k", "v"}}), "") << bytes.size() << " bytes";
}

}  // namespace
