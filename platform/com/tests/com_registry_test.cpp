/*
 * Exercises com::Registry, a per-user text file mapping class ids, programmatic ids and type
 * libraries to module paths, with lookups that fall back to the folders of XDG_DATA_DIRS. Each
 * test gets a PrivateHome, and per_user() resolves into it, so the file starts absent. The tests
 * cover the tab-separated line format, whole-file writes that keep lines the registry does not
 * own, and malformed lines being ignored on read. They also cover failures with the expected
 * HRESULT that change nothing, and the order in which lookup files are asked. Some cases fork or
 * drop privileges so that permission checks and blocking opens are seen in another process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "com/registry.h"
#include "test_support/file_text.h"
#include "test_support/private_home.h"
#include "test_support/unprivileged.h"
#include "test_support/without_account.h"

namespace {

using namespace com;
using test_support::folder_entries;
using test_support::PrivateHome;
using test_support::read_text;

// The three ids differ only in data1, so their text forms differ only in the first group.
const Guid kClassA{0x0A0A0A0A, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
const Guid kClassB{0x0B0B0B0B, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
const Guid kLib{0x0C0C0C0C, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

ClassEntry class_a() {
    // In order: id, module path, threading model, misc status, toolbox bitmap and user type name,
    // as the round trip below checks.
    return {kClassA, "/opt/mods/a.so", "Apartment", 131473, 1, "Control A"};
}

class RegistryTest : public ::testing::Test {
protected:
    PrivateHome home;
    // Members initialise in declaration order, so home is set up before per_user() reads the
    // environment.
    Registry registry = Registry::per_user();
};

TEST_F(RegistryTest, LivesUnderTheDataHome) {
    EXPECT_EQ(registry.file(), home.registry_file());
    // HOME is restored afterwards because later tests in the process read it; XDG_DATA_HOME is
    // left unset.
    const std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", "/home/someone", 1);
    // A relative XDG_DATA_HOME is ignored and the path falls back to HOME/.local/share; unsetting
    // it gives the same answer.
    EXPECT_EQ(Registry::per_user_path(), "/home/someone/.local/share/qdr615/classes");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Registry::per_user_path(), "/home/someone/.local/share/qdr615/classes");
    ::setenv("HOME", old_home.c_str(), 1);
}

TEST_F(RegistryTest, RoundTripWritesOneFileAtomically) {
    // Each of the three calls rewrites the one file, and after all three only "classes" may be in
    // the folder.
    ASSERT_EQ(registry.register_type_library({kLib, 1, 0, "/opt/mods/a.so", "LibA"}), S_OK);
    ASSERT_EQ(registry.register_class(class_a(), "MODS.A.1"), S_OK);
    ASSERT_EQ(registry.register_class({kClassB, "/opt/mods/a.so", "", 0, 0, "Page B"}), S_OK);

    EXPECT_EQ(folder_entries(home.registry_folder()), std::vector<std::string>{"classes"})
        << "no temporary file may stay behind";
    const std::string text = read_text(home.registry_file());
    // Each record is one tab-separated line: the kind, the braced upper-case id, then the entry's
    // fields in order. A type library's version is written as major.minor.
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
    // Programmatic ids match without regard to case.
    EXPECT_EQ(reader.class_of_progid("mods.a.1"), kClassA);
    EXPECT_FALSE(reader.class_of_progid("MODS.A.2"));
    EXPECT_EQ(reader.find_class(kClassB)->user_type_name, "Page B");
    const auto lib = reader.find_type_library(kLib, 1, 0);
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->name, "LibA");
    // A library lookup needs the exact major and minor version, so both 1.1 and 2.0 miss.
    EXPECT_FALSE(reader.find_type_library(kLib, 1, 1));
    EXPECT_FALSE(reader.find_type_library(kLib, 2, 0));
}

TEST_F(RegistryTest, RegisteringAgainReplacesInsteadOfDuplicating) {
    ASSERT_EQ(registry.register_class(class_a(), "MODS.A.1"), S_OK);
    ClassEntry moved = class_a();
    moved.module_path = "/usr/lib/a.so";
    ASSERT_EQ(registry.register_class(moved, "MODS.A.1"), S_OK);
    // The same id in other case replaces the old mapping instead of adding a second progid line.
    ASSERT_EQ(registry.register_progid("mods.a.1", kClassB), S_OK);  // same id, other case

    const std::string text = read_text(home.registry_file());
    // Two class registrations and a remapping leave three lines, so both the class line and the
    // progid line were replaced, not appended.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;  // header, class, progid
    EXPECT_EQ(registry.find_class(kClassA)->module_path, "/usr/lib/a.so");
    EXPECT_EQ(registry.class_of_progid("MODS.A.1"), kClassB);
}

TEST_F(RegistryTest, UnregisterRemovesTheClassAndItsProgIdsOnly) {
    ASSERT_EQ(registry.register_class(class_a(), "MODS.A.1"), S_OK);
    ASSERT_EQ(registry.register_progid("MODS.A", kClassA), S_OK);
    ASSERT_EQ(registry.register_class({kClassB, "/b.so", "", 0, 0, "B"}, "MODS.B.1"), S_OK);
    ASSERT_EQ(registry.register_type_library({kLib, 1, 0, "/b.so", "LibB"}), S_OK);

    // Removing A takes both of its progids but leaves B's class, B's progid and the library.
    EXPECT_EQ(registry.unregister_class(kClassA), S_OK);
    EXPECT_FALSE(registry.find_class(kClassA));
    EXPECT_FALSE(registry.class_of_progid("MODS.A.1"));
    EXPECT_FALSE(registry.class_of_progid("MODS.A"));
    EXPECT_TRUE(registry.find_class(kClassB));
    EXPECT_EQ(registry.progids_of(kClassB), std::vector<std::string>{"MODS.B.1"});
    EXPECT_EQ(registry.unregister_class(kClassA), S_OK) << "absent is not an error";

    // Unlike classes, an absent library is an error, both for an unknown version and after
    // removal.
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
    // Each case would either break the line format with a tab or line break, or name a module that
    // is not absolute. All must be refused before anything is written.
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
    // No case wrote anything, so the file was never created.
    EXPECT_FALSE(std::filesystem::exists(home.registry_file()));
}

TEST_F(RegistryTest, UnwritableFolderFailsAndChangesNothing) {
    ASSERT_EQ(registry.register_class(class_a(), "MODS.A.1"), S_OK);
    const std::string before = read_text(home.registry_file());
    // Without owner write, no file can be created or renamed in the folder.
    std::filesystem::permissions(home.registry_folder(), std::filesystem::perms::owner_exec |
                                                             std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::others_read |
                                                             std::filesystem::perms::others_exec);
    // Permission bits do not bind root, so this runs unprivileged. The lambda counts wrong
    // results, and 0 is expected.
    const int code = test_support::run_unprivileged([&] {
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
    EXPECT_EQ(read_text(home.registry_file()), before);
    // Neither the file nor the folder changed, so there was no partial write and no leftover
    // temporary file.
    EXPECT_EQ(folder_entries(home.registry_folder()), std::vector<std::string>{"classes"});
}

TEST_F(RegistryTest, FolderBlockedByAFileFails) {
    std::filesystem::create_directories(home.data());
    { std::ofstream(home.registry_folder()) << "not a folder"; }
    // A regular file stands where the folder must go; any failure code is accepted.
    EXPECT_TRUE(failed(registry.register_class(class_a(), "MODS.A.1")));
    EXPECT_FALSE(registry.find_class(kClassA));
    // The blocking file keeps its content.
    EXPECT_EQ(read_text(home.registry_folder()), "not a folder");
}

TEST_F(RegistryTest, IgnoresLinesThatDoNotParse) {
    std::filesystem::create_directories(home.registry_folder());
    {
        std::ofstream out(home.registry_file());
        // Only the first line is valid. The others fail one check each: a bad id, a relative
        // module, a non-numeric misc status, a missing field, a version with no minor part, the
        // version 1.70000, an empty progid and an unknown kind.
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
    // Every B line was rejected, so B is absent rather than taken from any of them.
    EXPECT_FALSE(registry.find_class(kClassB));
    EXPECT_FALSE(registry.find_type_library(kLib, 1, 0));
    EXPECT_TRUE(registry.progids_of(kClassA).empty());
}

TEST_F(RegistryTest, ConcurrentRegistrationsLoseNothing) {
    // Two threads each register 20 ids through their own Registry on the same file. All 40 must be
    // found afterwards, so writers must not overwrite each other's additions.
    constexpr int kPerThread = 20;
    auto worker = [&](std::uint32_t base) {
        Registry own(home.registry_file());
        for (int i = 0; i < kPerThread; ++i) {
            Guid clsid = kClassA;
            // One thread uses 0x1000+i and the other 0x2000+i, so the two sets never overlap.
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

namespace {

// The registry's own lines for class A, in the file's format.
const std::string kLineA =
    "class\t{0A0A0A0A-0001-0002-0102-030405060708}\t/opt/mods/a.so\t"
    "Apartment\t131473\t1\tControl A\n";
// The progid line for A, spelt as registered in upper case.
const std::string kProgIdA = "progid\tMODS.A.1\t{0A0A0A0A-0001-0002-0102-030405060708}\n";

void write_file(const std::filesystem::path &file, const std::string &text) {
    std::filesystem::create_directories(file.parent_path());
    // Binary mode writes the text byte for byte, so CR line ends and a missing final line end
    // reach the file as given.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

TEST_F(RegistryTest, RegistrationChangesOnlyItsOwnLines) {
    // Lines of others, in the order their writers left them, mixed with an older entry of A.
    const std::string comment = "# my notes: keep this line\n";
    const std::string relative =
        "class\t{0B0B0B0B-0001-0002-0102-030405060708}\trelative/b.so\t\t0\t0\tB\n";
    const std::string extra_field =
        "class\t{0D0D0D0D-0001-0002-0102-030405060708}\t/d.so\tBoth\t0\t0\tD\tnew-field\n";
    const std::string other_progid = "progid\tOTHER.1\t{0B0B0B0B-0001-0002-0102-030405060708}\n";
    const std::string unknown = "future-kind\tsomething\r\n";
    const std::string old_a =
        "class\t{0A0A0A0A-0001-0002-0102-030405060708}\t/old/a.so\t\t0\t0\tOld A\n";
    const std::string old_progid = "progid\tmods.a.1\t{0A0A0A0A-0001-0002-0102-030405060708}\n";
    // A's old class line and its lower-case progid are interleaved with lines the registry does
    // not own.
    write_file(home.registry_file(), comment + old_a + relative + "\n" + old_progid + extra_field +
                                         other_progid + unknown);
    // Everything except A's two old lines, in their original order, including the blank line and
    // the CR line end.
    const std::string others = comment + relative + "\n" + extra_field + other_progid + unknown;

    ASSERT_EQ(registry.register_class(class_a(), "MODS.A.1"), S_OK);
    // A's new lines go at the end. The other lines are kept byte for byte, even those that would
    // not parse, such as the relative module or the extra field.
    EXPECT_EQ(read_text(home.registry_file()), others + kLineA + kProgIdA);
    EXPECT_EQ(registry.find_class(kClassA)->module_path, "/opt/mods/a.so");

    ASSERT_EQ(registry.unregister_class(kClassA), S_OK);
    // Unregistering removes only A's lines and leaves the others exactly as they were.
    EXPECT_EQ(read_text(home.registry_file()), others);
}

TEST_F(RegistryTest, ALastLineWithoutLineEndStaysWhole) {
    write_file(home.registry_file(), "# no line end");
    ASSERT_EQ(registry.register_class(class_a()), S_OK);
    // A line end is added to the unterminated last line before appending, so the comment does not
    // merge with the class line.
    EXPECT_EQ(read_text(home.registry_file()), "# no line end\n" + kLineA);
}

TEST_F(RegistryTest, ASymlinkedRegistryIsWrittenThrough) {
    const std::filesystem::path real = home.data() / "elsewhere" / "classes";
    write_file(real, "# kept\n");
    std::filesystem::create_directories(home.registry_folder());
    // The relative link resolves against the registry folder to a file in a sibling folder.
    std::filesystem::create_symlink("../elsewhere/classes", home.registry_file());

    ASSERT_EQ(registry.register_class(class_a()), S_OK);
    // The write goes to the link's target: the link survives, and no temporary file is left next
    // to the target.
    EXPECT_TRUE(std::filesystem::is_symlink(home.registry_file()));
    EXPECT_EQ(read_text(real), "# kept\n" + kLineA);
    EXPECT_EQ(folder_entries(real.parent_path()), std::vector<std::string>{"classes"});
    EXPECT_EQ(registry.find_class(kClassA)->module_path, "/opt/mods/a.so");
}

TEST_F(RegistryTest, TheLastEntryForAnIdWins) {
    // For each kind, a later valid line overrides an earlier one with the same key. MODS.A first
    // names B, then names A in lower case.
    write_file(home.registry_file(),
               "class\t{0A0A0A0A-0001-0002-0102-030405060708}\t/first.so\t\t0\t0\tA\n"
               "progid\tMODS.A\t{0B0B0B0B-0001-0002-0102-030405060708}\n"
               "typelib\t{0C0C0C0C-0001-0002-0102-030405060708}\t1.0\t/first.so\tL\n"
               "class\t{0A0A0A0A-0001-0002-0102-030405060708}\t/second.so\t\t0\t0\tA\n"
               "progid\tmods.a\t{0A0A0A0A-0001-0002-0102-030405060708}\n"
               "typelib\t{0C0C0C0C-0001-0002-0102-030405060708}\t1.0\t/second.so\tL\n"
               "class\t{0A0A0A0A-0001-0002-0102-030405060708}\tbroken.so\t\t0\t0\tA\n");
    EXPECT_EQ(registry.find_class(kClassA)->module_path, "/second.so")
        << "a later line that does not parse does not count";
    EXPECT_EQ(registry.class_of_progid("MODS.A"), kClassA);
    EXPECT_EQ(registry.find_type_library(kLib, 1, 0)->module_path, "/second.so");
}

TEST_F(RegistryTest, AnAbsurdlyLargeFileIsRefused) {
    // Sparse: costs no disk, and a reader that takes it whole spends seconds and memory on it.
    write_file(home.registry_file(), kLineA);
    // 64 shifted left by 20 is 64 MiB.
    constexpr std::uintmax_t kAbsurd = 64u << 20;  // far above any real registry
    // resize_file extends the file with zeros after A's line, so A's text is still at the start;
    // the lookup must fail instead of reading it.
    std::filesystem::resize_file(home.registry_file(), kAbsurd);
    EXPECT_FALSE(registry.find_class(kClassA));
    EXPECT_TRUE(failed(registry.register_class({kClassB, "/b.so", "", 0, 0, "B"})));
    EXPECT_EQ(std::filesystem::file_size(home.registry_file()), kAbsurd)
        << "a file it cannot read whole is not rewritten";
}

TEST_F(RegistryTest, AChangeBetweenLookupsIsSeen) {
    ASSERT_EQ(registry.register_class(class_a()), S_OK);
    EXPECT_EQ(registry.find_class(kClassA)->module_path, "/opt/mods/a.so");
    // Another writer, in place, same size: the next lookup must not answer from memory.
    std::string text = read_text(home.registry_file());
    // 14 is the length of both paths, so the file keeps its size and only the path bytes differ.
    text.replace(text.find("/opt/mods/a.so"), 14, "/opt/mods/z.so");
    {
        // Opened for both input and output, so the file is not truncated before the write.
        std::fstream io(home.registry_file(), std::ios::in | std::ios::out | std::ios::binary);
        io.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    EXPECT_EQ(registry.find_class(kClassA)->module_path, "/opt/mods/z.so");
    // Once the file is removed, the lookup reports nothing rather than an earlier result.
    std::filesystem::remove(home.registry_file());
    EXPECT_FALSE(registry.find_class(kClassA));
}

// Lookup through the user's registry and then the folders of XDG_DATA_DIRS.
class LookupOrderTest : public ::testing::Test {
protected:
    // A registry under `folder` whose class A, programmatic id and library all name `module`.
    static void write_registry(const std::filesystem::path &folder, const std::string &module) {
        // A registry lives at qdr615/classes under each data folder.
        write_file(folder / "qdr615" / "classes",
                   "class\t{0A0A0A0A-0001-0002-0102-030405060708}\t" + module +
                       "\t\t0\t0\tA\n"
                       "progid\tMODS.A\t{0A0A0A0A-0001-0002-0102-030405060708}\n"
                       "typelib\t{0C0C0C0C-0001-0002-0102-030405060708}\t1.0\t" +
                       module + "\tL\n");
    }

    PrivateHome home;
};

// What is not a regular file in a registry file's place is skipped by lookups without
// waiting (a FIFO nobody writes would block every host) and refused by changes.
TEST_F(LookupOrderTest, WhatIsNotARegularFileIsSkippedAndNeverWritten) {
    // The system folder names A, so lookups have something to find once they skip the user file.
    const std::filesystem::path system = home.root() / "system";
    write_registry(system, "/system/a.so");
    ::setenv("XDG_DATA_DIRS", system.c_str(), 1);
    const std::filesystem::path own = home.registry_file();
    std::filesystem::create_directories(own.parent_path());
    // The FIFO lies outside the registry folder and serves the symlink case.
    const std::filesystem::path far_fifo = home.root() / "fifo";
    ASSERT_EQ(::mkfifo(far_fifo.c_str(), 0600), 0);
    const struct {
        const char *name;
        std::function<void()> make;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(own.c_str(), 0600), 0); }},
        {"a link to a FIFO", [&] { std::filesystem::create_symlink(far_fifo, own); }},
        {"a folder", [&] { std::filesystem::create_directory(own); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // stdio is flushed before fork so buffered output is not printed twice.
        std::fflush(nullptr);
        // The child does the lookups, so a blocking open stops only the child. After alarm's 10
        // seconds the child is ended by a signal, which the parent reports.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(10);  // the old fault: blocked for ever
            Registry registry = Registry::per_user();
            int failures = 0;
            const auto found = registry.find_class(kClassA);
            failures += !found || found->module_path != "/system/a.so";
            failures += registry.class_of_progid("MODS.A") != kClassA;
            // Registering over something that is not a regular file fails with E_FAIL.
            failures += registry.register_class(class_a(), "MODS.A.1") != E_FAIL;
            ::_exit(failures);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // No change put a regular file in place of the FIFO, link or folder, and no temporary file
        // remained.
        EXPECT_FALSE(std::filesystem::is_regular_file(own));
        EXPECT_EQ(folder_entries(own.parent_path()), std::vector<std::string>{"classes"});
        // Removed so the next case's make() can create its own kind of entry.
        std::filesystem::remove(own);
    }
}

TEST_F(LookupOrderTest, UserFirstThenEachDataFolderInOrder) {
    struct Case {
        const char *name;
        const char *user;               // module named by the user's registry; null: none
        std::vector<std::string> dirs;  // XDG_DATA_DIRS, relative to the test's root unless '/'
        std::vector<std::string> with_registry;  // which of them hold a registry (naming /<dir>)
        const char *expected;                    // module found; null: not registered
        bool unprivileged = false;               // run the lookup as an ordinary user
    };
    // write_registry names the module after its folder, so an expected "/sysN" shows which folder
    // answered.
    const Case cases[] = {
        {"user only", "/user.so", {"sys1"}, {}, "/user.so"},
        {"system only", nullptr, {"sys1"}, {"sys1"}, "/sys1"},
        {"both: the user wins", "/user.so", {"sys1"}, {"sys1"}, "/user.so"},
        {"several folders: the first that names it",
         nullptr,
         {"sys1", "sys2", "sys3"},
         {"sys2", "sys3"},
         "/sys2"},
        {"a missing folder is skipped", nullptr, {"missing", "sys2"}, {"sys2"}, "/sys2"},
        {"an unreadable folder is skipped",
         nullptr,
         {"locked", "sys2"},
         {"locked", "sys2"},
         "/sys2",
         true},
        {"a relative folder is refused", nullptr, {"@rel", "sys2"}, {"@rel", "sys2"}, "/sys2"},
        {"nowhere", nullptr, {"sys1"}, {}, nullptr},
    };
    const std::filesystem::path old_cwd = std::filesystem::current_path();
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own root, so folders from earlier cases cannot answer.
        const std::filesystem::path root = home.root() / ("case" + std::to_string(index++));
        std::filesystem::create_directories(root);
        std::filesystem::current_path(root);  // where a relative folder would be looked for
        // Without a user class, the user file holds only a comment, so it exists but names
        // nothing.
        write_file(home.registry_file(), c.user
                                             ? "class\t{0A0A0A0A-0001-0002-0102-030405060708}\t" +
                                                   std::string(c.user) + "\t\t0\t0\tA\n"
                                             : std::string("# empty\n"));
        std::string dirs;
        for (const std::string &d : c.dirs) {
            // '@' marks a folder put into XDG_DATA_DIRS by relative name. It still exists under
            // root, the working directory, so it is skipped only if relative entries are refused.
            const bool relative = d.starts_with('@');
            const std::string name = relative ? d.substr(1) : d;
            const std::filesystem::path folder = root / name;
            if (std::find(c.with_registry.begin(), c.with_registry.end(), d) !=
                c.with_registry.end())
                write_registry(folder, "/" + name);
            if (name == "locked")
                std::filesystem::permissions(folder, std::filesystem::perms::none);
            // Entries are joined with ':' as XDG_DATA_DIRS expects.
            dirs += (dirs.empty() ? "" : ":") + (relative ? name : folder.string());
        }
        ::setenv("XDG_DATA_DIRS", dirs.c_str(), 1);
        auto lookup = [&] {
            const Registry lookups = Registry::per_user();
            const auto entry = lookups.find_class(kClassA);
            const std::string found = entry ? entry->module_path : "";
            const std::string expected = c.expected ? c.expected : "";
            int wrong = found != expected;
            // Programmatic ids and type libraries are looked up the same way (the user's
            // registry names no library or id of its own here).
            if (!c.user) {
                const auto lib = lookups.find_type_library(kLib, 1, 0);
                wrong += (lib ? lib->module_path : "") != expected;
                wrong += lookups.class_of_progid("MODS.A").has_value() != (c.expected != nullptr);
            }
            // In the unprivileged case the return value is checked by the caller instead.
            if (wrong && !c.unprivileged)
                ADD_FAILURE() << "found '" << found << "'";
            return wrong;
        };
        if (c.unprivileged)
            EXPECT_EQ(test_support::run_unprivileged(lookup), 0);
        else
            lookup();
        // Owner permissions are restored so the folder can be removed later.
        if (std::filesystem::exists(root / "locked"))
            std::filesystem::permissions(root / "locked", std::filesystem::perms::owner_all);
    }
    // Restored so later tests do not run with a case folder as the working directory.
    std::filesystem::current_path(old_cwd);
}

// No usable XDG_DATA_HOME or HOME and no home in the passwd database: no file of the user's own,
// so registration fails (never writes below "/") and lookups ask the system folders only.
TEST_F(LookupOrderTest, AUserWithoutAHomeHasOnlyTheSystemFolders) {
    if (!test_support::can_run_without_account())
        GTEST_SKIP() << "needs root to run as a user id without a passwd entry";
    const std::filesystem::path system = home.root() / "sys";
    write_registry(system, "/sys.so");
    ::setenv("XDG_DATA_DIRS", system.c_str(), 1);
    // HOME and XDG_DATA_HOME are set together to unset, empty or relative on each run.
    for (const char *value : {static_cast<const char *>(nullptr), "", "relative"}) {
        SCOPED_TRACE(value ? value : "(unset)");
        const auto wrong = test_support::run_without_account([&] {
            for (const char *name : {"HOME", "XDG_DATA_HOME"}) {
                if (value)
                    ::setenv(name, value, 1);
                else
                    ::unsetenv(name);
            }
            Registry registry = Registry::per_user();
            std::string what;
            // With no home, neither the static path nor the instance's file may be set.
            if (!Registry::per_user_path().empty() || !registry.file().empty())
                what += "a file of the user's own; ";
            // Only the system folder's registry remains in the lookup list.
            if (registry.lookup_files() !=
                std::vector<std::filesystem::path>{system / "qdr615" / "classes"})
                what += "other lookup files; ";
            // Both the per-user registry and for_registration() must fail instead of choosing some
            // other location to write.
            if (registry.register_class(class_a(), "MODS.A.1") != E_FAIL ||
                Registry::for_registration().register_class(class_a()) != E_FAIL)
                what += "registration did not fail; ";
            const auto found = registry.find_class(kClassA);
            if (!found || found->module_path != "/sys.so")
                what += "the system folder's class not found; ";
            return what;
        });
        // An empty optional means the helper could not run the lambda; an empty string means every
        // check passed.
        ASSERT_TRUE(wrong) << "could not run as a user without an account";
        EXPECT_EQ(*wrong, "");
    }
}

TEST_F(LookupOrderTest, DataFoldersDefaultToLocalThenSystem) {
    // Unset and empty XDG_DATA_DIRS give the same list: the user's file, then /usr/local/share,
    // then /usr/share.
    for (const char *value : {static_cast<const char *>(nullptr), ""}) {
        if (value)
            ::setenv("XDG_DATA_DIRS", value, 1);
        else
            ::unsetenv("XDG_DATA_DIRS");
        const std::vector<std::filesystem::path> expected = {
            home.registry_file(), "/usr/local/share/qdr615/classes", "/usr/share/qdr615/classes"};
        EXPECT_EQ(Registry::per_user().lookup_files(), expected);
    }
}

}  // namespace
