// The registration tool, run as a separate process against a fresh data home.
#include <dlfcn.h>
#include <limits.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "com/registry.h"

extern char **environ;

namespace {

// The class the test module registers.
const com::Guid kGadget = *com::Guid::parse("{5A0C1E04-7D2B-4C11-9A41-0E6B11203301}");

struct ToolRun {
    int exit_code = -1;
    std::string out;  // standard output and error together
};

class RegsvrTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "regsvr-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        root_ = pattern;
        ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
    }
    void TearDown() override {
        std::filesystem::remove_all(root_);
        ::unsetenv("XDG_DATA_HOME");
    }

    ToolRun run(std::vector<std::string> args) {
        const std::string capture = (root_ / "output").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        args.insert(args.begin(), REGSVR_TOOL);
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ToolRun result;
        pid_t pid = 0;
        if (posix_spawn(&pid, REGSVR_TOOL, &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
                result.exit_code = WEXITSTATUS(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        std::ifstream in(capture);
        result.out.assign(std::istreambuf_iterator<char>(in), {});
        return result;
    }

    std::filesystem::path root_;
};

TEST_F(RegsvrTest, RegistersAndUnregistersAModule) {
    const com::Guid gadget = *com::Guid::parse("{5A0C1E04-7D2B-4C11-9A41-0E6B11203301}");
    const com::Registry registry = com::Registry::per_user();

    ToolRun r = run({COM_TEST_MODULE});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("DllRegisterServer in /"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("succeeded"), std::string::npos) << r.out;
    ASSERT_TRUE(registry.find_class(gadget));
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
    ASSERT_TRUE(::dladdr(reinterpret_cast<const void *>(&::strlen), &libc));
    { std::ofstream(root_ / "fake.so") << "text"; }
    struct Case {
        const char *name;
        std::vector<std::string> args;
        int exit_code;
        const char *says;
    };
    const Case cases[] = {
        {"no module", {}, 2, "usage"},
        {"two modules", {COM_TEST_MODULE, COM_TEST_MODULE}, 2, "usage"},
        {"unknown option", {"-x", COM_TEST_MODULE}, 2, "usage"},
        {"missing file", {(root_ / "none.so").string()}, 1, "No such file"},
        {"not a module", {(root_ / "fake.so").string()}, 1, "cannot load"},
        {"module without the export", {libc.dli_fname}, 1, "has no DllRegisterServer"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
    EXPECT_FALSE(std::filesystem::exists(com::Registry::per_user_path()));
}

TEST_F(RegsvrTest, WritesASystemFolderOrAStagingRootWhenToldTo) {
    char resolved[PATH_MAX];
    ASSERT_TRUE(::realpath(COM_TEST_MODULE, resolved));
    const std::filesystem::path module = resolved;
    // A staging root holding the module where it will be installed.
    const std::filesystem::path stage = root_ / "stage";
    const std::filesystem::path installed = "/usr/lib/qdr615/" + module.filename().string();
    std::filesystem::create_directories(stage / "usr/lib/qdr615");
    std::filesystem::copy_file(module, stage / installed.relative_path());

    struct Case {
        const char *name;
        std::vector<std::string> args;
        std::filesystem::path registry;  // the file written
        std::string recorded;            // the module path it records
    };
    const Case cases[] = {
        {"system folder",
         {"--system", (root_ / "share").string(), module.string()},
         root_ / "share/qdr615/classes",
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
        std::vector<std::string> remove = c.args;
        remove.insert(remove.begin(), "-u");
        EXPECT_EQ(run(remove).exit_code, 0);
        EXPECT_FALSE(com::Registry(c.registry).find_class(kGadget));
    }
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

}  // namespace
