/*
 * Offers the port box COM1 to COM4 always, then each higher COM device the system lists, in
 * numeric order, without repeats and with empty descriptions.
 */
#include "win32/SerialPortListWin32.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace qdr615app {

std::vector<PortChoice> SerialPortChoices() {
    std::vector<PortChoice> choices{{"COM1", {}}, {"COM2", {}}, {"COM3", {}}, {"COM4", {}}};
    // Every DOS device name; the COM ports among them are the ones present.
    std::vector<char> names(65536);
    const DWORD length = QueryDosDeviceA(nullptr, names.data(), static_cast<DWORD>(names.size()));
    std::vector<int> numbers;
    // The buffer holds zero-terminated names and ends with an empty one; a failed query gives
    // length 0, and only the fixed four remain.
    for (DWORD i = 0; i < length && names[i];) {
        const std::string name(&names[i]);
        i += static_cast<DWORD>(name.size()) + 1;
        if (name.size() > 3 && _strnicmp(name.c_str(), "COM", 3) == 0 &&
            name.find_first_not_of("0123456789", 3) == std::string::npos) {
            const int number = std::atoi(name.c_str() + 3);
            if (number > 4)
                numbers.push_back(number);
        }
    }
    // A numeric sort puts COM10 after COM9: COM10, COM5, COM5 yield COM5 then COM10.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (const int number : numbers)
        choices.push_back({"COM" + std::to_string(number), {}});
    return choices;
}

}  // namespace qdr615app
