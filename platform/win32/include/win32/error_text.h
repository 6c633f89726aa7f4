// The system's own words for an error code (GetLastError, or an HRESULT), in UTF-8, without the
// line break the system ends them with; "error N" when the system has none.
#pragma once

#include <cstdint>
#include <string>

namespace win32 {

std::string error_text(std::uint32_t code);

}  // namespace win32
