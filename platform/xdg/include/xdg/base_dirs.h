// The user's folders after the XDG base directory rules, read from the environment at the time
// of each call. One rule for every variable: a value that is unset, empty or relative is
// ignored, as if unset. The home is $HOME when absolute, else the home folder of the user's
// passwd entry when absolute; with neither there is no home and no folder below it, and callers
// fail rather than guess a place such as "/".
#pragma once

#include <span>
#include <string>
#include <vector>

namespace qdr615::xdg {

enum class base_dir {
    config,  // $XDG_CONFIG_HOME, else ~/.config
    data,    // $XDG_DATA_HOME, else ~/.local/share
    state,   // $XDG_STATE_HOME, else ~/.local/state
};

// The home, or empty when there is none.
std::string home_dir();

// The folder, or empty when there is none.
std::string user_dir(base_dir which);

// The same, NUL-terminated in `out`, for threads that must not allocate (only a passwd lookup,
// when $HOME is not usable, may); false when there is none or it does not fit.
bool user_dir(base_dir which, std::span<char> out);

// The absolute folders of $XDG_DATA_DIRS in order; /usr/local/share and /usr/share when it
// names none.
std::vector<std::string> data_dirs();

}  // namespace qdr615::xdg
