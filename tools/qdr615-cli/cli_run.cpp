#include "cli_run.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <functional>
#include <string>
#include <vector>

#include "com/com.h"
#include "port_list.h"
#include "qdr615control/atomic_file.h"
#include "qdr615control/automation_guids.h"
#include "qdr615control/sample_csv.h"
#include "qdr615control/scope_capture.h"
#include "qdr615control/trace_measure.h"
#include "serialport/open_failure.h"

namespace qdr615cli {
namespace {

constexpr const char *kProgId = qdr615::automation::kCtrlProgId.data();
constexpr com::DispId kSettingsChanged = qdr615::automation::event_dispid_of("SettingsChanged");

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

// Runs the event loop until `done` or until `timeout_s` has passed.
bool WaitFor(const std::function<bool()> &done, double timeout_s) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > static_cast<qint64>(timeout_s * 1000)) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

std::string ValueText(const com::Variant &value) {
    if (value.type() == com::VT_BSTR) {
        return com::narrow(value.text());
    }
    if (value.type() == com::VT_BOOL) {
        return value.as_bool() ? "true" : "false";
    }
    return std::to_string(value.integer());
}

// "true"/"false" as booleans, whole numbers as numbers, anything else as text.
com::Variant ValueOf(const QString &text) {
    if (text.compare("true", Qt::CaseInsensitive) == 0) {
        return com::Variant::from_bool(true);
    }
    if (text.compare("false", Qt::CaseInsensitive) == 0) {
        return com::Variant::from_bool(false);
    }
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (ok && number >= 0 && number <= 0xFFFFFFFFLL) {
        return com::Variant::ui4(static_cast<uint32_t>(number));
    }
    if (ok && number < 0 && number >= INT32_MIN) {
        return com::Variant::i4(static_cast<int32_t>(number));
    }
    return com::Variant::bstr(text.toStdU16String());
}

// The scope control, connected, with its event counted.
class Session {
public:
    explicit Session(const CliOptions &options) : options_(options) {
        com::HResult hr = com::E_FAIL;
        const com::Registry registry = com::Registry::per_user();
        control_ = com::create<com::Dispatch>(registry, kProgId, &hr);
        if (!control_) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
            throw Failure(std::string("cannot create ") + kProgId + " (" + code +
                          "); is the control registered? (registry " + registry.file().string() +
                          ")");
        }
        capture_ = control_.query<qdr615control::ScopeCapture>();
        if (!capture_) {
            throw Failure("the registered control offers no sample frames");
        }
        const com::Guid events_iid = qdr615::guids::DIID__DQdr615ControlEvents;
        auto container = control_.query<com::ConnectionPointContainer>();
        if (!container || com::failed(container->find_connection_point(events_iid, point_))) {
            throw Failure("the control offers no SettingsChanged event");
        }
        sink_ = com::make_object<com::EventSink>(events_iid);
        sink_->on(kSettingsChanged, [this](const com::DispParams &) { ++settings_changed_; });
        point_->advise(sink_.get(), cookie_);
    }
    ~Session() {
        if (capture_) {
            capture_->set_frame_listener({});
        }
        if (connected_) {
            com::call_method(*control_, Id("Disconnect"));
        }
        if (point_) {
            point_->unadvise(cookie_);
        }
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    void Connect() {
        Check(com::put_property(*control_, Id("Port"),
                                com::Variant::bstr(options_.port.toStdU16String())),
              "Port");
        com::Variant connected;
        Check(com::call_method(*control_, Id("Connect"), &connected), "Connect");
        if (!connected.as_bool()) {
            const std::string reason = serialport::describe_open_failure(Utf8(options_.port));
            throw Failure("Unable to connect to " + Utf8(options_.port) +
                          (reason.empty() ? std::string() : ": " + reason));
        }
        connected_ = true;
        const int before = settings_changed_;
        Check(com::call_method(*control_, Id("RequestSettings")), "RequestSettings");
        if (!WaitFor([&] { return settings_changed_ > before; }, options_.timeout_s)) {
            throw Failure("the scope on " + Utf8(options_.port) +
                          " sent no settings (is it a QDR615?)");
        }
    }

    void Set(const Setting &setting) {
        const com::DispId id = Id(setting.member);
        const int before = settings_changed_;
        com::Variant value = ValueOf(setting.value);
        com::HResult hr = com::put_property(*control_, id, value, Index(setting.member));
        if (hr == com::DISP_E_TYPEMISMATCH && value.type() != com::VT_BSTR) {
            hr =
                com::put_property(*control_, id, com::Variant::bstr(setting.value.toStdU16String()),
                                  Index(setting.member));
        }
        Check(hr, Utf8(setting.member.text) + "=" + Utf8(setting.value));
        if (!WaitFor([&] { return settings_changed_ > before; }, options_.timeout_s)) {
            throw Failure("the scope did not confirm " + Utf8(setting.member.text) + "=" +
                          Utf8(setting.value) + " (a value it does not take is dropped)");
        }
    }

    std::string Get(const MemberName &member) {
        com::Variant value;
        Check(com::get_property(*control_, Id(member), value, Index(member)), Utf8(member.text));
        return ValueText(value);
    }

    std::vector<qdr615control::SampleFrame> Capture(int count) {
        std::vector<qdr615control::SampleFrame> frames;
        capture_->set_frame_listener([&frames, count](const qdr615control::SampleFrame &frame) {
            if (static_cast<int>(frames.size()) < count) {
                frames.push_back(frame);
            }
        });
        size_t seen = 0;
        // The wait starts again with every frame: a long capture is no failure.
        while (static_cast<int>(frames.size()) < count) {
            if (!WaitFor([&] { return frames.size() > seen; }, options_.timeout_s)) {
                capture_->set_frame_listener({});
                throw Failure("no sample frame arrived for " + std::to_string(options_.timeout_s) +
                              " s (" + std::to_string(frames.size()) + " of " +
                              std::to_string(count) + " received; is Hold on?)");
            }
            seen = frames.size();
        }
        capture_->set_frame_listener({});
        return frames;
    }

    QImage Picture() {
        QImage picture;
        capture_->render_picture(picture);
        return picture;
    }

private:
    com::DispId Id(const char *name) { return Id(MemberName{name, std::nullopt, name}); }
    com::DispId Id(const MemberName &member) {
        const com::DispId id = com::id_of_name(*control_, Utf8(member.name));
        if (id == com::DISPID_UNKNOWN) {
            throw Failure("the control has no member " + Utf8(member.name));
        }
        return id;
    }
    std::vector<com::Variant> Index(const MemberName &member) {
        if (member.index) {
            return {com::Variant::ui4(*member.index)};
        }
        return {};
    }
    void Check(com::HResult hr, const std::string &what) {
        if (com::failed(hr)) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
            throw Failure(what + " refused by the control (" + code +
                          "; wrong name, index or value type?)");
        }
    }

    const CliOptions &options_;
    com::Ref<com::Dispatch> control_;
    com::Ref<qdr615control::ScopeCapture> capture_;
    com::Ref<com::ConnectionPoint> point_;
    com::Ref<com::EventSink> sink_;
    uint32_t cookie_ = 0;
    int settings_changed_ = 0;
    bool connected_ = false;
};

void WriteCsv(const CliOptions &options, const std::vector<qdr615control::SampleFrame> &frames,
              std::FILE *out) {
    const std::string text = qdr615control::FramesCsv(frames);
    if (options.output == "-") {
        std::fwrite(text.data(), 1, text.size(), out);
        std::fflush(out);
        return;
    }
    const QString error =
        qdr615control::WriteFileAtomically(options.output, QByteArray::fromStdString(text));
    if (!error.isEmpty()) {
        throw Failure("cannot write " + Utf8(options.output) + ": " + Utf8(error));
    }
}

void PrintMeasures(const CliOptions &options, const qdr615control::SampleFrame &frame,
                   std::FILE *out) {
    const char *prefix = options.frames > 0 && options.output == "-" ? "# " : "";
    for (int index = 0; index < 2; ++index) {
        if (frame.channel[index].enabled != 1) {
            continue;
        }
        const auto measures = qdr615control::MeasureTrace(frame.channel[index].samples);
        std::fprintf(out, "%sch%d: %s\n", prefix, index + 1,
                     qdr615control::MeasuresText(measures).c_str());
    }
}

}  // namespace

int ListPortsTo(std::FILE *out) {
    for (const PortEntry &port : ListPorts(SystemPortRoots())) {
        if (port.description.isEmpty()) {
            std::fprintf(out, "%s\n", Utf8(port.name).c_str());
        } else {
            std::fprintf(out, "%s\t%s\n", Utf8(port.name).c_str(), Utf8(port.description).c_str());
        }
    }
    return 0;
}

int RunScope(const CliOptions &options, std::FILE *out, std::FILE *err) {
    try {
        Session session(options);
        session.Connect();
        for (const Setting &setting : options.sets) {
            session.Set(setting);
        }
        for (const MemberName &member : options.gets) {
            std::fprintf(out, "%s\n", session.Get(member).c_str());
        }
        std::fflush(out);
        const int count = options.FramesToCapture();
        if (count > 0) {
            const std::vector<qdr615control::SampleFrame> frames = session.Capture(count);
            if (options.frames > 0) {
                WriteCsv(options, frames, out);
            }
            if (!options.png.isEmpty()) {
                const QString error =
                    qdr615control::WritePngAtomically(options.png, session.Picture());
                if (!error.isEmpty()) {
                    throw Failure("cannot write " + Utf8(options.png) + ": " + Utf8(error));
                }
            }
            if (options.measure) {
                PrintMeasures(options, frames.back(), out);
            }
        }
        std::fflush(out);
        return 0;
    } catch (const Failure &failure) {
        std::fprintf(err, "qdr615-cli: %s\n", failure.reason().c_str());
        return 1;
    }
}

}  // namespace qdr615cli
