// The registration tool, run as a separate process against a fresh data home.
#include <dlfcn.h>
#include <limits.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "com/registry.h"
#include "test_support/child_process.h"
#include "test_support/file_text.h"
#include "test_support/private_home.h"
#include "test_support/unprivileged.h"

namespace {

// The class the test module registers.
const com::Guid kGadget = *com::Guid::parse("{5A0C1E04-7D2B-4C11-9A41-0E6B11203301}");

// out holds standard output followed by standard error, so one find checks a message wherever the
// tool wrote it.
struct ToolRun {
    int exit_code = -1;
    std::string out;  // standard output, then standard error
};

class RegsvrTest : public ::testing::Test {
protected:
    // Starts REGSVR_TOOL as a separate process with args and waits for it to end, for at most
    // `wait` (60 s by default).
    static ToolRun run(const std::vector<std::string> &args,
                       std::chrono::seconds wait = std::chrono::seconds(60)) {
        const test_support::FinishedRun finished =
            test_support::run_to_end(REGSVR_TOOL, args, wait);
        return {finished.exit_code, finished.out + finished.err};
    }

    // gtest builds a new fixture for each test, so each test gets its own PrivateHome.
    test_support::PrivateHome home_;
};

TEST_F(RegsvrTest, RegistersAndUnregistersAModule) {
    const com::Guid gadget = *com::Guid::parse("{5A0C1E04-7D2B-4C11-9A41-0E6B11203301}");
    const com::Registry registry = com::Registry::per_user();

    // The success line holds the module's resolved path, so it contains "in /".
    ToolRun r = run({COM_TEST_MODULE});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("DllRegisterServer in /"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("succeeded"), std::string::npos) << r.out;
    ASSERT_TRUE(registry.find_class(gadget));
    // The registry records the canonical path of the module, not the path as it was given.
    EXPECT_EQ(registry.find_class(gadget)->module_path,
              std::filesystem::canonical(COM_TEST_MODULE).string());

    r = run({"-u", COM_TEST_MODULE});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("DllUnregisterServer"), std::string::npos) << r.out;
    EXPECT_FALSE(registry.find_class(gadget));

    // Nothing registered any more: the module's failure code is shown in hex.
    r = run({"-u", COM_TEST_MODULE});
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.out.find("0x80040200"), std::string::npos) << r.out;
}

TEST_F(RegsvrTest, RefusesWhatItCannotRun) {
    Dl_info libc{};
    // dladdr on strlen yields the file of the loaded C library, a real shared object that has no
    // DllRegisterServer.
    ASSERT_TRUE(::dladdr(reinterpret_cast<const void *>(&::strlen), &libc));
    { std::ofstream(home_.root() / "fake.so") << "text"; }
    // A FIFO would block whoever opens it; a module cut short would crash the loader.
    ASSERT_EQ(::mkfifo((home_.root() / "fifo.so").c_str(), 0600), 0);
    {
        std::ifstream whole(COM_TEST_MODULE, std::ios::binary);
        // The first 5000 bytes of the real module, written out as a truncated module file.
        std::string head(5000, '\0');
        whole.read(head.data(), static_cast<std::streamsize>(head.size()));
        std::ofstream(home_.root() / "cut.so", std::ios::binary) << head;
    }
    struct Case {
        const char *name;
        std::vector<std::string> args;
        int exit_code;
        const char *says;
    };
    // Argument errors give status 2 and every other refusal gives 1, each with a text that says
    // why.
    const Case cases[] = {
        {"no module", {}, 2, "usage"},
        {"two modules", {COM_TEST_MODULE, COM_TEST_MODULE}, 2, "usage"},
        {"unknown option", {"-x", COM_TEST_MODULE}, 2, "usage"},
        {"missing file", {(home_.root() / "none.so").string()}, 1, "No such file"},
        {"not a module", {(home_.root() / "fake.so").string()}, 1, "cannot load"},
        {"module without the export", {libc.dli_fname}, 1, "has no DllRegisterServer"},
        {"a FIFO", {(home_.root() / "fifo.so").string()}, 1, "not a regular file"},
        {"a module cut short", {(home_.root() / "cut.so").string()}, 1, "cut short"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
    // None of the refused runs created the per-user registry.
    EXPECT_FALSE(std::filesystem::exists(com::Registry::per_user_path()));
}

TEST_F(RegsvrTest, WritesASystemFolderOrAStagingRootWhenToldTo) {
    char resolved[PATH_MAX];
    ASSERT_TRUE(::realpath(COM_TEST_MODULE, resolved));
    const std::filesystem::path module = resolved;
    // A staging root holding the module where it will be installed.
    const std::filesystem::path stage = home_.root() / "stage";
    const std::filesystem::path installed = "/usr/lib/qdr615/" + module.filename().string();
    std::filesystem::create_directories(stage / "usr/lib/qdr615");
    // relative_path drops the leading '/'; with an absolute right side, operator/ would replace
    // the stage folder altogether.
    std::filesystem::copy_file(module, stage / installed.relative_path());

    struct Case {
        const char *name;
        std::vector<std::string> args;
        std::filesystem::path registry;  // the file written
        std::string recorded;            // the module path it records
    };
    // With a system folder, the registry records the module's resolved path. With a staging root,
    // the file is written below the stage, but it records the installed path rather than the
    // staged one.
    const Case cases[] = {
        {"system folder",
         {"--system", (home_.root() / "share").string(), module.string()},
         home_.root() / "share/qdr615/classes",
         module.string()},
        {"staging root",
         {"--root", stage.string(), "--system", "/usr/share", installed.string()},
         stage / "usr/share/qdr615/classes",
         installed.string()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = run(c.args);
        ASSERT_EQ(r.exit_code, 0) << r.out;
        const auto entry = com::Registry(c.registry).find_class(kGadget);
        ASSERT_TRUE(entry) << c.registry;
        EXPECT_EQ(entry->module_path, c.recorded);
        EXPECT_FALSE(std::filesystem::exists(com::Registry::per_user_path()))
            << "the user's registry is left alone";
        // The same arguments with -u in front remove the entry from that same file.
        std::vector<std::string> remove = c.args;
        remove.insert(remove.begin(), "-u");
        EXPECT_EQ(run(remove).exit_code, 0);
        EXPECT_FALSE(com::Registry(c.registry).find_class(kGadget));
    }
    // --root without --system, a relative --system, and --system with no value are each argument
    // errors, status 2.
    for (const auto &args : std::vector<std::vector<std::string>>{
             {"--root", stage.string(), installed.string()},  // no --system
             {"--system", "relative", module.string()},
             {"--system"},
         }) {
        EXPECT_EQ(run(args).exit_code, 2);
    }
    const ToolRun help = run({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("--system DATADIR"), std::string::npos) << help.out;
}

// Runs `body` in a child process with a mount namespace and a /dev of its own (a tmpfs), so
// that device nodes can be made without touching the machine's. Its exit code; 77 when this
// machine allows no such namespace.
int with_private_dev(const std::function<int()> &body) {
    // Pending output is flushed before fork, so the parent and the child do not both write it.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    // The alarm kills a child that hangs; it then does not exit normally, and the function returns
    // -1. _exit leaves the child without running the test process's exit handlers.
    if (child == 0) {
        ::alarm(60);
        // The mounts are made private, recursively, before the tmpfs is mounted, so the new /dev
        // stays inside this namespace; a fresh /dev/null is then made in it. Any step failing, for
        // want of privilege for instance, gives 77.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", "/dev", "tmpfs", 0, "mode=0755") != 0 ||
            ::mknod("/dev/null", S_IFCHR | 0666, ::makedev(1, 3)) != 0)
            ::_exit(77);
        ::_exit(body());
    }
    int status = 0;
    // -1 means fork failed, the wait failed, or the child ended without exiting.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The registry file finally written (through any links) is the caller's own regular file or
// none: anything else is refused with words, and nothing is replaced.
TEST_F(RegsvrTest, WritesOnlyARegistryFileOfItsOwn) {
    const std::filesystem::path folder = home_.registry_folder();
    const std::filesystem::path classes = home_.registry_file();
    std::filesystem::create_directories(folder);
    ASSERT_EQ(::mkfifo((home_.root() / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directories(home_.root() / "folder");
    // The ownership cases need chown, so they run only as root.
    const bool root = ::geteuid() == 0;
    struct Case {
        const char *name;
        std::function<void()> prepare;  // makes `classes`
        bool as_nobody;                 // run the tool as uid 65534
        const char *says;
    };
    // Makes `classes` a symlink to target.
    const auto link_to = [&](const std::filesystem::path &target) {
        return [=] { std::filesystem::create_symlink(target, classes); };
    };
    const std::filesystem::path theirs = home_.root() / "theirs";
    // Writes "# theirs" into a file owned by uid: `classes` itself, or `theirs` with `classes`
    // linking to it.
    const auto owned_by = [&](uid_t uid, bool linked) {
        return [=] {
            const std::filesystem::path file = linked ? theirs : classes;
            { std::ofstream(file) << "# theirs\n"; }
            ASSERT_EQ(::chown(file.c_str(), uid, uid), 0);
            if (linked)
                std::filesystem::create_symlink(file, classes);
        };
    };
    std::vector<Case> cases = {
        {"link to a FIFO", link_to(home_.root() / "fifo"), false, "a FIFO, not a regular file"},
        {"link to a folder", link_to(home_.root() / "folder"), false, "a folder"},
    };
    if (root) {
        // Root with another user's environment (su without -), and another user over a file
        // of root's in a folder anyone may write.
        cases.push_back({"another user's file", owned_by(65534, false), false, "another user"});
        cases.push_back(
            {"link to another user's file", owned_by(65534, true), false, "another user"});
        cases.push_back(
            {"root's file, run as another user", owned_by(0, false), true, "another user"});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left behind; removing a missing file is not an error.
        std::filesystem::remove(classes);
        std::filesystem::remove(theirs);
        // The folder is open to everyone only in the as_nobody case, so the unprivileged run meets
        // a file of root's in a folder anyone may write; otherwise only its owner can use it.
        std::filesystem::permissions(
            folder, c.as_nobody ? std::filesystem::perms::all : std::filesystem::perms::owner_all);
        c.prepare();
        // The kind of file before the run must survive it, and a regular file must keep its text.
        const std::filesystem::file_status before = std::filesystem::status(classes);
        ToolRun r;
        // body turns the outcome into 0 or 1, so the same check works inline and as the exit code
        // of run_unprivileged's child.
        const auto body = [&] {
            r = run({COM_TEST_MODULE}, std::chrono::seconds(10));
            return r.exit_code == 1 && r.out.find(c.says) != std::string::npos ? 0 : 1;
        };
        const int code = c.as_nobody ? test_support::run_unprivileged(body) : body();
        EXPECT_EQ(code, 0) << r.out;
        EXPECT_EQ(std::filesystem::status(classes).type(), before.type());
        if (before.type() == std::filesystem::file_type::regular) {
            EXPECT_EQ(test_support::read_text(classes), "# theirs\n");
        }
        // Only `classes` may be left in the folder: no temporary or backup file.
        EXPECT_EQ(test_support::folder_entries(folder), std::vector<std::string>{"classes"});
    }
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);

    // The user's registry linked to /dev/null (a private one).
    std::filesystem::remove(classes);
    std::filesystem::create_symlink("/dev/null", classes);
    // Inside the private /dev, a /dev/null that the tool replaced would only be the private one.
    // kept checks that it is still a character device.
    const int code = with_private_dev([&] {
        const ToolRun r = run({COM_TEST_MODULE}, std::chrono::seconds(10));
        struct stat st {};
        const bool kept = ::lstat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode);
        if (r.exit_code != 1 || r.out.find("a character device") == std::string::npos || !kept) {
            std::fprintf(stderr, "exit %d, /dev/null kept: %d: %s\n", r.exit_code, kept,
                         r.out.c_str());
            return 1;
        }
        return 0;
    });
    // 77 comes from with_private_dev when this machine allows no private mount namespace.
    if (code == 77)
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(code, 0);
}

// Past a file-size limit the registration fails with a status, leaving no file behind.
TEST_F(RegsvrTest, AFileSizeLimitFailsTheRegistrationWithoutLeftovers) {
    // The fork confines the file-size limit to the child and to the tool it starts, which inherits
    // the limit.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(60);
        // The hard limit is lowered as well, so that the tool cannot raise it again.
        const rlimit small{100, 100};  // less than the registry's lines
        ::setrlimit(RLIMIT_FSIZE, &small);
        // The tool ignores SIGXFSZ, so writes past the limit fail with an error, and the tool must
        // end with status 1 rather than die of the signal.
        const ToolRun r = run({COM_TEST_MODULE});
        // The child reports through its exit code, because gtest expectations made in the child do
        // not reach the parent.
        std::fprintf(stderr, "exit %d: %s\n", r.exit_code, r.out.c_str());
        ::_exit(r.exit_code == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the tool did not fail with status 1";
    // An empty registry folder means neither a partial registry nor a temporary file was left
    // behind.
    EXPECT_TRUE(test_support::folder_entries(home_.registry_folder()).empty());
}

}  // namespace
