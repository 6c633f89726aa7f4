// The 50-name table, used only by the debug trace.
#include "command_codes.h"
#include "debug_trace.h"

namespace {

constexpr const char *kCommandNames[kCommandCount] = {
#define QDR615_COMMAND_NAME(name) #name,
    QDR615_COMMAND_CODES(QDR615_COMMAND_NAME)
#undef QDR615_COMMAND_NAME
};

}  // namespace

const char *command_name(uint32_t code) {
    return code < kCommandCount ? kCommandNames[code] : "UNKNOWN";
}
