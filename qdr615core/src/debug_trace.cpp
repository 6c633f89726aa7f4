// The trace's lines; the file itself is written through the os layer.
#include "debug_trace.h"

#include <cstdio>
#include <cstring>

#include "os.h"

namespace qdr615 {

namespace {

// The format with name in place of its %s; the length, cut to the buffer.
size_t format_line(char (&line)[256], const char *format, const char *name) {
    const char *at = std::strstr(format, "%s");
    const int n = at == nullptr
                      ? std::snprintf(line, sizeof line, "%s", format)
                      : std::snprintf(line, sizeof line, "%.*s%s%s", static_cast<int>(at - format),
                                      format, name != nullptr ? name : "", at + 2);
    if (n < 0)
        return 0;
    return static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1;
}

}  // namespace

void debug_trace(const char *format, const char *name) {
    debug_trace_limited(format, name, kTraceLimitBytes);
}

void debug_trace_limited(const char *format, const char *name, uint64_t limit_bytes) {
    // Built on the stack: this runs on the reader thread for every echo.
    char line[256];
    const size_t length = format_line(line, format, name);
    os::trace_append(line, length, limit_bytes);
}

}  // namespace qdr615
