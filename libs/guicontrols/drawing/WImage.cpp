/*
 * Holds one bitmap with its size and paints it plainly, stretched, through a mask or as a picture
 * dragged across a target. The Create forms fill an empty object, and a new picture needs Destroy
 * first. A drag is a small state machine: DragStart saves the pixels under the image, Drag and
 * DragNew move it by putting those pixels back and saving the next ones, and DragEnd releases the
 * contexts. The last position and the saved background must match what the target shows, so both
 * change together at each move.
 */
#include "guicontrols/drawing/WImage.h"

#include <memory>

#include "guicontrols/drawing/ScopedMemoryDC.h"
#include "platform/mfc/AtlImage.h"

namespace {

constexpr DWORD kDestinationAndNotSource = 0x00220326u; // DSna

} // namespace

WImage::~WImage()
{
    Destroy();
}

// The new bitmap stays with the local pointer until everything has succeeded, so a failed load
// leaves the object empty and a later Create can still work. The other forms follow the same
// pattern.
bool WImage::Create(UINT resourceId)
{
    if (m_image)
        return false;
    auto bitmap = std::make_unique<CBitmap>();
    BITMAP info{};
    if (!bitmap->LoadBitmap(resourceId) || !bitmap->GetBitmap(&info))
        return false;
    m_width = info.bmWidth;
    m_height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    m_image = bitmap.release();
    return true;
}

bool WImage::Create(CBitmap* source)
{
    if (m_image)
        return false;
    BITMAP info{};
    if (!source || !source->GetBitmap(&info))
        return false;
    const int width = info.bmWidth, height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    auto bitmap = std::make_unique<CBitmap>();
    // The copy is the object's own and the source stays with the caller. A one-bit source gets a
    // one-bit copy; other depths are converted to the screen's format by the blit below.
    const bool made = info.bmPlanes * info.bmBitsPixel == 1 ? bitmap->CreateBitmap(width, height, 1, 1, nullptr)
                                                             : bitmap->Attach(ScreenCompatibleBitmap(width, height));
    if (!made)
        return false;
    {
        ScopedMemoryDC from(source->m_hObject, ScopedMemoryDC::kBorrowed), to(bitmap->m_hObject, ScopedMemoryDC::kBorrowed);
        ::BitBlt(to, 0, 0, width, height, from, 0, 0, SRCCOPY);
    }
    m_width = width;
    m_height = height;
    m_image = bitmap.release();
    return true;
}

bool WImage::Create(const CString& path)
{
    if (m_image)
        return false;
    CImage file;
    if (FAILED(file.Load(path.GetString())))
        return false;
    const int width = file.GetWidth(), height = file.GetHeight();
    auto bitmap = std::make_unique<CBitmap>();
    if (!bitmap->Attach(ScreenCompatibleBitmap(width, height)))
        return false;
    {
        ScopedMemoryDC to(bitmap->m_hObject, ScopedMemoryDC::kBorrowed);
        ::BitBlt(to, 0, 0, width, height, file.GetDC(), 0, 0, SRCCOPY);
        file.ReleaseDC();
    }
    m_width = width;
    m_height = height;
    m_image = bitmap.release();
    return true;
}

bool WImage::Create(WDC& picture)
{
    if (m_image)
        return false;
    const int width = int(picture.GetWidth()), height = int(picture.GetHeight());
    auto bitmap = std::make_unique<CBitmap>();
    if (!bitmap->CreateCompatibleBitmap(picture.GetDC(), width, height))
        return false;
    {
        ScopedMemoryDC to(bitmap->m_hObject, ScopedMemoryDC::kBorrowed, picture.GetDC()->m_hDC);
        ::BitBlt(to, 0, 0, width, height, picture.GetDC()->m_hDC, 0, 0, SRCCOPY);
    }
    m_width = width;
    m_height = height;
    m_image = bitmap.release();
    return true;
}

// Afterwards a Create form can fill the object again. The mask and the stored width and height are
// not reset, so IsNull is the test for an empty object, not the size.
void WImage::Destroy()
{
    // The drag contexts hold the image; they go first.
    if (m_dragging)
        DragEnd(nullptr, false);
    delete m_image;
    m_image = nullptr;
}

// The old mask has to go first, because the CBitmap can own only one handle. If the load fails no
// mask is left, and DrawTransparent then draws nothing.
void WImage::LoadMask(UINT resourceId)
{
    m_mask.DeleteObject();
    m_mask.LoadBitmap(resourceId);
}

void WImage::Draw(CDC* dc, const CPoint& point)
{
    if (!dc || !m_image)
        return;
    ScopedMemoryDC image(m_image->m_hObject, ScopedMemoryDC::kBorrowed);
    ::BitBlt(dc->m_hDC, point.x, point.y, m_width, m_height, image, 0, 0, SRCCOPY);
}

void WImage::Draw(CDC* dc, const CRect& rect, LONG rop)
{
    if (!dc || !m_image)
        return;
    if (dc->GetDeviceCaps(TECHNOLOGY) != DT_RASDISPLAY) {
        _Print(dc, rect);
        return;
    }
    ScopedMemoryDC image(m_image->m_hObject, ScopedMemoryDC::kBorrowed, dc->m_hDC);
    ::StretchBlt(dc->m_hDC, rect.left, rect.top, rect.Width(), rect.Height(), image, 0, 0, m_width, m_height,
                 DWORD(rop));
}

void WImage::DrawMasked(CDC* dc, const CRect& target, bool stretch)
{
    if (!dc || !m_image || !m_mask.m_hObject)
        return;
    using Scratch = ScopedMemoryDC;
    // The image's transparent pixels go black in a copy; the stored image stays as it is.
    Scratch masked(ScreenCompatibleBitmap(m_width, m_height), Scratch::kOwned);
    Scratch image(m_image->m_hObject, Scratch::kBorrowed), mask(m_mask.m_hObject, Scratch::kBorrowed);
    if (!masked.Ok())
        return;
    ::BitBlt(masked, 0, 0, m_width, m_height, image, 0, 0, SRCCOPY);
    ::BitBlt(masked, 0, 0, m_width, m_height, mask, 0, 0, SRCAND);
    // Two steps merge the image into the target. Where the mask is white, the first clears the
    // target (0xC0 and not 0xFF is 0) and the second ORs the image's pixel in. Where it is black,
    // the target keeps 0xC0 and is ORed with the black of the masked copy, so it does not change.
    // Unstretched, only the rectangle's top-left corner counts.
    if (!stretch) {
        dc->SetStretchBltMode(COLORONCOLOR);
        ::BitBlt(dc->m_hDC, target.left, target.top, m_width, m_height, mask, 0, 0, kDestinationAndNotSource);
        ::BitBlt(dc->m_hDC, target.left, target.top, m_width, m_height, masked, 0, 0, SRCPAINT);
        return;
    }
    ::StretchBlt(dc->m_hDC, target.left, target.top, target.Width(), target.Height(), mask, 0, 0, m_width, m_height,
                 kDestinationAndNotSource);
    ::StretchBlt(dc->m_hDC, target.left, target.top, target.Width(), target.Height(), masked, 0, 0, m_width,
                 m_height, SRCPAINT);
}

void WImage::DrawTransparent(CDC* dc, const CPoint& point)
{
    DrawMasked(dc, ImageRect(point.x, point.y), false);
}

void WImage::DrawTransparent(CDC* dc, const CRect& rect)
{
    DrawMasked(dc, rect, true);
}

// The image is converted to a 24-bit DIB in memory, and StretchDIBits sends those bits to the
// device. Pixels are plainly copied, as the raster operation given to Draw is not passed on. The
// caller must have checked that the image exists.
void WImage::_Print(CDC* dc, const CRect& rect)
{
    const BITMAPINFO bi = DibInfo(m_width, m_height, 24);
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) {
        if (dib)
            ::DeleteObject(dib);
        return;
    }
    {
        ScopedMemoryDC to(dib, ScopedMemoryDC::kBorrowed), image(m_image->m_hObject, ScopedMemoryDC::kBorrowed);
        ::BitBlt(to, 0, 0, m_width, m_height, image, 0, 0, SRCCOPY);
    }
    ::StretchDIBits(dc->m_hDC, rect.left, rect.top, rect.Width(), rect.Height(), 0, 0, m_width, m_height, bits, &bi,
                    DIB_RGB_COLORS, SRCCOPY);
    ::DeleteObject(dib);
}

// ---------------------------------------------------------------- dragging

void WImage::DragStart(CDC* dc, const CPoint& point)
{
    // Only the background is saved here; the image first appears with the next Drag or DragNew. A
    // second start during a drag is ignored, so the contexts in use are not replaced.
    if (!dc || !m_image || m_dragging)
        return;
    m_dragging = true;
    HDC screen = ::GetDC(nullptr);
    m_imageDC = new CDC(::CreateCompatibleDC(screen));
    m_previousImageObject = ::SelectObject(m_imageDC->m_hDC, m_image->m_hObject);
    m_backgroundDC = new CDC(::CreateCompatibleDC(screen));
    m_background.DeleteObject();
    m_background.CreateCompatibleBitmap(screen, m_width, m_height);
    ::ReleaseDC(nullptr, screen);
    m_previousBackgroundObject = ::SelectObject(m_backgroundDC->m_hDC, m_background.m_hObject);
    ::BitBlt(m_backgroundDC->m_hDC, 0, 0, m_width, m_height, dc->m_hDC, point.x, point.y, SRCCOPY);
    m_lastX = point.x;
    m_lastY = point.y;
}

// The order matters: the old background goes back before the new one is saved. Otherwise, where
// the two positions overlap, the image itself would be saved as background and leave a trail.
void WImage::Drag(CDC* dc, const CPoint& point)
{
    if (!m_dragging || !dc)
        return;
    ::BitBlt(dc->m_hDC, m_lastX, m_lastY, m_width, m_height, m_backgroundDC->m_hDC, 0, 0, SRCCOPY);
    ::BitBlt(m_backgroundDC->m_hDC, 0, 0, m_width, m_height, dc->m_hDC, point.x, point.y, SRCCOPY);
    ::BitBlt(dc->m_hDC, point.x, point.y, m_width, m_height, m_imageDC->m_hDC, 0, 0, SRCCOPY);
    m_lastX = point.x;
    m_lastY = point.y;
}

// Overlapping positions are composed off screen and shown in one blit, so the target never shows
// the step without the image. Positions apart go through Drag, which leaves the area between them
// alone.
void WImage::DragNew(CDC* dc, const CPoint& point)
{
    if (!m_dragging || !dc)
        return;
    const CRect old = ImageRect(m_lastX, m_lastY), now = ImageRect(point.x, point.y);
    CRect overlap;
    if (!overlap.IntersectRect(&old, &now)) {
        Drag(dc, point);
        return;
    }
    CRect both;
    both.UnionRect(&old, &now);
    WDC work(both.Width(), both.Height());
    HDC w = work.GetDC()->m_hDC;
    // The work picture's origin in the target. A 32 x 32 image moving from (10, 10) to (14, 12)
    // gives a 36 x 34 picture at (10, 10): the old background goes back at (0, 0), and the new one
    // is saved from (4, 2), where the image is then drawn.
    const int ox = both.left, oy = both.top;
    ::BitBlt(w, 0, 0, both.Width(), both.Height(), dc->m_hDC, ox, oy, SRCCOPY);
    ::BitBlt(w, m_lastX - ox, m_lastY - oy, m_width, m_height, m_backgroundDC->m_hDC, 0, 0, SRCCOPY);
    ::BitBlt(m_backgroundDC->m_hDC, 0, 0, m_width, m_height, w, point.x - ox, point.y - oy, SRCCOPY);
    ::BitBlt(w, point.x - ox, point.y - oy, m_width, m_height, m_imageDC->m_hDC, 0, 0, SRCCOPY);
    ::BitBlt(dc->m_hDC, ox, oy, both.Width(), both.Height(), w, 0, 0, SRCCOPY);
    m_lastX = point.x;
    m_lastY = point.y;
}

// Refreshes the part of the saved background that lies in the clip box, after the target has been
// painted anew. The target must not show the image there yet, or it would be saved as background.
// With a 32 x 32 image at (10, 10) and a clip box from (30, 0) to (100, 20), 12 x 10 pixels go to
// (20, 0) of the background.
void WImage::DragUpdateBackground(CDC* dc)
{
    if (!m_dragging || !dc)
        return;
    CRect clip;
    if (dc->GetClipBox(&clip) == NULLREGION || clip.IsRectEmpty())
        return;
    const CRect image = ImageRect(m_lastX, m_lastY);
    CRect meet;
    if (!meet.IntersectRect(&clip, &image))
        return;
    ::BitBlt(m_backgroundDC->m_hDC, meet.left - m_lastX, meet.top - m_lastY, meet.Width(), meet.Height(), dc->m_hDC,
             meet.left, meet.top, SRCCOPY);
}

void WImage::DragEnd(CDC* dc, bool restore)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    if (restore && dc)
        ::BitBlt(dc->m_hDC, m_lastX, m_lastY, m_width, m_height, m_backgroundDC->m_hDC, 0, 0, SRCCOPY);
    ::SelectObject(m_imageDC->m_hDC, m_previousImageObject);
    ::SelectObject(m_backgroundDC->m_hDC, m_previousBackgroundObject);
    // The background bitmap can go now that its context holds the earlier object again. The
    // contexts are detached before they are deleted, so that the CDC destructors do not delete
    // them a second time. The image itself stays.
    m_background.DeleteObject();
    ::DeleteDC(m_imageDC->Detach());
    ::DeleteDC(m_backgroundDC->Detach());
    delete m_imageDC;
    delete m_backgroundDC;
    m_imageDC = m_backgroundDC = nullptr;
}
