// The dispatch table the bridge test calls, built where the system's headers
// are not included (see DispatchBridge.h): four members over a plain state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace com {
class DispatchTable;
}

struct BridgeTestState {
    uint32_t timebase = 7;
    uint8_t volt_div[2] = {3, 4};
    std::u16string port = u"COM1";
    int connects = 0;
};

struct BridgeTableDeleter {
    void operator()(com::DispatchTable *table) const;
};
using BridgeTable = std::unique_ptr<com::DispatchTable, BridgeTableDeleter>;

// Timebase (20, UI4), Port (29, BSTR), VoltDiv (17, UI1 indexed by dwChan),
// Connect (1, method with a BOOL result).
BridgeTable MakeBridgeTestTable(BridgeTestState &state);
