#include "Qdr615ControlLib_TLB.h"

namespace qdr615app {

TQdr615Control::TQdr615Control(std::shared_ptr<ControlDispatch> control, QWidget *parent)
    : QWidget(parent), control_(std::move(control)) {
    control_->Advise([this](int eventDispid) { HandleControlEvent(eventDispid); });
}

TQdr615Control::~TQdr615Control() {
    control_->Advise({});
}

bool TQdr615Control::Connect() {
    return control_->Invoke(dispid::Connect, InvokeKind::Method, {}).number != 0;
}

void TQdr615Control::Disconnect() {
    control_->Invoke(dispid::Disconnect, InvokeKind::Method, {});
}

void TQdr615Control::RequestSettings() {
    control_->Invoke(dispid::RequestSettings, InvokeKind::Method, {});
}

std::uint32_t TQdr615Control::ProbeMode(std::uint32_t chan) {
    return control_->Invoke(dispid::ProbeMode, InvokeKind::PropertyGet, {AutoValue::UI4(chan)})
        .number;
}

void TQdr615Control::SetProbeMode(std::uint32_t chan, std::uint32_t v) {
    control_->Invoke(dispid::ProbeMode, InvokeKind::PropertyPut,
                     {AutoValue::UI4(chan), AutoValue::UI4(v)});
}

void TQdr615Control::HandleControlEvent(int eventDispid) {
    if (eventDispid == dispid::SettingsChanged)
        vcl::Fire(OnSettingsChanged);
}

}  // namespace qdr615app
