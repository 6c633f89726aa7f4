// A control as a component object: the dispatch table of its Automation
// interface, one connection point for its event interface (FireEvent invokes
// every attached sink), its saved state, its window and its property pages.
// Created, called and released on the GUI thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "activex/control_base.h"
#include "activex/control_interfaces.h"
#include "com/class_factory.h"
#include "com/connection_point.h"
#include "com/dispatch_table.h"
#include "com/object.h"

namespace activex {

// What a control class tells its object besides its dispatch table.
struct ControlClassInfo {
    com::Guid events_iid;
    // The type description of the dispatch interface; the count is always 1.
    std::function<com::HResult(std::shared_ptr<const com::TypeInfo> &)> type_info;
    std::vector<com::Guid> property_pages;
    // A new page object for one of property_pages; null for an unknown id.
    std::function<com::Ref<PropertyPage>(const com::Guid &)> create_page;
    // Caption of the property sheet.
    std::string sheet_caption;
};

class ControlObject : public com::Object<com::Dispatch, com::ConnectionPointContainer, PersistState,
                                         EmbeddedControl> {
public:
    // `table` acts on `control`, which the object owns from now on.
    ControlObject(std::unique_ptr<ControlBase> control, com::DispatchTable table,
                  ControlClassInfo info);
    ~ControlObject() override;

    ControlBase &control() { return *control_; }

    // Dispatch
    com::HResult type_info_count(std::uint32_t &count) override;
    com::HResult type_info(std::uint32_t index, std::uint32_t locale,
                           std::shared_ptr<const com::TypeInfo> &out) override;
    com::HResult ids_of_names(std::span<const std::string_view> names, std::uint32_t locale,
                              std::span<com::DispId> ids) override;
    com::HResult invoke(com::DispId member, std::uint16_t kind, const com::DispParams &params,
                        com::Variant *result, std::uint32_t *arg_error) override;

    // ConnectionPointContainer
    com::HResult find_connection_point(const com::Guid &event_iid,
                                       com::Ref<com::ConnectionPoint> &out) override;

    // PersistState
    com::HResult init_new() override;
    com::HResult load(std::span<const std::uint8_t> bytes) override;
    com::HResult save(std::vector<std::uint8_t> &bytes, bool clear_dirty) override;
    com::HResult is_dirty() override;

    // EmbeddedControl
    QWidget *window() override;
    com::HResult embed(QWidget *parent, const QRect &place) override;
    com::HResult property_pages(std::vector<com::Guid> &pages) override;
    com::HResult show_properties(QWidget *parent) override;

private:
    ControlClassInfo info_;
    com::Ref<com::EventSource> events_;
    // Declared last: the control goes first, before the source its events reach.
    com::DispatchTable table_;
    std::unique_ptr<ControlBase> control_;
};

// True on the thread of a running QApplication, the only place a control can
// make its window.
bool GuiReady();

// Class object of a control (or page) class T with a default constructor.
// Refuses with E_FAIL where no window can be made instead of aborting.
template <class T>
class ControlFactory final : public com::Object<com::ClassFactory> {
public:
    ControlFactory() : Object(Uncounted{}) {}

    com::HResult create_instance(com::Unknown *outer, const com::Guid &iid, void **out) override {
        if (!out) {
            return com::E_POINTER;
        }
        *out = nullptr;
        if (outer) {
            return com::CLASS_E_NOAGGREGATION;
        }
        if (!GuiReady()) {
            return com::E_FAIL;
        }
        com::Ref<T> object = com::make_object<T>();
        if (!object) {
            return com::E_OUTOFMEMORY;
        }
        return object->query_interface(iid, out);
    }
    com::HResult lock_server(bool lock) override {
        lock ? com::ModuleCount::lock() : com::ModuleCount::unlock();
        return com::S_OK;
    }
};

}  // namespace activex
