/*
 * Builds the port box's list from what the system reports. The four fixed COM entries go in first.
 * Each reported port is then normalized and merged into them by name, and a stable sort puts the
 * COM ports in number order ahead of every other name. Reported COM names in any case become
 * "COMn", so "com7" and "COM7" merge into one entry.
 */
#include "PortChoiceOrder.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace qdr615app {
namespace {

// COM1 to COM4 are offered even when the system reports none of them; they start with empty
// descriptions.
constexpr std::uint64_t kFixedCount = 4;

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// n of "COMn" in any case, n >= 1 without leading zeros and at most ten digits, as the device
// library takes it; nothing for any other name.
std::optional<std::uint64_t> ComNumber(const std::string &name) {
    // A size of 4 to 13 allows one to ten digits. A '0' right after "COM" rejects both "COM0" and
    // leading zeros such as "COM05", which then stays an ordinary name. Ten digits stay well
    // inside the uint64 range.
    if (name.size() < 4 || name.size() > 13 || Upper(name[0]) != 'C' || Upper(name[1]) != 'O' ||
        Upper(name[2]) != 'M' || name[3] == '0')
        return std::nullopt;
    std::uint64_t number = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return std::nullopt;
        number = number * 10 + static_cast<std::uint64_t>(name[i] - '0');
    }
    return number;
}

std::string WithoutNameAtEnd(const std::string &description, const std::string &name) {
    const std::string ending = " (" + name + ")";
    // The ending is compared from the back without regard to case, so "USB Serial Port (com5)" for
    // name "com5" gives "USB Serial Port". A description no longer than the ending is kept whole.
    if (description.size() > ending.size() &&
        std::equal(ending.rbegin(), ending.rend(), description.rbegin(),
                   [](char a, char b) { return Upper(a) == Upper(b); }))
        return description.substr(0, description.size() - ending.size());
    return description;
}

}  // namespace

std::vector<FoundPort> OrderPortChoices(const std::vector<FoundPort> &found) {
    struct Entry {
        std::optional<std::uint64_t> number;
        FoundPort port;
    };
    std::vector<Entry> entries;
    for (std::uint64_t n = 1; n <= kFixedCount; ++n)
        entries.push_back({n, {"COM" + std::to_string(n), {}}});
    for (const FoundPort &port : found) {
        if (port.name.empty())
            continue;
        const std::optional<std::uint64_t> number = ComNumber(port.name);
        const std::string name = number ? "COM" + std::to_string(*number) : port.name;
        const std::string description = WithoutNameAtEnd(port.description, port.name);
        const auto same = std::find_if(entries.begin(), entries.end(),
                                       [&](const Entry &e) { return e.port.name == name; });
        if (same == entries.end()) {
            entries.push_back({number, {name, description}});
        } else if (same->port.description.empty()) {
            same->port.description = description;
        }
    }
    // COM ports by number before every other name; the others keep the order found.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.number && b.number)
            return *a.number < *b.number;
        // Two entries without a number compare equal both ways, so the stable sort leaves them in
        // the order found.
        return a.number.has_value() && !b.number.has_value();
    });
    std::vector<FoundPort> choices;
    for (Entry &entry : entries)
        choices.push_back(std::move(entry.port));
    return choices;
}

}  // namespace qdr615app
