#pragma once
// The view's double buffer: the last finished 3D picture is kept as a read-back copy, so a
// paint that changes only overlays copies it into an off-screen bitmap, draws the overlays
// on top and presents the result without rendering the scene again. Where the copy lets the
// overlays be drawn on it in place, a frame no overlay-only paint is expected after (a fast
// frame of a camera drag) is drawn so and spares that copy.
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
    // The kept picture is the 3D frame alone (no overlays drawn on it in place).
    bool HasCleanPicture() const { return m_pictureValid && !m_overlayInPicture; }
    // Whether the overlay passes start from a copy of the picture (true, the default) or may
    // draw on the picture itself, until a later call asks for the clean one again.
    void KeepCleanPicture(bool keep) { m_keepClean = keep; }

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
    CDC m_pictureDC;                // on the picture while an overlay pass draws on it in place
    bool m_overlayInPicture = false; // the picture holds the last overlays
    bool m_keepClean = true;
    bool m_overlayInPlace = false;   // the pass under way draws on the picture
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
