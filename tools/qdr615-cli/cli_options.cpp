#include "cli_options.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace qdr615cli {
namespace {

struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{{"h", "help"}, "Show this text and exit."};
    QCommandLineOption version{{"v", "version"}, "Show the version and exit."};
    QCommandLineOption list_ports{"list-ports", "List the serial ports and exit."};
    QCommandLineOption port{{"p", "port"}, "Port of the scope (default COM1).", "NAME"};
    QCommandLineOption set{"set",
                           "Set a property by its name, after the scope's settings "
                           "have arrived; waits for the scope to confirm. Repeatable.",
                           "NAME=VALUE"};
    QCommandLineOption get{"get",
                           "Print the scope's value of a property, after the settings "
                           "(and any --set). Repeatable.",
                           "NAME"};
    QCommandLineOption frames{{"n", "frames"}, "Capture N sample frames as CSV.", "N"};
    QCommandLineOption output{{"o", "output"},
                              "CSV file of --frames; - is standard output "
                              "(the default).",
                              "FILE"};
    QCommandLineOption png{"png", "Save the screen of the last frame as PNG.", "FILE"};
    QCommandLineOption measure{"measure",
                               "Print min, max, peak-to-peak and mean (counts) "
                               "and the period (samples) of each channel that is on."};
    QCommandLineOption timeout{"timeout",
                               "Longest wait for any answer of the scope "
                               "(default 5).",
                               "SECONDS"};

    Parser() {
        parser.setApplicationDescription(
            "Captures from the QDR615 scope without a window: sets and reads its settings by "
            "their Automation names, writes sample frames as CSV and the screen as PNG.");
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions(
            {help, version, list_ports, port, set, get, frames, output, png, measure, timeout});
    }
};

}  // namespace

std::optional<MemberName> ParseMemberName(const QString &text) {
    static const QRegularExpression form(
        QStringLiteral("^([A-Za-z][A-Za-z0-9]*)(?:\\((\\d+)\\))?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    MemberName member{match.captured(1), std::nullopt, text};
    if (match.hasCaptured(2)) {
        bool ok = false;
        const quint32 index = match.captured(2).toUInt(&ok);
        if (!ok) {
            return std::nullopt;
        }
        member.index = index;
    }
    return member;
}

ParsedCli ParseCli(const QStringList &arguments) {
    Parser p;
    ParsedCli parsed;
    CliOptions &o = parsed.options;
    if (!p.parser.parse(QStringList{QStringLiteral("qdr615-cli")} + arguments)) {
        parsed.error = p.parser.errorText();
        return parsed;
    }
    if (!p.parser.positionalArguments().isEmpty()) {
        parsed.error =
            QStringLiteral("unexpected argument %1").arg(p.parser.positionalArguments().first());
        return parsed;
    }
    o.help = p.parser.isSet(p.help);
    o.version = p.parser.isSet(p.version);
    if (o.help || o.version) {
        return parsed;
    }
    o.list_ports = p.parser.isSet(p.list_ports);
    if (p.parser.isSet(p.port)) {
        o.port = p.parser.value(p.port);
        if (o.port.isEmpty()) {
            parsed.error = QStringLiteral("--port needs a name");
            return parsed;
        }
    }
    for (const QString &item : p.parser.values(p.set)) {
        const qsizetype eq = item.indexOf('=');
        const auto member = eq > 0 ? ParseMemberName(item.left(eq)) : std::nullopt;
        if (!member) {
            parsed.error = QStringLiteral("--set needs NAME=VALUE, not %1").arg(item);
            return parsed;
        }
        if (member->name.compare("Port", Qt::CaseInsensitive) == 0 ||
            member->name.compare("ComPort", Qt::CaseInsensitive) == 0) {
            parsed.error = QStringLiteral("the port is chosen with --port, not --set");
            return parsed;
        }
        o.sets.push_back({*member, item.mid(eq + 1)});
    }
    for (const QString &item : p.parser.values(p.get)) {
        const auto member = ParseMemberName(item);
        if (!member) {
            parsed.error = QStringLiteral("--get needs a property name, not %1").arg(item);
            return parsed;
        }
        o.gets.push_back(*member);
    }
    if (p.parser.isSet(p.frames)) {
        bool ok = false;
        o.frames = p.parser.value(p.frames).toInt(&ok);
        if (!ok || o.frames < 1) {
            parsed.error = QStringLiteral("--frames needs a whole number of at least 1");
            return parsed;
        }
    }
    if (p.parser.isSet(p.output)) {
        o.output = p.parser.value(p.output);
        if (o.frames == 0 || o.output.isEmpty()) {
            parsed.error = QStringLiteral("--output needs --frames and a file name");
            return parsed;
        }
    }
    if (p.parser.isSet(p.png)) {
        o.png = p.parser.value(p.png);
        if (o.png.isEmpty() || o.png == "-") {
            parsed.error = QStringLiteral("--png needs a file name");
            return parsed;
        }
    }
    o.measure = p.parser.isSet(p.measure);
    if (p.parser.isSet(p.timeout)) {
        bool ok = false;
        o.timeout_s = p.parser.value(p.timeout).toDouble(&ok);
        if (!ok || !(o.timeout_s > 0)) {
            parsed.error = QStringLiteral("--timeout needs a number of seconds above 0");
            return parsed;
        }
    }
    const bool scope_work = !o.sets.empty() || !o.gets.empty() || o.FramesToCapture() > 0;
    if (o.list_ports && scope_work) {
        parsed.error = QStringLiteral("--list-ports stands alone");
    } else if (!o.list_ports && !scope_work) {
        parsed.error = QStringLiteral(
            "nothing to do: give --list-ports, --set, --get, "
            "--frames, --png or --measure");
    }
    return parsed;
}

QString CliHelpText() {
    Parser p;
    QString usage = p.parser.helpText();
    usage.replace(QStringLiteral("<executable_name>"), QStringLiteral("qdr615-cli"));
    return usage + QStringLiteral(R"(
Order: connect to the port, ask for the settings and wait for them, apply each
--set (waiting for the scope's confirmation), print each --get (one value per
line), capture the frames, write the CSV, the PNG, then the measurements.

Names are the control's Automation names (Timebase, VDivCh1, ChannelMode,
TriggerLevel, Hold, ...); an indexed property takes its channel in
parentheses: ProbeMode(1), InputCoupling(2), VoltDiv(3). Values are numbers
as the scope numbers its steps, or true/false.

CSV: '#' lines with the settings as the program shows them and the capture
time, then the columns frame,sample,ch1,ch2 with raw counts 0..255 (a channel
that is off is left empty). Measurements are in counts and samples; when the
CSV goes to standard output they follow it as '#' lines.

Without a display the control draws off screen (QT_QPA_PLATFORM=offscreen).

Exit status: 0 done, 1 failed (the reason on standard error), 2 usage error.
)");
}

}  // namespace qdr615cli
