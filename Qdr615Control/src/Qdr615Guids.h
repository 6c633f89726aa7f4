// The module's five fixed identifiers. Chosen once; never change them: hosts,
// registrations and saved layouts depend on them.
#pragma once

#include "com/guid.h"

// Type library Qdr615ControlLib {443AE58A-8660-4706-A402-B48F27C19959}
inline constexpr com::Guid LIBID_Qdr615ControlLib{
    0x443AE58A, 0x8660, 0x4706, {0xA4, 0x02, 0xB4, 0x8F, 0x27, 0xC1, 0x99, 0x59}};
// Coclass Qdr615Control, class CQdr615Ctrl {C1B12D20-57D1-4D94-B103-0E7AD82C7EC8}
inline constexpr com::Guid CLSID_Qdr615Control{
    0xC1B12D20, 0x57D1, 0x4D94, {0xB1, 0x03, 0x0E, 0x7A, 0xD8, 0x2C, 0x7E, 0xC8}};
// Property page CQdr615PropPage {52690DEE-85B0-4464-993B-157A6BB17527}
inline constexpr com::Guid CLSID_Qdr615PropPage{
    0x52690DEE, 0x85B0, 0x4464, {0x99, 0x3B, 0x15, 0x7A, 0x6B, 0xB1, 0x75, 0x27}};
// Dispatch interface _DQdr615Control {C28D3A84-3588-4675-AD18-79CF4245A650}
inline constexpr com::Guid DIID__DQdr615Control{
    0xC28D3A84, 0x3588, 0x4675, {0xAD, 0x18, 0x79, 0xCF, 0x42, 0x45, 0xA6, 0x50}};
// Event interface _DQdr615ControlEvents {48ECC561-DF3D-4F76-959F-7ADF5F086784}
inline constexpr com::Guid DIID__DQdr615ControlEvents{
    0x48ECC561, 0xDF3D, 0x4F76, {0x95, 0x9F, 0x7A, 0xDF, 0x5F, 0x08, 0x67, 0x84}};

inline constexpr const char *kQdr615CtrlProgId = "QDR615CONTROL.Qdr615Ctrl.1";
inline constexpr const char *kQdr615PropPageProgId = "QDR615CONTROL.Qdr615PropPage.1";
