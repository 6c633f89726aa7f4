// Reads back a compiled type library file (the format widl writes): library
// attributes, each type description, and every member with its DISPID,
// invocation kind, types, parameter names and help string. Enough to hold a
// generated library against the description it came from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace typelib_file {

struct Param {
    std::string name;  // empty when the parameter has none
    std::uint16_t type = 0;
};

struct Function {
    std::string name;
    std::int32_t dispid = 0;
    std::uint16_t invoke_kind = 0;  // 1 method, 2 property get, 4 property put
    std::uint16_t result = 0;
    std::vector<Param> params;
    std::string help;
};

struct Variable {
    std::string name;
    std::int32_t dispid = 0;
    std::uint16_t type = 0;
    std::string help;
};

struct Implemented {
    std::string name;
    std::uint32_t flags = 0;
};

struct Type {
    std::uint32_t kind = 0;  // 4 dispinterface, 5 coclass
    std::string name;
    std::string guid;  // registry form, upper case, without braces
    std::uint16_t flags = 0;
    std::string help;
    std::vector<Function> functions;
    std::vector<Variable> variables;
    std::vector<Implemented> implemented;
};

struct Library {
    std::string name;
    std::string guid;
    std::uint32_t locale = 0;
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t flags = 0;
    std::uint32_t syskind = 0;  // 1 Win32, 3 Win64
    std::string help;
    std::string help_file;
    std::vector<Type> types;
};

// nullopt when the bytes are not a type library this reader understands, or
// any offset in it leads outside the file.
std::optional<Library> read(std::string_view bytes);

}  // namespace typelib_file
