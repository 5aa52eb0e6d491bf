#pragma once
// The support colours page of the customise dialog: eight colour buttons for the colours
// the supports are drawn in, and the colour range of the triangle angles with its hue bar.
// Applying writes red, green and blue into the colour elements and keeps their alpha.
#include <memory>

#include "guicontrols/buttons/MButtonColor.h"
#include "ui/controlkit/controls/ColorMapControls.h"
#include "ui/preferences/PreferencePageBase.h"

class CDlgColorRangeSelection;

class CPreferencesPageRPViewColorsSupport : public CPreferencesPageRP, public CPreferencesToCustomizeHelp {
public:
    static constexpr UINT IDD = 854;
    // The page's caption in the customise dialog's tree.
    static constexpr UINT kCaption = 36254;
    static constexpr UINT kRangeTemplate = 1639;
    static constexpr UINT kRangeAnchor = 5916;
    static constexpr UINT kHueBarPlace = 5508;
    static constexpr int kButtonCount = 8;
    // The controls of the buttons and their colour elements, in order.
    static const UINT kButtonIds[kButtonCount];
    static const wchar_t* const kColourTags[kButtonCount];

    CPreferencesPageRPViewColorsSupport();
    ~CPreferencesPageRPViewColorsSupport() override;

    BOOL OnInitDialog() override;
    // The ten colours back to their defaults, on the page and in the preferences.
    void ResetToDefaults() override;

    COLORREF GetButtonColour(int index) const { return m_buttons[index].GetColor(); }
    CDlgColorRangeSelection* GetRange() const { return m_range.get(); }

protected:
    bool _UpdateValues() override;
    bool _UpdateControls() override;

private:
    void LoadControls();

    MButtonColor m_buttons[kButtonCount];
    std::shared_ptr<CDlgColorRangeSelection> m_range;
    CStaticColorMapHue m_hue;
};
