// The device side of the simulator: a raw pseudo-terminal, and the link that
// lets programs find it by a COM name while the simulator runs.
#pragma once

#include <optional>
#include <string>

namespace qdr615sim {

struct PseudoTerminal {
    int master = -1;         // the scope's end, non-blocking, close-on-exec
    std::string slave_path;  // what programs open, e.g. /dev/pts/3
};

// A pseudo-terminal in raw mode at 57600 baud (no echo: the simulator must
// never read back what it sends). Nothing with errno set on failure.
std::optional<PseudoTerminal> open_pseudo_terminal();

// <the user's configuration folder>/qdr615/ports/com<n> (see xdg/base_dirs.h);
// nothing when the user has no such folder.
std::optional<std::string> com_link_path(int com_number);

// Owns a symbolic link LINK -> target for as long as it lives, guarded by
// the lock file LINK.lock, which holds the owner's pid and stays locked
// (flock) while the owner runs. A lock nobody holds means its owner is gone,
// so its link is stale and may be replaced; a pseudo-terminal number is
// reused, so whether the link's target exists tells nothing.
class LinkRegistration {
public:
    // Creates the link's folder (0700) when missing and claims the link.
    // Refuses, with a message in `error`, when a running owner holds it or
    // when something exists there that no simulator made.
    static std::optional<LinkRegistration> claim(const std::string &link_path,
                                                 const std::string &target, std::string &error);

    LinkRegistration(LinkRegistration &&other) noexcept;
    LinkRegistration &operator=(LinkRegistration &&) = delete;
    LinkRegistration(const LinkRegistration &) = delete;
    ~LinkRegistration();

    const std::string &link_path() const { return link_path_; }

    // Points the link at another target in one step (nobody sees it missing).
    bool retarget(const std::string &target, std::string &error);

private:
    LinkRegistration(std::string link_path, std::string target, int lock_fd);

    std::string link_path_;
    std::string target_;
    int lock_fd_ = -1;
};

}  // namespace qdr615sim
