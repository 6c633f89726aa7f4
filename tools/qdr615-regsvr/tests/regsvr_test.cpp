// The registration tool, run as a separate process against a fresh data home.
#include <dlfcn.h>
#include <limits.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "com/registry.h"
#include "testing/child_process.h"
#include "testing/private_home.h"

namespace {

// The class the test module registers.
const com::Guid kGadget = *com::Guid::parse("{5A0C1E04-7D2B-4C11-9A41-0E6B11203301}");

struct ToolRun {
    int exit_code = -1;
    std::string out;  // standard output, then standard error
};

class RegsvrTest : public ::testing::Test {
protected:
    ToolRun run(const std::vector<std::string> &args) {
        const test_support::FinishedRun finished =
            test_support::run_to_end(REGSVR_TOOL, args, std::chrono::seconds(60));
        return {finished.exit_code, finished.out + finished.err};
    }

    test_support::PrivateHome home_;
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
    { std::ofstream(home_.root() / "fake.so") << "text"; }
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
        {"missing file", {(home_.root() / "none.so").string()}, 1, "No such file"},
        {"not a module", {(home_.root() / "fake.so").string()}, 1, "cannot load"},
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
    const std::filesystem::path stage = home_.root() / "stage";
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
