// What a port name reaches, told apart well enough to find the same scope again once its link
// was lost, and never another one: a simulator by the process that holds its lock, a serial
// device by its stable name or by its device number and place in sysfs. A pseudo-terminal named
// by hand (or through the user's own link) has nothing to be recognised by: whatever program
// gets that terminal next would pass for the scope.
#pragma once

#include <string>

namespace serialport {

struct port_identity {
    enum class kind {
        none,       // nothing there, or nothing to recognise it by
        simulator,  // a running simulator's COM link
        device,     // a serial device
    };
    kind what = kind::none;
    std::string key;  // what tells two of the same kind apart

    bool recognisable() const { return what != kind::none; }
    bool operator==(const port_identity &) const = default;
};

// Who answers behind `name` now, resolved as the device library resolves it (see port_name.h).
// sys_root is where sysfs is mounted.
port_identity identify_port(const std::string &name, const std::string &config_home,
                            const std::string &sys_root = "/sys");

// True when `now` is the very scope that `before` was; never for one that cannot be recognised.
inline bool same_scope(const port_identity &before, const port_identity &now) {
    return before.recognisable() && before == now;
}

}  // namespace serialport
