// Type library Qdr615ControlLib 1.0: _DQdr615Control, _DQdr615ControlEvents
// and the coclass Qdr615Control.
#pragma once

#include <memory>

#include "com/type_info.h"

// DISPIDs of _DQdr615Control.
enum Qdr615DispId : com::DispId {
    dispidAboutBox = com::DISPID_ABOUTBOX,
    dispidConnect = 1,
    dispidDisconnect = 2,
    dispidComPort = 3,
    dispidBeep = 4,
    dispidHold = 5,
    dispidAutoRange = 6,
    dispidRequestSettings = 7,
    dispidChannelMode = 8,
    dispidTriggerEdge = 9,
    dispidTriggerLLimit = 10,
    dispidTriggerULimit = 11,
    dispidTriggerMode = 12,
    dispidTriggerChannel = 13,
    dispidInputCoupling = 14,
    dispidProbeMode = 15,
    dispidYPos = 16,
    dispidVoltDiv = 17,
    dispidTriggerLevel = 18,
    dispidChanYPos = 19,
    dispidTimebase = 20,
    dispidVDivCh1 = 21,
    dispidVDivCh2 = 22,
    dispidYPosCh1 = 23,
    dispidYPosCh2 = 24,
    dispidInpCouplCh1 = 25,
    dispidInpCouplCh2 = 26,
    dispidGroundCh1 = 27,
    dispidGroundCh2 = 28,
    dispidPort = 29,
    // Added after the original members.
    dispidLinkState = 30,
    dispidSampleFrames = 31,
    dispidStatusText = 32,
};
// DISPID of _DQdr615ControlEvents.
inline constexpr com::DispId eventidSettingsChanged = 1;
inline constexpr com::DispId eventidLinkLost = 2;

inline constexpr std::uint32_t kQdr615TypeLibLocale = 0x0409;

// The library the module embeds, built once.
std::shared_ptr<const com::TypeLibrary> Qdr615TypeLibrary();

// Type information of _DQdr615Control for the control's dispatch interface:
// served only while the library is registered for the current user, as the
// control's type information comes from the registered library.
com::HResult Qdr615DispatchTypeInfo(std::shared_ptr<const com::TypeInfo> &out);
