#pragma once
// Cursors, and window behaviours attached to a window's extras: a cursor shown over the
// window, a brush background and tracking-size limits.
#include "mfcext/Extras.h"
#include "mfcext/GdiPlusParams.h"
#include "platform/win/window/Input.h"

namespace MFCA {

// Owns one cursor handle; null when loading failed.
class HVN_MFCA_API Cursor {
public:
    // Passed as module: the name is a file path.
    static const HINSTANCE FROM_FILE;
    // Module null: the application's resources, else the system cursor of that name.
    Cursor(LPCWSTR name, HINSTANCE module);
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    explicit operator bool() const { return handle_ != nullptr; }
    bool operator!() const { return handle_ == nullptr; }
    operator HICON() const { return handle_; }

private:
    HCURSOR handle_;
};

// Shows a cursor for the life of a scope, then puts the previous one back unless
// something else changed the cursor meanwhile.
class HVN_MFCA_API AutoCursor {
public:
    AutoCursor(LPCWSTR name, HINSTANCE module);
    ~AutoCursor();
    AutoCursor(const AutoCursor&) = delete;
    AutoCursor& operator=(const AutoCursor&) = delete;

private:
    struct Impl;
    Impl* impl_;
};

namespace WndCursor {
// Takes a loaded cursor and shows it whenever the window is asked for its cursor; null or
// a cursor that did not load removes the behaviour (and stays the caller's).
HVN_MFCA_API void SetCursor(WndExtras& window, Cursor* cursor);
HVN_MFCA_API const Cursor* GetCursor(const WndExtras& window);
} // namespace WndCursor

namespace WndBackground {
// An empty holder removes the background.
HVN_MFCA_API void SetBrush(WndExtras& window, GdiPlusParamBrush brush);
HVN_MFCA_API const Gdiplus::Brush* GetBrush(const WndExtras& window);
} // namespace WndBackground

namespace WndMinMaxInfo {
// Null removes the limits; they apply from the next time the system asks for them.
HVN_MFCA_API void SetInfo(WndExtras& window, const MINMAXINFO* info);
HVN_MFCA_API const MINMAXINFO* GetInfo(const WndExtras& window);
} // namespace WndMinMaxInfo

} // namespace MFCA
