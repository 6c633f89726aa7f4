// Host of the scope control on Windows: a window of the form in which the control, created by its
// class id through the registry, is embedded in our own container site (client site, in-place
// site and frame), driven only through its dispatch interface by DISPID, its events received
// through a connection point. The members are the ones the main window uses, typed as the window
// passes and reads them; no logic of its own.
#pragma once

#include <windows.h>

#include <ocidl.h>
#include <oleidl.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "qdr615control/automation_interface.h"
#include "vcl/vcl.h"

namespace qdr615app {

namespace dispid {
using qdr615::automation::dispid_of;
using qdr615::automation::event_dispid_of;
inline constexpr DISPID Connect = dispid_of("Connect");
inline constexpr DISPID Disconnect = dispid_of("Disconnect");
inline constexpr DISPID ComPort = dispid_of("ComPort");
inline constexpr DISPID Hold = dispid_of("Hold");
inline constexpr DISPID AutoRange = dispid_of("AutoRange");
inline constexpr DISPID RequestSettings = dispid_of("RequestSettings");
inline constexpr DISPID ChannelMode = dispid_of("ChannelMode");
inline constexpr DISPID TriggerEdge = dispid_of("TriggerEdge");
inline constexpr DISPID TriggerLLimit = dispid_of("TriggerLLimit");
inline constexpr DISPID TriggerULimit = dispid_of("TriggerULimit");
inline constexpr DISPID TriggerMode = dispid_of("TriggerMode");
inline constexpr DISPID TriggerChannel = dispid_of("TriggerChannel");
inline constexpr DISPID ProbeMode = dispid_of("ProbeMode");
inline constexpr DISPID TriggerLevel = dispid_of("TriggerLevel");
inline constexpr DISPID Timebase = dispid_of("Timebase");
inline constexpr DISPID VDivCh1 = dispid_of("VDivCh1");
inline constexpr DISPID VDivCh2 = dispid_of("VDivCh2");
inline constexpr DISPID YPosCh1 = dispid_of("YPosCh1");
inline constexpr DISPID YPosCh2 = dispid_of("YPosCh2");
inline constexpr DISPID InpCouplCh1 = dispid_of("InpCouplCh1");
inline constexpr DISPID InpCouplCh2 = dispid_of("InpCouplCh2");
inline constexpr DISPID GroundCh1 = dispid_of("GroundCh1");
inline constexpr DISPID GroundCh2 = dispid_of("GroundCh2");
inline constexpr DISPID Port = dispid_of("Port");
inline constexpr DISPID LinkState = dispid_of("LinkState");
inline constexpr DISPID SampleFrames = dispid_of("SampleFrames");
inline constexpr DISPID StatusText = dispid_of("StatusText");
inline constexpr DISPID SettingsChanged = event_dispid_of("SettingsChanged");
inline constexpr DISPID LinkLost = event_dispid_of("LinkLost");
}  // namespace dispid

// A call the control refused: the status its dispatch interface answered with.
class DispatchError : public std::runtime_error {
public:
    DispatchError(HRESULT status, DISPID id);
    HRESULT status() const { return status_; }

private:
    HRESULT status_;
};

class ContainerSite;
class EventSink;

class TQdr615Control : public vcl::TWinControl {
public:
    // An empty site; CreateScopeControl gives it its control.
    explicit TQdr615Control(vcl::TWinControl *parent);
    ~TQdr615Control() override;

    // Creates the control by its class id with the saved `state`, in-place active in this
    // window, and listens to its events. Throws ControlUnavailable with the reason when the
    // control cannot be created (not registered, its module or the device library missing).
    void CreateScopeControl(std::span<const std::uint8_t> state);
    bool Hosting() const { return dispatch_ != nullptr; }
    // The control's own window, once in place; null before.
    HWND ControlWindow() const;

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
    std::uint8_t TriggerULimit() { return GetUI1(dispid::TriggerULimit); }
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
    std::uint32_t SampleFrames() { return GetUI4(dispid::SampleFrames); }
    std::u16string StatusText() { return GetText(dispid::StatusText); }
    void SetStatusText(const std::u16string &v) { PutText(dispid::StatusText, v); }

    vcl::TNotifyEvent OnSettingsChanged;
    vcl::TNotifyEvent OnLinkLost;

private:
    friend class EventSink;
    void Release();
    VARIANT Invoke(DISPID id, WORD kind, VARIANT *args, UINT count, bool put);
    bool GetBool(DISPID id);
    std::uint8_t GetUI1(DISPID id);
    std::uint32_t GetUI4(DISPID id);
    std::u16string GetText(DISPID id);
    void PutBool(DISPID id, bool v);
    void PutUI1(DISPID id, std::uint8_t v);
    void PutUI4(DISPID id, std::uint32_t v);
    void PutText(DISPID id, const std::u16string &v);

    ContainerSite *site_ = nullptr;
    EventSink *sink_ = nullptr;
    IOleObject *object_ = nullptr;
    IDispatch *dispatch_ = nullptr;
    IConnectionPoint *events_ = nullptr;
    DWORD cookie_ = 0;
};

}  // namespace qdr615app
