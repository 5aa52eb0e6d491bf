#pragma once
// The view's double buffer: the last finished 3D picture is kept as a read-back copy, so a
// paint that changes only overlays copies it into an off-screen bitmap, draws the overlays
// on top and presents the result without rendering the scene again.
#include <functional>
#include <memory>

#include "platform/mfc/CWnd.h"
#include "platform/win/Types.h"

class IVDisplaySurface;
class IVColorBufferCopy;
class IVRender;

class ViewComposer {
public:
    // The picture is made from the surface's colour buffer at once; the surface is not owned.
    ViewComposer(IVDisplaySurface* surface, CDC* dc);
    virtual ~ViewComposer();
    ViewComposer(const ViewComposer&) = delete;
    ViewComposer& operator=(const ViewComposer&) = delete;

    // Attaches the current back-end's renderer to the surface and the target and clears
    // colour and depth; null (nothing cleared) when it cannot attach.
    IVRender* BeginScene(CDC* target, COLORREF clearColour);
    // Detaches the renderer and keeps the finished frame as the picture.
    void EndScene();
    // The memory context holding a copy of the picture, to draw the overlays into; null
    // when the bitmap or context cannot be made or selected.
    CDC* BeginOverlay(CDC* target);
    void EndOverlay();
    // The overlay bitmap when a memory context exists, else the picture, at the surface's
    // size; ends the paint (clears the draw re-entry flag).
    void Present(CDC* target);
    // The same copy at a chosen size, outside a paint.
    void CopyTo(CDC* dc, int width, int height);

    bool IsPictureValid() const { return m_pictureValid; }

    // The process-wide draw re-entry flag: false when a paint is already under way (one
    // reached through a message pumped while drawing), else it is set and true.
    static bool EnterDraw();
    static bool IsDrawing();
    // A window whose paint was refused meanwhile: it is invalidated once the paint under way
    // ends (at once when none is), so its requests get a paint to come.
    static void RepaintWhenDrawn(HWND window);

private:
    void CopyOut(HDC dc, int width, int height);

    IVDisplaySurface* m_surface;
    std::unique_ptr<IVColorBufferCopy> m_picture;
    HBITMAP m_overlayBitmap = nullptr;
    HDC m_memoryHdc = nullptr;
    CDC m_memoryDC;
    HGDIOBJ m_previous = nullptr;
    bool m_previousHeld = false;
    bool m_pictureValid = false;
};

// One paint through the composer: the 3D layer when asked for or when no valid picture is
// kept, the overlay layer likewise, then the present. A paint that starts while another is
// under way returns at once (false). The hooks draw the scene with the renderer and the
// overlays into the memory context.
struct ComposedPaint {
    std::function<void(IVRender*)> scene;
    std::function<void(CDC*)> overlay;
};
bool PaintComposed(ViewComposer& composer, CDC* target, bool full, bool overlay, COLORREF background,
                   const ComposedPaint& passes);
