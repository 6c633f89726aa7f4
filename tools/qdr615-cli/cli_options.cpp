/*
 * Turns the qdr615-cli arguments into CliOptions and builds the help text, all before any
 * connection. ParseCli runs a QCommandLineParser set up by Parser, then checks each option in a
 * fixed order and stops at the first problem, returning its words in ParsedCli::error. Each --set
 * and --get name goes through ParseMemberName and CheckMember, which looks it up in the member
 * tables and fills MemberName::values; CheckSetting then parses a --set's value against that
 * member's set. CliHelpText adds the property list from MembersHelp and fixed sections to Qt's
 * option help.
 */
#include "cli_options.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace qdr615cli {
namespace {

// Holds the parser and every option; ParseCli and CliHelpText each build one, so the help lists
// exactly the options that are parsed.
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
    QCommandLineOption labels{"labels",
                              "Print each --get as the program labels it (1ms/div, rising) "
                              "instead of the step index."};
    QCommandLineOption timeout{"timeout",
                               "Longest wait for any answer of the scope "
                               "(default 5, at most 86400).",
                               "SECONDS"};

    Parser() {
        parser.setApplicationDescription(
            "Captures from the QDR615 scope without a window: sets and reads its settings by "
            "their Automation names, writes sample frames as CSV and the screen as PNG.");
        // In this mode a single dash takes a whole word, so -frames 3 is the same as --frames 3
        // rather than a run of one-letter options.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions({help, version, list_ports, port, set, get, frames, output, png, measure,
                           labels, timeout});
    }
};

// The property `member` names, with its channel checked; the reason when it names none.
// `verb` is "got" or "set".
QString CheckMember(MemberName &member, const char *verb) {
    // Properties have an entry in the member values table; a name that only FindMember knows is a
    // method, and a name that neither knows is unknown, e.g. "Foo" gives "no such member: Foo".
    const std::string name = member.name.toStdString();
    const MemberValues *values = FindMemberValues(name);
    if (!values) {
        if (FindMember(name)) {
            return QStringLiteral("%1 is a method: only properties can be %2")
                .arg(member.name, QString::fromLatin1(verb));
        }
        return QStringLiteral("no such member: %1").arg(member.name);
    }
    const QString proper = QString::fromUtf8(values->name.data(), values->name.size());
    if (IsIndexed(*values)) {
        // VoltDiv takes a set of channel bits when set: 3 is both channels.
        const quint32 last = verb == std::string_view("set") && proper == "VoltDiv" ? 3 : 2;
        if (!member.index) {
            return QStringLiteral("%1 needs its channel: %1(1) or %1(2)").arg(proper);
        }
        // For ProbeMode(0) the message is "ProbeMode(0) takes channel 1 or 2, not 0"; a --set of
        // VoltDiv(4) adds the note about 3.
        if (*member.index < 1 || *member.index > last) {
            return QStringLiteral("%1 takes channel 1 or 2%2, not %3")
                .arg(member.text, last == 3 ? QStringLiteral(" (3 both when set)") : QString())
                .arg(*member.index);
        }
    } else if (member.index) {
        return QStringLiteral("%1 takes no channel: %2").arg(proper, member.text);
    }
    // values is set only when every check has passed, and ParseCli keeps only such members, so the
    // runner reads values without testing it for null.
    member.values = values;
    return {};
}

QString CheckSetting(Setting &setting) {
    QString error = CheckMember(setting.member, "set");
    if (!error.isEmpty()) {
        return error;
    }
    const MemberValues &values = *setting.member.values;
    const QString name = setting.member.text;
    // Kinds that cannot be set are refused here, before the value is parsed, so a read-only name
    // with a bad value is reported as read only.
    switch (values.confirmation) {
        case Confirmation::port:
            return QStringLiteral("the port is chosen with --port, not --set");
        case Confirmation::read_only:
            return QStringLiteral("%1 is read only: it can be got, not set").arg(name);
        case Confirmation::not_sent:
            return QStringLiteral(
                       "%1 is not sent to the scope and the scope does not echo it (the control "
                       "keeps it for old hosts): set YPosCh1 or YPosCh2")
                .arg(name);
        case Confirmation::echo:
        case Confirmation::settings:
        case Confirmation::host_side:
            break;
    }
    const ParsedValue parsed = ParseMemberValue(values, setting.value.toStdString());
    if (!parsed.value) {
        return QString::fromStdString(parsed.error);
    }
    // parsed holds the checked value that Session::Set writes and then compares with the scope's
    // answer.
    setting.parsed = *parsed.value;
    return {};
}

}  // namespace

std::optional<MemberName> ParseMemberName(const QString &text) {
    // A letter, then letters and digits, then an optional channel in parentheses with no spaces:
    // "ProbeMode(2)" matches; "ProbeMode (2)", "2Timebase" and "Timebase()" do not.
    static const QRegularExpression form(
        QStringLiteral("^([A-Za-z][A-Za-z0-9]*)(?:\\((\\d+)\\))?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    MemberName member{match.captured(1), std::nullopt, text};
    if (match.hasCaptured(2)) {
        bool ok = false;
        // toUInt fails on digits past the quint32 range, such as "VoltDiv(99999999999)", which is
        // then refused like a malformed name.
        const quint32 index = match.captured(2).toUInt(&ok);
        if (!ok) {
            return std::nullopt;
        }
        member.index = index;
    }
    return member;
}

// Reads the options in a fixed order and returns at the first error, keeping the options read so
// far. Only the last check, which weighs --list-ports against the scope work, sets an error
// without returning early.
ParsedCli ParseCli(const QStringList &arguments) {
    Parser p;
    ParsedCli parsed;
    CliOptions &o = parsed.options;
    // QCommandLineParser takes the first item as the program name, so one is put in front; an
    // unknown option or a missing value ends here with Qt's message.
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
    // Help and version win over everything else: no other option is checked, so --help next to a
    // bad --frames is not an error.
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
        // eq > 0 refuses an item with no '=' and one whose name is empty, such as "=5".
        const auto member = eq > 0 ? ParseMemberName(item.left(eq)) : std::nullopt;
        if (!member) {
            parsed.error = QStringLiteral("--set needs NAME=VALUE, not %1").arg(item);
            return parsed;
        }
        // The value is everything after the first '=', so "Name=a=b" gives the value "a=b"; an
        // empty value is left to CheckSetting.
        Setting setting{*member, item.mid(eq + 1), {}};
        parsed.error = CheckSetting(setting);
        if (!parsed.error.isEmpty()) {
            return parsed;
        }
        o.sets.push_back(std::move(setting));
    }
    for (const QString &item : p.parser.values(p.get)) {
        auto member = ParseMemberName(item);
        if (!member) {
            parsed.error = QStringLiteral("--get needs a property name, not %1").arg(item);
            return parsed;
        }
        parsed.error = CheckMember(*member, "got");
        if (!parsed.error.isEmpty()) {
            return parsed;
        }
        o.gets.push_back(*member);
    }
    if (p.parser.isSet(p.frames)) {
        bool ok = false;
        o.frames = p.parser.value(p.frames).toInt(&ok);
        // toInt fails on "ten" or "2.5", and a count of 0 or below is refused as well.
        if (!ok || o.frames < 1) {
            parsed.error = QStringLiteral("--frames needs a whole number of at least 1");
            return parsed;
        }
    }
    if (p.parser.isSet(p.output)) {
        o.output = p.parser.value(p.output);
        // This uses the --frames already read, so --output given before --frames is still
        // accepted; --output with only --png or --measure is refused.
        if (o.frames == 0 || o.output.isEmpty()) {
            parsed.error = QStringLiteral("--output needs --frames and a file name");
            return parsed;
        }
    }
    if (p.parser.isSet(p.png)) {
        o.png = p.parser.value(p.png);
        // A picture can only go to a file: "-" does not mean standard output here.
        if (o.png.isEmpty() || o.png == "-") {
            parsed.error = QStringLiteral("--png needs a file name");
            return parsed;
        }
    }
    o.measure = p.parser.isSet(p.measure);
    o.labels = p.parser.isSet(p.labels);
    if (o.labels && o.gets.empty()) {
        parsed.error = QStringLiteral("--labels goes with --get");
        return parsed;
    }
    if (p.parser.isSet(p.timeout)) {
        bool ok = false;
        o.timeout_s = p.parser.value(p.timeout).toDouble(&ok);
        // NaN fails both comparisons.
        if (!ok || !(o.timeout_s > 0 && o.timeout_s <= kMaxTimeoutSeconds)) {
            // For example 0, -1 and 86401 are refused, while 0.5 and 86400 are accepted.
            parsed.error = QStringLiteral("--timeout needs seconds above 0 and at most %1, not %2")
                               .arg(kMaxTimeoutSeconds)
                               .arg(p.parser.value(p.timeout));
            return parsed;
        }
    }
    // FramesToCapture counts --png or --measure as one frame, so either one alone is scope work.
    const bool scope_work = !o.sets.empty() || !o.gets.empty() || o.FramesToCapture() > 0;
    // --list-ports never connects, so it is refused next to any scope work, and a command line
    // with neither has nothing to do.
    if (o.list_ports && scope_work) {
        parsed.error = QStringLiteral("--list-ports stands alone");
    } else if (!o.list_ports && !scope_work) {
        parsed.error = QStringLiteral(
            "nothing to do: give --list-ports, --set, --get, "
            "--frames, --png or --measure");
    }
    return parsed;
}

// The properties, one a line: name (with its channel), values, what it is.
QString MembersHelp() {
    QString out;
    for (const MemberValues &values : AllMemberValues()) {
        QString name = QString::fromUtf8(values.name.data(), values.name.size());
        if (IsIndexed(values)) {
            name += QStringLiteral("(1|2)");
        }
        QString set = QString::fromStdString(ValueSetText(values));
        // A read-only property gets a prefix before its value set; port and not_sent replace the
        // set, because --set refuses them.
        switch (values.confirmation) {
            case Confirmation::read_only:
                set = QStringLiteral("read only: ") + set;
                break;
            case Confirmation::port:
                set = QStringLiteral("read only here: --port sets it");
                break;
            case Confirmation::not_sent:
                set = QStringLiteral("reads 0, not sent to the scope");
                break;
            default:
                break;
        }
        // A field width of -18 left-aligns the name in 18 characters, e.g. "ProbeMode(1|2)"
        // followed by four spaces; a longer name is not cut and pushes the columns of its line
        // out.
        out += QStringLiteral("  %1  %2; %3\n")
                   .arg(name, -18)
                   .arg(set, QString::fromUtf8(values.about.data(), values.about.size()));
    }
    return out;
}

// Laid out for people and for help2man, which makes the manual page from it:
// a heading line ending in ':' begins a section, "  $ " lines are examples.
QString CliHelpText() {
    // A fresh Parser lists the same options, with their descriptions, that ParseCli accepts.
    Parser p;
    QString usage = p.parser.helpText();
    usage.replace(QStringLiteral("<executable_name>"), QStringLiteral("qdr615-cli"));
    return usage + QStringLiteral(R"(
How it runs:
It connects to the port, asks for the settings and waits for them, applies
each --set (waiting for the scope's confirmation), prints each --get (one
value per line), captures the frames, writes the CSV, the PNG, then the
measurements.

Properties:
Names are the control's Automation names; an indexed property takes its
channel in parentheses: ProbeMode(1). Values are step indexes as the scope
numbers them, true or false, or a choice's label (rising, AC, roll, 1ms/div).

)") + MembersHelp() +
           QStringLiteral(R"(
A name that is not a property, a channel other than 1 or 2 or a value outside
its set is refused before connecting. A set waits for the scope's echo (the
trigger limits: for its settings) and fails when the scope confirms another
value; StatusText is the control's own and is not waited for. A --get prints
the step index; with --labels the program's label (1ms/div, 0.5V/div for the
channel's probe, rising).

Output:
CSV: '#' lines with the settings as the program shows them and the capture
time, then the columns frame,sample,ch1,ch2 with raw counts 0..255 (a channel
that is off is left empty), written to standard output as the frames arrive.
Measurements are in counts and samples; when the CSV goes to standard output
they follow it as '#' lines. Without a display the control draws off screen
(QT_QPA_PLATFORM=offscreen).

Exit status:
  0   done
  1   failed: the port is missing or busy, the scope did not answer or
      confirmed another value, the link was lost, a file or standard output
      could not be written (the reason on standard error)
  2   usage error: an unknown option, member or channel, a value outside its
      set

Examples:
  $ qdr615-cli --list-ports
  $ qdr615-cli --port COM2 --get Timebase
  $ qdr615-cli --get Timebase --get VDivCh1 --labels
  $ qdr615-cli --set Timebase=14 --set ChannelMode=both --get ChannelMode
  $ qdr615-cli --set 'ProbeMode(2)=10' --get 'VoltDiv(2)' --labels
  $ qdr615-cli --frames 10 --output frames.csv
  $ qdr615-cli --png screen.png --measure
)");
}

}  // namespace qdr615cli
