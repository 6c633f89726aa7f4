/*
 * Explains in words why a serial port would not open. It resolves the name exactly as the device
 * library does, runs the same opening steps on the result, and maps the errno of the first failing
 * step to a message that ends with the device path. Every step is undone before returning: the
 * descriptor is closed, and with it the lock is released.
 */
#include "serialport/open_failure.h"

#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "serialport/port_name.h"

namespace serialport {

// Several errno values share one message, and any errno not listed falls back to strerror. Every
// case returns non-empty text.
std::string open_failure_words(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "Permission denied: add your user to the dialout group";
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
    // O_NONBLOCK makes open return at once instead of waiting on the line, and O_NOCTTY keeps the
    // port from becoming the caller's controlling terminal.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    int error = 0;
    termios tio;
    // The steps are checked in the library's order, so a regular file reports ENOTTY before any
    // lock is tried. A held exclusive flock fails with EWOULDBLOCK, which reads as "in use".
    if (!isatty(fd))
        error = ENOTTY;
    else if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        error = errno;
    else if (tcgetattr(fd, &tio) != 0)
        error = errno;
    // Closing the descriptor releases the flock just taken, so this probe never keeps the port
    // from its real user.
    close(fd);
    return error;
}

}  // namespace

std::string describe_open_failure(const std::string &name) {
    const std::string path = resolve_port_path(name, user_config_home());
    if (path.empty()) {
        // A name resolves to nothing only when it is empty or its simulator has gone.
        return open_failure_words(ENOENT) + " (" +
               (name.empty() ? "no name" : "the simulator behind " + name + " is not running") +
               ")";
    }
    const int error = first_open_error(path);
    if (error == 0)
        return {};
    return open_failure_words(error) + " (" + path + ")";
}

}  // namespace serialport
