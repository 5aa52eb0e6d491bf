/*
 * Builds a scaled picture of the current page in an off-screen context and copies it to the window
 * on each paint. A resize or a call of Update rebuilds the picture; painting only copies the last
 * one, so the document is not asked to draw for a mere repaint. During a rebuild the settings
 * carry the picture's context as their target, which is how the document's DrawPage reaches it.
 */
#include "guicontrols/printing/MCtrlPrintPreview.h"

#include "common/strings/ResStringHooks.h"
#include "guicontrols/frame/WindowClasses.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Input.h"

#ifndef PRF_NONCLIENT
#define PRF_NONCLIENT 0x00000002
#define PRF_CLIENT 0x00000004
#define PRF_ERASEBKGND 0x00000008
#define PRF_CHILDREN 0x00000010
#endif

namespace {

constexpr wchar_t kClass[] = L"MCtrlPrintPreview";

bool RegisterPreviewClass()
{
    // The redraw styles invalidate the whole client area on a size change, so the picture rebuilt
    // in OnSize gets painted without a call to Invalidate.
    return guiclasses::Register(kClass, CS_HREDRAW | CS_VREDRAW);
}

} // namespace

BEGIN_MESSAGE_MAP(MCtrlPrintPreview, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SIZE()
END_MESSAGE_MAP()

MCtrlPrintPreview::MCtrlPrintPreview(MPrintInfo& settings, MPrint& document) : m_settings(settings), m_document(document)
{
}

MCtrlPrintPreview::~MCtrlPrintPreview() = default;

bool MCtrlPrintPreview::Create(const RECT& rect, const CWnd* parent, unsigned id)
{
    if (!RegisterPreviewClass())
        return false;
    return CWnd::CreateEx(0, kClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect,
                          const_cast<CWnd*>(parent), id) != FALSE &&
           m_hWnd != nullptr;
}

BOOL MCtrlPrintPreview::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, because the picture covers the client area and erasing
    // first would flicker.
    return TRUE;
}

void MCtrlPrintPreview::OnPaint()
{
    // Constructed even when there is no picture: it validates the update region, without which
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (m_picture)
        m_picture->Draw(&dc, CPoint(0, 0));
}

void MCtrlPrintPreview::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // With no pages counted yet, the document is not asked to draw and the picture stays as it
    // was.
    if (m_settings.GetNumberOfPages() != 0)
        _CreatePrintPreview();
}

// Works from the outside in: frame, paper, page, guides. Once the picture exists, an early return
// still leaves something to show: the frame alone, empty paper or the red cross.
void MCtrlPrintPreview::_CreatePrintPreview()
{
    CRect client;
    GetClientRect(&client);
    // Dropped before the size test, so an empty client area leaves a null picture, which OnPaint
    // skips.
    m_picture.reset();
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    m_picture = std::make_unique<WDC>(client.Width(), client.Height());
    CDC* dc = m_picture->GetDC();
    const HDC hdc = dc->m_hDC;
    dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));

    // The frame as a group box paints itself, with the caption and the parent's font; it
    // prints without being shown, so that building the picture leaves the screen alone.
    CString caption;
    HvnResLoadStringEx(caption, kCaptionText);
    CButton frame;
    if (frame.Create(caption, WS_CHILD | BS_GROUPBOX, client, this, 0)) {
        if (CWnd* parent = GetParent())
            frame.SendMessage(WM_SETFONT, parent->SendMessage(WM_GETFONT), FALSE);
        frame.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
        frame.DestroyWindow();
    }

    const CRect area(client.left + 10, client.top + 15, client.right - 10, client.bottom - 10);
    const int W = area.Width(), H = area.Height();
    const CSize page = m_settings.GetPageSize();
    if (W <= 0 || H <= 0)
        return;
    if (page.cx <= 0 || page.cy <= 0) {
        // Without a page size there is nothing to fit: the empty paper alone.
        ::Rectangle(hdc, area.left, area.top, area.right, area.bottom);
        return;
    }
    const float PW = float(page.cx), PH = float(page.cy);
    float paperWidth, paperHeight;
    // The side with the larger ratio of page to area limits the fit. A 2000 x 3000 page in a 200 x
    // 200 area gives 15 against 10, so the height becomes 200 and the width 133.3.
    if (PH / float(H) > PW / float(W)) {
        paperHeight = float(H);
        paperWidth = PW * float(H) / PH;
    } else {
        paperWidth = float(W);
        paperHeight = PH * float(W) / PW;
    }
    CRect paper;
    paper.left = area.left + W / 2 - int(paperWidth / 2);
    paper.top = area.top + H / 2 - int(paperHeight / 2);
    paper.right = paper.left + int(paperWidth);
    paper.bottom = paper.top + int(paperHeight);
    ::Rectangle(hdc, paper.left, paper.top, paper.right, paper.bottom);

    // Taken from the whole pixels of the paper, not the fraction: 133 / 2000 = 0.0665, so a margin
    // of 100 becomes 6 pixels.
    const float scale = float(paper.right - paper.left) / PW;
    const CRect& margins = m_settings.GetPaperMargins();
    const int left = paper.left + int(float(margins.left) * scale);
    const int top = paper.top + int(float(margins.top) * scale);
    const int right = paper.right - int(float(margins.right) * scale);
    const int bottom = paper.bottom - int(float(margins.bottom) * scale);
    // One pixel in from each edge, so that neither the cross nor the guides run over the paper's
    // outline.
    CRect inner = paper;
    inner.DeflateRect(1, 1);

    if (left > right || top > bottom) {
        // Nothing is left to print on.
        const HPEN red = CreatePen(PS_SOLID, 10, RGB(255, 64, 64));
        const HGDIOBJ oldPen = ::SelectObject(hdc, red);
        ::IntersectClipRect(hdc, inner.left, inner.top, inner.right, inner.bottom);
        ::MoveToEx(hdc, inner.left, inner.top, nullptr);
        ::LineTo(hdc, inner.right, inner.bottom);
        ::MoveToEx(hdc, inner.left, inner.bottom, nullptr);
        ::LineTo(hdc, inner.right, inner.top);
        ::SelectClipRgn(hdc, nullptr);
        ::SelectObject(hdc, oldPen);
        ::DeleteObject(red);
        return;
    }

    // The clip is set while coordinates are still pixels; the mapping follows, with the window
    // extent before the viewport extent as MM_ISOTROPIC requires. Restoring undoes all of it,
    // together with whatever DrawPage selected, so the guides below can use pixels again.
    const int saved = ::SaveDC(hdc);
    ::IntersectClipRect(hdc, left, top, right, bottom);
    ::SetMapMode(hdc, MM_ISOTROPIC);
    ::SetViewportOrgEx(hdc, paper.left, paper.top, nullptr);
    ::SetWindowExtEx(hdc, page.cx, page.cy, nullptr);
    ::SetViewportExtEx(hdc, int(paperWidth), int(paperHeight), nullptr);
    // The preview's context dies with its picture: the settings get their own target back.
    const HDC oldTarget = m_settings.GetTargetDC();
    m_settings.SetTargetDC(hdc);
    ::SetBkColor(hdc, RGB(255, 255, 255));
    m_document.DrawPage(m_settings);
    m_settings.SetTargetDC(oldTarget);
    ::RestoreDC(hdc, saved);

    // Drawn after the page so that its content cannot cover them. Width 1 is needed, as GDI draws
    // wider pens of this style solid.
    const HPEN dotted = CreatePen(PS_DOT, 1, RGB(128, 128, 128));
    const HGDIOBJ oldPen = ::SelectObject(hdc, dotted);
    const COLORREF oldBack = ::SetBkColor(hdc, RGB(255, 255, 255));
    const int oldMode = ::SetBkMode(hdc, TRANSPARENT);
    for (int y : {top, bottom}) {
        ::MoveToEx(hdc, inner.left, y, nullptr);
        ::LineTo(hdc, inner.right, y);
    }
    for (int x : {left, right}) {
        ::MoveToEx(hdc, x, inner.top, nullptr);
        ::LineTo(hdc, x, inner.bottom);
    }
    ::SetBkMode(hdc, oldMode);
    ::SetBkColor(hdc, oldBack);
    ::SelectObject(hdc, oldPen);
    ::DeleteObject(dotted);
}
