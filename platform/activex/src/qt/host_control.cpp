/*
 * Hosts a COM control inside a QWidget site. CreateControl makes an instance from the registry and
 * Host takes it over: the object must offer dispatch and embedding, it loads saved state or starts
 * fresh, its window is embedded to fill the site, and only then are the references kept.
 * AdviseEvents connects a SiteEventSink to the control's connection point so that fired events
 * reach a handler. Property and method calls go through the kept dispatch.
 */
#include "activex/host_control.h"

#include "com/activation.h"
#include "com/object.h"

namespace activex {

namespace {

// Hands every event the control fires to the site's handler.
class SiteEventSink final : public com::Object<com::Dispatch> {
public:
    SiteEventSink(const com::Guid &eventsIid, ControlSite::EventHandler handler)
        : eventsIid_(eventsIid), handler_(std::move(handler)) {}

    com::HResult type_info_count(std::uint32_t &count) override {
        count = 0;
        return com::S_OK;
    }
    com::HResult type_info(std::uint32_t, std::uint32_t,
                           std::shared_ptr<const com::TypeInfo> &out) override {
        out.reset();
        return com::TYPE_E_ELEMENTNOTFOUND;
    }
    com::HResult ids_of_names(std::span<const std::string_view> names, std::uint32_t,
                              std::span<com::DispId> ids) override {
        // Names are never resolved: each id the span has room for is set to DISPID_UNKNOWN.
        for (std::size_t i = 0; i < names.size() && i < ids.size(); ++i)
            ids[i] = com::DISPID_UNKNOWN;
        return com::DISP_E_UNKNOWNNAME;
    }
    com::HResult invoke(com::DispId member, std::uint16_t kind, const com::DispParams &params,
                        com::Variant *, std::uint32_t *) override {
        // Events arrive as method calls; property gets and puts are refused, and any member id is
        // passed on unchecked.
        if (!(kind & com::DISPATCH_METHOD))
            return com::DISP_E_MEMBERNOTFOUND;
        handler_(member, params);
        return com::S_OK;
    }

protected:
    // Answers to the events interface id as its Dispatch, besides whatever the base object answers
    // to.
    void *find_interface(const com::Guid &iid) override {
        if (iid == eventsIid_)
            return static_cast<com::Dispatch *>(this);
        return Object::find_interface(iid);
    }

private:
    const com::Guid eventsIid_;
    const ControlSite::EventHandler handler_;
};

}  // namespace

ControlSite::ControlSite(QWidget *parent, const QRect &place) : QWidget(parent) {
    setGeometry(place);
}

ControlSite::~ControlSite() {
    ReleaseControl();
}

com::HResult ControlSite::CreateControl(const com::Registry &registry, const com::Guid &clsid,
                                        std::span<const std::uint8_t> state) {
    com::Ref<com::Unknown> object;
    const com::HResult status =
        com::create_instance(registry, clsid, com::IID_IUnknown, object.put_void());
    if (com::failed(status))
        return status;
    return Host(std::move(object), state);
}

com::HResult ControlSite::Host(com::Ref<com::Unknown> object, std::span<const std::uint8_t> state) {
    // Any earlier control is let go first, so a failure below leaves the site empty.
    ReleaseControl();
    if (!object)
        return com::E_POINTER;
    com::Ref<com::Dispatch> dispatch = object.query<com::Dispatch>();
    com::Ref<EmbeddedControl> embedded = object.query<EmbeddedControl>();
    if (!dispatch || !embedded)
        return com::E_NOINTERFACE;
    // A control without saved state keeps what it was made with.
    if (com::Ref<PersistState> persist = object.query<PersistState>()) {
        // A failed load or init_new stops the hosting; controls without PersistState skip this
        // step entirely.
        const com::HResult loaded = state.empty() ? persist->init_new() : persist->load(state);
        if (com::failed(loaded))
            return loaded;
    }
    // The window is embedded at the site's origin at the site's full size, and resizeEvent keeps
    // it that way.
    const com::HResult placed = embedded->embed(this, QRect(QPoint(0, 0), size()));
    if (com::failed(placed))
        return placed;
    // References are kept only once every step has succeeded; on failure the local references drop
    // the object.
    dispatch_ = std::move(dispatch);
    embedded_ = std::move(embedded);
    return com::S_OK;
}

void ControlSite::ReleaseControl() {
    // Unadvising first stops the sink before the control is released.
    UnadviseEvents();
    // The last reference takes the control and its window with it.
    embedded_.reset();
    dispatch_.reset();
}

QWidget *ControlSite::ControlWindow() const {
    return embedded_ ? embedded_->window() : nullptr;
}

com::HResult ControlSite::AdviseEvents(const com::Guid &eventsIid, EventHandler handler) {
    UnadviseEvents();
    // Needs a hosted control; any earlier connection is dropped even when this call fails.
    if (!dispatch_)
        return E_UNEXPECTED;
    if (!handler)
        return com::E_INVALIDARG;
    com::Ref<com::ConnectionPointContainer> container =
        dispatch_.query<com::ConnectionPointContainer>();
    if (!container)
        return com::E_NOINTERFACE;
    com::Ref<com::ConnectionPoint> point;
    com::HResult status = container->find_connection_point(eventsIid, point);
    if (com::failed(status))
        return status;
    auto sink = com::make_object<SiteEventSink>(eventsIid, std::move(handler));
    if (!sink)
        return com::E_OUTOFMEMORY;
    // UnadviseEvents treats a cookie of 0 as nothing to unadvise.
    std::uint32_t cookie = 0;
    status = point->advise(sink.get(), cookie);
    if (com::failed(status))
        return status;
    // Stored only after advise succeeds, so a failed attempt leaves no connection to undo.
    point_ = std::move(point);
    cookie_ = cookie;
    return com::S_OK;
}

void ControlSite::UnadviseEvents() {
    if (point_ && cookie_ != 0)
        point_->unadvise(cookie_);
    point_.reset();
    cookie_ = 0;
}

com::HResult ControlSite::GetProperty(com::DispId member, com::Variant &value,
                                      std::span<const com::Variant> index) {
    // Property gets, puts and method calls all return E_UNEXPECTED when no control is hosted.
    if (!dispatch_)
        return E_UNEXPECTED;
    return com::get_property(*dispatch_, member, value, index);
}

com::HResult ControlSite::PutProperty(com::DispId member, const com::Variant &value,
                                      std::span<const com::Variant> index) {
    if (!dispatch_)
        return E_UNEXPECTED;
    return com::put_property(*dispatch_, member, value, index);
}

com::HResult ControlSite::CallMethod(com::DispId member, com::Variant *result,
                                     std::span<const com::Variant> args) {
    if (!dispatch_)
        return E_UNEXPECTED;
    return com::call_method(*dispatch_, member, result, args);
}

void ControlSite::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The control's window follows the site's size, anchored at the origin.
    if (QWidget *window = ControlWindow())
        window->setGeometry(QRect(QPoint(0, 0), size()));
}

}  // namespace activex
