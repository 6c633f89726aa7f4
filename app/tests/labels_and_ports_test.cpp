// The step label tables, the control's stored state and the port list.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

#include "ScopeForm.h"
#include "ScopeLabels.h"
#include "SerialPortList.h"

namespace qdr615app {
namespace {

// Built from its code point so each expected label below holds U+00B5, whatever encoding the
// source file is read in.
const QChar kMicro(0x00B5);

// "0.5V/div" -> 0.5, "25mV/div" -> 0.025, "0.1µs/div" -> 1e-7, "2min/div" -> 120.
double Magnitude(const QString &label) {
    // Static, so the pattern is compiled once; it is anchored at both ends, so a label with extra
    // text fails to match and the failed EXPECT prints it.
    static const QRegularExpression pattern(
        QString("^([0-9.]+)(mV|V|ns|%1s|ms|s|min|h)/div$").arg(kMicro));
    const auto match = pattern.match(label);
    EXPECT_TRUE(match.hasMatch()) << label.toStdString();
    // On no match both captures are empty, no scale matches and NAN comes back, which then fails
    // every comparison made with it in the callers.
    const double number = match.captured(1).toDouble();
    const QString unit = match.captured(2);
    // Each unit the pattern accepts has exactly one entry here, so a matched label always finds
    // its scale.
    const std::pair<QString, double> scales[] = {
        {"mV", 1e-3}, {"V", 1}, {"ns", 1e-9}, {QString(kMicro) + "s", 1e-6},
        {"ms", 1e-3}, {"s", 1}, {"min", 60},  {"h", 3600}};
    for (const auto &[name, scale] : scales)
        if (unit == name)
            return number * scale;
    return NAN;
}

TEST(Labels, MicroSignIsTheUnicodeMicroSign) {
    const std::pair<std::uint32_t, QString> cases[] = {{2, QString("0.1") + kMicro + "s/div"},
                                                       {5, QString("1") + kMicro + "s/div"},
                                                       {10, QString("50") + kMicro + "s/div"},
                                                       {11, "0.1ms/div"}};
    for (const auto &[index, label] : cases)
        EXPECT_EQ(TimebaseLabel(index), label) << index;
    // Index 3 of "0.1µs/div" is the fourth character, the micro sign; it is checked by code point,
    // so the look-alike Greek small mu U+03BC would fail.
    EXPECT_EQ(TimebaseLabel(2).at(3).unicode(), 0x00B5);
}

TEST(Labels, TimebaseStepsGrowStrictly) {
    // Starts at 1 so each step is compared with the one before; a table of one label checks
    // nothing.
    for (std::uint32_t i = 1; i < TimebaseLabels.size(); ++i)
        EXPECT_LT(Magnitude(TimebaseLabel(i - 1)), Magnitude(TimebaseLabel(i))) << i;
}

TEST(Labels, ProbeTimesTenTableIsTenTimesTheFirstAndStepsShrink) {
    for (std::uint32_t i = 0; i < VDivLabelsX1.size(); ++i) {
        SCOPED_TRACE(i);
        // Both tables are read with the same i, so the x10 table must be at least as long as the
        // x1 one, or "#i" comes back and fails the match.
        EXPECT_NEAR(Magnitude(VDivLabel(10, i)) / Magnitude(VDivLabel(1, i)), 10.0, 1e-9);
        if (i > 0) {
            // Volts per division fall as the index rises.
            EXPECT_LT(Magnitude(VDivLabel(1, i)), Magnitude(VDivLabel(1, i - 1)));
        }
    }
}

TEST(Labels, StepsOutsideTheTablesShowTheirNumber) {
    EXPECT_EQ(TimebaseLabel(35), "#35");
    EXPECT_EQ(VDivLabel(1, 14), "#14");
    // The largest std::uint32_t is printed as an unsigned decimal.
    EXPECT_EQ(VDivLabel(10, 0xFFFFFFFFu), "#4294967295");
    EXPECT_EQ(VDivLabel(0, 3), "20V/div");  // any factor but 1 takes the x10 table
}

TEST(PersistedState, VersionAndExtentOfTheScreenAtNinetySixDpi) {
    auto word = [](int i) {
        // Reads the ith little-endian 32-bit word: byte 4i is the lowest and byte 4i + 3 the
        // highest.
        const auto &b = axQdr615PersistedState;
        return static_cast<std::uint32_t>(b[4 * i] | b[4 * i + 1] << 8 | b[4 * i + 2] << 16 |
                                          b[4 * i + 3] << 24);
    };
    const auto hundredthsOfMm = [](int pixels) {
        // Pixels at 96 per inch to hundredths of a millimetre (2540 per inch): 512 px is 13546.67,
        // rounded to 13547, and 256 px is 6773.33, rounded to 6773.
        return static_cast<std::uint32_t>(std::lround(pixels * 2540.0 / 96.0));
    };
    EXPECT_EQ(word(0), 0x00010000u);
    EXPECT_EQ(word(1), hundredthsOfMm(512));
    EXPECT_EQ(word(2), hundredthsOfMm(256));
    EXPECT_EQ(word(3), 0u);
}

QStringList Names(const std::vector<PortChoice> &choices) {
    QStringList names;
    for (const PortChoice &choice : choices)
        names << choice.name;
    return names;
}

TEST(SerialPorts, FixedNamesThenComLinksThenDevicesPresentByKind) {
    QTemporaryDir dev, links, sys;
    ASSERT_TRUE(dev.isValid() && links.isValid() && sys.isValid());
    ASSERT_TRUE(QDir(dev.path()).mkpath("serial/by-id"));
    // Created unsorted; ttyS0, tty0 and null exist as files, yet none of them is expected, and the
    // sys root is left empty.
    for (const char *name : {"ttyUSB1", "ttyUSB0", "ttyACM0", "ttyS0", "tty0", "null",
                             "serial/by-id/usb-Serial_Adapter_A1-if00-port0"}) {
        QFile file(dev.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The user's own links: COM2 keeps its place among the fixed names, COM7 follows them.
    ASSERT_TRUE(QFile::link(dev.filePath("ttyUSB0"), links.filePath("com2")));
    ASSERT_TRUE(QFile::link(dev.filePath("ttyUSB1"), links.filePath("com7")));
    // The roots are given in the order links, devices, sys; encodeName turns each path into the
    // local filesystem encoding.
    const serialport::port_roots roots{QFile::encodeName(links.path()).toStdString(),
                                       QFile::encodeName(dev.path()).toStdString(),
                                       QFile::encodeName(sys.path()).toStdString()};

    const std::vector<PortChoice> choices = SerialPortChoices(roots);
    // The lower-case links show as COM2 and COM7; among the devices the by-id entry leads, ttyUSB0
    // precedes ttyUSB1 although it was created later, and ttyACM0 comes after both.
    const QStringList expected = {"COM1",
                                  "COM2",
                                  "COM3",
                                  "COM4",
                                  "COM7",
                                  dev.filePath("serial/by-id/usb-Serial_Adapter_A1-if00-port0"),
                                  dev.filePath("ttyUSB0"),
                                  dev.filePath("ttyUSB1"),
                                  dev.filePath("ttyACM0")};
    EXPECT_EQ(Names(choices), expected);
    // Asserted before indexing, so a shorter list stops the test instead of reading past its end.
    ASSERT_EQ(choices.size(), 9u);
    EXPECT_EQ(choices[1].description, "link to " + dev.filePath("ttyUSB0"));
    EXPECT_EQ(choices[4].description, "link to " + dev.filePath("ttyUSB1"));
    EXPECT_EQ(choices[0].description, "");
}

TEST(SerialPorts, NoDevicesLeavesTheFixedNames) {
    QTemporaryDir dev;
    ASSERT_TRUE(dev.isValid());
    // No links root at all, and one empty folder serves as both the device and the sys root.
    const serialport::port_roots roots{{},
                                       QFile::encodeName(dev.path()).toStdString(),
                                       QFile::encodeName(dev.path()).toStdString()};
    EXPECT_EQ(Names(SerialPortChoices(roots)), (QStringList{"COM1", "COM2", "COM3", "COM4"}));
}

}  // namespace
}  // namespace qdr615app
