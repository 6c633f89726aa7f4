// The built module as hosts and the registration tool see it: its four
// exports, what registration writes, creation by programmatic id through the
// registry, the type library it serves, and its version information.
#include <gtest/gtest.h>

#include <QWidget>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "activex/control_interfaces.h"
#include "automation_support.h"
#include "com/activation.h"
#include "com/class_factory.h"
#include "com/connection_point.h"
#include "com/dispatch.h"
#include "com/type_info.h"
#include "com/registry.h"
#include "loaded_module.h"
#include "test_support/private_home.h"
#include "test_support/qt_application.h"
#include "qdr615control/automation_guids.h"

namespace {

using namespace qdr615::guids;

using module_test::Module;

// The private home is held for the whole process, alongside each fixture's own.
const test_support::PrivateHome kHome;

// Each test gets a fresh Module. ok() requires the handle and all five symbols, so SetUp stops the
// test with the dlerror() text when loading or any lookup fails.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(module_.ok()) << ::dlerror(); }

    Module module_;
    // home_.root() serves as a scratch folder in tests that need a file of their own.
    test_support::PrivateHome home_;
};

TEST_F(ModuleTest, RegistrationWritesBothClassesAndTheTypeLibraryAndRemovesThem) {
    ASSERT_EQ(module_.register_server(), com::S_OK);
    const com::Registry registry = com::Registry::per_user();
    // canonical() makes the path absolute and resolves links, and registration must store the
    // module under exactly that path.
    const std::string path = std::filesystem::canonical(QDR615_CONTROL_MODULE).string();

    const auto control = registry.find_class(CLSID_Qdr615Control);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->module_path, path);
    EXPECT_EQ(control->threading_model, "Apartment");
    EXPECT_EQ(control->misc_status, 131473u);
    EXPECT_EQ(control->toolbox_bitmap, 1u);
    EXPECT_EQ(control->user_type_name, "Qdr615 Control");
    const auto page = registry.find_class(CLSID_Qdr615PropPage);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->user_type_name, "Qdr615 Property Page");
    // Each programmatic id must map back to its class id.
    EXPECT_EQ(registry.class_of_progid("QDR615CONTROL.Qdr615Ctrl.1"), CLSID_Qdr615Control);
    EXPECT_EQ(registry.class_of_progid("QDR615CONTROL.Qdr615PropPage.1"), CLSID_Qdr615PropPage);
    const auto library = registry.find_type_library(LIBID_Qdr615ControlLib, 1, 0);
    ASSERT_TRUE(library);
    EXPECT_EQ(library->module_path, path);

    // Unregistering removes both classes, the programmatic id and the type library.
    ASSERT_EQ(module_.unregister_server(), com::S_OK);
    EXPECT_FALSE(registry.find_class(CLSID_Qdr615Control));
    EXPECT_FALSE(registry.find_class(CLSID_Qdr615PropPage));
    EXPECT_FALSE(registry.class_of_progid("QDR615CONTROL.Qdr615Ctrl.1"));
    EXPECT_FALSE(registry.find_type_library(LIBID_Qdr615ControlLib, 1, 0));
    // Registering again after removal works the same.
    EXPECT_EQ(module_.register_server(), com::S_OK);
    // Unregistering again leaves no entry behind for other tests.
    EXPECT_EQ(module_.unregister_server(), com::S_OK);
}

TEST_F(ModuleTest, UnwritableRegistryFailsOnTheTypeLibraryAndRegistersNoClass) {
    // The registry's folder cannot be made under a plain file, whoever runs this.
    const std::filesystem::path blocker = home_.root() / "not-a-folder";
    // The plain file sits where the registry's folder would have to be created, and XDG_DATA_HOME
    // is then pointed at it.
    std::ofstream(blocker) << "x";
    ::setenv("XDG_DATA_HOME", blocker.c_str(), 1);

    // Registration must report the type-library error, and neither class may be left registered
    // afterwards.
    EXPECT_EQ(module_.register_server(), com::SELFREG_E_TYPELIB);
    EXPECT_FALSE(com::Registry::per_user().find_class(CLSID_Qdr615Control));
    EXPECT_FALSE(com::Registry::per_user().find_class(CLSID_Qdr615PropPage));
}

TEST_F(ModuleTest, UnregisteringWithoutItsTypeLibraryLeavesTheClasses) {
    ASSERT_EQ(module_.register_server(), com::S_OK);
    com::Registry registry = com::Registry::per_user();
    // The library is removed straight through the registry, so the module's own unregister then
    // finds it missing.
    ASSERT_EQ(registry.unregister_type_library(LIBID_Qdr615ControlLib, 1, 0), com::S_OK);

    // That failure returns SELFREG_E_TYPELIB and leaves both class entries in place.
    EXPECT_EQ(module_.unregister_server(), com::SELFREG_E_TYPELIB);
    EXPECT_TRUE(registry.find_class(CLSID_Qdr615Control));
    EXPECT_TRUE(registry.find_class(CLSID_Qdr615PropPage));
}

TEST_F(ModuleTest, ClassObjectsExistForBothClassesOnly) {
    for (const com::Guid &clsid : {CLSID_Qdr615Control, CLSID_Qdr615PropPage}) {
        com::Ref<com::ClassFactory> factory;
        EXPECT_EQ(module_.get_class_object(&clsid, &com::IID_IClassFactory, factory.put_void()),
                  com::S_OK);
        EXPECT_TRUE(factory);
    }
    // The library id, the dispatch interface id and a default-constructed Guid are not classes the
    // module serves.
    for (const com::Guid &other : {LIBID_Qdr615ControlLib, DIID__DQdr615Control, com::Guid{}}) {
        // out starts as a non-null address, so the test can see the export clear it to nullptr on
        // failure.
        void *out = &home_;
        EXPECT_EQ(module_.get_class_object(&other, &com::IID_IClassFactory, &out),
                  com::CLASS_E_CLASSNOTAVAILABLE);
        EXPECT_EQ(out, nullptr);
    }
    // A null output pointer gives E_POINTER rather than a factory.
    EXPECT_EQ(module_.get_class_object(&CLSID_Qdr615Control, &com::IID_IClassFactory, nullptr),
              com::E_POINTER);
}

TEST_F(ModuleTest, CanUnloadOnlyWithoutLiveObjectsOrLocks) {
    com::Ref<com::ClassFactory> factory;
    ASSERT_EQ(
        module_.get_class_object(&CLSID_Qdr615Control, &com::IID_IClassFactory, factory.put_void()),
        com::S_OK);
    // Holding only the class factory still allows the module to unload.
    EXPECT_EQ(module_.can_unload_now(), com::S_OK);

    com::Ref<com::Dispatch> control;
    ASSERT_EQ(factory->create_instance(nullptr, com::IID_IDispatch, control.put_void()), com::S_OK);
    // A live instance blocks unloading until the last reference is released.
    EXPECT_EQ(module_.can_unload_now(), com::S_FALSE);
    control.reset();
    EXPECT_EQ(module_.can_unload_now(), com::S_OK);

    // lock_server(true) blocks unloading until the matching lock_server(false).
    factory->lock_server(true);
    EXPECT_EQ(module_.can_unload_now(), com::S_FALSE);
    factory->lock_server(false);
    EXPECT_EQ(module_.can_unload_now(), com::S_OK);
}

TEST_F(ModuleTest, HostCreatesTheControlAndItsPageByProgrammaticId) {
    ASSERT_EQ(module_.register_server(), com::S_OK);
    const com::Registry registry = com::Registry::per_user();

    com::HResult hr = com::E_FAIL;
    // create resolves the programmatic id through the registry, and hr receives the creation
    // result.
    auto control = com::create<com::Dispatch>(registry, "QDR615CONTROL.Qdr615Ctrl.1", &hr);
    ASSERT_EQ(hr, com::S_OK);
    ASSERT_TRUE(control);
    // A new control reports COM1 as its port.
    EXPECT_EQ(automation_test::GetValue(*control, "ComPort"), com::Variant::bstr(u"COM1"));
    EXPECT_TRUE(control.query<com::ConnectionPointContainer>());
    EXPECT_TRUE(control.query<activex::PersistState>());
    auto embedded = control.query<activex::EmbeddedControl>();
    ASSERT_TRUE(embedded);
    std::vector<com::Guid> pages;
    // property_pages fills the list with exactly one page class.
    ASSERT_EQ(embedded->property_pages(pages), com::S_OK);
    EXPECT_EQ(pages, std::vector<com::Guid>{CLSID_Qdr615PropPage});

    auto page = com::create<activex::PropertyPage>(registry, "QDR615CONTROL.Qdr615PropPage.1", &hr);
    ASSERT_EQ(hr, com::S_OK);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->caption(), "General");
}

TEST_F(ModuleTest, HostEmbedsTheControlWindowAsAChildAtItsPlace) {
    ASSERT_EQ(module_.register_server(), com::S_OK);
    auto control =
        com::create<com::Dispatch>(com::Registry::per_user(), "QDR615CONTROL.Qdr615Ctrl.1");
    ASSERT_TRUE(control);
    auto embedded = control.query<activex::EmbeddedControl>();
    ASSERT_TRUE(embedded);

    // panel is not owned by any smart pointer. Deleting it destroys the embedded window, which is
    // its Qt child.
    auto *panel = new QWidget;
    ASSERT_EQ(embedded->embed(panel, QRect(8, 8, 512, 256)), com::S_OK);
    ASSERT_NE(embedded->window(), nullptr);
    EXPECT_EQ(embedded->window()->parentWidget(), panel);
    EXPECT_EQ(embedded->window()->geometry(), QRect(8, 8, 512, 256));
    EXPECT_FALSE(embedded->window()->isHidden());

    // The host's panel goes first, taking the window with it; the control
    // then lives on without one and is released cleanly.
    delete panel;
    // Once the panel is gone, the control reports no window.
    EXPECT_EQ(embedded->window(), nullptr);
    // Embedding with a null parent fails.
    EXPECT_EQ(embedded->embed(nullptr, QRect()), com::E_FAIL);
    // Automation still answers while the control has no window.
    EXPECT_EQ(automation_test::GetValue(*control, "ComPort"), com::Variant::bstr(u"COM1"));
    embedded.reset();
    control.reset();
    // With both references dropped, no object keeps the module loaded.
    EXPECT_EQ(module_.can_unload_now(), com::S_OK);
}

TEST_F(ModuleTest, TypeInformationComesOnlyFromTheRegisteredLibrary) {
    ASSERT_EQ(module_.register_server(), com::S_OK);
    auto control = com::create<com::Dispatch>(com::Registry::per_user(), CLSID_Qdr615Control);
    ASSERT_TRUE(control);

    // count starts at 0, so only a successful call can make it 1.
    uint32_t count = 0;
    ASSERT_EQ(control->type_info_count(count), com::S_OK);
    EXPECT_EQ(count, 1u);
    std::shared_ptr<const com::TypeInfo> info;
    ASSERT_EQ(control->type_info(0, 0x0409, info), com::S_OK);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->desc().name, "_DQdr615Control");
    EXPECT_EQ(info->desc().guid, DIID__DQdr615Control);
    // Index 1 lies past the single type the control describes.
    EXPECT_EQ(control->type_info(1, 0x0409, info), com::TYPE_E_ELEMENTNOTFOUND);

    ASSERT_EQ(module_.unregister_server(), com::S_OK);
    // After unregistration the library can no longer be found through the registry, so the call
    // fails and info is cleared.
    EXPECT_EQ(control->type_info(0, 0x0409, info), com::TYPE_E_LIBNOTREGISTERED);
    EXPECT_FALSE(info);
}

TEST_F(ModuleTest, VersionInformationNamesFileAndProductVersions) {
    // version() returns a C string, which is copied into text before it is searched.
    const std::string text = module_.version();
    for (const char *line :
         {"FileVersion: 1.4.2.0\n", "ProductVersion: 1.0.0.0\n", "FileType: DLL\n",
          "InternalName: Qdr615Control.ocx\n", "OriginalFilename: Qdr615Control.ocx\n"}) {
        // Each expected entry includes its trailing newline, so the value must end exactly there.
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    EXPECT_NE(text.find("Language: 0409"), std::string::npos);
    EXPECT_NE(text.find("1252"), std::string::npos);
}

TEST_F(ModuleTest, HostsLoadItsTypeLibraryThroughTheExportAndLetItUnload) {
    ASSERT_EQ(module_.register_server(), com::S_OK);
    std::shared_ptr<const com::TypeLibrary> library;
    ASSERT_EQ(
        com::load_type_library(com::Registry::per_user(), LIBID_Qdr615ControlLib, 1, 0, library),
        com::S_OK);
    ASSERT_TRUE(library);
    EXPECT_EQ(library->desc().name, "Qdr615ControlLib");
    EXPECT_TRUE(library->type_info_of(DIID__DQdr615Control));
    // The object that carried it across the export is gone again.
    EXPECT_EQ(module_.can_unload_now(), com::S_OK);
}

// The module's dynamic symbol table holds its entry points and nothing of the
// code linked into it.
TEST(ModuleSymbols, DefinesExactlyItsEntryPoints) {
    // These are exactly six names, the four standard exports plus the type-library and version
    // functions.
    const std::set<std::string> entry_points = {"DllCanUnloadNow",     "DllGetClassObject",
                                                "DllGetTypeLibrary",   "DllRegisterServer",
                                                "DllUnregisterServer", "qdr615_control_version"};
    std::set<std::string> defined;
    // nm -D reads the dynamic symbol table, and --defined-only drops the imported, undefined
    // symbols. The module path is single-quoted for the shell.
    FILE *nm = ::popen("nm -D --defined-only --format=posix '" QDR615_CONTROL_MODULE "'", "r");
    ASSERT_NE(nm, nullptr);
    // posix format: "name type value size", one symbol a line.
    for (char name[512]; std::fscanf(nm, "%511s %*[^\n]", name) == 1;) {
        defined.insert(name);
    }
    // pclose returns nm's exit status. Zero rules out an nm failure that would otherwise look like
    // an empty symbol set.
    ASSERT_EQ(::pclose(nm), 0);
    // Set equality fails on a missing entry point and on any extra exported symbol.
    EXPECT_EQ(defined, entry_points);
}

}  // namespace
