// What the control base does alike on every window system: events, the
// message map, and the persistent state (modified flag, version and extent).
#include <algorithm>
#include <cmath>

#include "activex/control_base.h"

namespace activex {
namespace {

// Extents are in 0.01 mm; windows are laid out at 96 pixels per inch.
constexpr double kHimetricPerPixel = 2540.0 / 96.0;

uint32_t PixelsToHimetric(int pixels) {
    return pixels <= 0 ? 0 : static_cast<uint32_t>(std::lround(pixels * kHimetricPerPixel));
}

int HimetricToPixels(uint32_t himetric) {
    // Anything wider than a few metres is damage, not a size.
    constexpr uint32_t kLargest = 1'000'000;
    return static_cast<int>(std::lround(std::min(himetric, kLargest) / kHimetricPerPixel));
}

}  // namespace

void ControlBase::FireEvent(int32_t dispid) {
    // A copy, so that a sink may replace itself or destroy the control.
    const EventSink sink = event_sink_;
    if (sink) {
        sink(dispid);
    }
}

void ControlBase::OnDraw(gdi::Surface *, const gdi::Rect &, const gdi::Rect &) {}

void ControlBase::OnResetState() {}

MessageMap ControlBase::GetMessageMap() const {
    return {};
}

intptr_t ControlBase::WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    for (const MessageMapEntry &entry : GetMessageMap()) {
        if (entry.message == message) {
            return entry.handler(*this, wparam, lparam);
        }
    }
    return 0;
}

void ControlBase::DoPropExchange(com::PropertyExchange &px) {
    ExchangeExtent(px);
    ExchangeStockProps(px);
}

bool ControlBase::ExchangeVersion(com::PropertyExchange &px, uint32_t version, bool convert) {
    if (px.loading()) {
        uint32_t stored = version;
        const bool ok = px.exchange_u32(stored);
        stored_version_ = convert || !ok ? version : stored;
        return ok;
    }
    uint32_t saved = convert || stored_version_ == 0 ? version : stored_version_;
    return px.exchange_u32(saved);
}

ControlBase::Extent ControlBase::GetExtent() const {
    const gdi::Point size = WindowSize();
    return {PixelsToHimetric(size.x), PixelsToHimetric(size.y)};
}

void ControlBase::SetExtent(Extent extent) {
    ResizeWindow(HimetricToPixels(extent.width), HimetricToPixels(extent.height));
}

bool ControlBase::ExchangeExtent(com::PropertyExchange &px) {
    Extent extent = GetExtent();
    if (!px.exchange_u32(extent.width) || !px.exchange_u32(extent.height)) {
        return false;
    }
    if (px.loading()) {
        SetExtent(extent);
    }
    return true;
}

bool ControlBase::ExchangeStockProps(com::PropertyExchange &px) {
    // One bit per stock property the stream carries; this base has none, so
    // it writes 0 and skips whatever a stream says.
    uint32_t stock = 0;
    return px.exchange_u32(stock);
}

}  // namespace activex
