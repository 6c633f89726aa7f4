// The scope control's members as the main window uses them, typed, each one property get or put
// by DISPID. One source for every host of the control: `Host` supplies the primitives
// GetBool/GetUI1/GetUI4/GetText and PutBool/PutUI1/PutUI4/PutText over its own dispatch calls.
#pragma once

#include <cstdint>
#include <string>

#include "qdr615control/automation_interface.h"

namespace qdr615app {

// Members of the control's dispatch interface used by the hosts.
namespace dispid {
using qdr615::automation::dispid_of;
using qdr615::automation::event_dispid_of;
inline constexpr std::int32_t Connect = dispid_of("Connect");
inline constexpr std::int32_t Disconnect = dispid_of("Disconnect");
inline constexpr std::int32_t ComPort = dispid_of("ComPort");
inline constexpr std::int32_t Hold = dispid_of("Hold");
inline constexpr std::int32_t AutoRange = dispid_of("AutoRange");
inline constexpr std::int32_t RequestSettings = dispid_of("RequestSettings");
inline constexpr std::int32_t ChannelMode = dispid_of("ChannelMode");
inline constexpr std::int32_t TriggerEdge = dispid_of("TriggerEdge");
inline constexpr std::int32_t TriggerLLimit = dispid_of("TriggerLLimit");
inline constexpr std::int32_t TriggerULimit = dispid_of("TriggerULimit");
inline constexpr std::int32_t TriggerMode = dispid_of("TriggerMode");
inline constexpr std::int32_t TriggerChannel = dispid_of("TriggerChannel");
inline constexpr std::int32_t ProbeMode = dispid_of("ProbeMode");
inline constexpr std::int32_t TriggerLevel = dispid_of("TriggerLevel");
inline constexpr std::int32_t Timebase = dispid_of("Timebase");
inline constexpr std::int32_t VDivCh1 = dispid_of("VDivCh1");
inline constexpr std::int32_t VDivCh2 = dispid_of("VDivCh2");
inline constexpr std::int32_t YPosCh1 = dispid_of("YPosCh1");
inline constexpr std::int32_t YPosCh2 = dispid_of("YPosCh2");
inline constexpr std::int32_t InpCouplCh1 = dispid_of("InpCouplCh1");
inline constexpr std::int32_t InpCouplCh2 = dispid_of("InpCouplCh2");
inline constexpr std::int32_t GroundCh1 = dispid_of("GroundCh1");
inline constexpr std::int32_t GroundCh2 = dispid_of("GroundCh2");
inline constexpr std::int32_t Port = dispid_of("Port");
inline constexpr std::int32_t LinkState = dispid_of("LinkState");
inline constexpr std::int32_t SampleFrames = dispid_of("SampleFrames");
inline constexpr std::int32_t StatusText = dispid_of("StatusText");
// Of the event interface.
inline constexpr std::int32_t SettingsChanged = event_dispid_of("SettingsChanged");
inline constexpr std::int32_t LinkLost = event_dispid_of("LinkLost");
}  // namespace dispid

using qdr615::automation::LinkStateValue;

template <typename Host>
class ScopeControlMembers {
public:
    bool Hold() { return host().GetBool(dispid::Hold); }
    void SetHold(bool v) { host().PutBool(dispid::Hold, v); }
    bool AutoRange() { return host().GetBool(dispid::AutoRange); }
    void SetAutoRange(bool v) { host().PutBool(dispid::AutoRange, v); }
    std::uint32_t ChannelMode() { return host().GetUI4(dispid::ChannelMode); }
    void SetChannelMode(std::uint32_t v) { host().PutUI4(dispid::ChannelMode, v); }
    std::uint32_t TriggerEdge() { return host().GetUI4(dispid::TriggerEdge); }
    void SetTriggerEdge(std::uint32_t v) { host().PutUI4(dispid::TriggerEdge, v); }
    std::uint8_t TriggerLLimit() { return host().GetUI1(dispid::TriggerLLimit); }
    void SetTriggerLLimit(std::uint8_t v) { host().PutUI1(dispid::TriggerLLimit, v); }
    std::uint8_t TriggerULimit() { return host().GetUI1(dispid::TriggerULimit); }
    void SetTriggerULimit(std::uint8_t v) { host().PutUI1(dispid::TriggerULimit, v); }
    std::uint32_t TriggerMode() { return host().GetUI4(dispid::TriggerMode); }
    void SetTriggerMode(std::uint32_t v) { host().PutUI4(dispid::TriggerMode, v); }
    std::uint32_t TriggerChannel() { return host().GetUI4(dispid::TriggerChannel); }
    void SetTriggerChannel(std::uint32_t v) { host().PutUI4(dispid::TriggerChannel, v); }
    std::uint8_t TriggerLevel() { return host().GetUI1(dispid::TriggerLevel); }
    void SetTriggerLevel(std::uint8_t v) { host().PutUI1(dispid::TriggerLevel, v); }
    std::uint32_t Timebase() { return host().GetUI4(dispid::Timebase); }
    void SetTimebase(std::uint32_t v) { host().PutUI4(dispid::Timebase, v); }
    std::uint32_t VDivCh1() { return host().GetUI4(dispid::VDivCh1); }
    void SetVDivCh1(std::uint32_t v) { host().PutUI4(dispid::VDivCh1, v); }
    std::uint32_t VDivCh2() { return host().GetUI4(dispid::VDivCh2); }
    void SetVDivCh2(std::uint32_t v) { host().PutUI4(dispid::VDivCh2, v); }
    std::uint8_t YPosCh1() { return host().GetUI1(dispid::YPosCh1); }
    void SetYPosCh1(std::uint8_t v) { host().PutUI1(dispid::YPosCh1, v); }
    std::uint8_t YPosCh2() { return host().GetUI1(dispid::YPosCh2); }
    void SetYPosCh2(std::uint8_t v) { host().PutUI1(dispid::YPosCh2, v); }
    std::uint32_t InpCouplCh1() { return host().GetUI4(dispid::InpCouplCh1); }
    void SetInpCouplCh1(std::uint32_t v) { host().PutUI4(dispid::InpCouplCh1, v); }
    std::uint32_t InpCouplCh2() { return host().GetUI4(dispid::InpCouplCh2); }
    void SetInpCouplCh2(std::uint32_t v) { host().PutUI4(dispid::InpCouplCh2, v); }
    bool GroundCh1() { return host().GetBool(dispid::GroundCh1); }
    void SetGroundCh1(bool v) { host().PutBool(dispid::GroundCh1, v); }
    bool GroundCh2() { return host().GetBool(dispid::GroundCh2); }
    void SetGroundCh2(bool v) { host().PutBool(dispid::GroundCh2, v); }
    std::u16string Port() { return host().GetText(dispid::Port); }
    void SetPort(const std::u16string &v) { host().PutText(dispid::Port, v); }
    std::u16string ComPort() { return host().GetText(dispid::ComPort); }
    void SetComPort(const std::u16string &v) { host().PutText(dispid::ComPort, v); }
    LinkStateValue LinkState() {
        return static_cast<LinkStateValue>(host().GetUI4(dispid::LinkState));
    }
    std::uint32_t SampleFrames() { return host().GetUI4(dispid::SampleFrames); }
    std::u16string StatusText() { return host().GetText(dispid::StatusText); }
    void SetStatusText(const std::u16string &v) { host().PutText(dispid::StatusText, v); }

private:
    Host &host() { return static_cast<Host &>(*this); }
};

}  // namespace qdr615app
