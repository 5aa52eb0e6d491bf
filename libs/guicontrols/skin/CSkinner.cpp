/*
 * Keeps one shared set of colours, pens and fonts alive while registered objects exist, and paints
 * button and tab frames with it. Constructing a skinnable object leads to _Register, which makes
 * the skin when there is none; destroying it leads to _Unregister, which deletes the skin along
 * with the last entry. A system colour change rebuilds the resources in place and then calls back
 * the registered objects, which may create or destroy others meanwhile. The drawing methods borrow
 * the caller's device context, do nothing on a null one, and take their colours from the last
 * reload, apart from two fixed tab colours.
 */
#include "guicontrols/skin/CSkinner.h"

#include "guicontrols/drawing/MControlDrawing.h"

#include <algorithm>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"

CSkinner* CSkinner::mgp_skinner = nullptr;

namespace {

constexpr COLORREF kSelectedTab = RGB(255, 200, 0);
constexpr COLORREF kHotTab = RGB(255, 220, 0);

// Computes (a + weightB * b) / divisor for each 8-bit channel, rounding down. The divisor has to
// be at least weightB + 1, or a channel can pass 255 and spill into the next. With weight 1 and
// divisor 2, 192 and 128 give 160; with 2 and 3, 192 and 255 give 234.
COLORREF PerChannel(COLORREF a, COLORREF b, int weightB, int divisor)
{
    COLORREF out = 0;
    for (int shift : {0, 8, 16}) {
        const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        out |= COLORREF((ca + weightB * cb) / divisor) << shift;
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- skinnable objects

ISkinnable::ISkinnable()
{
    CSkinner::_Register(this);
}

ISkinnable::~ISkinnable()
{
    CSkinner::_Unregister(this);
}

CSkinner& ISkinnable::_GetSkinner()
{
    return *CSkinner::_GetSkinner();
}

// ---------------------------------------------------------------- the skin

CSkinner::CSkinner()
{
    _ReloadSystemColors();
}

CSkinner::~CSkinner() = default;

bool CSkinner::_Register(ISkinnable* object)
{
    if (!mgp_skinner)
        mgp_skinner = new CSkinner;
    auto& list = mgp_skinner->m_registered;
    // An object stays in the list once however often it registers, so a single removal is enough
    // and a reload tells it once.
    if (std::find(list.begin(), list.end(), object) == list.end())
        list.push_back(object);
    return true;
}

void CSkinner::_Unregister(ISkinnable* object)
{
    if (!mgp_skinner)
        return;
    auto& list = mgp_skinner->m_registered;
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
    // Deleting the skin ends its pens and fonts too, so pointers from the getters must not outlive
    // the last registered object. A later registration makes a new skin.
    if (list.empty()) {
        delete mgp_skinner;
        mgp_skinner = nullptr;
    }
}

void CSkinner::OnSysColorChange()
{
    if (!mgp_skinner)
        return;
    mgp_skinner->_ReloadSystemColors();
    // SkinReloaded may register or unregister objects, which would invalidate iterators into the
    // live list; the loop therefore walks a copy.
    const std::vector<ISkinnable*> snapshot = mgp_skinner->m_registered;
    for (ISkinnable* object : snapshot) {
        // An object the calls so far destroyed is not told (nor anything once the skin is gone).
        if (!mgp_skinner)
            return;
        // Fetched anew on each pass, because a callback can delete the skin and cause another to
        // be made.
        const auto& live = mgp_skinner->m_registered;
        if (std::find(live.begin(), live.end(), object) != live.end())
            object->SkinReloaded();
    }
}

void CSkinner::_ReloadSystemColors()
{
    m_colors[k3DHighlight] = GetSysColor(COLOR_BTNHIGHLIGHT);
    m_colors[k3DFace] = GetSysColor(COLOR_BTNFACE);
    m_colors[k3DShadow] = GetSysColor(COLOR_BTNSHADOW);
    m_colors[k3DDarkShadow] = GetSysColor(COLOR_3DDKSHADOW);
    m_colors[kWindow] = GetSysColor(COLOR_WINDOW);
    m_colors[kWindowText] = GetSysColor(COLOR_WINDOWTEXT);
    m_colors[kGrayedText] = GetSysColor(COLOR_GRAYTEXT);
    m_colors[kHighlight] = GetSysColor(COLOR_HIGHLIGHT);
    m_colors[kHighlightText] = GetSysColor(COLOR_HIGHLIGHTTEXT);
    // The mixed colours need the system colours above to be read first. For the menu highlight, a
    // channel of 100 becomes 100 + 155 * 0.55 = 185.
    m_colors[k3DDarkFace] = PerChannel(m_colors[k3DFace], m_colors[k3DShadow], 1, 2);
    m_colors[k3DLight] = PerChannel(m_colors[k3DFace], m_colors[k3DHighlight], 2, 3);
    m_colors[kHighlightMenu] = ModifyColor(m_colors[kHighlight], 0.55f);

    // This order is a contract with the pen getters, which return fixed indexes 0 to 5.
    const COLORREF penColours[6] = {m_colors[kHighlight], m_colors[k3DHighlight], m_colors[k3DFace],
                                    m_colors[k3DDarkFace], m_colors[k3DShadow],   m_colors[k3DDarkShadow]};
    for (int i = 0; i < 6; ++i) {
        // The old handle has to go before a new one is attached to the same CPen; on the first
        // load there is none to delete.
        m_pens[i].DeleteObject();
        m_pens[i].CreatePen(PS_SOLID, 1, penColours[i]);
    }
    LOGFONTW font{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    m_normalFont.DeleteObject();
    m_normalFont.CreateFontIndirect(&font);
    m_smallFont.DeleteObject();
    m_smallFont.CreateFontIndirect(&font);
    // The weight is changed only after the other two fonts are made, so the fat font alone is
    // bold.
    font.lfWeight = FW_BOLD;
    m_fatFont.DeleteObject();
    m_fatFont.CreateFontIndirect(&font);
}

COLORREF CSkinner::ModifyColor(COLORREF colour, float factor) const
{
    COLORREF out = 0;
    for (int shift : {0, 8, 16}) {
        const float c = float((colour >> shift) & 0xFF);
        float v = c + (255.0f - c) * factor;
        // A factor outside 0..1 can leave the byte range, so the clamp keeps channels from running
        // into each other. Negative factors darken: 100 with -0.5 gives 22, while 255 stays 255.
        v = v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v;
        out |= COLORREF(int(v)) << shift;
    }
    return out;
}

void CSkinner::DrawButton(CDC* dc, CRect& rect, bool pressed, bool hot)
{
    if (!dc)
        return;
    if (pressed) {
        // Moves the caller's own rectangle, so content placed by it afterwards shifts with the
        // pressed frame.
        rect.left += 2;
        rect.top += 2;
        dc->DrawEdge(&rect, BDR_SUNKENOUTER, BF_RECT);
    } else if (hot) {
        dc->Draw3dRect(&rect, GetColor3DHighlight(), GetColor3DShadow());
    }
}

void CSkinner::DrawButtonDropDownArrow(CDC* dc, CRect& rect, bool pressed, bool hot)
{
    if (!dc)
        return;
    // Copied before DrawButton can move the rectangle by 2, so a pressed arrow shifts by just 1.
    CRect arrow = rect;
    DrawButton(dc, rect, pressed, hot);
    if (pressed)
        arrow.OffsetRect(1, 1);
    const int cy = (arrow.top + arrow.bottom) / 2;
    const int h = ((arrow.right - arrow.left) / 2 - 1) / 2;
    // Each row is one pixel shorter at both ends. For an arrow rectangle 14 wide and 20 high at
    // the origin, cy is 10 and h is 3: rows 8 to 12 get 10, 8, 6, 4 and 2 pixels, and row 13 stops
    // the loop.
    for (int k = 0; cy - h + 1 + k <= cy + h; ++k) {
        const int from = arrow.left + 2 + k, to = arrow.right - 2 - k;
        if (from >= to)
            break;
        dc->MoveTo(from, cy - h + 1 + k);
        dc->LineTo(to, cy - h + 1 + k);
    }
}

void CSkinner::DrawTabLikeButton(CDC* dc, const CRect& rect, int corner, bool selected, bool hot, COLORREF face)
{
    if (!dc)
        return;
    CBrush faceBrush(face ? face : GetColor3DFace()), selectedBrush(kSelectedTab), hotBrush(kHotTab);
    CPen shadowPen(PS_SOLID, 1, GetColor3DShadow()), selectedPen(PS_SOLID, 1, kSelectedTab), hotPen(PS_SOLID, 2, kHotTab);
    CRect draw = rect;
    draw.bottom += corner;

    // The lower rounded corners fall outside the clip; the caller's clip comes back after.
    HRGN saved = ::CreateRectRgn(0, 0, 0, 0);
    // A result of 1 means the context had a clip region; otherwise a null region is selected at
    // the end, which removes clipping.
    const bool hadClip = saved && ::GetClipRgn(dc->m_hDC, saved) == 1;
    HRGN clip = ::CreateRectRgnIndirect(&rect);
    ::SelectClipRgn(dc->m_hDC, clip);

    // The brushes and pens above are local, so the old ones must be selected again before those
    // are destroyed.
    HGDIOBJ oldBrush = ::GetCurrentObject(dc->m_hDC, OBJ_BRUSH);
    HGDIOBJ oldPen = ::GetCurrentObject(dc->m_hDC, OBJ_PEN);
    const POINT round{corner, corner};
    if (selected) {
        dc->SelectObject(&selectedBrush);
        dc->SelectObject(&selectedPen);
        dc->RoundRect(&draw, round);
        // The face starts 3 pixels lower, which leaves a coloured band along the top: with top 10,
        // rows 10 to 12 keep the tab colour.
        draw.top += 3;
        dc->SelectObject(&faceBrush);
        dc->Rectangle(&draw);
    } else if (hot) {
        dc->SelectObject(&hotBrush);
        dc->SelectObject(&shadowPen);
        dc->RoundRect(&draw, round);
        draw.top += 3;
        dc->SelectObject(&faceBrush);
        dc->Rectangle(&draw);
        dc->SelectObject(&hotPen);
        dc->MoveTo(rect.left + 1, rect.top + 2);
        dc->LineTo(rect.right, rect.top + 3);
    } else {
        dc->SelectObject(&faceBrush);
        dc->SelectObject(&shadowPen);
        dc->RoundRect(&draw, round);
    }
    ::SelectObject(dc->m_hDC, oldBrush);
    ::SelectObject(dc->m_hDC, oldPen);
    ::SelectClipRgn(dc->m_hDC, hadClip ? saved : nullptr);
    // SelectClipRgn works with a copy, so both regions still belong to this method.
    if (clip)
        ::DeleteObject(clip);
    if (saved)
        ::DeleteObject(saved);
}

void CSkinner::DrawDisabledButton(CDC* target, const CRect& targetRect, CDC* source, const CRect& sourceRect)
{
    if (!target || !source)
        return;
    // Only the top left corner of sourceRect is passed on; its width and height have no effect.
    MControlDrawing::DrawEmbossed(target->m_hDC, targetRect, source->m_hDC, sourceRect.TopLeft(), GetColor3DFace(),
                                  GetColor3DHighlight(), GetColor3DShadow());
}
