// A scope control stand-in: a control object whose dispatch table declares every member the
// wrapper uses with its listed type. Properties hold what the test sets, every put and method
// call is recorded with the values as the caller passed them, and a get can be made to fail.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "Qdr615ControlLib_TLB.h"
#include "activex/control_object.h"
#include "com/connection_point.h"
#include "com/dispatch_table.h"

namespace qdr615app::test {

struct Call {
    com::DispId dispid;
    std::uint16_t kind;              // com::DISPATCH_METHOD or com::DISPATCH_PROPERTYPUT
    std::vector<com::Variant> args;  // natural order: a put's index first, its value last
    friend bool operator==(const Call &, const Call &) = default;
};

// What a control object firing `eventsIid` tells about its class.
inline activex::ControlClassInfo FiringEvents(const com::Guid &eventsIid) {
    activex::ControlClassInfo info;
    info.events_iid = eventsIid;
    return info;
}

inline Call PutCall(com::DispId dispid, com::Variant value) {
    return {dispid, com::DISPATCH_PROPERTYPUT, {std::move(value)}};
}
inline Call MethodCall(com::DispId dispid) {
    return {dispid, com::DISPATCH_METHOD, {}};
}

class FakeScopeControl : public std::enable_shared_from_this<FakeScopeControl> {
public:
    // Property values by DISPID (unset ones read as empty: 0, false, ""); ProbeMode by channel.
    std::map<com::DispId, com::Variant> properties;
    std::map<std::uint32_t, std::uint32_t> probeMode{{1, 1}, {2, 1}};
    bool connectResult = false;
    // Members whose get or call fails.
    std::set<com::DispId> failing;
    // Runs on every get, before the value is returned (to fire events in the middle of a read).
    std::function<void(com::DispId dispid)> onGet;

    std::vector<Call> calls;  // puts and methods that the control took, in order
    int gets = 0;

    void Set(com::DispId dispid, com::Variant value) { properties[dispid] = std::move(value); }
    void SetUI4(com::DispId dispid, std::uint32_t v) { Set(dispid, com::Variant::ui4(v)); }
    void SetUI1(com::DispId dispid, std::uint8_t v) { Set(dispid, com::Variant::ui1(v)); }
    void SetBool(com::DispId dispid, bool v) { Set(dispid, com::Variant::from_bool(v)); }

    std::vector<Call> Puts() const {
        std::vector<Call> puts;
        for (const Call &call : calls)
            if (call.kind == com::DISPATCH_PROPERTYPUT)
                puts.push_back(call);
        return puts;
    }

    // A new control object over this state; its events go out through Fire.
    com::Ref<com::Unknown> MakeObject();
    // Hosts a new control object in `site`, as a window's control setup.
    void HostIn(TQdr615Control &site) { site.HostScopeControl(MakeObject(), {}); }

    // The control firing an event to whoever listens.
    void Fire(com::DispId eventDispid) {
        if (events_)
            events_->fire(eventDispid);
    }
    std::size_t Listeners() const { return events_ ? events_->sink_count() : 0; }

private:
    class Object;
    com::DispatchTable Table();
    com::Ref<com::EventSource> events_;
};

// Records each put and method call the table accepts, with the arguments as they came.
class FakeScopeControl::Object : public activex::ControlObject {
public:
    Object(std::shared_ptr<FakeScopeControl> state, com::DispatchTable table)
        : ControlObject(std::make_unique<activex::ControlBase>(), std::move(table),
                        FiringEvents(DIID__DQdr615ControlEvents)),
          state_(std::move(state)) {}

    com::HResult invoke(com::DispId member, std::uint16_t kind, const com::DispParams &params,
                        com::Variant *result, std::uint32_t *argError) override {
        const com::HResult status = ControlObject::invoke(member, kind, params, result, argError);
        if (com::succeeded(status) && !(kind & com::DISPATCH_PROPERTYGET))
            state_->calls.push_back({member, kind, {params.args.rbegin(), params.args.rend()}});
        return status;
    }

private:
    const std::shared_ptr<FakeScopeControl> state_;
};

inline com::Ref<com::Unknown> FakeScopeControl::MakeObject() {
    auto object = com::make_object<Object>(shared_from_this(), Table());
    com::Ref<com::ConnectionPoint> point;
    object->find_connection_point(DIID__DQdr615ControlEvents, point);
    events_ = com::Ref<com::EventSource>(static_cast<com::EventSource *>(point.get()));
    return com::Ref<com::Unknown>(object.query<com::Dispatch>());
}

inline com::DispatchTable FakeScopeControl::Table() {
    // The accessors reach the state through the object, which keeps it alive.
    FakeScopeControl *self = this;
    com::DispatchTable table;
    for (const ControlMember &member : kControlMembers) {
        const com::DispId id = member.dispid;
        if (member.kind == com::DISPATCH_METHOD) {
            table.add_method(member.name, id, member.type,
                             [self, id](com::Args, com::Variant &out) {
                                 if (self->failing.count(id))
                                     return com::E_FAIL;
                                 if (id == dispid::Connect)
                                     out = com::Variant::from_bool(self->connectResult);
                                 return com::S_OK;
                             });
            continue;
        }
        auto get = [self, id](com::Args index, com::Variant &out) {
            ++self->gets;
            if (self->onGet)
                self->onGet(id);
            if (self->failing.count(id))
                return com::DISP_E_MEMBERNOTFOUND;
            if (id == dispid::ProbeMode) {
                out = com::Variant::ui4(self->probeMode[index[0].as_ui4()]);
                return com::S_OK;
            }
            const auto found = self->properties.find(id);
            out = found == self->properties.end() ? com::Variant() : found->second;
            return com::S_OK;
        };
        const auto put = [](com::Args, const com::Variant &) { return com::S_OK; };
        if (id == dispid::ProbeMode)
            table.add_indexed_property(member.name, id, member.type, {"dwChan", com::VT_UI4}, get,
                                       put);
        else
            table.add_property(member.name, id, member.type, get, put);
    }
    return table;
}

}  // namespace qdr615app::test
