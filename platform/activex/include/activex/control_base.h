// Base class of a control: its window, synchronous repaint, the window handle
// for the device library with its message map, and the event hook to the
// host. Everything here runs on the GUI thread that made the control, except
// the window handle's send, which any thread may call.
//
// One interface, one implementation per window system: a Qt widget with our
// message window (control_base.cpp), or a system window that is itself the
// notification target (control_base_win32.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "activex/message_map.h"
#include "com/persist.h"
#include "gdi/geometry.h"
#include "gdi/surface.h"

#if defined(_WIN32)
struct HWND__;
struct HDC__;
#else
#include <QPointer>

#include "activex/message_window.h"
class QWidget;
#endif

namespace activex {

#if defined(_WIN32)
using Window = HWND__ *;
using NotifyTarget = HWND__ *;
#else
using Window = QWidget *;
using NotifyTarget = msg_window *;
class ControlWindow;
#endif

class ControlBase {
public:
    // Receives every event the control fires, by DISPID.
    using EventSink = std::function<void(int32_t dispid)>;

    ControlBase();
    virtual ~ControlBase();

    ControlBase(const ControlBase &) = delete;
    ControlBase &operator=(const ControlBase &) = delete;

    // The control's window. A host may give it a parent; the control deletes
    // it unless the parent already has. Null once the parent has deleted it.
    Window GetWindow() const;

    // The handle to give the device library; valid for the control's life.
    NotifyTarget GetWindowHandle();

#if defined(_WIN32)
    // In-place: the window becomes a visible child of `parent` at `where`
    // (parent's pixels); out of place it is hidden under the message-only
    // parent, where it still receives the library's notifications.
    void ShowInPlace(Window parent, const gdi::Rect &where);
    void HideInPlace();
    // The context menu's hook: where (screen pixels) it was asked for.
    std::function<void(gdi::Point)> on_context_menu;
    // Told on every RepaintNow, shown or not: a host drawing the control
    // through its view (without the window) repaints on it.
    std::function<void()> on_view_change;
    // The picture composed over `size` (only `invalid` need be drawn) and
    // copied to `dc` with its top-left corner at `at`: the window's own paint
    // and a host's draw into any device context.
    void DrawToDevice(HDC__ *dc, gdi::Point at, gdi::Point size, const gdi::Rect &invalid);
#endif

    // Invalidates the whole window, erases it and paints it before returning.
    // A hidden window is not painted.
    void RepaintNow();

    void SetEventSink(EventSink sink) {
        event_sink_ = std::move(sink);
    }
    void FireEvent(int32_t dispid);

    // Paints the control on the window's surface: bounds is the whole window,
    // invalid the part that needs repainting. Draws nothing by default.
    virtual void OnDraw(gdi::Surface *surface, const gdi::Rect &bounds, const gdi::Rect &invalid);

    // Resets the control's persistent state to its defaults. The base keeps
    // no persistent state of its own yet.
    virtual void OnResetState();

    // The mark that the control's state has changed since it was last saved
    // or loaded; a container consults it before saving (control_state.cpp).
    void SetModifiedFlag(bool modified = true) {
        modified_ = modified;
    }
    bool IsModified() const {
        return modified_;
    }

    // Exchanges the control's persistent state, one routine for load and
    // save. The base exchanges the standard state: the extent, then the
    // standard-property word (always 0: the base has no stock properties).
    virtual void DoPropExchange(com::PropertyExchange &px);

    // Extent of the window in 0.01 mm at 96 pixels per inch.
    struct Extent {
        uint32_t width = 0;
        uint32_t height = 0;
    };
    Extent GetExtent() const;
    void SetExtent(Extent extent);

    // Handles a message through the message map on the GUI thread; 0 for a
    // message the map does not name.
    intptr_t WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam);

protected:
    // The control's message map; empty by default.
    virtual MessageMap GetMessageMap() const;

    // Lets messages through the window handle again (before connecting).
    void OpenNotifications();
    // Releases every sender waiting on the window handle and lets no message
    // through until opened again (first step of disconnecting).
    void CloseNotifications();

    // Exchanges the control's version number (major in the high 16 bits).
    // With convert set, whatever version was stored, the control is saved
    // again with `version`; without it, the stored version is kept.
    bool ExchangeVersion(com::PropertyExchange &px, uint32_t version, bool convert);
    bool ExchangeExtent(com::PropertyExchange &px);
    bool ExchangeStockProps(com::PropertyExchange &px);

private:
    // The window's size in pixels, and resizing it (per window system).
    gdi::Point WindowSize() const;
    void ResizeWindow(int width, int height);

#if defined(_WIN32)
    static intptr_t __stdcall WindowThunk(HWND__ *window, unsigned message, uintptr_t wparam,
                                          intptr_t lparam);
    void Paint();
    HWND__ *window_ = nullptr;
    bool notifications_open_ = false;
#else
    MessageWindow message_window_;
    QPointer<ControlWindow> window_;
#endif
    EventSink event_sink_;
    bool modified_ = false;
    uint32_t stored_version_ = 0;
};

}  // namespace activex
