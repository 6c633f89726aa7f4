#include "serialport/open_failure.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "serialport/port_name.h"

namespace serialport {

std::string open_failure_words(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "Permission denied";
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case ENOTDIR:
        case ELOOP:
            return "No such device";
        case EBUSY:
        case EWOULDBLOCK:
            return "The port is in use by another program";
        case ENOTTY:
        case EISDIR:
            return "Not a serial port";
        case EIO:
            return "The port does not answer (input/output error)";
        default:
            return std::strerror(error);
    }
}

namespace {

// errno of the first opening step that fails, 0 when all work.
int first_open_error(const std::string &path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    int error = 0;
    termios tio;
    if (!isatty(fd))
        error = ENOTTY;
    else if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        error = errno;
    else if (tcgetattr(fd, &tio) != 0)
        error = errno;
    close(fd);
    return error;
}

// Who may open the device at path, for a permission-denied: the group to join when the device's
// group may read and write it (never root's group), else who alone may open it.
std::string permission_words(const std::string &path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return open_failure_words(EACCES);
    if ((st.st_mode & S_IRWXG) == (S_IRGRP | S_IWGRP) || (st.st_mode & S_IRWXG) == S_IRWXG) {
        if (st.st_gid != 0) {
            const group *owner_group = getgrgid(st.st_gid);
            const std::string name = owner_group ? owner_group->gr_name : std::to_string(st.st_gid);
            return open_failure_words(EACCES) + ": add your user to the " + name +
                   " group, then log out and in again";
        }
    }
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) == 0) {
        const passwd *owner = getpwuid(st.st_uid);
        return open_failure_words(EACCES) + ": only its owner " +
               (owner ? std::string(owner->pw_name) : std::to_string(st.st_uid)) + " may open it";
    }
    return open_failure_words(EACCES);
}

// The COM link folder entry that a COMn name would follow, or empty for any other name.
std::string com_link_of(const std::string &name, const std::string &config_home) {
    if (config_home.empty() || resolve_port_path(name, "") == name)
        return {};
    std::string n = name.substr(3);
    return config_home + "/qdr615/ports/com" + n;
}

}  // namespace

std::string describe_open_failure(const std::string &name) {
    const std::string config_home = user_config_home();
    const std::string path = resolve_port_path(name, config_home);
    if (path.empty()) {
        // A name resolves to nothing only when it is empty or its simulator has gone.
        if (name.empty())
            return open_failure_words(ENOENT) + " (no name)";
        return open_failure_words(ENOENT) + " (" + name + ": no simulator runs behind " +
               com_link_of(name, config_home) + ")";
    }
    const int error = first_open_error(path);
    if (error == 0)
        return {};
    const std::string link = com_link_of(name, config_home);
    struct stat st;
    if (!link.empty() && path != link && lstat(link.c_str(), &st) != 0 && error == ENOENT) {
        // Neither the simulator's link nor the serial device is there: both places were tried.
        return open_failure_words(ENOENT) + " (" + name + ": neither " + link + " nor " + path +
               " exists)";
    }
    if (error == EACCES || error == EPERM)
        return permission_words(path) + " (" + path + ")";
    return open_failure_words(error) + " (" + path + ")";
}

}  // namespace serialport
