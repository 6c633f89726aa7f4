// The module's checks of the outside client (ocx_client module).
#pragma once

namespace ocx_client {

// Prints one line per check; true when all passed. `ocx` is the module's
// path, loaded directly for the unload test.
bool RunModuleChecks(const wchar_t *port, const wchar_t *ocx);

}  // namespace ocx_client
