#pragma once
// An owner-drawn push button showing a colour swatch; a click opens the colour dialog and
// reaches the parent only when a colour was chosen (or when the dialog is switched off).
#include <cstdint>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxControls.h"

class CDataExchange;

class HVN_GUI_API MButtonColor : public CButton {
public:
    explicit MButtonColor(bool showDialog = true);
    ~MButtonColor() override;

    // Without a window: subclasses the parent's item (0 when that fails) and takes the
    // colour quietly; with one: takes the colour, repainting when it changed. 1.
    int Attach(UINT id, CWnd* parent, COLORREF colour);
    // Repaints only when asked and the colour changed.
    void SetColor(COLORREF colour, bool redraw = true);
    COLORREF GetColor() const { return m_colour; }
    void ShowDialog(bool show) { m_showDialog = show; }
    void SetColorChooserStyle(DWORD flags) { m_chooserStyle = flags; }
    // The swatch inside a button rectangle.
    void AdjustClientRect(RECT& rect, bool pressed) const;

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

protected:
    BOOL OnBnClickedReflectEx();
    DECLARE_MESSAGE_MAP()

private:
    COLORREF m_colour = 0;
    bool m_showDialog;
    DWORD m_chooserStyle = 0;
    bool m_outlined = true;
    uint8_t m_margin = 3;
};

// Saving: the variable gets the button's colour; loading: the button takes the variable's.
// The control must be an MButtonColor.
HVN_GUI_API void DDX_Color(CDataExchange* pDX, int id, COLORREF& colour);
