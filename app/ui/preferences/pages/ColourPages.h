#pragma once
// The colour pages of the 3D view: part colouring with the triangle highlights, the view
// backgrounds, the fixture module's items, and one button that gives every view colour its default back.
#include "common/MColor.h"
#include "ui/preferences/pages/MButtonMaterial.h"
#include "ui/preferences/PreferencePageBase.h"

class CPreferencesPageRPViewColorsSTL : public CPreferencesPageRP, public CPreferencesToCustomizeHelp {
public:
    static constexpr UINT IDD = 853;
    CPreferencesPageRPViewColorsSTL() : CPreferencesPageRP(IDD), CPreferencesToCustomizeHelp(IDD) {}
    BOOL OnInitDialog() override;
    // Whole chapters, the colours the page hides among them.
    void ResetToDefaults() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool _UpdateValues() override;
    bool _UpdateControls() override;
    void OnVisibilityRule();
    DECLARE_MESSAGE_MAP()

private:
    void LoadButtons();

    MButtonMaterial m_materials[5];
    MButtonColor m_colours[7];
    // 0: random colours, 1: the five materials.
    int m_choice = 1;
    int m_borderThickness = 0, m_textureBorderThickness = 0;
};

class CPreferencesPageRPViewColorsOther : public CPreferencesPageRP, public CPreferencesToCustomizeHelp {
public:
    static constexpr UINT IDD = 858;
    static constexpr UINT kHelpContext = 929;
    CPreferencesPageRPViewColorsOther() : CPreferencesPageRP(IDD), CPreferencesToCustomizeHelp(IDD) {}
    BOOL OnInitDialog() override;
    void ResetToDefaults() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool _UpdateValues() override;
    bool _UpdateControls() override;

private:
    MButtonColor m_colours[10];
    int m_sectionAsPart = 0;
};

// The fixture module's colours: base plates, fixture previews and beams.
class CPreferencesPageRPViewColorsHoldrex : public CPreferencesPageRP, public CPreferencesToCustomizeHelp {
public:
    static constexpr UINT IDD = 856;
    CPreferencesPageRPViewColorsHoldrex() : CPreferencesPageRP(IDD), CPreferencesToCustomizeHelp(IDD) {}
    BOOL OnInitDialog() override;
    void ResetToDefaults() override;

protected:
    bool _UpdateValues() override;
    bool _UpdateControls() override;

private:
    void LoadButtons();

    MButtonColor m_colours[3];
};

class CPreferencesPageRPViewColorsReset : public CPreferencesPageRP, public CPreferencesToCustomizeHelp {
public:
    static constexpr UINT IDD = 852;
    CPreferencesPageRPViewColorsReset() : CPreferencesPageRP(IDD), CPreferencesToCustomizeHelp(IDD) {}
    void ResetToDefaults() override {}

protected:
    bool _UpdateValues() override { return true; }
    bool _UpdateControls() override;
    void OnResetViewColours();
    DECLARE_MESSAGE_MAP()
};

// The Kyvern edition's seven colours: the tray's stripes, the surface qualities and the
// marks of parts to reposition, of unfinished exports and of uncorrected parts. Apply keeps
// each colour's alpha.
class CPreferencesPageRPViewColorsKyvern : public CPreferencesPageRP, public CPreferencesToCustomizeHelp {
public:
    static constexpr UINT IDD = 5544;
    static constexpr int kColourCount = 7;
    CPreferencesPageRPViewColorsKyvern() : CPreferencesPageRP(IDD), CPreferencesToCustomizeHelp(IDD) {}
    BOOL OnInitDialog() override;
    void ResetToDefaults() override;
    // The colour word a button shows for a stored colour: each channel rounded to a byte.
    static COLORREF ColourWord(const MColor& colour);
    MButtonColor& ColourButton(int i) { return m_colours[i]; }

protected:
    bool _UpdateValues() override;
    bool _UpdateControls() override;

private:
    void LoadKyvernButtons();

    MButtonColor m_colours[kColourCount];
};

// The view colours of the running preferences take the values of freshly made chapters;
// defaults and snapshots stay, so the change is applied after OK.
void ResetViewColours();

// The tooling module's ten display colours: parting planes and lines, the draft's selectable
// triangles and the undercut detector's marks. Apply keeps each colour's alpha; a reset
// shows on the buttons at the next _UpdateControls.
class CPreferencesPageRPViewColorsTooling : public CPreferencesPageRP, public CPreferencesToCustomizeHelp {
public:
    static constexpr UINT IDD = 855;
    static constexpr UINT kCaption = 36255;
    static constexpr int kColourCount = 10;
    CPreferencesPageRPViewColorsTooling() : CPreferencesPageRP(IDD), CPreferencesToCustomizeHelp(IDD) {}
    BOOL OnInitDialog() override;
    void ResetToDefaults() override;
    MButtonColor& ColourButton(int i) { return m_colours[i]; }
    static int ColourControl(int i);

protected:
    bool _UpdateValues() override;
    bool _UpdateControls() override;

private:
    void LoadButtons();

    MButtonColor m_colours[kColourCount];
};
