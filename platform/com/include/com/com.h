// clang-format off
// Our component-object and Automation layer: everything a control module, a control and a
// host need. Plain C++20, no Qt. Namespace com; status codes, type codes and DISPIDs carry
// the numbers Automation hosts know.
//
// A control declares its dispatch table and type library
// ------------------------------------------------------
//   com::DispatchTable table;
//   table.add_property("Hold", 5, com::VT_BOOL,
//           [this](com::Args, com::Variant &out) { out = com::Variant::from_bool(hold()); return com::S_OK; },
//           [this](com::Args, const com::Variant &v) { set_hold(v.as_bool()); return com::S_OK; })
//        .add_indexed_property("VoltDiv", 17, com::VT_UI1, {"dwChan", com::VT_UI4}, get, put)
//        .add_method("Connect", 1, com::VT_BOOL, body);
// Accessors receive arguments already converted to the declared types (index values in
// natural order) and may return any integer-like variant: the layer converts it to the
// declared type. Wrong DISPIDs, counts and types are refused before an accessor runs.
// Derive the control from com::TableDispatch and fill table() in its constructor (or embed a
// DispatchTable and forward ids_of_names/invoke to it). Out-of-range numbers are refused with
// DISP_E_OVERFLOW, text that is no number with DISP_E_TYPEMISMATCH (numeric text converts in
// the invariant format, see com::change_type).
// BSTR text crosses to 8-bit strings with com::narrow / com::widen (UTF-8).
//
// The type library is data: fill a com::TypeLibraryDesc (name, guid, version, locale, flags,
// help string and file; TypeDescs for the dispinterfaces with PropertyDescs and FunctionDescs in
// declared order, and a coclass listing them with IMPLTYPEFLAG_FDEFAULT / FSOURCE), then
// com::TypeLibrary::build(desc). Hand TypeLibrary::type_info_of(dispinterface guid) to
// TableDispatch::set_type_info so type_info_count is 1. A host loads a registered library with
// com::load_type_library(registry, libid, major, minor, out).
//
// Events: embed com::EventSource (make_object<EventSource>(events_iid)), answer
// ConnectionPointContainer::find_connection_point with it, and call fire(dispid).
//
// A module implements its exports (com/module_exports.h)
// ------------------------------------------------------
//   static com::Ref<com::ClassFactory> factory = com::make_object<com::FactoryOf<MyCtrl>>();
//   extern "C" com::HResult DllGetClassObject(const com::Guid *clsid, const com::Guid *iid, void **out) {
//       if (*clsid != kMyClsid) { *out = nullptr; return com::CLASS_E_CLASSNOTAVAILABLE; }
//       return factory->query_interface(*iid, out);
//   }
//   extern "C" com::HResult DllCanUnloadNow() { return com::ModuleCount::can_unload() ? com::S_OK : com::S_FALSE; }
//   extern "C" com::HResult DllRegisterServer() {
//       auto reg = com::Registry::per_user();
//       auto path = com::module_path_of(reinterpret_cast<const void *>(&DllRegisterServer));
//       if (com::failed(reg.register_type_library({kLibid, 1, 0, path, "MyLib"})))
//           return com::SELFREG_E_TYPELIB;
//       if (com::failed(reg.register_class({kMyClsid, path, "Apartment", 0x20191, 1, "My Control"}, "MY.Ctrl.1")))
//           return com::SELFREG_E_CLASS;
//       return com::S_OK;
//   }
//   DllUnregisterServer: unregister_type_library, then unregister_class per class.
//   extern "C" com::HResult DllGetTypeLibrary(const com::Guid *libid, const com::Guid *iid, void **out) {
//       return com::serve_type_library(libid, iid, out, my_type_library());
//   }
// Register a built module with:  qdr615-regsvr /abs/path/MyModule.so   (-u to unregister)
//
// A host creates an object and sinks its events
// ---------------------------------------------
//   auto reg = com::Registry::per_user();
//   com::Ref<com::Dispatch> ctrl = com::create<com::Dispatch>(reg, "MY.Ctrl.1");   // or by clsid
//   com::Variant v;
//   com::get_property(*ctrl, 3, v);                                    // by DISPID
//   com::put_property(*ctrl, 17, com::Variant::ui1(4), std::array{com::Variant::ui4(1)});
//   com::call_method(*ctrl, 1, &v);
//   auto sink = com::make_object<com::EventSink>(kEventsIid);
//   sink->on(1, [](const com::DispParams &) { /* SettingsChanged */ });
//   com::Ref<com::ConnectionPoint> point;
//   ctrl.query<com::ConnectionPointContainer>()->find_connection_point(kEventsIid, point);
//   std::uint32_t cookie; point->advise(sink.get(), cookie);  ...  point->unadvise(cookie);
// clang-format on
#pragma once

#include "com/activation.h"
#include "com/class_factory.h"
#include "com/connection_point.h"
#include "com/dispatch.h"
#include "com/dispatch_table.h"
#include "com/event_sink.h"
#include "com/guid.h"
#include "com/hresult.h"
#include "com/object.h"
#include "com/persist.h"
#include "com/registry.h"
#include "com/type_info.h"
#include "com/type_library_object.h"
#include "com/unknown.h"
#include "com/variant.h"
