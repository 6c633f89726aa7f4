// The one rule by which a port name becomes the name Windows opens.
#include <gtest/gtest.h>

#include <string>

#include "serialport/device_namespace.h"

namespace {

using serialport::device_namespace_path;

// Bare names of any spelling get the "\\.\" prefix, upper or lower case alike. A name already in a
// namespace, one holding a slash or backslash, one ending in a colon, and the empty name come back
// as given.
TEST(DeviceNamespace, BareNamesGoToTheDeviceNamespacePathsStayAsGiven) {
    const struct {
        const char *name;
        const char *opened;
    } cases[] = {
        {"COM1", R"(\\.\COM1)"},
        {"COM9", R"(\\.\COM9)"},
        {"com12", R"(\\.\com12)"},
        {"COM256", R"(\\.\COM256)"},
        {"CNCA0", R"(\\.\CNCA0)"},
        {"ttyS0", R"(\\.\ttyS0)"},
        {R"(\\.\COM3)", R"(\\.\COM3)"},
        {R"(\\?\COM4)", R"(\\?\COM4)"},
        {R"(C:\ports\scope)", R"(C:\ports\scope)"},
        {"COM5:", "COM5:"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"ports/com2", "ports/com2"},
        {R"(sub\COM6)", R"(sub\COM6)"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(device_namespace_path(c.name), c.opened) << "name: \"" << c.name << '"';
}

// The prefix is put in front without case folding or encoding checks.
TEST(DeviceNamespace, TheNameIsKeptByteForByte) {
    const std::string name("CO\xC3\xA9M", 5);
    EXPECT_EQ(device_namespace_path(name), "\\\\.\\" + name);
    // The explicit length of 6 keeps the embedded NUL and the trailing 'x' in the name, and both
    // must survive.
    const std::string with_nul("COM1\0x", 6);
    EXPECT_EQ(device_namespace_path(with_nul), "\\\\.\\" + with_nul);
}

}  // namespace
