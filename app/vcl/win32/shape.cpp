/*
 * An owner-drawn static control that, on each WM_DRAWITEM, paints its item rectangle filled with
 * its brush colour and outlined by the stock black pen.
 */
#include "vcl/win32/controls.h"

namespace vcl {

// --- TShape ---------------------------------------------------------------------------------

TShape::TShape(Color brush, TWinControl *parent) : TControl(parent), brush_(brush) {
    CreateHandle(L"STATIC", "", SS_OWNERDRAW);
}

bool TShape::Notified(UINT message, WPARAM, LPARAM lparam) {
    if (message != WM_DRAWITEM)
        return false;
    const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lparam);
    HBRUSH brush = CreateSolidBrush(brush_);
    // The previous brush and pen are put back before the created brush is deleted, so no deleted
    // brush stays selected.
    HGDIOBJ oldBrush = SelectObject(item->hDC, brush);
    HGDIOBJ oldPen = SelectObject(item->hDC, GetStockObject(BLACK_PEN));
    Rectangle(item->hDC, item->rcItem.left, item->rcItem.top, item->rcItem.right,
              item->rcItem.bottom);
    SelectObject(item->hDC, oldPen);
    SelectObject(item->hDC, oldBrush);
    DeleteObject(brush);
    return true;
}

}  // namespace vcl
