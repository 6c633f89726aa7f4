// The port box's order from what the system found: fixed names first, COM ports by number, the
// rest as found, each port once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PortChoiceOrder.h"

namespace qdr615app {
namespace {

// "NAME=description" per choice, so a row of the table reads as the box would.
std::vector<std::string> Shown(const std::vector<FoundPort> &choices) {
    std::vector<std::string> shown;
    for (const FoundPort &c : choices)
        shown.push_back(c.description.empty() ? c.name : c.name + "=" + c.description);
    return shown;
}

// One table row: what the row shows, the ports as the system found them, and the box as expected.
struct Case {
    const char *what;
    std::vector<FoundPort> found;
    std::vector<std::string> shown;
};

// Names match case-insensitively and keep the first non-empty description, and an empty name is
// dropped. A COM number has one to ten digits and no leading zero, and COM0 is not one. So
// COM4294967296 sorts after COM99, while COM12345678901 and COM05 stay with the other names. A
// trailing bracketed name is cut only when text is left before it.
TEST(PortChoiceOrder, Table) {
    const Case cases[] = {
        {"nothing found: the fixed names", {}, {"COM1", "COM2", "COM3", "COM4"}},
        {"a fixed name takes its description in place",
         {{"COM3", "Communications Port"}},
         {"COM1", "COM2", "COM3=Communications Port", "COM4"}},
        {"others by number, not as text",
         {{"COM10", ""}, {"COM9", "b"}, {"COM100", ""}, {"COM5", "a"}},
         {"COM1", "COM2", "COM3", "COM4", "COM5=a", "COM9=b", "COM10", "COM100"}},
        {"other names after the COM ports, in the order found",
         {{"/dev/ttyUSB1", "x"}, {"CNCA0", ""}, {"COM7", ""}, {"/dev/ttyUSB0", ""}},
         {"COM1", "COM2", "COM3", "COM4", "COM7", "/dev/ttyUSB1=x", "CNCA0", "/dev/ttyUSB0"}},
        {"found twice: once, with the first description given",
         {{"COM6", ""}, {"COM6", "first"}, {"com6", "second"}, {"COM2", "USB"}, {"COM2", ""}},
         {"COM1", "COM2=USB", "COM3", "COM4", "COM6=first"}},
        {"COM names in any case are written COMn",
         {{"com12", ""}, {"Com1", "lower"}},
         {"COM1=lower", "COM2", "COM3", "COM4", "COM12"}},
        {"the name repeated in brackets at the end of a description goes",
         {{"COM5", "USB Serial Port (COM5)"},
          {"COM1", "Communications Port (com1)"},
          {"COM8", "Bluetooth (COM8) link"},
          {"COM9", "(COM9)"}},
         {"COM1=Communications Port", "COM2", "COM3", "COM4", "COM5=USB Serial Port",
          "COM8=Bluetooth (COM8) link", "COM9=(COM9)"}},
        {"no COM number: leading zero, COM0, too long, not digits, empty",
         {{"COM05", ""}, {"COM0", ""}, {"COM12345678901", ""}, {"COM5a", ""}, {"", "none"}},
         {"COM1", "COM2", "COM3", "COM4", "COM05", "COM0", "COM12345678901", "COM5a"}},
        {"ten digits are still a number",
         {{"COM4294967296", ""}, {"COM99", ""}},
         {"COM1", "COM2", "COM3", "COM4", "COM99", "COM4294967296"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Shown turns each row into plain strings to compare, and the trace names the row that
        // fails.
        EXPECT_EQ(Shown(OrderPortChoices(c.found)), c.shown);
    }
}

}  // namespace
}  // namespace qdr615app
