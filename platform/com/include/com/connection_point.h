// Events: a source that hosts attach their event sinks (dispatch objects) to.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"

namespace com {

inline constexpr Guid IID_IConnectionPoint{
    0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr Guid IID_IConnectionPointContainer{
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

class ConnectionPoint : public Unknown {
public:
    static constexpr const Guid &iid = IID_IConnectionPoint;

    // The event interface this point fires.
    virtual HResult interface_id(Guid &out) = 0;
    // `sink` must answer the event interface id or Dispatch (CONNECT_E_CANNOTCONNECT else).
    // The cookie is never 0.
    virtual HResult advise(Unknown *sink, std::uint32_t &cookie) = 0;
    // CONNECT_E_NOCONNECTION for a cookie not handed out or already detached.
    virtual HResult unadvise(std::uint32_t cookie) = 0;

protected:
    ~ConnectionPoint() = default;
};

class ConnectionPointContainer : public Unknown {
public:
    static constexpr const Guid &iid = IID_IConnectionPointContainer;

    // An event interface the object does not fire gives E_NOINTERFACE and a null out.
    virtual HResult find_connection_point(const Guid &event_iid, Ref<ConnectionPoint> &out) = 0;

protected:
    ~ConnectionPointContainer() = default;
};

// The connection point a control embeds for one event interface.
class EventSource final : public Object<ConnectionPoint> {
public:
    explicit EventSource(const Guid &event_iid) : event_iid_(event_iid) {}

    HResult interface_id(Guid &out) override;
    HResult advise(Unknown *sink, std::uint32_t &cookie) override;
    HResult unadvise(std::uint32_t cookie) override;

    // Calls `event` with no parameters on every sink attached when firing starts; a sink
    // may detach itself or others from inside its handler. Sinks' results are ignored.
    void fire(DispId event);
    std::size_t sink_count() const;

private:
    struct Sink {
        std::uint32_t cookie;
        Ref<Dispatch> dispatch;
    };
    const Guid event_iid_;
    mutable std::mutex mutex_;
    std::vector<Sink> sinks_;
    std::uint32_t next_cookie_ = 1;
};

}  // namespace com
