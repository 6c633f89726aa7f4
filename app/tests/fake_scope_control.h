// A scope control stand-in reached by DISPID: properties hold what the test sets, every put and
// method call is recorded, and a get can be made to fail.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "ControlDispatch.h"
#include "Qdr615ControlLib_TLB.h"

namespace qdr615app::test {

struct Call {
    int dispid;
    InvokeKind kind;
    std::vector<AutoValue> args;
    friend bool operator==(const Call &, const Call &) = default;
};

class FakeScopeControl : public ControlDispatch {
public:
    // Property values by DISPID; ProbeMode by channel.
    std::map<int, AutoValue> properties;
    std::map<std::uint32_t, std::uint32_t> probeMode{{1, 1}, {2, 1}};
    bool connectResult = false;
    std::set<int> failingGets;
    // Runs on every get, before the value is returned (to fire events in the middle of a read).
    std::function<void(int dispid)> onGet;

    std::vector<Call> calls;  // puts and methods, in order
    int gets = 0;

    EventHandler eventHandler;

    // The control firing an event to whoever is attached.
    void Fire(int eventDispid) {
        if (eventHandler)
            eventHandler(eventDispid);
    }
    void Advise(EventHandler handler) override { eventHandler = std::move(handler); }

    void Set(int dispid, AutoValue value) { properties[dispid] = std::move(value); }
    void SetUI4(int dispid, std::uint32_t v) { Set(dispid, AutoValue::UI4(v)); }
    void SetUI1(int dispid, std::uint8_t v) { Set(dispid, AutoValue::UI1(v)); }
    void SetBool(int dispid, bool v) { Set(dispid, AutoValue::Bool(v)); }

    std::vector<Call> Puts() const {
        std::vector<Call> puts;
        for (const Call &call : calls)
            if (call.kind == InvokeKind::PropertyPut)
                puts.push_back(call);
        return puts;
    }

    AutoValue Invoke(int dispid, InvokeKind kind, const std::vector<AutoValue> &args) override {
        if (kind != InvokeKind::PropertyGet) {
            calls.push_back({dispid, kind, args});
            if (kind == InvokeKind::Method && dispid == dispid::Connect)
                return AutoValue::Bool(connectResult);
            return {};
        }
        ++gets;
        if (onGet)
            onGet(dispid);
        if (failingGets.count(dispid))
            throw DispatchError(static_cast<std::int32_t>(0x80020003u), dispid);
        if (dispid == dispid::ProbeMode)
            return AutoValue::UI4(probeMode[args.at(0).number]);
        auto found = properties.find(dispid);
        return found == properties.end() ? AutoValue::UI4(0) : found->second;
    }
};

inline Call PutCall(int dispid, AutoValue value) {
    return {dispid, InvokeKind::PropertyPut, {std::move(value)}};
}
inline Call MethodCall(int dispid) {
    return {dispid, InvokeKind::Method, {}};
}

}  // namespace qdr615app::test
