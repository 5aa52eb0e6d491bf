#pragma once
// The seven colours slice layers are drawn in, as a chapter of the preference tree
// ("Visualisation/Colors/SliceViewer"), and the preferences page that edits them.
#include "guicontrols/buttons/MButtonColor.h"
#include "common/MColor.h"
#include "ui/preferences/elements/PreferenceElements.h"
#include "ui/preferences/PreferencePageBase.h"

namespace SliceViewer {

class PreferencesColors : public CPreferencesChapterRP {
public:
    enum Colour { Borders, AdditionalBorders, NormalHatching, Support, Upfacing, Downfacing, OpenContour, kCount };

    PreferencesColors();
    CPreferencesElementSimpleRP<MColor>& Element(Colour colour) { return *m_elements[colour]; }
    const MColor& Get(Colour colour) const { return m_elements[colour]->GetValue(); }
    static const wchar_t* Tag(Colour colour);

    // The chapter of the application's preferences; null before they exist.
    static PreferencesColors* Current();

private:
    CPreferencesElementSimpleRP<MColor>* m_elements[kCount] = {};
};

// The tree makes the viewer's chapter from now on.
void InstallPreferencesColors();

class PreferencesPageColors : public CPreferencesPageRP, public CPreferencesToCustomizeHelp {
public:
    static constexpr UINT IDD = 857;
    static constexpr UINT kFirstButtonId = 6990;
    // The title the preferences dialog shows.
    static constexpr UINT kTitleId = 36257;
    PreferencesPageColors() : CPreferencesPageRP(IDD), CPreferencesToCustomizeHelp(IDD) {}
    BOOL OnInitDialog() override;
    void ResetToDefaults() override;

    MButtonColor& Button(PreferencesColors::Colour colour) { return m_buttons[colour]; }

protected:
    bool _UpdateValues() override;
    bool _UpdateControls() override;

private:
    void LoadButtons();

    MButtonColor m_buttons[PreferencesColors::kCount];
};

} // namespace SliceViewer
