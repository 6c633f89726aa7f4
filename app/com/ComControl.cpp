/*
 * Connects the window's AutoValue calls to the component layer. InvokeByDispid converts the
 * arguments to variants, makes a property get, an indexed put or a method call by DISPID, throws
 * DispatchError on a failed status, and converts the result back. ComControl uses it on the
 * dispatch interface it holds. It also attaches one event sink at a time to the control's
 * connection point, keeping the point and the cookie so that Unadvise, which both Advise and the
 * destructor call, can detach it.
 */
#include "com/ComControl.h"

#include <span>

namespace qdr615app {

com::Variant ToVariant(const AutoValue &value) {
    switch (value.type) {
        case AutoType::Bool:
            return com::Variant::from_bool(value.number != 0);
        case AutoType::UI1:
            // The cast keeps the low 8 bits, so a number of 300 is sent as 44.
            return com::Variant::ui1(static_cast<std::uint8_t>(value.number));
        case AutoType::UI4:
            return com::Variant::ui4(value.number);
        case AutoType::BStr:
            return com::Variant::bstr(value.text);
        case AutoType::Empty:
            break;
    }
    // Empty yields a default-constructed variant.
    return {};
}

AutoValue FromVariant(const com::Variant &value) {
    switch (value.type()) {
        case com::VT_BOOL:
            return AutoValue::Bool(value.as_bool());
        case com::VT_UI1:
            return AutoValue::UI1(value.as_ui1());
        case com::VT_BSTR:
            return AutoValue::BStr(value.text());
        case com::VT_EMPTY:
        case com::VT_VOID:
            return {};
        default:
            // Any other integer type: the window reads its members as 32-bit values.
            return AutoValue::UI4(static_cast<std::uint32_t>(value.integer()));
    }
}

ComControl::ComControl(com::Ref<com::Dispatch> control, const com::Guid &eventsIid)
    : control_(std::move(control)), eventsIid_(eventsIid) {}

ComControl::~ComControl() {
    // Detaching here keeps the control from calling a handler after this object is gone.
    Unadvise();
}

AutoValue InvokeByDispid(com::Dispatch &control, int dispid, InvokeKind kind,
                         const std::vector<AutoValue> &args) {
    std::vector<com::Variant> variants;
    variants.reserve(args.size());
    for (const AutoValue &arg : args)
        variants.push_back(ToVariant(arg));

    com::Variant result;
    // Starting from E_INVALIDARG makes a put with no arguments fail without reaching the control.
    com::HResult status = com::E_INVALIDARG;
    switch (kind) {
        case InvokeKind::PropertyGet:
            status = com::get_property(control, dispid, result, variants);
            break;
        // For args {UI4(2), UI4(10)} the control gets the value 10 at index 2.
        case InvokeKind::PropertyPut:
            // The new value comes last; what precedes it is the index.
            if (!variants.empty())
                status = com::put_property(
                    control, dispid, variants.back(),
                    std::span<const com::Variant>(variants.data(), variants.size() - 1));
            break;
        case InvokeKind::Method:
            status = com::call_method(control, dispid, &result, variants);
            break;
    }
    if (com::failed(status))
        throw DispatchError(status, dispid);
    return FromVariant(result);
}

AutoValue ComControl::Invoke(int dispid, InvokeKind kind, const std::vector<AutoValue> &args) {
    return InvokeByDispid(*control_, dispid, kind, args);
}

void ComControl::Advise(EventHandler handler) {
    // Dropping the earlier sink first keeps at most one attached; an empty handler leaves none.
    Unadvise();
    if (!handler)
        return;
    com::Ref<com::ConnectionPointContainer> container =
        control_.query<com::ConnectionPointContainer>();
    if (!container)
        throw DispatchError(com::E_NOINTERFACE, 0);
    com::HResult status = container->find_connection_point(eventsIid_, point_);
    if (com::failed(status))
        throw DispatchError(status, 0);
    // The control has one event; the sink hands its DISPID on.
    auto sink = com::make_object<com::EventSink>(eventsIid_);
    // Only DISPID 1 is registered on the sink, and the handler is copied into its callback.
    sink->on(1, [handler](const com::DispParams &) { handler(1); });
    status = point_->advise(sink.get(), cookie_);
    if (com::failed(status)) {
        // Clearing the point after a failed advise leaves Unadvise nothing to detach.
        point_ = nullptr;
        throw DispatchError(status, 0);
    }
}

void ComControl::Unadvise() {
    // A zero cookie marks that no advise is in place.
    if (point_ && cookie_ != 0)
        point_->unadvise(cookie_);
    point_ = nullptr;
    cookie_ = 0;
}

}  // namespace qdr615app
