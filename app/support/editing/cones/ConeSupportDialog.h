#pragma once
// The cone support dialog: the contact sizes, the opening angle and the Z offsets of the cones
// placed by hand, vertical or angled placement, and whether the lower contact is sized by
// value or by angle. Made once as a child of the main frame; OK and Cancel hide it. The
// values persist in the "Cone_Support" dialog settings as internal units; the dialog shows
// them in the user's unit. A change of a contact size, the angle or a radio button stops a
// running placement; button 4 (re)starts it with the values shown.
#include "guicontrols/input/MEdit.h"
#include "support/editing/cones/ConeSupportPlacement.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/ModelessDialogSingleton.h"

class CDlgConeSupport : public ModelessDialogSingleton<CDlgConeSupport, CDialogCorvan> {
public:
    static constexpr UINT kTemplate = 5559;
    static constexpr UINT kContactPart = 1291, kContactPlatform = 3317, kAngle = 38808;
    static constexpr UINT kUpperOffset = 986, kLowerOffset = 987;
    static constexpr UINT kVertical = 38791, kAngled = 38792, kSizeByValue = 38786, kSizeByAngle = 38787;
    static constexpr UINT kPlatformUnit = 4810, kAngleLabel = 38790, kRestart = 4;
    static constexpr UINT kPartUnit = 5422, kUpperUnit = 4811, kLowerUnit = 5423;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Cone_Support";

    CDlgConeSupport();

    // The command: made once with the main window as parent, then shown.
    static CDlgConeSupport* Open();

    // The values shown, validated, into the block in millimetres; false, nothing written,
    // when a value is no number or out of its range.
    bool FillPlacementParameters(SupportGeneration::ConePlacementParameters& parameters);
    void UpdateEnabling();
    // Ends a running placement (mode 54 on top); nothing otherwise.
    static void StopConePlacement();

    void LoadSettings() override;
    void SaveSettings() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnShowWindow(BOOL show, UINT status);
    void OnApply();
    void OnSizeRadio();
    void OnStopPlacement();
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()

private:
    // Lengths in the user's unit, the angle in degrees.
    double m_contactPart = 0.5, m_contactPlatform = 0.8, m_angle = 2.0, m_upperOffset = 0.25, m_lowerOffset = 0.25;
    MEditUnit m_contactPartEdit, m_contactPlatformEdit, m_upperOffsetEdit, m_lowerOffsetEdit;
    MEdit m_angleEdit;
    // The unit names beside 1291, 3317, 986 and 987.
    MStaticUnit m_partUnit, m_platformUnit, m_upperUnit, m_lowerUnit;
};
