// The rule for the user's folders: environment in, folder out, also for a user with no passwd
// entry, whose only home is the one the environment gives.
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "xdg/base_dirs.h"
#include "test_support/without_account.h"

namespace {

using qdr615::xdg::base_dir;

// Sets or unsets (nullptr) variables for the life of the object, then restores them.
class scoped_environment {
public:
    // All five variables are saved at construction, so every set() made while the object lives is
    // undone, including an unset.
    scoped_environment() {
        for (const char *name : kNames) {
            const char *value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~scoped_environment() {
        for (size_t i = 0; i < std::size(kNames); ++i)
            set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    static void set(const char *name, const char *value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }

private:
    static constexpr const char *kNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                             "XDG_STATE_HOME", "XDG_DATA_DIRS"};
    std::vector<std::optional<std::string>> saved_;
};

struct dir_case {
    const char *label;
    const char *home;           // $HOME; nullptr: unset
    const char *value;          // the folder's own variable; nullptr: unset
    const char *expected;       // "@" stands for the account's home, "~" for "/given/home", "+" for
                                // the folder's place below a home; empty: no folder
    const char *expected_home;  // of home_dir(), the same way
};

// Every row for each of the three folders, the other two variables set elsewhere so that a
// mix-up of variables shows.
const dir_case kUserWithAccount[] = {
    {"absolute value", "/given/home", "/given/dir", "/given/dir", "~"},
    {"value unset", "/given/home", nullptr, "~+", "~"},
    {"value empty", "/given/home", "", "~+", "~"},
    {"value relative", "/given/home", "given/dir", "~+", "~"},
    {"HOME with a trailing slash", "/given/home/", nullptr, "~+", "~/"},
    {"value absolute, HOME unset", nullptr, "/given/dir", "/given/dir", "@"},
    {"HOME unset", nullptr, nullptr, "@+", "@"},
    {"HOME empty", "", nullptr, "@+", "@"},
    {"HOME relative", "given/home", nullptr, "@+", "@"},
    {"HOME and value relative", "given/home", "given/dir", "@+", "@"},
};
// For a user with no passwd entry there is no home to fall back on, so only an absolute $HOME or
// an absolute folder variable yields anything.
const dir_case kUserWithoutAccount[] = {
    {"HOME unset", nullptr, nullptr, "", ""},
    {"HOME empty", "", "", "", ""},
    {"HOME and value relative", "given/home", "given/dir", "", ""},
    {"HOME absolute", "/given/home", "given/dir", "~+", "~"},
    {"value absolute", nullptr, "/given/dir", "/given/dir", ""},
};

struct base_dir_case {
    base_dir which;
    const char *variable;
    const char *below_home;
};
// This table repeats the implementation's variables and suffixes independently, so a wrong suffix
// or variable on either side shows.
const base_dir_case kBaseDirs[] = {
    {base_dir::config, "XDG_CONFIG_HOME", "/.config"},
    {base_dir::data, "XDG_DATA_HOME", "/.local/share"},
    {base_dir::state, "XDG_STATE_HOME", "/.local/state"},
};

// For example, "~+" with below "/.config" gives "/given/home/.config", and "@+" gives the
// account's home plus the same suffix. An empty pattern gives "", meaning no folder.
std::string expand(const char *pattern, const std::string &account_home, const char *below) {
    std::string text;
    for (const char *c = pattern; *c; ++c) {
        if (*c == '@')
            text += account_home;
        else if (*c == '~')
            text += "/given/home";
        else if (*c == '+')
            text += below;
        else
            text += *c;
    }
    return text;
}

// Both forms of user_dir, which must agree; "!" when they do not.
std::string user_dir_both_ways(base_dir which) {
    const std::string text = qdr615::xdg::user_dir(which);
    char buffer[4096];
    const bool found = qdr615::xdg::user_dir(which, buffer);
    // "!" appears when one form finds a folder and the other does not, or when the texts differ. A
    // mismatch between the forms therefore never passes for a right answer.
    return found == !text.empty() && (!found || text == buffer) ? text : "!";
}

void check_table(const dir_case *rows, size_t count, bool without_account,
                 const std::string &account_home) {
    scoped_environment environment;
    for (size_t i = 0; i < count; ++i) {
        const dir_case &row = rows[i];
        for (const base_dir_case &dir : kBaseDirs) {
            SCOPED_TRACE(std::string(row.label) + " for " + dir.variable);
            // Every folder variable is first set to "/elsewhere". The next two lines then override
            // HOME and this folder's own variable, so reading the wrong variable returns
            // "/elsewhere" and fails the row.
            for (const base_dir_case &other : kBaseDirs)
                scoped_environment::set(other.variable, "/elsewhere");
            scoped_environment::set("HOME", row.home);
            scoped_environment::set(dir.variable, row.value);
            auto ask = [&] { return user_dir_both_ways(dir.which); };
            const std::optional<std::string> got =
                without_account ? test_support::run_without_account(ask) : ask();
            ASSERT_TRUE(got) << "the child could not run as a user without an account";
            EXPECT_EQ(*got, expand(row.expected, account_home, dir.below_home));
            // The home follows the same rule as the folders below it.
            auto ask_home = [] { return qdr615::xdg::home_dir(); };
            const std::optional<std::string> home =
                without_account ? test_support::run_without_account(ask_home) : ask_home();
            ASSERT_TRUE(home);
            EXPECT_EQ(*home, expand(row.expected_home, account_home, ""));
        }
    }
}

TEST(BaseDirs, FolderFromTheEnvironmentElseBelowTheHome) {
    // The account's home is needed to expand "@", so a user without an absolute passwd home cannot
    // check those rows.
    const passwd *account = ::getpwuid(::getuid());
    if (account == nullptr || account->pw_dir[0] != '/')
        GTEST_SKIP() << "this user has no passwd entry with an absolute home";
    check_table(kUserWithAccount, std::size(kUserWithAccount), false, account->pw_dir);
}

TEST(BaseDirs, AUserWithoutAnAccountHasOnlyTheHomeTheEnvironmentGives) {
    if (!test_support::can_run_without_account())
        GTEST_SKIP() << "needs root to run as a user id without a passwd entry";
    // The account home is empty because no row in this table uses "@".
    check_table(kUserWithoutAccount, std::size(kUserWithoutAccount), true, "");
}

TEST(BaseDirs, TheAllocationFreeFormRefusesWhatDoesNotFit) {
    scoped_environment environment;
    scoped_environment::set("XDG_STATE_HOME", "/abc");
    // Both buffers are pre-filled with '?', so a missing NUL would show in EXPECT_STREQ. "/abc"
    // needs 5 chars, one more than short_by_one has.
    char exact[5] = "????";
    char short_by_one[4] = "???";
    EXPECT_TRUE(qdr615::xdg::user_dir(base_dir::state, exact));
    EXPECT_STREQ(exact, "/abc");
    EXPECT_FALSE(qdr615::xdg::user_dir(base_dir::state, short_by_one));
}

TEST(BaseDirs, DataFoldersKeepTheAbsoluteOnesInOrderElseTheDefaults) {
    struct data_dirs_case {
        const char *value;  // nullptr: unset
        std::vector<std::string> expected;
    };
    const std::vector<std::string> defaults = {"/usr/local/share", "/usr/share"};
    // ":" splits into two empty pieces, which are skipped, so it falls back to the defaults. A
    // trailing ':' and "::" only drop their empty pieces.
    const data_dirs_case cases[] = {
        {nullptr, defaults},      {"", defaults},
        {":", defaults},          {"relative:also/relative", defaults},
        {"/b:/a", {"/b", "/a"}},  {"/b:relative:/a:", {"/b", "/a"}},
        {"/b::/a", {"/b", "/a"}}, {"/only", {"/only"}},
    };
    scoped_environment environment;
    for (const data_dirs_case &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        scoped_environment::set("XDG_DATA_DIRS", c.value);
        EXPECT_EQ(qdr615::xdg::data_dirs(), c.expected);
    }
}

}  // namespace
