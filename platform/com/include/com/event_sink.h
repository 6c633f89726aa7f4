// A host's event sink: a dispatch object that runs a handler per event DISPID.
#pragma once

#include <functional>
#include <map>

#include "com/dispatch.h"
#include "com/object.h"

namespace com {

class EventSink final : public Object<Dispatch> {
public:
    using Handler = std::function<void(const DispParams &)>;

    // `event_iid`: the event interface it stands in for (answered like Dispatch).
    explicit EventSink(const Guid &event_iid) : event_iid_(event_iid) {}

    // Replaces the handler of `event`. Set handlers before advising.
    void on(DispId event, Handler handler) { handlers_[event] = std::move(handler); }

    HResult type_info_count(std::uint32_t &count) override;
    HResult type_info(std::uint32_t index, std::uint32_t locale,
                      std::shared_ptr<const TypeInfo> &out) override;
    HResult ids_of_names(std::span<const std::string_view> names, std::uint32_t locale,
                         std::span<DispId> ids) override;
    // Runs the handler of `member` for DISPATCH_METHOD; S_OK also for events without one.
    HResult invoke(DispId member, std::uint16_t kind, const DispParams &params, Variant *result,
                   std::uint32_t *arg_error) override;

protected:
    void *find_interface(const Guid &iid) override;

private:
    const Guid event_iid_;
    std::map<DispId, Handler> handlers_;
};

}  // namespace com
