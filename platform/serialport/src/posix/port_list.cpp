#include "serialport/port_list.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "serialport/port_name.h"

namespace serialport {
namespace {

namespace fs = std::filesystem;

// The names in `folder` that are no folder (following links) and do not start with a dot,
// sorted; none when the folder cannot be read.
std::vector<std::string> entry_names(const std::string &folder) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::string name = it->path().filename().string();
        std::error_code ignored;
        if (name.empty() || name.front() == '.' || fs::is_directory(it->path(), ignored))
            continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string trimmed(const std::string &text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

std::string read_line(const fs::path &path) {
    std::ifstream file(path);
    std::string line;
    if (!file || !std::getline(file, line))
        return {};
    return trimmed(line);
}

// The file a path finally names, every link followed; empty when there is none.
fs::path canonical_or_empty(const fs::path &path) {
    std::error_code error;
    fs::path resolved = fs::canonical(path, error);
    return error ? fs::path() : resolved;
}

// Where a symbolic link points, as an absolute path without "." or ".."; empty when `link` is
// no link.
fs::path link_target(const fs::path &link) {
    std::error_code error;
    const fs::path target = fs::read_symlink(link, error);
    if (error)
        return {};
    const fs::path absolute = target.is_absolute() ? target : link.parent_path() / target;
    fs::path clean = absolute.lexically_normal();
    if (clean.has_filename() || clean == clean.root_path())
        return clean;
    return clean.parent_path();
}

// What sysfs tells about a tty: the USB interface, else product and maker, looked up from the
// device upwards; the driver's name as the last resort.
std::string sysfs_description(const std::string &sys_tty, const std::string &tty) {
    const fs::path device = canonical_or_empty(sys_tty + "/" + tty + "/device");
    if (device.empty())
        return {};
    std::string interface_name;
    std::string product;
    std::string maker;
    fs::path dir = device;
    for (int depth = 0; depth < 4 && product.empty(); ++depth) {
        if (interface_name.empty())
            interface_name = read_line(dir / "interface");
        product = read_line(dir / "product");
        maker = read_line(dir / "manufacturer");
        if (dir == dir.root_path())
            break;
        dir = dir.parent_path();
    }
    std::vector<std::string> parts;
    for (const std::string &part : {maker, product, interface_name}) {
        if (!part.empty() && std::find(parts.begin(), parts.end(), part) == parts.end())
            parts.push_back(part);
    }
    if (parts.empty()) {
        const fs::path driver = canonical_or_empty(device / "driver");
        if (!driver.empty())
            parts.push_back(driver.filename().string());
    }
    std::string text;
    for (const std::string &part : parts)
        text += (text.empty() ? "" : " ") + part;
    return text;
}

bool starts_with_ignoring_case(const std::string &text, const std::string &prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

void add_devices(std::vector<port_entry> &ports, const port_roots &roots,
                 const std::string &prefix) {
    for (const std::string &name : entry_names(roots.dev)) {
        if (starts_with_ignoring_case(name, prefix))
            ports.push_back({roots.dev + "/" + name, sysfs_description(roots.sys_tty, name)});
    }
}

// The n of a link named "comN" as the device library resolves it (n >= 1 without leading
// zeros, at most ten digits), or 0: anything longer is no COM name there, so none here.
std::uint64_t com_link_number(const std::string &name) {
    if (name.size() < 4 || name.size() > 13 || name.compare(0, 3, "com") != 0 || name[3] == '0')
        return 0;
    std::uint64_t n = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        n = n * 10 + static_cast<std::uint64_t>(name[i] - '0');
    }
    return n;
}

}  // namespace

port_roots system_port_roots() {
    port_roots roots;
    const std::string config = user_config_home();
    if (!config.empty())
        roots.com_links = config + "/qdr615/ports";
    return roots;
}

std::vector<port_entry> list_ports(const port_roots &roots) {
    std::vector<port_entry> ports;

    // COMn links: a simulator's counts only while its lock is held; one without a lock file is
    // the user's own map and always counts. Without a folder there are none (an empty path
    // would be the current folder).
    std::vector<std::pair<std::uint64_t, port_entry>> coms;
    const std::vector<std::string> links =
        roots.com_links.empty() ? std::vector<std::string>() : entry_names(roots.com_links);
    for (const std::string &name : links) {
        const std::uint64_t n = com_link_number(name);
        if (n == 0)
            continue;
        const std::string path = roots.com_links + "/" + name;
        std::string description;
        switch (com_link_owner_of(path)) {
            case com_link_owner::gone_simulator:
                continue;
            case com_link_owner::simulator:
                description = "simulator";
                break;
            case com_link_owner::user:
                description = "link to " + link_target(path).string();
                break;
        }
        coms.push_back({n, {"COM" + std::to_string(n), description}});
    }
    std::sort(coms.begin(), coms.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &[n, entry] : coms)
        ports.push_back(std::move(entry));

    // Stable names of USB adapters: the name is the description.
    const std::string by_id = roots.dev + "/serial/by-id";
    for (const std::string &name : entry_names(by_id)) {
        const std::string path = by_id + "/" + name;
        const std::string tty = link_target(path).filename().string();
        std::string description = sysfs_description(roots.sys_tty, tty);
        if (!tty.empty())
            description = description.empty() ? tty : description + " (" + tty + ")";
        ports.push_back({path, description});
    }
    add_devices(ports, roots, "ttyUSB");
    add_devices(ports, roots, "ttyACM");
    return ports;
}

}  // namespace serialport
