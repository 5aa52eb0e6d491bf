#pragma once
// A static that shows a text in a chosen font and colour; with describe on, choosing a font
// also makes the text a description of it: the face name, the point size and the style
// words (", Bold", ", Italic", ", UnderLine", ", StrikeOut").
#include <string>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/AfxGdi.h"

class CFontDialog;

class HVN_GUI_API MFontViewer : public CStatic {
public:
    explicit MFontViewer(bool describe = true);
    ~MFontViewer() override;

    // The viewer's own font made from the control's; false when the control has none.
    bool INIT();
    // Bold above weight 500; the point size from the height at the screen's pixels per inch.
    void SET_FONT(const LOGFONTW* font, COLORREF colour);
    // The dialog's choice: its point size, bold only at weight 700, its colour.
    void SET_FONT(const CFontDialog& dialog);
    // Untouched while the viewer has no font.
    void GET_LOG_FONT(LOGFONTW* font) const;

    // None of these repaints.
    void SetColor(COLORREF colour) { m_textColour = colour; }
    COLORREF GetColor() const { return m_textColour; }
    void SetBackColor(COLORREF colour) { m_backColour = colour; }
    void SetString(const std::wstring& text) { m_string = text; }
    std::wstring GetString() const { return m_string; }

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void UseFont(const LOGFONTW& font);
    void Describe(const wchar_t* face, int points, bool bold, const LOGFONTW& font);

    std::wstring m_string;
    CFont m_font;
    COLORREF m_textColour = RGB(0, 0, 0);
    COLORREF m_backColour = RGB(255, 255, 255);
    bool m_describe;
};
