/*
 * Receives events as dispatch calls without type information. It offers no type info and no name
 * lookup; invoke runs the handler stored in handlers_ for the member id. A query for event_iid_
 * returns its Dispatch interface, so a source connecting by that id finds it.
 */
#include "com/event_sink.h"

namespace com {

HResult EventSink::type_info_count(std::uint32_t &count) {
    count = 0;
    return S_OK;
}

HResult EventSink::type_info(std::uint32_t, std::uint32_t, std::shared_ptr<const TypeInfo> &out) {
    out.reset();
    return TYPE_E_ELEMENTNOTFOUND;
}

HResult EventSink::ids_of_names(std::span<const std::string_view> names, std::uint32_t,
                                std::span<DispId> ids) {
    for (std::size_t i = 0; i < names.size() && i < ids.size(); ++i)
        ids[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

HResult EventSink::invoke(DispId member, std::uint16_t kind, const DispParams &params, Variant *,
                          std::uint32_t *) {
    // Only method calls reach handlers; property gets and puts are refused.
    if (!(kind & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
    auto it = handlers_.find(member);
    // Unknown members and empty handlers still return S_OK, so the source sees the event as
    // delivered.
    if (it != handlers_.end() && it->second)
        it->second(params);
    return S_OK;
}

void *EventSink::find_interface(const Guid &iid) {
    if (iid == event_iid_)
        return static_cast<Dispatch *>(this);
    return Object::find_interface(iid);
}

}  // namespace com
