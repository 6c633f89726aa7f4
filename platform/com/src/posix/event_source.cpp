/*
 * Keeps a list of sinks, each with its cookie, and fires events to them by dispatch id. mutex_
 * guards sinks_ and next_cookie_. Firing copies the list under the lock and makes the calls after
 * releasing it.
 */
#include <algorithm>

#include "com/connection_point.h"

namespace com {

HResult EventSource::interface_id(Guid &out) {
    out = event_iid_;
    return S_OK;
}

HResult EventSource::advise(Unknown *sink, std::uint32_t &cookie) {
    cookie = 0;
    if (!sink)
        return E_POINTER;
    Ref<Dispatch> dispatch;
    // A sink is accepted by the event interface first and by plain Dispatch as a fallback.
    if (failed(sink->query_interface(event_iid_, dispatch.put_void())) &&
        failed(sink->query_interface(Dispatch::iid, dispatch.put_void())))
        return CONNECT_E_CANNOTCONNECT;
    std::lock_guard lock(mutex_);
    if (next_cookie_ == 0)  // wrapped: never hand out 0
        ++next_cookie_;
    cookie = next_cookie_++;
    sinks_.push_back({cookie, std::move(dispatch)});
    return S_OK;
}

HResult EventSource::unadvise(std::uint32_t cookie) {
    Ref<Dispatch> released;  // released outside the lock: a sink may call back into us
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(sinks_.begin(), sinks_.end(),
                               [cookie](const Sink &s) { return s.cookie == cookie; });
        if (it == sinks_.end())
            return CONNECT_E_NOCONNECTION;
        released = std::move(it->dispatch);
        sinks_.erase(it);
    }
    return S_OK;
}

void EventSource::fire(DispId event) {
    std::vector<Sink> snapshot;
    {
        std::lock_guard lock(mutex_);
        // The copy holds its own references, so a sink unadvised while events fire still gets this
        // event and stays alive until the loop ends. Calling outside the lock lets sinks advise or
        // unadvise from inside their handlers.
        snapshot = sinks_;
    }
    const DispParams none;
    for (Sink &sink : snapshot)
        sink.dispatch->invoke(event, DISPATCH_METHOD, none, nullptr, nullptr);
}

std::size_t EventSource::sink_count() const {
    std::lock_guard lock(mutex_);
    return sinks_.size();
}

}  // namespace com
