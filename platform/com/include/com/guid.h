// 128-bit identifiers of classes, interfaces and type libraries.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace com {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    // Accepts "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (braces optional, hex digits in any case).
    static std::optional<Guid> parse(std::string_view text);
    // Upper-case hex with braces, the form written to the registry.
    std::string to_string() const;

    bool is_null() const { return *this == Guid{}; }

    friend constexpr bool operator==(const Guid &, const Guid &) = default;
    friend constexpr auto operator<=>(const Guid &, const Guid &) = default;
};

// A Guid from any identifier laid out in the same four fields (as an interface
// description written without this layer carries them).
template <class Identifier>
constexpr Guid to_guid(const Identifier &id) {
    Guid guid{id.data1, id.data2, id.data3, {}};
    for (int i = 0; i < 8; ++i)
        guid.data4[i] = id.data4[i];
    return guid;
}

}  // namespace com

template <>
struct std::hash<com::Guid> {
    std::size_t operator()(const com::Guid &guid) const noexcept;
};
