/* scope_console: the smallest complete caller of the qdr615core device library.
 *
 * It connects to the scope on a serial port, asks for the scope's settings,
 * prints them when they arrive, and counts the sample frames the scope streams
 * for a few seconds. One source builds on Linux and on Windows; the two differ
 * only in how the library's notifications reach us:
 *
 *   Linux    the "window" is a struct msg_window: the library calls its send
 *            function on the library's own reader thread.
 *   Windows  the window is a real, message-only window: the library sends it
 *            messages (SendMessage), which our thread handles while it pumps
 *            its message queue.
 *
 * Either way each notification is synchronous: the library waits until we
 * return, so inside the handler the record holds exactly the frame just
 * decoded and may be read directly.
 *
 * Usage: scope_console PORT [--seconds N]
 *   PORT  COM1 .. COM9 (Linux also takes a device path such as /dev/ttyUSB0)
 * Exit status: 0 done, 1 the port could not be opened or the scope did not
 * answer, 2 bad command line.
 */
#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qdr615core.h"

/* Counted here, read by main: on Linux the handler runs on another thread. */
static atomic_int settings_frames;
static atomic_int sample_frames;
static atomic_int link_lost;

static const char *on_off(int32_t value) {
    return value ? "on" : "off";
}

static void print_settings(const scope_device *d) {
    static const char *const modes[] = {"normal", "run", "once", "roll"};
    const char *mode = d->trigger_mode >= 0 && d->trigger_mode <= 3 ? modes[d->trigger_mode] : "?";
    printf(
        "settings: timebase step %d, trigger %s on channel %d, %s edge, level %u, "
        "hold %s, autorange %s\n",
        d->timebase, mode, d->trigger_channel, d->trigger_edge == 2 ? "falling" : "rising",
        d->trigger_level, on_off(d->hold), on_off(d->autorange));
    for (int c = 0; c < 2; ++c) {
        const channel_state *ch = &d->channel[c];
        printf("channel %d: %s, volts/div step %u, probe x%d, position %u, %s, ground %s\n", c + 1,
               on_off(ch->enabled), ch->volt_div, ch->probe, ch->y_pos,
               ch->coupling == 1 ? "AC" : "DC", on_off(ch->ground));
    }
    fflush(stdout);
}

/* Every notification of the library ends up here, with the record's address. */
static void on_notification(uint32_t msg, const scope_device *device) {
    if (msg == WM_SCOPE_SETTINGS) {
        atomic_fetch_add(&settings_frames, 1);
        print_settings(device);
    } else if (msg == WM_SCOPE_SAMPLES) {
        atomic_fetch_add(&sample_frames, 1);
    } else if (msg == WM_SCOPE_LINK_LOST) {
        atomic_store(&link_lost, 1);
    }
}

#ifdef _WIN32

static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_SCOPE_SETTINGS || msg == WM_SCOPE_SAMPLES || msg == WM_SCOPE_LINK_LOST) {
        on_notification(msg, (const scope_device *)wparam);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

typedef HWND window_handle;

/* A window that is never shown: it exists only to receive messages. */
static window_handle create_window(void) {
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = window_proc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "scope_console";
    if (!RegisterClassA(&wc))
        return NULL;
    return CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, wc.hInstance,
                           NULL);
}

/* Handles messages (the library's notifications among them) for ms milliseconds. */
static void wait_ms(unsigned ms) {
    const DWORD end = GetTickCount() + ms;
    for (;;) {
        const LONG left = (LONG)(end - GetTickCount());
        if (left <= 0)
            return;
        MsgWaitForMultipleObjects(0, NULL, FALSE, (DWORD)left, QS_ALLINPUT);
        MSG m;
        while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
}

#else

static intptr_t window_send(struct msg_window *window, uint32_t msg, uintptr_t wparam,
                            intptr_t lparam) {
    (void)window;
    (void)lparam;
    on_notification(msg, (const scope_device *)wparam);
    return 0;
}

typedef struct msg_window *window_handle;

static struct msg_window console_window = {window_send};

static window_handle create_window(void) {
    return &console_window;
}

/* The library's reader thread calls window_send meanwhile. */
static void wait_ms(unsigned ms) {
    struct timespec t = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0) {
    }
}

#endif

static int usage(void) {
    fprintf(stderr, "usage: scope_console PORT [--seconds N]   (PORT e.g. COM1)\n");
    return 2;
}

int main(int argc, char **argv) {
    const char *port_name = NULL;
    int seconds = 3;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            char *end;
            const long n = strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < 1 || n > 3600)
                return usage();
            seconds = (int)n;
        } else if (argv[i][0] != '-' && port_name == NULL) {
            port_name = argv[i];
        } else {
            return usage();
        }
    }
    if (port_name == NULL)
        return usage();

    /* The record is ours; it must stay at one address from init to shutdown. */
    static scope_device device;
    if (!qdr615_init(&device)) {
        fprintf(stderr, "scope_console: the device library could not start\n");
        return 1;
    }
    window_handle window = create_window();
    if (window == NULL || !qdr615_connect(&device, port_name, window)) {
        fprintf(stderr, "scope_console: cannot open port %s (no such port, or in use)\n",
                port_name);
        qdr615_shutdown(&device);
        return 1;
    }
    printf("connected to %s\n", port_name);

    /* Commands take the port, not the record. The answer comes as a notification. */
    qdr615_cmd_req_settings(device.port);
    int total = 0;
    for (int s = 1; s <= seconds && !atomic_load(&link_lost); ++s) {
        wait_ms(1000);
        const int now = atomic_load(&sample_frames);
        printf("second %d: %d sample frames\n", s, now - total);
        fflush(stdout);
        total = now;
    }

    qdr615_disconnect(&device);
    qdr615_shutdown(&device);
    printf("%d sample frames in all\n", total);
    if (atomic_load(&link_lost)) {
        fprintf(stderr, "scope_console: the link to the scope was lost\n");
        return 1;
    }
    if (atomic_load(&settings_frames) == 0) {
        fprintf(stderr, "scope_console: the scope did not answer the settings request\n");
        return 1;
    }
    return 0;
}
