/*
 * Does qdr615-cli's work against the scope control through automation. RunScope builds a Session,
 * which creates the control, finds its capture interface and subscribes to its SettingsChanged and
 * LinkLost events. It then connects, applies each set, prints each get, captures frames, and
 * writes the CSV, the PNG and the measures, in that order. Every wait runs the Qt event loop in
 * WaitFor until a condition is met, the timeout passes or the link is lost. Any failure is thrown
 * as Failure, caught in RunScope or ListPortsTo, printed to err and returned as status 1.
 */
#include "cli_run.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "com/com.h"
#include "qdr615control/atomic_file.h"
#include "qdr615control/automation_guids.h"
#include "qdr615control/sample_csv.h"
#include "qdr615control/scope_capture.h"
#include "qdr615control/trace_measure.h"
#include "serialport/open_failure.h"

namespace qdr615cli {
namespace {

namespace automation = qdr615::automation;

// The only error type of this file: its reason is printed after "qdr615-cli: ", and RunScope or
// ListPortsTo turns it into exit status 1.
class Failure {
public:
    explicit Failure(std::string reason) : reason_(std::move(reason)) {}
    const std::string &reason() const { return reason_; }

private:
    std::string reason_;
};

std::string Utf8(const QString &text) {
    return text.toStdString();
}

// "5 s", "0.5 s".
std::string Seconds(double seconds) {
    // %g drops needless zeros: 5 gives "5 s", 0.5 gives "0.5 s" and 86400 gives "86400 s".
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

// Standard output, every write checked: a failure ends the run with words.
class Output {
public:
    explicit Output(std::FILE *file) : file_(file) {}

    void Write(std::string_view text) {
        // An empty text writes nothing; a short count from fwrite fails at once.
        if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
            Fail();
        }
    }
    void Flush() {
        // ferror also catches an error left by an earlier buffered write, even when this fflush
        // itself succeeds.
        if (std::fflush(file_) != 0 || std::ferror(file_)) {
            Fail();
        }
    }

private:
    [[noreturn]] void Fail() {
        // errno is copied before anything else can change it; a value of 0 gives the plain words
        // "write error".
        const int error = errno;
        throw Failure(std::string("cannot write to standard output: ") +
                      (error != 0 ? std::strerror(error) : "write error"));
    }
    std::FILE *file_;
};

// The scope control, connected, with its events counted.
class Session {
public:
    // Builds the pieces in order: the control from the per-user registry, its capture interface,
    // then its event connection point with a sink whose handlers count SettingsChanged and mark
    // LinkLost. Each missing piece throws a Failure that names it.
    explicit Session(const CliOptions &options) : options_(options) {
        com::HResult hr = com::E_FAIL;
        const com::Registry registry = com::Registry::per_user();
        control_ = com::create<com::Dispatch>(registry, automation::kCtrlProgId, &hr);
        if (!control_) {
            const com::ActivationFailure &why = com::last_activation_failure();
            // With no reason reported, the message asks whether the control is registered; a
            // module path, when known, goes in front of the reason.
            std::string reason = why.reason.empty() ? "is the control registered?" : why.reason;
            if (!why.module_path.empty()) {
                reason = why.module_path + ": " + reason;
            }
            throw Failure("cannot create the scope control " +
                          std::string(automation::kCtrlProgId) + " (" + reason + "; registry " +
                          registry.file().string() + ")");
        }
        capture_ = control_.query<qdr615control::ScopeCapture>();
        if (!capture_) {
            throw Failure("the registered control offers no sample frames");
        }
        const com::Guid events_iid = qdr615::guids::DIID__DQdr615ControlEvents;
        auto container = control_.query<com::ConnectionPointContainer>();
        if (!container || com::failed(container->find_connection_point(events_iid, point_))) {
            throw Failure("the control offers no events");
        }
        sink_ = com::make_object<com::EventSink>(events_iid);
        // In this file these handlers are the only writers of settings_changed_ and link_lost_,
        // which the conditions in Connect, Set and WaitFor read.
        sink_->on(automation::event_dispid_of("SettingsChanged"),
                  [this](const com::DispParams &) { ++settings_changed_; });
        sink_->on(automation::event_dispid_of("LinkLost"),
                  [this](const com::DispParams &) { link_lost_ = true; });
        point_->advise(sink_.get(), cookie_);
    }
    // The frame listener is cleared first, so no frame reaches a Capture that has ended;
    // Disconnect is called only after a successful Connect, and the sink is unadvised last.
    ~Session() {
        if (capture_) {
            capture_->set_frame_listener({});
        }
        if (connected_) {
            com::call_method(*control_, automation::dispid_of("Disconnect"));
        }
        if (point_) {
            point_->unadvise(cookie_);
        }
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    void Connect() {
        Check(com::put_property(*control_, automation::dispid_of("Port"),
                                com::Variant::bstr(options_.port.toStdU16String())),
              "writing the port name");
        com::Variant connected;
        Check(com::call_method(*control_, automation::dispid_of("Connect"), &connected),
              "connecting");
        // The reason from serialport, when it gives one, is added after the port name.
        if (!connected.as_bool()) {
            const std::string reason = serialport::describe_open_failure(Utf8(options_.port));
            throw Failure("Unable to connect to " + Utf8(options_.port) +
                          (reason.empty() ? std::string() : ": " + reason));
        }
        connected_ = true;
        // Counting from the number of events seen so far means an event that was already counted
        // cannot pass as the answer to this request.
        const int before = settings_changed_;
        Check(com::call_method(*control_, automation::dispid_of("RequestSettings")),
              "asking for the settings");
        if (!WaitFor([&] { return settings_changed_ > before; }, "waiting for the settings")) {
            throw Failure("the scope on " + Utf8(options_.port) + " sent no settings within " +
                          Seconds(options_.timeout_s) + " (is it a QDR615?)");
        }
    }

    void Set(const Setting &setting) {
        const MemberValues &values = *setting.member.values;
        const std::string what = Utf8(setting.member.text) + "=" + Utf8(setting.value);
        // before is taken ahead of the write, so an echo that arrives while the property is being
        // written still counts.
        const int before = settings_changed_;
        Check(com::put_property(*control_, Member(values).dispid, VariantOf(setting.parsed),
                                Index(setting.member)),
              "setting " + what);
        if (values.confirmation == Confirmation::host_side) {
            return;  // the control holds it itself: nothing comes from the scope
        }
        if (values.confirmation == Confirmation::settings) {
            // The scope echoes no limits: its settings carry them.
            Check(com::call_method(*control_, automation::dispid_of("RequestSettings")),
                  "asking for the settings");
        }
        // Each notification may be the confirmation; one that reports another value is
        // given a moment for a later one before it counts as the answer.
        std::optional<std::string> other;
        QElapsedTimer since_other;
        // Example: with --set Timebase=14, the first notification leaves 13 held, so other becomes
        // "13" and the clock starts. A later read of 14 within 500 ms confirms the set; otherwise
        // the wait ends with other set, and the set fails with "it confirmed Timebase=13".
        const bool confirmed = WaitFor(
            [&] {
                if (settings_changed_ == before) {
                    return false;
                }
                const std::string held = HeldText(setting);
                if (held == PlainText(setting.parsed)) {
                    return true;
                }
                if (!other) {
                    since_other.start();
                }
                other = held;
                return since_other.elapsed() > kOtherValueGraceMs;
            },
            "waiting for the scope to confirm " + what);
        if (confirmed && !other) {
            return;
        }
        // When the wait times out or the grace runs out, what the scope now holds is checked once
        // more, and the set still succeeds if it matches.
        const std::string held = HeldText(setting);
        if (held == PlainText(setting.parsed)) {
            return;
        }
        if (other) {
            throw Failure("the scope did not take " + what + ": it confirmed " +
                          Utf8(setting.member.text) + "=" + held);
        }
        throw Failure("the scope did not confirm " + what + " within " +
                      Seconds(options_.timeout_s));
    }

    // The value as --get prints it.
    std::string Get(const MemberName &member) {
        const MemberValue value = Read(member);
        if (!options_.labels) {
            return PlainText(value);
        }
        // Volts-per-division labels depend on the channel's probe. The channel comes from the
        // index, or is 2 for VDivCh2 and 1 otherwise, and that channel's ProbeMode is read and
        // passed to LabelText.
        std::uint32_t probe = 1;
        if (member.values->labels == LabelKind::volts_per_div) {
            const quint32 channel = member.index                       ? *member.index
                                    : member.values->name == "VDivCh2" ? 2
                                                                       : 1;
            probe =
                Read(MemberName{"ProbeMode", channel, {}, FindMemberValues("ProbeMode")}).number;
        }
        return LabelText(*member.values, value, probe);
    }

    // Sample frames as they arrive, each handed to `take` at once; none kept here.
    void Capture(int count,
                 const std::function<void(const qdr615control::SampleFrame &, int)> &take) {
        // The listener only queues frames, up to count, and ignores any more; the loop hands them
        // to take in arrival order and numbers them 0 to count-1.
        std::deque<qdr615control::SampleFrame> arrived;
        int received = 0;
        capture_->set_frame_listener(
            [&arrived, &received, count](const qdr615control::SampleFrame &frame) {
                if (received < count) {
                    arrived.push_back(frame);
                    ++received;
                }
            });
        int taken = 0;
        // The wait starts again with every frame: a long capture is no failure.
        while (taken < count) {
            if (!WaitFor([&] { return !arrived.empty(); }, "capturing (" + std::to_string(taken) +
                                                               " of " + std::to_string(count) +
                                                               " sample frames received)")) {
                // The listener is cleared before throwing, since it refers to locals of this call.
                capture_->set_frame_listener({});
                throw Failure("no sample frame arrived within " + Seconds(options_.timeout_s) +
                              " (" + std::to_string(taken) + " of " + std::to_string(count) +
                              " received)" + WhyNoFrames());
            }
            while (!arrived.empty()) {
                take(arrived.front(), taken++);
                arrived.pop_front();
            }
        }
        capture_->set_frame_listener({});
    }

    QImage Picture() {
        QImage picture;
        capture_->render_picture(picture);
        return picture;
    }

private:
    // How long a value other than the one set may stand before it counts as the scope's answer.
    static constexpr qint64 kOtherValueGraceMs = 500;

    static const automation::Member &Member(const MemberValues &values) {
        return *FindMember(values.name);
    }

    // Runs the event loop until `done`, the timeout or a lost link.
    bool WaitFor(const std::function<bool()> &done, const std::string &doing) {
        QElapsedTimer waited;
        waited.start();
        const qint64 limit_ms = static_cast<qint64>(options_.timeout_s * 1000);
        for (;;) {
            if (done()) {
                return true;
            }
            if (link_lost_) {
                throw Failure("the link to " + Utf8(options_.port) + " was lost while " + doing);
            }
            if (waited.elapsed() > limit_ms) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    std::string WhyNoFrames() {
        // Hold is checked first; when it is off, TriggerMode 0 or 2 gets the hint in the message,
        // and any other mode adds nothing.
        const MemberValue hold =
            Read(MemberName{"Hold", std::nullopt, {}, FindMemberValues("Hold")});
        if (hold.boolean) {
            return "; Hold is on (--set Hold=false)";
        }
        const MemberValue mode =
            Read(MemberName{"TriggerMode", std::nullopt, {}, FindMemberValues("TriggerMode")});
        if (mode.number == 0 || mode.number == 2) {
            return "; in trigger mode normal or once a frame comes only when the signal "
                   "crosses the level";
        }
        return {};
    }

    MemberValue Read(const MemberName &member) {
        // The variant is converted according to the member's kind, and kind is recorded so later
        // code reads the matching field.
        const MemberValues &values = *member.values;
        com::Variant variant;
        Check(com::get_property(*control_, Member(values).dispid, variant, Index(member)),
              "reading " + Utf8(member.text));
        MemberValue value;
        value.kind = values.kind;
        switch (values.kind) {
            case ValueKind::boolean:
                value.boolean = variant.as_bool();
                break;
            case ValueKind::number:
                value.number = variant.as_ui4();
                break;
            case ValueKind::text:
                value.text = com::narrow(variant.text());
                break;
        }
        return value;
    }

    // What the scope holds for a set's member, as text; VoltDiv(3) is both channels.
    std::string HeldText(const Setting &setting) {
        // For VoltDiv(3) both channels are read. Equal values give that value's text, which
        // matches the value set; unequal ones give "first and second", which matches no single
        // value and so counts in Set as another value.
        if (setting.member.values->name == "VoltDiv" && setting.member.index == 3u) {
            const std::string first = PlainText(Read({"VoltDiv", 1u, {}, setting.member.values}));
            const std::string second = PlainText(Read({"VoltDiv", 2u, {}, setting.member.values}));
            return first == second ? first : first + " and " + second;
        }
        return PlainText(Read(setting.member));
    }

    static com::Variant VariantOf(const MemberValue &value) {
        // Numbers leave the switch and become a ui4 below.
        switch (value.kind) {
            case ValueKind::boolean:
                return com::Variant::from_bool(value.boolean);
            case ValueKind::text:
                return com::Variant::bstr(com::widen(value.text));
            case ValueKind::number:
                break;
        }
        return com::Variant::ui4(value.number);
    }
    std::vector<com::Variant> Index(const MemberName &member) {
        // An indexed property gets its channel as the one extra argument; other properties get
        // none.
        if (member.index) {
            return {com::Variant::ui4(*member.index)};
        }
        return {};
    }
    void Check(com::HResult hr, const std::string &doing) {
        if (!com::failed(hr)) {
            return;
        }
        // The common dispatch errors are put into words, e.g. DISP_E_OVERFLOW while setting X=V
        // gives "the control refused setting X=V: a value out of range".
        const char *why = hr == com::DISP_E_TYPEMISMATCH ? "a value of the wrong type"
                          : hr == com::DISP_E_OVERFLOW   ? "a value out of range"
                          : hr == com::DISP_E_BADPARAMCOUNT
                              ? "a channel where none is taken, or none"
                          : hr == com::DISP_E_MEMBERNOTFOUND || hr == com::DISP_E_UNKNOWNNAME
                              ? "a member it does not have"
                              : "an error of the control";
        throw Failure("the control refused " + doing + ": " + why);
    }

    // This is a reference: the options must outlive the Session, as RunScope's argument does.
    const CliOptions &options_;
    com::Ref<com::Dispatch> control_;
    com::Ref<qdr615control::ScopeCapture> capture_;
    com::Ref<com::ConnectionPoint> point_;
    com::Ref<com::EventSink> sink_;
    uint32_t cookie_ = 0;
    // Counted rather than flagged, so each waiter compares with a count taken before its request.
    int settings_changed_ = 0;
    bool link_lost_ = false;
    bool connected_ = false;
};

void PrintMeasures(const CliOptions &options, const qdr615control::SampleFrame &frame,
                   Output &out) {
    // When the CSV goes to standard output, the measures follow it as '#' lines; otherwise they
    // are printed plain.
    const char *prefix = options.frames > 0 && options.output == "-" ? "# " : "";
    for (int index = 0; index < 2; ++index) {
        // Only channels whose enabled is exactly 1 are measured, and they are named ch1 and ch2.
        if (frame.channel[index].enabled != 1) {
            continue;
        }
        const auto measures = qdr615control::MeasureTrace(frame.channel[index].samples);
        out.Write(std::string(prefix) + "ch" + std::to_string(index + 1) + ": " +
                  qdr615control::MeasuresText(measures) + "\n");
    }
}

// A name as one line of text: control characters (a newline in a link's target
// would start a line of its own) are shown as \xNN.
std::string OneLine(const std::string &text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, so a \x0A in the output cannot be mistaken for one in the
        // name: "a\nb" becomes "a\x0Ab" and "\" becomes "\x5C".
        if (byte < 0x20 || byte == 0x7F || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string PortLine(const serialport::port_entry &port) {
    // The name, then a tab and the description when there is one, each kept to a single line.
    std::string line = OneLine(port.name);
    if (!port.description.empty()) {
        line += "\t" + OneLine(port.description);
    }
    return line;
}

// Returns 0 when every line was written and flushed, and 1, with the reason on err, when a write
// failed.
int ListPortsTo(std::FILE *out, std::FILE *err) {
    try {
        Output output(out);
        for (const serialport::port_entry &port : serialport::list_ports()) {
            output.Write(PortLine(port) + "\n");
        }
        output.Flush();
        return 0;
    } catch (const Failure &failure) {
        std::fprintf(err, "qdr615-cli: %s\n", failure.reason().c_str());
        return 1;
    }
}

// Work goes in a fixed order: connect, every set, every get, then the capture, the CSV file, the
// PNG and the measures. The first Failure stops the run and returns 1.
int RunScope(const CliOptions &options, std::FILE *out, std::FILE *err) {
    try {
        Output output(out);
        Session session(options);
        session.Connect();
        for (const Setting &setting : options.sets) {
            session.Set(setting);
        }
        for (const MemberName &member : options.gets) {
            output.Write(session.Get(member) + "\n");
        }
        // The gets are flushed before a capture that may take long, so they appear first.
        output.Flush();
        const int count = options.FramesToCapture();
        if (count > 0) {
            // Rows go out as the frames arrive; to a file they are written whole at the end.
            const bool to_stdout = options.frames > 0 && options.output == "-";
            std::string file_text;
            qdr615control::SampleFrame last;
            // last keeps the latest frame for the measures; with no --frames nothing else is done,
            // and frame 0 is preceded by the settings lines and the CSV header.
            session.Capture(count, [&](const qdr615control::SampleFrame &frame, int number) {
                last = frame;
                if (options.frames == 0) {
                    return;
                }
                std::string rows;
                if (number == 0) {
                    rows = qdr615control::CsvSettingsLines(frame) + qdr615control::kFramesCsvHeader;
                }
                rows += qdr615control::FrameCsvRows(frame, number);
                if (to_stdout) {
                    output.Write(rows);
                    output.Flush();
                } else {
                    file_text += rows;
                }
            });
            // A failed capture throws before this point, so the file is not written in that case.
            if (options.frames > 0 && !to_stdout) {
                const QString error =
                    qdr615control::WriteFileAtomically(qdr615control::ArgumentBytes(options.output),
                                                       QByteArray::fromStdString(file_text));
                if (!error.isEmpty()) {
                    throw Failure("cannot write " + Utf8(options.output) + ": " + Utf8(error));
                }
            }
            if (!options.png.isEmpty()) {
                // The picture is rendered from the control after the last frame has arrived.
                const QString error = qdr615control::WritePngAtomically(
                    qdr615control::ArgumentBytes(options.png), session.Picture());
                if (!error.isEmpty()) {
                    throw Failure("cannot write " + Utf8(options.png) + ": " + Utf8(error));
                }
            }
            if (options.measure) {
                PrintMeasures(options, last, output);
            }
        }
        // The last flush reports any write error in the measure lines.
        output.Flush();
        return 0;
    } catch (const Failure &failure) {
        std::fprintf(err, "qdr615-cli: %s\n", failure.reason().c_str());
        return 1;
    }
}

}  // namespace qdr615cli
