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

#include "ScopeControlMembers.h"
#include "vcl/vcl.h"

namespace qdr615app {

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

class TQdr615Control : public vcl::TWinControl, public ScopeControlMembers<TQdr615Control> {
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

    std::uint32_t ProbeMode(std::uint32_t chan);
    void SetProbeMode(std::uint32_t chan, std::uint32_t v);

    vcl::TNotifyEvent OnSettingsChanged;
    vcl::TNotifyEvent OnLinkLost;

private:
    friend class EventSink;
    friend class ScopeControlMembers<TQdr615Control>;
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
