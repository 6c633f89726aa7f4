/*
 * Wraps a ControlBase as a COM object. Dispatch calls go through the dispatch table, persistence
 * runs the control's DoPropExchange, and events the control fires reach sinks through an event
 * source for the class's events interface. The control's window can be embedded in a host widget,
 * and its property pages run in a modal sheet.
 */
#include "activex/control_object.h"

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include "activex/property_sheet.h"

namespace activex {

// True only when a full QApplication exists, not just a core one, and the caller is on its thread.
bool GuiReady() {
    const auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

ControlObject::ControlObject(std::unique_ptr<ControlBase> control, com::DispatchTable table,
                             ControlClassInfo info)
    : info_(std::move(info)),
      events_(com::make_object<com::EventSource>(info_.events_iid)),
      table_(std::move(table)),
      control_(std::move(control)) {
    com::EventSource *events = events_.get();
    control_->SetEventSink([events](int32_t dispid) {
        if (events) {
            events->fire(dispid);
        }
    });
}

ControlObject::~ControlObject() {
    // Cleared so that the control no longer fires into this object's event source once this object
    // is gone.
    control_->SetEventSink({});
}

com::HResult ControlObject::type_info_count(std::uint32_t &count) {
    count = 1;
    return com::S_OK;
}

com::HResult ControlObject::type_info(std::uint32_t index, std::uint32_t,
                                      std::shared_ptr<const com::TypeInfo> &out) {
    out.reset();
    if (index != 0) {
        return com::TYPE_E_ELEMENTNOTFOUND;
    }
    // Index 0 is also not found when the class info has no type_info callback.
    return info_.type_info ? info_.type_info(out) : com::TYPE_E_ELEMENTNOTFOUND;
}

com::HResult ControlObject::ids_of_names(std::span<const std::string_view> names, std::uint32_t,
                                         std::span<com::DispId> ids) {
    return table_.ids_of_names(names, ids);
}

com::HResult ControlObject::invoke(com::DispId member, std::uint16_t kind,
                                   const com::DispParams &params, com::Variant *result,
                                   std::uint32_t *arg_error) {
    // A member may run a modal dialog in which the host drops its last reference.
    const com::Ref<ControlObject> alive(this);
    return table_.invoke(member, kind, params, result, arg_error);
}

com::HResult ControlObject::find_connection_point(const com::Guid &event_iid,
                                                  com::Ref<com::ConnectionPoint> &out) {
    out.reset();
    // Only the class's own events interface has a connection point, and that point is the event
    // source itself.
    if (!events_ || event_iid != info_.events_iid) {
        return com::E_NOINTERFACE;
    }
    out = com::Ref<com::ConnectionPoint>(events_.get());
    return com::S_OK;
}

com::HResult ControlObject::init_new() {
    control_->OnResetState();
    control_->SetModifiedFlag(false);
    return com::S_OK;
}

com::HResult ControlObject::load(std::span<const std::uint8_t> bytes) {
    com::PropertyExchange px(bytes);
    // The same exchange serves both directions: built over bytes it loads, and built empty, as in
    // save, it stores.
    control_->DoPropExchange(px);
    control_->SetModifiedFlag(false);
    if (!px.ok()) {
        // A damaged stream leaves no half-loaded state behind.
        control_->OnResetState();
        return com::E_FAIL;
    }
    return com::S_OK;
}

com::HResult ControlObject::save(std::vector<std::uint8_t> &bytes, bool clear_dirty) {
    com::PropertyExchange px;
    control_->DoPropExchange(px);
    // The bytes are always produced; clear_dirty only decides whether the control counts as saved
    // afterwards.
    bytes = px.bytes();
    if (clear_dirty) {
        control_->SetModifiedFlag(false);
    }
    return com::S_OK;
}

com::HResult ControlObject::is_dirty() {
    return control_->IsModified() ? com::S_OK : com::S_FALSE;
}

QWidget *ControlObject::window() {
    return control_->GetWindow();
}

com::HResult ControlObject::embed(QWidget *parent, const QRect &place) {
    QWidget *own = control_->GetWindow();
    if (!own) {
        return com::E_FAIL;
    }
    // Once reparented into the host, the window is owned by the host widget from here on.
    own->setParent(parent);
    own->setGeometry(place);
    own->show();
    return com::S_OK;
}

com::HResult ControlObject::property_pages(std::vector<com::Guid> &pages) {
    pages = info_.property_pages;
    return com::S_OK;
}

com::HResult ControlObject::show_properties(QWidget *parent) {
    // Held across exec, since the host may release this object while the sheet is modal.
    const com::Ref<ControlObject> alive(this);
    // Not on the stack: a host that deletes `parent` while the sheet runs deletes it too.
    const QPointer<PropertySheet> sheet =
        new PropertySheet(QString::fromStdString(info_.sheet_caption), parent);
    // Pages are made in the order the class lists them; if any cannot be made, the sheet is
    // deleted without being shown and the call fails.
    for (const com::Guid &clsid : info_.property_pages) {
        com::Ref<PropertyPage> page = info_.create_page ? info_.create_page(clsid) : nullptr;
        if (!page) {
            delete sheet.data();
            return com::E_FAIL;
        }
        sheet->AddPage(std::move(page));
    }
    sheet->exec();
    // If the parent went away during exec, the sheet went with it; the QPointer is then null and
    // the delete does nothing.
    delete sheet.data();
    return com::S_OK;
}

}  // namespace activex
