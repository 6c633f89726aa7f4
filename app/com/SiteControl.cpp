#include "com/SiteControl.h"

#include <span>

#include "com/ComControl.h"

namespace qdr615app {

SiteControl::~SiteControl() {
    if (advised_)
        site_.UnadviseEvents();
}

AutoValue SiteControl::Invoke(int dispid, InvokeKind kind, const std::vector<AutoValue> &args) {
    std::vector<com::Variant> variants;
    variants.reserve(args.size());
    for (const AutoValue &arg : args)
        variants.push_back(ToVariant(arg));

    com::Variant result;
    com::HResult status = com::E_INVALIDARG;
    switch (kind) {
        case InvokeKind::PropertyGet:
            status = site_.GetProperty(dispid, result, variants);
            break;
        case InvokeKind::PropertyPut:
            // The new value comes last; what precedes it is the index.
            if (!variants.empty())
                status = site_.PutProperty(
                    dispid, variants.back(),
                    std::span<const com::Variant>(variants.data(), variants.size() - 1));
            break;
        case InvokeKind::Method:
            status = site_.CallMethod(dispid, &result, variants);
            break;
    }
    if (com::failed(status))
        throw DispatchError(status, dispid);
    return FromVariant(result);
}

void SiteControl::Advise(EventHandler handler) {
    if (!handler) {
        site_.UnadviseEvents();
        advised_ = false;
        return;
    }
    const com::HResult status = site_.AdviseEvents(
        eventsIid_, [handler](com::DispId event, const com::DispParams &) { handler(event); });
    if (com::failed(status))
        throw DispatchError(status, 0);
    advised_ = true;
}

}  // namespace qdr615app
