#pragma once
// The text of a text annotation with its font and colour, typed in a modal dialog. The
// caller reads the text, font, colour and fixed-position choice back after OK; whether the
// edit control shows the text in the chosen font is remembered in the preferences.
#include <string>

#include "platform/mfc/AfxGdi.h"
#include "platform/win/LogFont.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace Measure {

class CDlgAnnotationText : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1137;
    static constexpr UINT kText = 3408, kFontText = 3686, kFixedPosition = 5855, kShowInFont = 5701, kFont = 3657,
                          kDropArea = 5515;

    // Mode 0 offers no fixed position; mode 1 starts with it. When the caller supplies the
    // font it fills the font, colour and fixed-position choice before the dialog runs;
    // otherwise the font comes from the preferences. The colour always starts from them.
    explicit CDlgAnnotationText(int mode, bool callerSuppliesFont = false, CWnd* parent = nullptr);
    ~CDlgAnnotationText() override;

    // ", Bold", ", Italic", ", UnderLine", ", StrikeOut" as the font has them.
    static std::wstring StyleWords(const LOGFONTW& font);
    // What the font dialog's OK hands back: the font at its size in tenths of a point and
    // the colour; the description then shows the size too.
    void TakeChosenFont(const LOGFONTW& font, int tenthsOfPoint, COLORREF chosenColour);
    // The font the edit control shows now (null before the dialog set one).
    const CFont* AppliedFont() const { return m_applied ? &m_appliedFont : nullptr; }

    std::wstring text;
    std::wstring fontDescription;
    COLORREF colour = 0;
    LOGFONTW chosenFont{};
    bool fixedPosition = false;
    bool showInFont = false;
    // The font is shown but cannot be chosen (its button greyed).
    bool fontLocked = false;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void ApplyFontToEdit();
    void UpdateOk();
    void ChooseFont();

    int m_mode;
    LOGFONTW m_controlFont{};
    CFont m_appliedFont;
    bool m_applied = false;
};

} // namespace Measure
