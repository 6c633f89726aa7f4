// Host wrapper of the scope control: the control's members as typed calls by DISPID, and its one
// event, on the control site that hosts the control. No logic of its own.
#pragma once

#include <activex/host_control.h>

#include <QWidget>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "ControlDispatch.h"
#include "vcl/notify_event.h"

namespace qdr615app {

// Members of the control's dispatch interface used by the host.
namespace dispid {
inline constexpr int Connect = 1;
inline constexpr int Disconnect = 2;
inline constexpr int ComPort = 3;
inline constexpr int Hold = 5;
inline constexpr int AutoRange = 6;
inline constexpr int RequestSettings = 7;
inline constexpr int ChannelMode = 8;
inline constexpr int TriggerEdge = 9;
inline constexpr int TriggerLLimit = 10;
inline constexpr int TriggerULimit = 11;
inline constexpr int TriggerMode = 12;
inline constexpr int TriggerChannel = 13;
inline constexpr int ProbeMode = 15;
inline constexpr int TriggerLevel = 18;
inline constexpr int Timebase = 20;
inline constexpr int VDivCh1 = 21;
inline constexpr int VDivCh2 = 22;
inline constexpr int YPosCh1 = 23;
inline constexpr int YPosCh2 = 24;
inline constexpr int InpCouplCh1 = 25;
inline constexpr int InpCouplCh2 = 26;
inline constexpr int GroundCh1 = 27;
inline constexpr int GroundCh2 = 28;
inline constexpr int Port = 29;
inline constexpr int LinkState = 30;
inline constexpr int SampleFrames = 31;
inline constexpr int StatusText = 32;
// Of the event interface.
inline constexpr int SettingsChanged = 1;
inline constexpr int LinkLost = 2;
}  // namespace dispid

// Every member the wrapper calls, with the value type it passes and expects (a method: its
// result, Empty for none; ProbeMode also takes a UI4 channel index).
struct ControlMember {
    const char *name;
    int dispid;
    InvokeKind kind;
    AutoType type;
};
inline constexpr ControlMember kControlMembers[] = {
    {"Connect", dispid::Connect, InvokeKind::Method, AutoType::Bool},
    {"Disconnect", dispid::Disconnect, InvokeKind::Method, AutoType::Empty},
    {"RequestSettings", dispid::RequestSettings, InvokeKind::Method, AutoType::Empty},
    {"ComPort", dispid::ComPort, InvokeKind::PropertyGet, AutoType::BStr},
    {"Hold", dispid::Hold, InvokeKind::PropertyGet, AutoType::Bool},
    {"AutoRange", dispid::AutoRange, InvokeKind::PropertyGet, AutoType::Bool},
    {"ChannelMode", dispid::ChannelMode, InvokeKind::PropertyGet, AutoType::UI4},
    {"TriggerEdge", dispid::TriggerEdge, InvokeKind::PropertyGet, AutoType::UI4},
    {"TriggerLLimit", dispid::TriggerLLimit, InvokeKind::PropertyGet, AutoType::UI1},
    {"TriggerULimit", dispid::TriggerULimit, InvokeKind::PropertyGet, AutoType::UI1},
    {"TriggerMode", dispid::TriggerMode, InvokeKind::PropertyGet, AutoType::UI4},
    {"TriggerChannel", dispid::TriggerChannel, InvokeKind::PropertyGet, AutoType::UI4},
    {"ProbeMode", dispid::ProbeMode, InvokeKind::PropertyGet, AutoType::UI4},
    {"TriggerLevel", dispid::TriggerLevel, InvokeKind::PropertyGet, AutoType::UI1},
    {"Timebase", dispid::Timebase, InvokeKind::PropertyGet, AutoType::UI4},
    {"VDivCh1", dispid::VDivCh1, InvokeKind::PropertyGet, AutoType::UI4},
    {"VDivCh2", dispid::VDivCh2, InvokeKind::PropertyGet, AutoType::UI4},
    {"YPosCh1", dispid::YPosCh1, InvokeKind::PropertyGet, AutoType::UI1},
    {"YPosCh2", dispid::YPosCh2, InvokeKind::PropertyGet, AutoType::UI1},
    {"InpCouplCh1", dispid::InpCouplCh1, InvokeKind::PropertyGet, AutoType::UI4},
    {"InpCouplCh2", dispid::InpCouplCh2, InvokeKind::PropertyGet, AutoType::UI4},
    {"GroundCh1", dispid::GroundCh1, InvokeKind::PropertyGet, AutoType::Bool},
    {"GroundCh2", dispid::GroundCh2, InvokeKind::PropertyGet, AutoType::Bool},
    {"Port", dispid::Port, InvokeKind::PropertyGet, AutoType::BStr},
    {"LinkState", dispid::LinkState, InvokeKind::PropertyGet, AutoType::UI4},
    {"SampleFrames", dispid::SampleFrames, InvokeKind::PropertyGet, AutoType::UI4},
    {"StatusText", dispid::StatusText, InvokeKind::PropertyGet, AutoType::BStr},
};

// Values of LinkState.
enum class LinkStateValue : std::uint32_t { NotConnected = 0, Connected = 1, Lost = 2 };

class TQdr615Control : public activex::ControlSite {
public:
    // An empty site; Attach or CreateScopeControl gives it its control.
    explicit TQdr615Control(QWidget *parent);
    // A site over `control` (a stand-in for tests, or a control reached otherwise).
    TQdr615Control(std::shared_ptr<ControlDispatch> control, QWidget *parent);
    ~TQdr615Control() override;

    // Creates the control `clsid` through `registry` in this site with the saved `state`, and
    // attaches to it. Throws std::runtime_error when it cannot be created.
    void CreateScopeControl(const com::Registry &registry, const com::Guid &clsid,
                            const com::Guid &eventsIid, std::span<const std::uint8_t> state);
    // Calls and events go to `control` from now on.
    void Attach(std::shared_ptr<ControlDispatch> control);
    TQdr615Control(const TQdr615Control &) = delete;
    TQdr615Control &operator=(const TQdr615Control &) = delete;

    bool Connect();
    void Disconnect();
    void RequestSettings();

    bool Hold() { return GetBool(dispid::Hold); }
    void SetHold(bool v) { PutBool(dispid::Hold, v); }
    bool AutoRange() { return GetBool(dispid::AutoRange); }
    void SetAutoRange(bool v) { PutBool(dispid::AutoRange, v); }
    std::uint32_t ChannelMode() { return GetUI4(dispid::ChannelMode); }
    void SetChannelMode(std::uint32_t v) { PutUI4(dispid::ChannelMode, v); }
    std::uint32_t TriggerEdge() { return GetUI4(dispid::TriggerEdge); }
    void SetTriggerEdge(std::uint32_t v) { PutUI4(dispid::TriggerEdge, v); }
    std::uint8_t TriggerLLimit() { return GetUI1(dispid::TriggerLLimit); }
    void SetTriggerLLimit(std::uint8_t v) { PutUI1(dispid::TriggerLLimit, v); }
    std::uint8_t TriggerULimit() { return GetUI1(dispid::TriggerULimit); }
    void SetTriggerULimit(std::uint8_t v) { PutUI1(dispid::TriggerULimit, v); }
    std::uint32_t TriggerMode() { return GetUI4(dispid::TriggerMode); }
    void SetTriggerMode(std::uint32_t v) { PutUI4(dispid::TriggerMode, v); }
    std::uint32_t TriggerChannel() { return GetUI4(dispid::TriggerChannel); }
    void SetTriggerChannel(std::uint32_t v) { PutUI4(dispid::TriggerChannel, v); }
    std::uint32_t ProbeMode(std::uint32_t chan);
    void SetProbeMode(std::uint32_t chan, std::uint32_t v);
    std::uint8_t TriggerLevel() { return GetUI1(dispid::TriggerLevel); }
    void SetTriggerLevel(std::uint8_t v) { PutUI1(dispid::TriggerLevel, v); }
    std::uint32_t Timebase() { return GetUI4(dispid::Timebase); }
    void SetTimebase(std::uint32_t v) { PutUI4(dispid::Timebase, v); }
    std::uint32_t VDivCh1() { return GetUI4(dispid::VDivCh1); }
    void SetVDivCh1(std::uint32_t v) { PutUI4(dispid::VDivCh1, v); }
    std::uint32_t VDivCh2() { return GetUI4(dispid::VDivCh2); }
    void SetVDivCh2(std::uint32_t v) { PutUI4(dispid::VDivCh2, v); }
    std::uint8_t YPosCh1() { return GetUI1(dispid::YPosCh1); }
    void SetYPosCh1(std::uint8_t v) { PutUI1(dispid::YPosCh1, v); }
    std::uint8_t YPosCh2() { return GetUI1(dispid::YPosCh2); }
    void SetYPosCh2(std::uint8_t v) { PutUI1(dispid::YPosCh2, v); }
    std::uint32_t InpCouplCh1() { return GetUI4(dispid::InpCouplCh1); }
    void SetInpCouplCh1(std::uint32_t v) { PutUI4(dispid::InpCouplCh1, v); }
    std::uint32_t InpCouplCh2() { return GetUI4(dispid::InpCouplCh2); }
    void SetInpCouplCh2(std::uint32_t v) { PutUI4(dispid::InpCouplCh2, v); }
    bool GroundCh1() { return GetBool(dispid::GroundCh1); }
    void SetGroundCh1(bool v) { PutBool(dispid::GroundCh1, v); }
    bool GroundCh2() { return GetBool(dispid::GroundCh2); }
    void SetGroundCh2(bool v) { PutBool(dispid::GroundCh2, v); }
    std::u16string Port() { return GetText(dispid::Port); }
    void SetPort(const std::u16string &v) { PutText(dispid::Port, v); }
    std::u16string ComPort() { return GetText(dispid::ComPort); }
    void SetComPort(const std::u16string &v) { PutText(dispid::ComPort, v); }
    LinkStateValue LinkState() { return static_cast<LinkStateValue>(GetUI4(dispid::LinkState)); }
    std::uint32_t SampleFrames() { return GetUI4(dispid::SampleFrames); }
    std::u16string StatusText() { return GetText(dispid::StatusText); }
    void SetStatusText(const std::u16string &v) { PutText(dispid::StatusText, v); }

    vcl::TNotifyEvent OnSettingsChanged;
    vcl::TNotifyEvent OnLinkLost;

    // Entry of the event sink: the control fired the event `eventDispid`.
    void HandleControlEvent(int eventDispid);

private:
    AutoValue Get(int id) { return control_->Invoke(id, InvokeKind::PropertyGet, {}); }
    void Put(int id, AutoValue v) { control_->Invoke(id, InvokeKind::PropertyPut, {std::move(v)}); }
    bool GetBool(int id) { return Get(id).number != 0; }
    std::uint8_t GetUI1(int id) { return static_cast<std::uint8_t>(Get(id).number); }
    std::uint32_t GetUI4(int id) { return Get(id).number; }
    std::u16string GetText(int id) { return Get(id).text; }
    void PutBool(int id, bool v) { Put(id, AutoValue::Bool(v)); }
    void PutUI1(int id, std::uint8_t v) { Put(id, AutoValue::UI1(v)); }
    void PutUI4(int id, std::uint32_t v) { Put(id, AutoValue::UI4(v)); }
    void PutText(int id, const std::u16string &v) { Put(id, AutoValue::BStr(v)); }

    std::shared_ptr<ControlDispatch> control_;
};

}  // namespace qdr615app
