#pragma once
// Private to the platform library: what the window system, GDI, OpenGL and the clipboard
// ask of the display back-end that shows top-level windows on a screen. Without one
// (Backend() is null) everything stays headless. Lock order: the GDI lock, then the window
// system's, then the back-end's own; the back-end never takes the other two while it holds
// its own, so Damaged may be called under either.
#include <functional>
#include <memory>
#include <string>

#include "platform/win/Geometry.h"
#include "platform/win/Types.h"
#include "platform/win/window/Window.h"

namespace hvn::win::detail {

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;

    // A top-level window (not message-only) was made or goes; on its owner thread.
    virtual void Created(HWND top) = 0;
    virtual void Destroyed(HWND top) = 0;
    // The model changed a top-level window: placement, visibility, minimised or maximised
    // state, text, owner; `raise` when it went to the top of the Z order. Any thread.
    virtual void Changed(HWND top, bool raise) = 0;
    // Pixels of a top-level window's client area changed or are about to (invalidation):
    // an area in the top-level's client coordinates. Any thread, any lock held.
    virtual void Damaged(HWND top, const RECT& area) = 0;
    // The calling thread has nothing left to take: its windows whose trees have no paint
    // waiting show what changed since their last present.
    virtual void Present(DWORD threadId) = 0;
    // Whether the thread reads and waits on the display (it owns windows there, or it
    // started the display).
    virtual bool Serves(DWORD threadId) = 0;
    // Takes what the display sent and hands it to the windows' threads as queued work.
    virtual void Pump() = 0;
    // Waits until the display sends something, wakeFd becomes readable or timeoutMs pass
    // (negative: no limit).
    virtual void Wait(int wakeFd, long long timeoutMs) = 0;

    virtual void CursorChanged(HCURSOR cursor) = 0;
    // The mouse capture went to a window (its top-level given) or was released (null).
    virtual void CaptureChanged(HWND top) = 0;

    // The clipboard: when another program holds it and it changed since the last call,
    // true with its text (empty when it offers none).
    virtual bool OtherProgramsText(std::wstring& text) = 0;
    // This program's clipboard text for other programs; null gives the clipboard up.
    virtual void PublishText(const std::wstring* text) = 0;

    // The display OpenGL draws on (an Xlib Display*), and a top-level window's own there.
    virtual void* NativeDisplay() = 0;
    virtual unsigned long NativeWindow(HWND top) = 0;
};

// The back-end in use, null when headless.
DisplayBackend* Backend();
// Opens the X11 back-end on a display (null: $DISPLAY); null when no display opens.
std::unique_ptr<DisplayBackend> OpenX11Backend(const char* name);
// OpenGL lets go of its display before the back-end goes (Wgl.cpp).
void EndGlDisplay();

// Helpers of the window system for the back-end (Window.cpp).
// Records a changed area of a window's client (client coordinates; null: all of it) with
// the back-end, in its top-level's terms.
void DamageWindow(HWND hwnd, const RECT* area);
// Queues a call for a thread without ever running it at once; false when it is gone.
bool QueueCallForThread(DWORD threadId, std::function<void()> call);
// Gives the calling thread its message queue now, so that a call queued for it before it
// first looks for messages is kept rather than dropped.
void EnsureThreadQueue();

} // namespace hvn::win::detail
