#include <gtest/gtest.h>

#include <thread>

#include "com/registry.h"
#include "temp_home.h"

namespace {

using namespace com;
using com_test::folder_entries;
using com_test::read_file;
using com_test::TempHome;

const Guid kClassA{0x0A0A0A0A, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
const Guid kClassB{0x0B0B0B0B, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
const Guid kLib{0x0C0C0C0C, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

ClassEntry class_a() {
    return {kClassA, "/opt/mods/a.so", "Apartment", 131473, 1, "Control A"};
}

class RegistryTest : public ::testing::Test {
protected:
    TempHome home;
    Registry registry = Registry::per_user();
};

TEST_F(RegistryTest, LivesUnderTheDataHome) {
    EXPECT_EQ(registry.file(), home.registry_file());
    const std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(Registry::per_user_path(), "/home/someone/.local/share/qdr615/classes");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Registry::per_user_path(), "/home/someone/.local/share/qdr615/classes");
    ::setenv("HOME", old_home.c_str(), 1);
}

TEST_F(RegistryTest, RoundTripWritesOneFileAtomically) {
    ASSERT_EQ(registry.register_type_library({kLib, 1, 0, "/opt/mods/a.so", "LibA"}), S_OK);
    ASSERT_EQ(registry.register_class(class_a(), "MODS.A.1"), S_OK);
    ASSERT_EQ(registry.register_class({kClassB, "/opt/mods/a.so", "", 0, 0, "Page B"}), S_OK);

    EXPECT_EQ(folder_entries(home.folder()), std::vector<std::string>{"classes"})
        << "no temporary file may stay behind";
    const std::string text = read_file(home.registry_file());
    EXPECT_NE(text.find("class\t{0A0A0A0A-0001-0002-0102-030405060708}\t/opt/mods/a.so\t"
                        "Apartment\t131473\t1\tControl A\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("progid\tMODS.A.1\t{0A0A0A0A-0001-0002-0102-030405060708}\n"),
              std::string::npos);
    EXPECT_NE(text.find("typelib\t{0C0C0C0C-0001-0002-0102-030405060708}\t1.0\t/opt/mods/a.so\t"
                        "LibA\n"),
              std::string::npos);

    // A fresh reader sees exactly what was written.
    const Registry reader(home.registry_file());
    const auto a = reader.find_class(kClassA);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->module_path, "/opt/mods/a.so");
    EXPECT_EQ(a->threading_model, "Apartment");
    EXPECT_EQ(a->misc_status, 131473u);
    EXPECT_EQ(a->toolbox_bitmap, 1u);
    EXPECT_EQ(a->user_type_name, "Control A");
    EXPECT_EQ(reader.class_of_progid("MODS.A.1"), kClassA);
    EXPECT_EQ(reader.class_of_progid("mods.a.1"), kClassA);
    EXPECT_FALSE(reader.class_of_progid("MODS.A.2"));
    EXPECT_EQ(reader.find_class(kClassB)->user_type_name, "Page B");
    const auto lib = reader.find_type_library(kLib, 1, 0);
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->name, "LibA");
    EXPECT_FALSE(reader.find_type_library(kLib, 1, 1));
    EXPECT_FALSE(reader.find_type_library(kLib, 2, 0));
}

TEST_F(RegistryTest, RegisteringAgainReplacesInsteadOfDuplicating) {
    ASSERT_EQ(registry.register_class(class_a(), "MODS.A.1"), S_OK);
    ClassEntry moved = class_a();
    moved.module_path = "/usr/lib/a.so";
    ASSERT_EQ(registry.register_class(moved, "MODS.A.1"), S_OK);
    ASSERT_EQ(registry.register_progid("mods.a.1", kClassB), S_OK);  // same id, other case

    const std::string text = read_file(home.registry_file());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;  // header, class, progid
    EXPECT_EQ(registry.find_class(kClassA)->module_path, "/usr/lib/a.so");
    EXPECT_EQ(registry.class_of_progid("MODS.A.1"), kClassB);
}

TEST_F(RegistryTest, UnregisterRemovesTheClassAndItsProgIdsOnly) {
    ASSERT_EQ(registry.register_class(class_a(), "MODS.A.1"), S_OK);
    ASSERT_EQ(registry.register_progid("MODS.A", kClassA), S_OK);
    ASSERT_EQ(registry.register_class({kClassB, "/b.so", "", 0, 0, "B"}, "MODS.B.1"), S_OK);
    ASSERT_EQ(registry.register_type_library({kLib, 1, 0, "/b.so", "LibB"}), S_OK);

    EXPECT_EQ(registry.unregister_class(kClassA), S_OK);
    EXPECT_FALSE(registry.find_class(kClassA));
    EXPECT_FALSE(registry.class_of_progid("MODS.A.1"));
    EXPECT_FALSE(registry.class_of_progid("MODS.A"));
    EXPECT_TRUE(registry.find_class(kClassB));
    EXPECT_EQ(registry.progids_of(kClassB), std::vector<std::string>{"MODS.B.1"});
    EXPECT_EQ(registry.unregister_class(kClassA), S_OK) << "absent is not an error";

    EXPECT_EQ(registry.unregister_type_library(kLib, 2, 0), TYPE_E_LIBNOTREGISTERED);
    EXPECT_EQ(registry.unregister_type_library(kLib, 1, 0), S_OK);
    EXPECT_FALSE(registry.find_type_library(kLib, 1, 0));
    EXPECT_EQ(registry.unregister_type_library(kLib, 1, 0), TYPE_E_LIBNOTREGISTERED);
}

TEST_F(RegistryTest, RefusesEntriesItCannotWriteFaithfully) {
    struct Case {
        const char *name;
        ClassEntry entry;
        std::string progid;
    };
    const Case cases[] = {
        {"relative module", {kClassA, "mods/a.so", "", 0, 0, "A"}, ""},
        {"empty module", {kClassA, "", "", 0, 0, "A"}, ""},
        {"tab in name", {kClassA, "/a.so", "", 0, 0, "A\tB"}, ""},
        {"line break in path", {kClassA, "/a\n.so", "", 0, 0, "A"}, ""},
        {"line break in progid", class_a(), "A.1\nclass"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(registry.register_class(c.entry, c.progid), E_INVALIDARG);
    }
    EXPECT_EQ(registry.register_type_library({kLib, 1, 0, "lib.so", "L"}), E_INVALIDARG);
    EXPECT_EQ(registry.register_progid("", kClassA), E_INVALIDARG);
    EXPECT_FALSE(std::filesystem::exists(home.registry_file()));
}

TEST_F(RegistryTest, UnwritableFolderFailsAndChangesNothing) {
    ASSERT_EQ(registry.register_class(class_a(), "MODS.A.1"), S_OK);
    const std::string before = read_file(home.registry_file());
    std::filesystem::permissions(home.folder(), std::filesystem::perms::owner_exec |
                                                    std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::others_read |
                                                    std::filesystem::perms::others_exec);
    const int code = com_test::run_unprivileged([&] {
        Registry unprivileged(home.registry_file());
        int failures = 0;
        failures +=
            unprivileged.register_class({kClassB, "/b.so", "", 0, 0, "B"}, "B.1") != E_ACCESSDENIED;
        failures += unprivileged.unregister_class(kClassA) != E_ACCESSDENIED;
        failures +=
            unprivileged.register_type_library({kLib, 1, 0, "/b.so", "L"}) != E_ACCESSDENIED;
        failures += !unprivileged.find_class(kClassA).has_value();  // reading still works
        return failures;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read_file(home.registry_file()), before);
    EXPECT_EQ(folder_entries(home.folder()), std::vector<std::string>{"classes"});
}

TEST_F(RegistryTest, FolderBlockedByAFileFails) {
    std::filesystem::create_directories(home.root());
    { std::ofstream(home.folder()) << "not a folder"; }
    EXPECT_TRUE(failed(registry.register_class(class_a(), "MODS.A.1")));
    EXPECT_FALSE(registry.find_class(kClassA));
    EXPECT_EQ(read_file(home.folder()), "not a folder");
}

TEST_F(RegistryTest, IgnoresLinesThatDoNotParse) {
    std::filesystem::create_directories(home.folder());
    {
        std::ofstream out(home.registry_file());
        out << "# comment\n"
               "class\t{0A0A0A0A-0001-0002-0102-030405060708}\t/a.so\tApartment\t1\t2\tA\r\n"
               "class\t{nonsense}\t/b.so\t\t0\t0\tB\n"
               "class\t{0B0B0B0B-0001-0002-0102-030405060708}\trelative.so\t\t0\t0\tB\n"
               "class\t{0B0B0B0B-0001-0002-0102-030405060708}\t/b.so\t\tx\t0\tB\n"
               "class\t{0B0B0B0B-0001-0002-0102-030405060708}\t/b.so\t0\t0\tB\n"
               "typelib\t{0C0C0C0C-0001-0002-0102-030405060708}\t1\t/l.so\tL\n"
               "typelib\t{0C0C0C0C-0001-0002-0102-030405060708}\t1.70000\t/l.so\tL\n"
               "progid\t\t{0A0A0A0A-0001-0002-0102-030405060708}\n"
               "unknown\tline\n"
               "\n";
    }
    const auto a = registry.find_class(kClassA);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->user_type_name, "A") << "a CR line end is not part of the name";
    EXPECT_EQ(a->misc_status, 1u);
    EXPECT_FALSE(registry.find_class(kClassB));
    EXPECT_FALSE(registry.find_type_library(kLib, 1, 0));
    EXPECT_TRUE(registry.progids_of(kClassA).empty());
}

TEST_F(RegistryTest, ConcurrentRegistrationsLoseNothing) {
    constexpr int kPerThread = 20;
    auto worker = [&](std::uint32_t base) {
        Registry own(home.registry_file());
        for (int i = 0; i < kPerThread; ++i) {
            Guid clsid = kClassA;
            clsid.data1 = base + static_cast<std::uint32_t>(i);
            EXPECT_EQ(own.register_class({clsid, "/m.so", "", 0, 0, "X"}), S_OK);
        }
    };
    std::thread t1(worker, 0x1000), t2(worker, 0x2000);
    t1.join();
    t2.join();
    for (std::uint32_t base : {0x1000u, 0x2000u}) {
        for (int i = 0; i < kPerThread; ++i) {
            Guid clsid = kClassA;
            clsid.data1 = base + static_cast<std::uint32_t>(i);
            EXPECT_TRUE(registry.find_class(clsid)) << clsid.to_string();
        }
    }
}

}  // namespace
