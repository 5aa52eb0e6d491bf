#include "guicontrols/drawing/MFontViewer.h"

#include <cstdint>

#include "common/strings/CharacterSetConversions.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"

BEGIN_MESSAGE_MAP(MFontViewer, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

MFontViewer::MFontViewer(bool describe) : m_describe(describe) {}

MFontViewer::~MFontViewer() = default;

bool MFontViewer::INIT()
{
    const HFONT current = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    LOGFONTW font{};
    if (!current || !::GetObjectW(current, sizeof(font), &font))
        return false;
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&font);
    return true;
}

void MFontViewer::UseFont(const LOGFONTW& font)
{
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&font);
}

void MFontViewer::Describe(const wchar_t* face, int points, bool bold, const LOGFONTW& font)
{
    m_string = face;
    m_string += FormatString(L", %d", points);
    if (bold)
        m_string += L", Bold";
    if (font.lfItalic)
        m_string += L", Italic";
    if (font.lfUnderline)
        m_string += L", UnderLine";
    if (font.lfStrikeOut)
        m_string += L", StrikeOut";
}

void MFontViewer::SET_FONT(const LOGFONTW* font, COLORREF colour)
{
    if (!font)
        return;
    UseFont(*font);
    if (m_describe) {
        const HDC screen = ::GetDC(nullptr);
        const int perInch = GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
        // Truncated towards zero, as the integer division does.
        const int points = perInch > 0 ? int(int64_t(font->lfHeight) * -72 / perInch) : 0;
        Describe(font->lfFaceName, points, font->lfWeight > 500, *font);
    }
    m_textColour = colour;
    if (m_hWnd)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.m_hObject), TRUE);
}

void MFontViewer::SET_FONT(const CFontDialog& dialog)
{
    LOGFONTW font{};
    dialog.GetCurrentFont(&font);
    UseFont(font);
    if (m_describe)
        Describe(dialog.GetFaceName(), dialog.GetSize() / 10, dialog.GetWeight() == 700, font);
    m_textColour = dialog.GetColor();
    if (m_hWnd)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.m_hObject), TRUE);
}

void MFontViewer::GET_LOG_FONT(LOGFONTW* font) const
{
    if (font && m_font.m_hObject)
        ::GetObjectW(m_font.m_hObject, sizeof(*font), font);
}

void MFontViewer::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // A text lighter than the background's red shows on black.
    const BYTE backRed = GetRValue(m_backColour);
    const bool dark = GetRValue(m_textColour) > backRed || GetGValue(m_textColour) > backRed ||
                      GetBValue(m_textColour) > backRed;
    dc.FillSolidRect(&client, dark ? RGB(0, 0, 0) : m_backColour);
    const HGDIOBJ oldFont = m_font.m_hObject ? ::SelectObject(dc.m_hDC, m_font.m_hObject) : nullptr;
    const COLORREF oldText = dc.SetTextColor(m_textColour);
    client.DeflateRect(2, 1);
    ::DrawTextW(dc.m_hDC, m_string.c_str(), -1, &client, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    dc.SetTextColor(oldText);
    if (oldFont)
        ::SelectObject(dc.m_hDC, oldFont);
}
