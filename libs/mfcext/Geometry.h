#pragma once
// Moving and sizing windows in screen terms, children under a point, GDI+ coordinates of
// windows, and invalidation that repaints transparent children through their parent.
// Every function does nothing for a CWnd without a window.
#include "mfcext/MfcExtExport.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/mfc/CWnd.h"

namespace MFCA {

// With `clientOrigin`, the client area's top-left corner lands on the screen point (x, y).
HVN_MFCA_API void MoveWindowTo(CWnd& window, long x, long y, bool repaint, bool clientOrigin);
HVN_MFCA_API void MoveWindowBy(CWnd& window, long dx, long dy, bool repaint);
// With `clientSize`, the client area gets the size (cx, cy).
HVN_MFCA_API void SizeWindowTo(CWnd& window, long cx, long cy, bool repaint, bool clientSize);
HVN_MFCA_API void SizeWindowBy(CWnd& window, long dcx, long dcy, bool repaint);

// The deepest child under `point` (client coordinates), at most depth + 1 levels down.
HVN_MFCA_API CWnd* ChildWindowFromPoint(const CWnd& window, POINT point, UINT flags, UINT depth);

HVN_MFCA_API void GetWindowRect(const CWnd& window, Gdiplus::Rect& rect);
HVN_MFCA_API void GetWindowRect(const CWnd& window, Gdiplus::RectF& rect);
HVN_MFCA_API void GetClientRect(const CWnd& window, Gdiplus::Rect& rect);
HVN_MFCA_API void GetClientRect(const CWnd& window, Gdiplus::RectF& rect);
HVN_MFCA_API void ScreenToClient(const CWnd& window, Gdiplus::Point& point);
HVN_MFCA_API void ScreenToClient(const CWnd& window, Gdiplus::PointF& point);
HVN_MFCA_API void ScreenToClient(const CWnd& window, Gdiplus::Rect& rect);
HVN_MFCA_API void ScreenToClient(const CWnd& window, Gdiplus::RectF& rect);
HVN_MFCA_API void ClientToScreen(const CWnd& window, Gdiplus::Point& point);
HVN_MFCA_API void ClientToScreen(const CWnd& window, Gdiplus::PointF& point);
HVN_MFCA_API void ClientToScreen(const CWnd& window, Gdiplus::Rect& rect);
HVN_MFCA_API void ClientToScreen(const CWnd& window, Gdiplus::RectF& rect);

// Invalidates with erasing; a transparent child forwards to its parent.
HVN_MFCA_API void InvalidateWindow(CWnd& window, const RECT* rect);
HVN_MFCA_API void UpdateWindow(CWnd& window);

} // namespace MFCA
