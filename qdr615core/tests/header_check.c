/* Compile-only check of qdr615core.h: the header's own static_asserts fix the
 * record layout of the build at hand; these add the public constants. */
#include "qdr615core.h"

#ifdef __cplusplus
#define CHECK(cond, msg) static_assert(cond, msg)
#else
#define CHECK(cond, msg) _Static_assert(cond, msg)
#endif

CHECK(sizeof(qdr615_handle) == sizeof(void *), "handles are pointer-sized");
CHECK(QDR615_INVALID_HANDLE == (qdr615_handle)-1, "invalid handle is all ones");
CHECK(WM_SCOPE_SETTINGS == 0x400 && WM_SCOPE_SAMPLES == 0x401, "notification numbers");
CHECK(RX_HEADER == 1 && RX_SETTINGS == 3 && RX_SAMPLES == 4 && RX_ECHO == 5, "parse states");
CHECK(sizeof(scope_device) == (sizeof(void *) == 4 ? 640 : 664), "record size");

int qdr615_header_check(void);
int qdr615_header_check(void) {
    return (int)sizeof(scope_device);
}

#ifdef _WIN32
/* The header declares what it needs of the system without its header. */
#if defined(WM_USER) || defined(_WINDOWS_)
#error "qdr615core.h pulls in the system header"
#endif
/* Its window is the system's window handle, and the notifications are
 * numbered from WM_USER. */
#include <windows.h>
#ifdef __cplusplus
#include <type_traits>
CHECK((std::is_same<decltype(scope_device::notify_window), HWND>::value), "HWND window");
#else
CHECK(_Generic(((scope_device *)0)->notify_window, HWND: 1, default: 0), "HWND window");
#endif
CHECK(WM_SCOPE_SETTINGS == WM_USER && WM_SCOPE_LINK_LOST == WM_USER + 2, "WM_USER based");
#endif
