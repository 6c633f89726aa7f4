/*
 * Writes an unhandled failure's message to standard error after a "Qdr615: " prefix.
 */
#include "ErrorReport.h"

#include <cstdio>

namespace qdr615app {

void ReportError(const std::exception &error) {
    std::fprintf(stderr, "Qdr615: %s\n", error.what());
}

}  // namespace qdr615app
