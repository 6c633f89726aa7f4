/* Window-message ABI shared by the device link library and the scope control.
 *
 * A window handle is a pointer to a struct msg_window. Sending a message is
 * calling its send function: it returns once the window's own thread has
 * handled the message (synchronous delivery), so the sender may rely on the
 * handler having run to completion. The window decides how it gets the call
 * onto its thread; the sender knows nothing about it.
 */
#ifndef MSG_WINDOW_H
#define MSG_WINDOW_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* First message number free for a window's own use. */
#define MSG_WINDOW_USER 0x400u

struct msg_window {
    intptr_t (*send)(struct msg_window *window, uint32_t msg, uintptr_t wparam, intptr_t lparam);
};

#ifdef __cplusplus
}
#endif

#endif /* MSG_WINDOW_H */
