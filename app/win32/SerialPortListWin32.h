// The names the port box offers on Windows: "COM1" to "COM4", then the other COM ports present.
#pragma once

#include "vcl/text.h"

namespace qdr615app {

vcl::StringList SerialPortChoices();

}  // namespace qdr615app
