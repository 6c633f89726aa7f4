// Command line of qdr615-cli: what to do, parsed without touching a display.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "member_values.h"

namespace qdr615cli {

// A member of the control by its Automation name, with the channel of an
// indexed property: "Timebase", "ProbeMode(2)".
struct MemberName {
    QString name;
    std::optional<quint32> index;
    QString text;  // as given, for messages
    // The property's entry, once the command line has been checked.
    const MemberValues *values = nullptr;
};

struct Setting {
    MemberName member;
    QString value;       // as given, for messages
    MemberValue parsed;  // checked against the member's set
};

// The longest wait that is still a wait (a day); more is a typing error.
inline constexpr double kMaxTimeoutSeconds = 24 * 3600;

struct CliOptions {
    bool help = false;
    bool version = false;
    bool list_ports = false;
    QString port = QStringLiteral("COM1");
    std::vector<Setting> sets;
    std::vector<MemberName> gets;
    int frames = 0;        // sample frames to write as CSV
    QString output = "-";  // "-" is standard output
    QString png;           // empty: no picture
    bool measure = false;
    bool labels = false;     // --get prints the program's label of a value
    double timeout_s = 5.0;  // longest wait for any one answer of the scope

    // Sample frames to wait for: those asked for, or one for a picture or measurements.
    int FramesToCapture() const {
        return frames > 0 ? frames : (!png.isEmpty() || measure) ? 1 : 0;
    }
};

struct ParsedCli {
    CliOptions options;
    QString error;  // empty when the command line was understood
};

// `arguments` without the program name.
ParsedCli ParseCli(const QStringList &arguments);
QString CliHelpText();

// "Name" or "Name(n)"; nullopt for anything else.
std::optional<MemberName> ParseMemberName(const QString &text);

}  // namespace qdr615cli
