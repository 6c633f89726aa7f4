/* qdr615core: the device link library of the QDR615 two-channel scope.
 *
 * One scope_device record holds one serial connection to the scope and the
 * mirror of the scope's state. The caller owns the record's storage and keeps
 * it at one address from qdr615_init to qdr615_shutdown; the library owns the
 * stop event and stream buffer from init to shutdown, and the port and reader
 * thread from connect to disconnect.
 *
 * Threading contract
 * ------------------
 * - qdr615_init, qdr615_shutdown, qdr615_connect, qdr615_disconnect and
 *   qdr615_set_baud_rate run on the caller's thread, one at a time per record.
 *   qdr615_disconnect must not be called on the record's reader thread (from
 *   a notification handler run there): it then returns 0 and changes nothing.
 *   qdr615_init and qdr615_shutdown refuse a record that is connected (its
 *   reader is running, or ended on a lost link and not yet disconnected):
 *   they return 0 and change nothing; disconnect first. Every record
 *   operation given a NULL record returns 0.
 * - Command exports (qdr615_cmd_*) take the value of the record's port field,
 *   run on the caller's thread and block it until the 6-byte frame is written,
 *   at most about 300 ms: a peer that takes nothing for that long fails the
 *   write (and later writes fail at once until it takes bytes again), like a
 *   stale or invalid port value, which writes nothing and traces nothing and
 *   never reaches another open object.
 * - "COMn" names the link ${XDG_CONFIG_HOME:-~/.config}/qdr615/ports/comN when
 *   it exists, else /dev/ttyS{n-1}. A link with comN.lock beside it belongs
 *   to a simulator and is used only while that simulator holds the lock;
 *   connecting through a stale one fails.
 * - The debug trace ${XDG_STATE_HOME:-~/.local/state}/qdr615/qdr615dbg.log is
 *   opened without blocking and written only when it is a regular file; past
 *   4 MB it becomes qdr615dbg.log.1 and a new file starts.
 * - From connect to disconnect the reader thread is the only writer of the
 *   mirrored fields (both channel_state blocks, hold .. trigger_upper_limit)
 *   and of the stream block. After each decoded frame it sends the record's
 *   notify_window WM_SCOPE_SETTINGS or WM_SCOPE_SAMPLES (wparam = the record's
 *   address, lparam = 0) and waits until the window has handled it. When the
 *   link is lost it sends WM_SCOPE_LINK_LOST once, the same way, and ends.
 * - Inside a notification handler the reader thread is waiting: the record
 *   holds exactly the state after the notified frame, and plain reads are safe,
 *   because the window's send hands the message to its thread through a
 *   synchronising operation (mutex, condition variable, event queue) and back.
 * - Outside a notification the mirrored fields may be written at any moment.
 *   Read each of them with a relaxed atomic load (QDR615_LOAD below, or
 *   std::atomic_ref<T>(field).load(std::memory_order_relaxed)); the decoders
 *   store every field, and every byte of samples, with a relaxed atomic store.
 *   Each field read is whole, but two fields (or two samples of a trace) may
 *   come from different frames.
 * - Once disconnect has signalled the stop event the reader decodes no further
 *   frame and sends no further notification; bytes of frames not yet handled
 *   stay in the stream buffer.
 * - connected is written only by connect and disconnect on the caller's thread.
 * - The stream block (data, used, capacity, parse_state, expected_length)
 *   belongs to the reader thread while connected; do not read it then.
 *
 * Handles (port, stop_event, reader_thread) are opaque pointer-sized values.
 * The invalid handle is all bits set. A handle is never a file descriptor.
 *
 * Windows (qdr615core.dll)
 * ------------------------
 * - notify_window is a window handle (HWND); the notifications are sent with
 *   SendMessageA, numbered from WM_USER. Disconnect, called on that window's
 *   thread, handles the messages the reader sends meanwhile, so it returns.
 * - The handles are the library's own values in front of the system's
 *   HANDLEs, never a HANDLE itself, so a stale port value reaches nothing.
 *   The invalid handle, all bits set, equals INVALID_HANDLE_VALUE.
 * - A bare port name goes to CreateFileA in the device namespace: "COM12"
 *   becomes "\\.\COM12", the only name the system knows COM10 and up by (for
 *   COM1 to COM9 the same device as the bare name). A name holding "\", "/"
 *   or ":" is a path and goes as given.
 * - The debug trace is %LOCALAPPDATA%\qdr615\qdr615dbg.log, lines ending in
 *   CR LF; past 4 MB it becomes qdr615dbg.log.1 and a new file starts.
 * - Ordinals 1 to 24 as listed below. The trigger-level export is __stdcall:
 *   in the 32-bit DLL it is named _qdr615_cmd_trigger_level@8, in the 64-bit
 *   DLL (which has one calling convention and no decoration)
 *   qdr615_cmd_trigger_level. Nothing else is exported.
 */
#ifndef QDR615CORE_H
#define QDR615CORE_H

#include <stddef.h>
#include <stdint.h>

#ifndef _WIN32
#include "msg_window.h"
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The window told about new data, and the first message number of its own. */
#ifdef _WIN32
/* The system's window handle (HWND) and WM_USER, declared here so that a
 * caller is not handed the whole system header. */
struct HWND__;
typedef struct HWND__ *qdr615_window;
#define QDR615_WM_FIRST 0x0400u
#else
/* The stand-in for a window handle: sending is calling its send. */
typedef struct msg_window *qdr615_window;
#define QDR615_WM_FIRST MSG_WINDOW_USER
#endif

#if defined(_WIN32)
/* The module-definition file is the DLL's one list of exports: a dllexport
 * here would add the 32-bit trigger-level export a second time, undecorated. */
#if defined(QDR615CORE_BUILDING)
#define QDR615_API
#else
#define QDR615_API __declspec(dllimport)
#endif
#define QDR615_STDCALL __stdcall
#else
#if defined(QDR615CORE_BUILDING) && defined(__GNUC__)
#define QDR615_API __attribute__((visibility("default")))
#else
#define QDR615_API
#endif
#define QDR615_STDCALL
#endif

typedef uintptr_t qdr615_handle;
#define QDR615_INVALID_HANDLE ((qdr615_handle)UINTPTR_MAX)

/* Notifications sent to notify_window after each decoded frame. */
#define WM_SCOPE_SETTINGS (QDR615_WM_FIRST + 0u) /* after a settings or echo frame */
#define WM_SCOPE_SAMPLES (QDR615_WM_FIRST + 1u)  /* after a sample frame */
/* Sent once, with the same wparam and delivery, when the reader ends because
 * the link is lost (end of file, I/O error, hang-up); never on disconnect.
 * connected stays 1 until disconnect. A window may ignore it. */
#define WM_SCOPE_LINK_LOST (QDR615_WM_FIRST + 2u)

/* Parse states of the receive stream. */
enum { RX_HEADER = 1, RX_SETTINGS = 3, RX_SAMPLES = 4, RX_ECHO = 5 };

/* Relaxed atomic read of a mirrored field outside a notification. */
#define QDR615_LOAD(field) __atomic_load_n(&(field), __ATOMIC_RELAXED)

/* Mirror of one channel; 284 bytes in every build. */
typedef struct channel_state {
    int32_t enabled;  /* 1 on, 0 off */
    uint8_t volt_div; /* volts/div step index */
    uint8_t reserved0[3];
    int32_t probe; /* 1 or 10 */
    uint8_t y_pos; /* vertical position 0..255 */
    uint8_t reserved1[3];
    int32_t coupling;  /* 1 AC, 2 DC */
    int32_t ground;    /* 1 input grounded */
    uint8_t trace_min; /* smallest low value of the last sample frame */
    uint8_t trace_max; /* largest high value of the last sample frame */
    uint8_t samples[256];
    uint8_t reserved2[2];
} channel_state;

/* Receive stream buffer and parse state. */
typedef struct rx_buffer {
    uint8_t *data;            /* one page, null after shutdown */
    uint32_t used;            /* bytes held from the start of data */
    uint32_t capacity;        /* page size, 0 after shutdown */
    int32_t parse_state;      /* RX_HEADER, RX_SETTINGS, RX_SAMPLES or RX_ECHO */
    uint32_t expected_length; /* bytes needed before the next parser step */
} rx_buffer;

typedef struct scope_device {
    qdr615_handle port;
    qdr615_handle stop_event;
    qdr615_handle reader_thread;
    qdr615_window notify_window;
    channel_state channel[2]; /* channel 1 is channel[0] */
    rx_buffer stream;
    int32_t connected;
    int32_t hold;
    int32_t autorange;
    int32_t trigger_bit4;
    int32_t trigger_mode;    /* 0 normal, 1 run, 2 once, 3 roll */
    int32_t trigger_edge;    /* 1 rising, 2 falling */
    int32_t trigger_channel; /* 1 or 2 */
    int32_t timebase;        /* step index 0..255 */
    uint8_t trigger_level;
    uint8_t trigger_lower_limit;
    uint8_t trigger_upper_limit;
    uint8_t reserved3;
} scope_device;

#ifdef __cplusplus
#define QDR615_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define QDR615_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

QDR615_STATIC_ASSERT(sizeof(channel_state) == 284, "channel_state is 284 bytes");
QDR615_STATIC_ASSERT(offsetof(channel_state, probe) == 8, "probe at 8");
QDR615_STATIC_ASSERT(offsetof(channel_state, y_pos) == 12, "y_pos at 12");
QDR615_STATIC_ASSERT(offsetof(channel_state, coupling) == 16, "coupling at 16");
QDR615_STATIC_ASSERT(offsetof(channel_state, ground) == 20, "ground at 20");
QDR615_STATIC_ASSERT(offsetof(channel_state, trace_min) == 24, "trace_min at 24");
QDR615_STATIC_ASSERT(offsetof(channel_state, samples) == 26, "samples at 26");

#if UINTPTR_MAX == 0xFFFFFFFFu
/* 32-bit build: the documented layout. */
QDR615_STATIC_ASSERT(sizeof(rx_buffer) == 20, "rx_buffer is 20 bytes");
QDR615_STATIC_ASSERT(offsetof(scope_device, notify_window) == 12, "notify_window at 12");
QDR615_STATIC_ASSERT(offsetof(scope_device, channel) == 16, "channel 1 at 16");
QDR615_STATIC_ASSERT(offsetof(scope_device, channel[1]) == 300, "channel 2 at 300");
QDR615_STATIC_ASSERT(offsetof(scope_device, stream) == 584, "stream at 584");
QDR615_STATIC_ASSERT(offsetof(scope_device, connected) == 604, "connected at 604");
QDR615_STATIC_ASSERT(offsetof(scope_device, hold) == 608, "hold at 608");
QDR615_STATIC_ASSERT(offsetof(scope_device, trigger_mode) == 620, "trigger_mode at 620");
QDR615_STATIC_ASSERT(offsetof(scope_device, timebase) == 632, "timebase at 632");
QDR615_STATIC_ASSERT(offsetof(scope_device, trigger_level) == 636, "trigger_level at 636");
QDR615_STATIC_ASSERT(offsetof(scope_device, trigger_upper_limit) == 638, "upper limit at 638");
QDR615_STATIC_ASSERT(sizeof(scope_device) == 640, "scope_device is 640 bytes");
#elif UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
/* 64-bit build: handles and data widened to 8 bytes, all else as documented. */
QDR615_STATIC_ASSERT(sizeof(rx_buffer) == 24, "rx_buffer is 24 bytes");
QDR615_STATIC_ASSERT(offsetof(scope_device, stop_event) == 8, "stop_event at 8");
QDR615_STATIC_ASSERT(offsetof(scope_device, reader_thread) == 16, "reader_thread at 16");
QDR615_STATIC_ASSERT(offsetof(scope_device, notify_window) == 24, "notify_window at 24");
QDR615_STATIC_ASSERT(offsetof(scope_device, channel) == 32, "channel 1 at 32");
QDR615_STATIC_ASSERT(offsetof(scope_device, channel[1]) == 316, "channel 2 at 316");
QDR615_STATIC_ASSERT(offsetof(scope_device, stream) == 600, "stream at 600");
QDR615_STATIC_ASSERT(offsetof(scope_device, stream.used) == 608, "used at 608");
QDR615_STATIC_ASSERT(offsetof(scope_device, stream.capacity) == 612, "capacity at 612");
QDR615_STATIC_ASSERT(offsetof(scope_device, stream.parse_state) == 616, "parse_state at 616");
QDR615_STATIC_ASSERT(offsetof(scope_device, stream.expected_length) == 620, "expected at 620");
QDR615_STATIC_ASSERT(offsetof(scope_device, connected) == 624, "connected at 624");
QDR615_STATIC_ASSERT(offsetof(scope_device, hold) == 628, "hold at 628");
QDR615_STATIC_ASSERT(offsetof(scope_device, autorange) == 632, "autorange at 632");
QDR615_STATIC_ASSERT(offsetof(scope_device, trigger_bit4) == 636, "trigger_bit4 at 636");
QDR615_STATIC_ASSERT(offsetof(scope_device, trigger_mode) == 640, "trigger_mode at 640");
QDR615_STATIC_ASSERT(offsetof(scope_device, trigger_edge) == 644, "trigger_edge at 644");
QDR615_STATIC_ASSERT(offsetof(scope_device, trigger_channel) == 648, "trigger_channel at 648");
QDR615_STATIC_ASSERT(offsetof(scope_device, timebase) == 652, "timebase at 652");
QDR615_STATIC_ASSERT(offsetof(scope_device, trigger_level) == 656, "trigger_level at 656");
QDR615_STATIC_ASSERT(offsetof(scope_device, trigger_lower_limit) == 657, "lower limit at 657");
QDR615_STATIC_ASSERT(offsetof(scope_device, trigger_upper_limit) == 658, "upper limit at 658");
QDR615_STATIC_ASSERT(sizeof(scope_device) == 664, "scope_device is 664 bytes");
#else
#error "scope_device's layout is fixed for 4- and 8-byte pointers only"
#endif

/* Record operations: non-zero on success, 0 on failure. qdr615_checksum given
 * NULL bytes with a count above 0 returns 0. */
QDR615_API int32_t qdr615_init(scope_device *device);     /* ordinal 1 */
QDR615_API int32_t qdr615_shutdown(scope_device *device); /* ordinal 2 */
QDR615_API int32_t qdr615_connect(scope_device *device, const char *port_name,
                                  qdr615_window window);                     /* ordinal 3 */
QDR615_API int32_t qdr615_disconnect(scope_device *device);                  /* ordinal 4 */
QDR615_API int32_t qdr615_checksum(const uint8_t *bytes, uint32_t count);    /* ordinal 5 */
QDR615_API int32_t qdr615_cmd_beep(qdr615_handle port);                      /* ordinal 6 */
QDR615_API int32_t qdr615_set_baud_rate(scope_device *device, int32_t baud); /* ordinal 7 */

/* Commands: an argument outside its value set sends nothing. The result
 * carries no status. */
QDR615_API int32_t qdr615_cmd_hold(qdr615_handle port, int32_t on);           /* 8 */
QDR615_API int32_t qdr615_cmd_req_settings(qdr615_handle port);               /* 9 */
QDR615_API int32_t qdr615_cmd_keybeep(qdr615_handle port);                    /* 10 */
QDR615_API int32_t qdr615_cmd_reset(qdr615_handle port);                      /* 11 */
QDR615_API int32_t qdr615_cmd_channel_mode(qdr615_handle port, int32_t mode); /* 12 */
QDR615_API int32_t qdr615_cmd_autorange(qdr615_handle port, int32_t on);      /* 13 */
QDR615_API int32_t qdr615_cmd_trigger_edge(qdr615_handle port, int32_t edge); /* 14 */
QDR615_API int32_t qdr615_cmd_trigger_limits(qdr615_handle port, int32_t lower,
                                             int32_t upper);                          /* 15 */
QDR615_API int32_t qdr615_cmd_trigger_mode(qdr615_handle port, uint32_t mode);        /* 16 */
QDR615_API int32_t qdr615_cmd_trigger_chan(qdr615_handle port, int32_t channel_bits); /* 17 */
QDR615_API int32_t qdr615_cmd_input_coupling(qdr615_handle port, int32_t channel,
                                             int32_t coupling); /* 18 */
QDR615_API int32_t qdr615_cmd_probe_mode(qdr615_handle port, int32_t channel,
                                         int32_t factor);                                   /* 19 */
QDR615_API int32_t qdr615_cmd_y_pos(qdr615_handle port, int32_t channel, int32_t position); /* 20 */
QDR615_API int32_t qdr615_cmd_volt_div(qdr615_handle port, int32_t channel_mask,
                                       int32_t index);                              /* 21 */
QDR615_API int32_t qdr615_cmd_timebase(qdr615_handle port, int32_t index);          /* 22 */
QDR615_API int32_t qdr615_cmd_gnd(qdr615_handle port, int32_t channel, int32_t on); /* 23 */
QDR615_API int32_t QDR615_STDCALL qdr615_cmd_trigger_level(qdr615_handle port,
                                                           int32_t level); /* 24 */

#ifdef __cplusplus
}
#endif

#endif /* QDR615CORE_H */
