// Creating objects through the registry from a real module loaded by path.
#include <dlfcn.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <fstream>

#include "com/module_exports.h"
#include "com/type_library_object.h"
#include "test_support/file_text.h"
#include "test_support/private_home.h"
#include "test_support/unprivileged.h"
#include "test_component.h"

namespace {

using namespace com;
using namespace com_test;
using test_support::folder_entries;
using test_support::PrivateHome;

// Loads the test module as soon as it is constructed and looks up its four exports. handle is
// declared first, so it is already set when the later initialisers call symbol; moving it below
// them would look every symbol up in a null handle. RTLD_NOW resolves all symbols at load, and
// RTLD_LOCAL keeps them out of the global namespace.
struct ModuleExports {
    void *handle = ::dlopen(COM_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
    RegisterServerFn register_server = symbol<RegisterServerFn>("DllRegisterServer");
    RegisterServerFn unregister_server = symbol<RegisterServerFn>("DllUnregisterServer");
    CanUnloadNowFn can_unload_now = symbol<CanUnloadNowFn>("DllCanUnloadNow");
    GetClassObjectFn get_class_object = symbol<GetClassObjectFn>("DllGetClassObject");

    template <class Fn>
    Fn symbol(const char *name) {
        // If the load failed, every pointer stays null instead of calling dlsym on a null handle,
        // so SetUp can report the loader's own message.
        return handle ? reinterpret_cast<Fn>(::dlsym(handle, name)) : nullptr;
    }
};

// Each test gets its own PrivateHome, a freshly loaded module and a per-user registry. Members
// initialise in declaration order, so home exists before module loads and before
// Registry::per_user() runs.
class ActivationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, so no test calls through a null export.
        ASSERT_TRUE(module.handle) << ::dlerror();
        ASSERT_TRUE(module.register_server && module.unregister_server && module.can_unload_now &&
                    module.get_class_object);
    }
    // Every object, factory and connection point from the module is released inside the test body,
    // which ends before this runs. Their code lives in the module, so none of them can be used
    // after dlclose.
    void TearDown() override {
        if (module.handle)
            ::dlclose(module.handle);
    }

    PrivateHome home;
    ModuleExports module;
    Registry registry = Registry::per_user();
};

TEST_F(ActivationTest, RegisterCreateByProgIdThenUnregister) {
    // Registration writes the class, its ProgID and its type library into the registry; the checks
    // below read each one back.
    ASSERT_EQ(module.register_server(), S_OK);
    const auto entry = registry.find_class(kClsid);
    ASSERT_TRUE(entry);
    char resolved[PATH_MAX];
    // The registry stores the module's resolved absolute path, so the expected value goes through
    // realpath as well.
    ASSERT_TRUE(::realpath(COM_TEST_MODULE, resolved));
    EXPECT_EQ(entry->module_path, resolved);
    EXPECT_EQ(entry->threading_model, "Apartment");
    EXPECT_EQ(registry.class_of_progid(kProgId), kClsid);

    HResult hr = E_FAIL;
    // Creation by ProgID first maps the name to kClsid, then loads the module from the registered
    // path and asks its factory for an object.
    Ref<Dispatch> gadget = create<Dispatch>(registry, kProgId, &hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_TRUE(gadget);
    // Driven only by name and DISPID.
    const DispId label = id_of_name(*gadget, "label");
    ASSERT_EQ(label, kLabel);
    ASSERT_EQ(put_property(*gadget, label, Variant::bstr(u"COM7")), S_OK);
    Variant value;
    ASSERT_EQ(get_property(*gadget, label, value), S_OK);
    EXPECT_EQ(value, Variant::bstr(u"COM7"));

    // Its events reach a sink of this process.
    int fired = 0;
    auto sink = make_object<EventSink>(kEventsIid);
    sink->on(kChanged, [&](const DispParams &) { ++fired; });
    Ref<ConnectionPoint> point;
    // The gadget's connection-point container finds the point for kEventsIid, and advise hands
    // back the cookie that unadvise needs later.
    ASSERT_EQ(gadget.query<ConnectionPointContainer>()->find_connection_point(kEventsIid, point),
              S_OK);
    std::uint32_t cookie = 0;
    ASSERT_EQ(point->advise(sink.get(), cookie), S_OK);
    // Calling Ping raises Changed exactly once, so fired must be 1.
    call_method(*gadget, kPing);
    EXPECT_EQ(fired, 1);
    // The sink is detached and both references are dropped before unregistering, so nothing from
    // the module outlives its registration.
    point->unadvise(cookie);
    point.reset();
    gadget.reset();

    ASSERT_EQ(module.unregister_server(), S_OK);
    EXPECT_FALSE(registry.find_class(kClsid));
    // Once unregistered, an unknown ProgID fails with CO_E_CLASSSTRING, because the name cannot be
    // mapped. An unknown CLSID fails with REGDB_E_CLASSNOTREG instead.
    EXPECT_EQ(create<Dispatch>(registry, kProgId, &hr), Ref<Dispatch>());
    EXPECT_EQ(hr, CO_E_CLASSSTRING);
    EXPECT_EQ(create<Dispatch>(registry, kClsid, &hr), Ref<Dispatch>());
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
    // Nothing left to remove: the type-library step fails first.
    EXPECT_EQ(module.unregister_server(), SELFREG_E_TYPELIB);
}

// The module may unload only when no object is alive and no lock_server lock is held. Registration
// alone leaves it unloadable.
TEST_F(ActivationTest, CanUnloadOnlyWithoutLiveObjectsOrLocks) {
    ASSERT_EQ(module.register_server(), S_OK);
    EXPECT_EQ(module.can_unload_now(), S_OK) << "factories alone do not hold the module";

    Ref<Unknown> object = create<Unknown>(registry, kClsid);
    ASSERT_TRUE(object);
    // The query adds a second reference to the same object. Releasing one reference still leaves
    // the module held, until the other is released too.
    Ref<Dispatch> second = object.query<Dispatch>();
    EXPECT_EQ(module.can_unload_now(), S_FALSE);
    object.reset();
    EXPECT_EQ(module.can_unload_now(), S_FALSE) << "one reference is still out";
    second.reset();
    EXPECT_EQ(module.can_unload_now(), S_OK);

    Ref<ClassFactory> factory;
    ASSERT_EQ(module.get_class_object(&kClsid, &IID_IClassFactory, factory.put_void()), S_OK);
    // A factory reference does not hold the module, but lock_server(true) does, until a matching
    // lock_server(false).
    factory->lock_server(true);
    EXPECT_EQ(module.can_unload_now(), S_FALSE);
    factory->lock_server(false);
    EXPECT_EQ(module.can_unload_now(), S_OK);
}

TEST_F(ActivationTest, ClassObjectRefusals) {
    // out is preset to a non-null value, so the test can see that a refusal writes null rather
    // than leaving the slot alone.
    void *out = reinterpret_cast<void *>(1);
    // kLibId names the type library, not a class, so the module has no class object for it.
    EXPECT_EQ(module.get_class_object(&kLibId, &IID_IClassFactory, &out),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);

    Ref<ClassFactory> factory;
    ASSERT_EQ(module.get_class_object(&kClsid, &IID_IClassFactory, factory.put_void()), S_OK);
    Ref<Gadget> outer = make_object<Gadget>();
    out = reinterpret_cast<void *>(1);
    // Any non-null outer means aggregation, which the factory refuses.
    EXPECT_EQ(factory->create_instance(static_cast<Dispatch *>(outer.get()), IID_IUnknown, &out),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    // Without aggregation, creation still fails when the requested interface is one the object
    // does not answer.
    EXPECT_EQ(factory->create_instance(nullptr, IID_IClassFactory, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(module.can_unload_now(), S_OK) << "a refused creation leaves no object behind";
}

TEST_F(ActivationTest, ModulesLoadOnlyFromTheirRegisteredAbsolutePath) {
    HResult hr = S_OK;
    // The class is registered by hand with a path where no file exists. Creation must then fail at
    // loading, not fall back to the test module.
    ASSERT_EQ(registry.register_class({kClsid, "/nonexistent/gadget.so", "", 0, 0, "G"}, kProgId),
              S_OK);
    EXPECT_FALSE(create<Dispatch>(registry, kProgId, &hr));
    EXPECT_EQ(hr, CO_E_DLLNOTFOUND);

    // A registered file that is no module at all.
    const auto not_a_module = home.root() / "fake.so";
    { std::ofstream(not_a_module) << "text"; }
    // A plain text file passes the path lookup but cannot be loaded, and that is also reported as
    // CO_E_DLLNOTFOUND.
    ASSERT_EQ(registry.register_class({kClsid, not_a_module.string(), "", 0, 0, "G"}), S_OK);
    EXPECT_FALSE(create<Dispatch>(registry, kClsid, &hr));
    EXPECT_EQ(hr, CO_E_DLLNOTFOUND);
}

TEST_F(ActivationTest, LoadsTheRegisteredTypeLibraryByIdAndVersion) {
    std::shared_ptr<const TypeLibrary> library;
    // A library is found by id and major/minor version. Before registration nothing matches.
    EXPECT_EQ(load_type_library(registry, kLibId, 1, 0, library), TYPE_E_LIBNOTREGISTERED);
    ASSERT_EQ(module.register_server(), S_OK);
    ASSERT_EQ(load_type_library(registry, kLibId, 1, 0, library), S_OK);
    ASSERT_TRUE(library);
    EXPECT_EQ(library->desc().name, "GadgetLib");
    EXPECT_EQ(library->desc().help_file, "Gadget.hlp");
    // A version that is not registered fails and also clears the out pointer.
    EXPECT_EQ(load_type_library(registry, kLibId, 2, 0, library), TYPE_E_LIBNOTREGISTERED);
    EXPECT_FALSE(library);

    // Registered under a version the module does not serve: refused, not mislabelled.
    ASSERT_EQ(registry.register_type_library(
                  {kLibId, 1, 1, registry.find_class(kClsid)->module_path, "GadgetLib"}),
              S_OK);
    EXPECT_EQ(load_type_library(registry, kLibId, 1, 1, library), TYPE_E_LIBNOTREGISTERED);
}

TEST_F(ActivationTest, UnwritableRegistryRegistersNoClass) {
    std::filesystem::create_directories(home.registry_folder());
    // The registry folder is left readable and searchable but not writable, so registration cannot
    // write its entries.
    std::filesystem::permissions(home.registry_folder(), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_exec |
                                                             std::filesystem::perms::others_read |
                                                             std::filesystem::perms::others_exec);
    // The lambda returns 0 only when register_server fails at the type-library step. The checks
    // below then require that no class, no ProgID and no file was left behind.
    const int code = test_support::run_unprivileged([&] {
        const HResult hr = module.register_server();
        return hr == SELFREG_E_TYPELIB ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(registry.find_class(kClsid));
    EXPECT_FALSE(registry.class_of_progid(kProgId));
    EXPECT_TRUE(folder_entries(home.registry_folder()).empty());
}

TEST_F(ActivationTest, AFailureNamesTheModuleAndTheLoadersReason) {
    const std::string missing = (home.root() / "gone" / "module.so").string();
    const std::string not_a_module = (home.root() / "text.so").string();
    // 256 bytes are enough to be read as a file header, so the loader rejects it for its content
    // rather than its size.
    std::ofstream(not_a_module) << std::string(256, 'x');  // long enough to be read as a header
    const std::string fifo = (home.root() / "fifo.so").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // opening it to read would wait for ever
    const std::string cut_short = (home.root() / "cut.so").string();
    {
        // The first 5000 bytes of the real module give a file with a valid start but a missing
        // rest.
        std::ifstream whole(COM_TEST_MODULE, std::ios::binary);
        std::string head(5000, '\0');
        whole.read(head.data(), static_cast<std::streamsize>(head.size()));
        std::ofstream(cut_short, std::ios::binary) << head;
    }
    const std::string empty = (home.root() / "empty.so").string();
    std::ofstream{empty};
    struct Case {
        const char *name;
        std::string module;  // registered for the class; empty: not registered
        HResult expected;
        std::string reason_part;
    };
    const Case cases[] = {
        {"not registered", "", REGDB_E_CLASSNOTREG, "is not registered"},
        {"missing module", missing, CO_E_DLLNOTFOUND, "No such file or directory"},
        {"not a module", not_a_module, CO_E_DLLNOTFOUND, "ELF"},
        {"a FIFO", fifo, CO_E_DLLNOTFOUND, "not a regular file"},
        {"a module cut short", cut_short, CO_E_DLLNOTFOUND, "cut short"},
        {"an empty file", empty, CO_E_DLLNOTFOUND, "too short"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The class is unregistered at the start of each case. This succeeds even when nothing is
        // registered, as in the first case.
        ASSERT_EQ(registry.unregister_class(kClsid), S_OK);
        if (!c.module.empty()) {
            ASSERT_EQ(registry.register_class({kClsid, c.module, "Apartment", 0, 0, "G"}), S_OK);
        }
        HResult hr = S_OK;
        EXPECT_FALSE(create<Dispatch>(registry, kClsid, &hr));
        EXPECT_EQ(hr, c.expected);
        const ActivationFailure &failure = last_activation_failure();
        // The failure records the registered path, which is empty in the not-registered case. The
        // reason text carries only the loader's explanation.
        EXPECT_EQ(failure.module_path, c.module);
        EXPECT_NE(failure.reason.find(c.reason_part), std::string::npos) << failure.reason;
        EXPECT_FALSE(failure.reason.starts_with("/")) << "the path is not repeated in the reason";
    }
    // A success leaves no failure behind.
    ASSERT_EQ(module.register_server(), S_OK);
    HResult hr = E_FAIL;
    EXPECT_TRUE(create<Dispatch>(registry, kClsid, &hr));
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(last_activation_failure().module_path.empty());
    EXPECT_TRUE(last_activation_failure().reason.empty());
}

// What a module's DllGetTypeLibrary hands out: its own library only, as a counted object that
// answers only its interface; every refusal leaves the out slot null.
TEST(ServeTypeLibrary, HandsOutACountedObjectOnlyForItsLibraryAndInterface) {
    const std::shared_ptr<const TypeLibrary> library = gadget_type_library();
    ASSERT_TRUE(library);
    // Every count starts at zero, so any count seen later comes from the served object.
    ASSERT_TRUE(ModuleCount::can_unload());
    Ref<TypeLibraryObject> served;
    ASSERT_EQ(serve_type_library(&kLibId, &TypeLibraryObject::iid, served.put_void(), library),
              S_OK);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->library(), library);
    // The served object holds the module count until its last reference is released.
    EXPECT_FALSE(ModuleCount::can_unload());
    served.reset();
    EXPECT_TRUE(ModuleCount::can_unload());

    // An id that differs from kLibId, used for the wrong-library refusal.
    const Guid other_libid{0x1, 0x2, 0x3, {}};
    const struct {
        const char *what;
        const Guid *libid;
        const Guid *iid;
        std::shared_ptr<const TypeLibrary> library;
        HResult expected;
    } refusals[] = {
        {"another library", &other_libid, &TypeLibraryObject::iid, library,
         TYPE_E_LIBNOTREGISTERED},
        {"no library in the module", &kLibId, &TypeLibraryObject::iid, nullptr,
         TYPE_E_LIBNOTREGISTERED},
        {"another interface", &kLibId, &IID_IClassFactory, library, E_NOINTERFACE},
        {"no library id", nullptr, &TypeLibraryObject::iid, library, E_POINTER},
        {"no interface id", &kLibId, nullptr, library, E_POINTER},
    };
    for (const auto &refusal : refusals) {
        // out starts as a non-null pointer, so each refusal must visibly null it.
        void *out = &served;
        EXPECT_EQ(serve_type_library(refusal.libid, refusal.iid, &out, refusal.library),
                  refusal.expected)
            << refusal.what;
        EXPECT_EQ(out, nullptr) << refusal.what;
    }
    // A null out slot is refused, and the closing check confirms that no refusal left a count
    // behind.
    EXPECT_EQ(serve_type_library(&kLibId, &TypeLibraryObject::iid, nullptr, library), E_POINTER);
    EXPECT_TRUE(ModuleCount::can_unload());
}

}  // namespace
