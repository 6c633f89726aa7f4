// The device library's operating-system calls on Windows: a serial port and
// every event are Win32 handles, opened for overlapped I/O.
#include <pthread.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "os.h"
#include "protocol.h"
#include "serialport/device_namespace.h"

namespace qdr615::os {

// kNone must be the system's own invalid handle, so that a failed open
// leaves INVALID_HANDLE_VALUE behind as the platform would.
static_assert(kNone == -1, "kNone is INVALID_HANDLE_VALUE");

namespace {

HANDLE handle_of(native object) {
    return reinterpret_cast<HANDLE>(object);
}

native native_of(HANDLE handle) {
    return reinterpret_cast<native>(handle);
}

// A manual-reset event, not signalled, without a name; null on failure.
HANDLE new_manual_event() {
    return CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

// --- Port settings -----------------------------------------------------------

// 57600 baud, no parity, 8 data bits, 1 stop bit, flow control off (the
// builder's defaults for such a string); DTR held off, RTS held on.
bool apply_line_settings(HANDLE port) {
    DCB dcb;
    std::memset(&dcb, 0, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    if (!BuildCommDCBA("57600,n,8,1", &dcb))
        return false;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    return SetCommState(port, &dcb) != 0;
}

// A read of up to 512 bytes returns once at least one byte has come and the
// line has then been silent for more than 1 ms, and waits without limit for
// the first byte; writes have no time-out of their own (port_write bounds
// them).
void apply_timeouts(HANDLE port) {
    COMMTIMEOUTS timeouts;
    std::memset(&timeouts, 0, sizeof timeouts);
    timeouts.ReadIntervalTimeout = kReaderGapMs;
    // A port that refuses them still reads, only with its driver's own timing.
    SetCommTimeouts(port, &timeouts);
}

// Waits for an overlapped operation that was cancelled (or has just ended)
// to be over, so that its control block and buffer may go away.
void finish_cancelled(HANDLE file, OVERLAPPED *overlapped) {
    DWORD ignored = 0;
    CancelIoEx(file, overlapped);
    GetOverlappedResult(file, overlapped, &ignored, TRUE);
}

}  // namespace

// --- Port --------------------------------------------------------------------

native port_open(const char *name) {
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_NAME);
        return kNone;
    }
    const std::string path = serialport::device_namespace_path(name);
    if (path.size() >= MAX_PATH) {
        SetLastError(ERROR_INVALID_NAME);
        return kNone;
    }
    // Share mode 0: a second record or program is refused while this one
    // holds the port (Wine's ports on a pseudo-terminal do not refuse).
    const HANDLE port = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        return kNone;
    if (!apply_line_settings(port)) {
        const DWORD error = GetLastError();
        CloseHandle(port);
        SetLastError(error);
        return kNone;
    }
    apply_timeouts(port);
    return native_of(port);
}

bool port_close(native port) {
    return CloseHandle(handle_of(port)) != 0;
}

native port_duplicate(native port) {
    HANDLE duplicate = nullptr;
    const HANDLE self = GetCurrentProcess();
    if (!DuplicateHandle(self, handle_of(port), self, &duplicate, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        return kNone;
    }
    return native_of(duplicate);
}

void port_release_duplicate(native duplicate) {
    CloseHandle(handle_of(duplicate));
}

bool port_set_baud(native port, int32_t baud) {
    if (baud <= 0)
        return false;
    DCB dcb;
    std::memset(&dcb, 0, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle_of(port), &dcb))
        return false;
    dcb.BaudRate = static_cast<DWORD>(baud);
    return SetCommState(handle_of(port), &dcb) != 0;
}

write_result port_write(native port, const uint8_t *bytes, size_t count, int timeout_ms,
                        size_t *written_out) {
    *written_out = 0;
    const HANDLE file = handle_of(port);
    if (count > MAXDWORD)
        return write_result::failed;
    const HANDLE done = new_manual_event();
    if (done == nullptr)
        return write_result::failed;
    OVERLAPPED overlapped;
    std::memset(&overlapped, 0, sizeof overlapped);
    overlapped.hEvent = done;

    write_result result = write_result::failed;
    DWORD written = 0;
    if (WriteFile(file, bytes, static_cast<DWORD>(count), nullptr, &overlapped)) {
        result = write_result::written;
        written = static_cast<DWORD>(count);
    } else if (GetLastError() == ERROR_IO_PENDING) {
        const DWORD waited = WaitForSingleObject(done, timeout_ms < 0 ? 0 : timeout_ms);
        if (waited == WAIT_OBJECT_0) {
            if (GetOverlappedResult(file, &overlapped, &written, FALSE))
                result = write_result::written;
        } else {
            // The write must be over before its control block goes away; one
            // that finished just now still counts.
            CancelIoEx(file, &overlapped);
            if (GetOverlappedResult(file, &overlapped, &written, TRUE))
                result = write_result::written;
            else if (waited == WAIT_TIMEOUT)
                result = write_result::timed_out;
        }
    }
    CloseHandle(done);
    // A cancelled write still tells how much of it went out.
    *written_out = result == write_result::written ? count : written;
    return result;
}

// --- Stop event --------------------------------------------------------------

native event_create() {
    const HANDLE event = new_manual_event();
    return event != nullptr ? native_of(event) : kNone;
}

bool event_signal(native event) {
    return SetEvent(handle_of(event)) != 0;
}

bool event_reset(native event) {
    return ResetEvent(handle_of(event)) != 0;
}

bool event_close(native event) {
    return CloseHandle(handle_of(event)) != 0;
}

// --- Reader ------------------------------------------------------------------

// Everything a pending read uses lives here, so that the read may stay
// outstanding between calls and is cancelled before it goes away.
struct port_reader {
    HANDLE port;
    HANDLE stop;
    HANDLE read_done;  // the reader's own completion event, manual-reset
    OVERLAPPED overlapped;
    bool pending = false;
    uint8_t buffer[kReaderChunk];
};

port_reader *reader_open(native port, native stop_event) {
    if (port == kNone || stop_event == kNone)
        return nullptr;
    const HANDLE read_done = new_manual_event();
    if (read_done == nullptr)
        return nullptr;
    auto *reader = new (std::nothrow) port_reader;
    if (reader == nullptr) {
        CloseHandle(read_done);
        return nullptr;
    }
    reader->port = handle_of(port);
    reader->stop = handle_of(stop_event);
    reader->read_done = read_done;
    std::memset(&reader->overlapped, 0, sizeof reader->overlapped);
    return reader;
}

void reader_close(port_reader *reader) {
    if (reader == nullptr)
        return;
    if (reader->pending)
        finish_cancelled(reader->port, &reader->overlapped);
    CloseHandle(reader->read_done);
    delete reader;
}

namespace {

enum class finished { data, nothing, failed };

// The outcome of the read that has just finished; on data its bytes are in
// chunk. A read cancelled by someone else brought nothing and the port is
// still there; one that failed otherwise (the device went away, the peer of
// an emulated port hung up) would fail again at once, so it ends the reader
// rather than have it spin.
finished take(port_reader *reader, uint8_t *chunk, size_t room, size_t *got) {
    DWORD count = 0;
    if (!GetOverlappedResult(reader->port, &reader->overlapped, &count, FALSE))
        return GetLastError() == ERROR_OPERATION_ABORTED ? finished::nothing : finished::failed;
    const size_t n = count < room ? count : room;
    if (n == 0)
        return finished::nothing;
    std::memcpy(chunk, reader->buffer, n);
    *got = n;
    return finished::data;
}

read_result handed_on(finished outcome) {
    return outcome == finished::data ? read_result::data : read_result::lost;
}

}  // namespace

read_result reader_next(port_reader *reader, uint8_t *chunk, size_t room, size_t *got) {
    *got = 0;
    const DWORD want =
        static_cast<DWORD>(room < sizeof reader->buffer ? room : sizeof reader->buffer);
    for (;;) {
        if (!reader->pending) {
            std::memset(&reader->overlapped, 0, sizeof reader->overlapped);
            reader->overlapped.hEvent = reader->read_done;
            if (ReadFile(reader->port, reader->buffer, want, nullptr, &reader->overlapped)) {
                // Done at once: handed on now, and only now.
                const finished outcome = take(reader, chunk, room, got);
                if (outcome != finished::nothing)
                    return handed_on(outcome);
                continue;
            }
            if (GetLastError() != ERROR_IO_PENDING)
                return read_result::lost;  // the port went away or refuses reads
            reader->pending = true;
        }
        // The read first: when both are signalled, the wait reports the read.
        const HANDLE waits[2] = {reader->read_done, reader->stop};
        const DWORD which = WaitForMultipleObjects(2, waits, FALSE, kReaderIdleWaitMs);
        if (which == WAIT_OBJECT_0) {
            reader->pending = false;
            const finished outcome = take(reader, chunk, room, got);
            if (outcome != finished::nothing)
                return handed_on(outcome);
            continue;
        }
        if (which == WAIT_OBJECT_0 + 1)
            return read_result::stopped;
        // A wait that fails would fail again at once: the thread must not spin.
        if (which == WAIT_FAILED)
            return read_result::lost;
        // Time-out: wait again on the same read.
    }
}

// --- Stream page -------------------------------------------------------------

void *page_alloc(uint32_t *size) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    // The size is known even when the memory is not (see qdr615_shutdown).
    *size = info.dwPageSize;
    if (info.dwPageSize == 0)
        return nullptr;
    // Reserved and committed at once, readable and writable, zeroed.
    return VirtualAlloc(nullptr, info.dwPageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void page_free(void *page, uint32_t /*size*/) {
    // The whole reservation goes back at once.
    VirtualFree(page, 0, MEM_RELEASE);
}

// --- Trace file --------------------------------------------------------------
// %LOCALAPPDATA%\qdr615\qdr615dbg.log, lines ending in CR LF as the
// platform's text files do. Runs on the reader thread for every echo, so the
// paths are built on the stack and nothing is allocated.

namespace {

// The trace folder, or false when LOCALAPPDATA is unset, not an absolute
// path, or too long.
bool trace_folder(char (&folder)[MAX_PATH]) {
    char base[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("LOCALAPPDATA", base, sizeof base);
    if (n == 0 || n >= sizeof base)
        return false;
    const bool drive = n >= 3 && base[1] == ':' && (base[2] == '\\' || base[2] == '/');
    const bool share = n >= 2 && base[0] == '\\' && base[1] == '\\';
    if (!drive && !share)
        return false;
    const int written = std::snprintf(folder, sizeof folder, "%s\\qdr615", base);
    return written > 0 && static_cast<size_t>(written) < sizeof folder;
}

// Appending only: every write lands at the end of the file, so lines of two
// threads stay whole. Opened on the link itself when the name is a link, so
// that it can be refused below.
HANDLE open_for_append(const char *file) {
    return CreateFileA(file, FILE_APPEND_DATA,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// The handle when it names a plain file on disk, else INVALID_HANDLE_VALUE
// (closed): a device, pipe or link in the trace's place is left alone.
HANDLE plain_file_only(HANDLE file, BY_HANDLE_FILE_INFORMATION *info) {
    if (file == INVALID_HANDLE_VALUE)
        return file;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, info) ||
        (info->dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

bool same_file(const BY_HANDLE_FILE_INFORMATION &a, const BY_HANDLE_FILE_INFORMATION &b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

// Past the limit the file becomes the previous one and a new file starts.
// Only one thread moves files, and only the file it measured.
HANDLE start_new_file(HANDLE file, const char *name, const BY_HANDLE_FILE_INFORMATION &measured,
                      BY_HANDLE_FILE_INFORMATION *info) {
    static std::mutex moving;
    CloseHandle(file);
    {
        std::lock_guard guard(moving);
        BY_HANDLE_FILE_INFORMATION now;
        const HANDLE again = plain_file_only(open_for_append(name), &now);
        if (again != INVALID_HANDLE_VALUE) {
            const bool same = same_file(now, measured);
            CloseHandle(again);
            char previous[MAX_PATH];
            const int n = std::snprintf(previous, sizeof previous, "%s.1", name);
            if (same && n > 0 && static_cast<size_t>(n) < sizeof previous)
                MoveFileExA(name, previous, MOVEFILE_REPLACE_EXISTING);
        }
    }
    return plain_file_only(open_for_append(name), info);
}

HANDLE open_trace(const char (&folder)[MAX_PATH], uint64_t limit) {
    char name[MAX_PATH];
    const int n = std::snprintf(name, sizeof name, "%s\\qdr615dbg.log", folder);
    if (n < 0 || static_cast<size_t>(n) >= sizeof name)
        return INVALID_HANDLE_VALUE;
    HANDLE file = open_for_append(name);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PATH_NOT_FOUND) {
        CreateDirectoryA(folder, nullptr);
        file = open_for_append(name);
    }
    BY_HANDLE_FILE_INFORMATION info;
    file = plain_file_only(file, &info);
    if (file == INVALID_HANDLE_VALUE)
        return file;
    const uint64_t size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    if (size >= limit)
        file = start_new_file(file, name, info, &info);
    return file;
}

}  // namespace

void trace_append(const char *line, size_t length, uint64_t limit_bytes) {
    char text[512];
    // The line's own LF becomes the platform's CR LF.
    if (length > 0 && line[length - 1] == '\n')
        --length;
    if (length + 2 > sizeof text)
        length = sizeof text - 2;
    std::memcpy(text, line, length);
    text[length++] = '\r';
    text[length++] = '\n';

    char folder[MAX_PATH];
    if (!trace_folder(folder))
        return;
    const HANDLE file = open_trace(folder, limit_bytes);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
}

// --- Threads -----------------------------------------------------------------

void thread_join(std::thread &thread) {
    if (!thread.joinable())
        return;
    // Called from a window's handler of a notification the reader sent: answer
    // it now, so that the reader's SendMessageA returns and it sees the stop.
    if (InSendMessage())
        ReplyMessage(0);
    // The reader may be inside SendMessageA to a window of this very thread:
    // let such sent messages through while waiting, or neither would end.
    const HANDLE ending = static_cast<HANDLE>(pthread_gethandle(thread.native_handle()));
    if (ending != nullptr) {
        while (MsgWaitForMultipleObjects(1, &ending, FALSE, INFINITE, QS_SENDMESSAGE) ==
               WAIT_OBJECT_0 + 1) {
            MSG pending;
            // Peeking hands every message sent to this thread to its window.
            PeekMessageA(&pending, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    thread.join();
}

// --- Notifications -----------------------------------------------------------

void window_send(void *window, uint32_t message, uintptr_t wparam) {
    if (window == nullptr)
        return;
    // Synchronous: returns once the window's thread has handled it; the
    // result means nothing.
    SendMessageA(static_cast<HWND>(window), message, static_cast<WPARAM>(wparam), 0);
}

}  // namespace qdr615::os
