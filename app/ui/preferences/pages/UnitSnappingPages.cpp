/*
 * Moves two preference pages between their controls and the stored values. The unit page stores
 * the chosen unit, works out which unit should apply, and switches the running program only when
 * that differs from the one in use; its conversion limits can be edited only while their rule is
 * checked. The snapping page runs on a table that ties a check box and a preference tag to the
 * same index of the member array. Its colour lies outside the dialog data exchange and is copied
 * separately.
 */
#include "ui/preferences/pages/UnitSnappingPages.h"

#include "common/MUserUnit.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/GeneralChapters.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/preferences/PreferencesDialog.h"

namespace {

const wchar_t* const kConversion = L"Import/Auto_Unit_Conversion";
const wchar_t* const kSnapping = L"Snapping";

// Null when the preferences, their general part or its chapter is missing; callers handle that.
CPreferencesRPOther* Other()
{
    CPreferencesRP* root = CPreferencesRP::GetInstance();
    CPreferencesRPGeneral* general = root ? root->GetGeneral() : nullptr;
    return general ? general->other : nullptr;
}

// One check box of the snapping page with the tag of its preference.
struct SnapCheck {
    int id;
    const wchar_t* tag;
};
// Entry i belongs to m_checks[i], so the length here, the array in the class and the loops up to
// 12 must agree. ResetToDefaults names the tags again by hand: a new entry has to be added there
// as well, or a reset passes it by.
const SnapCheck kSnapChecks[12] = {
    {1380, L"points_wireframe"},        {1424, L"points_sections"},        {1428, L"points_bad_edges"},
    {1425, L"points_with_triangles"},   {1426, L"points_without_triangles"}, {1427, L"points_stl_surface"},
    {1385, L"points_immediate_snapping"}, {1381, L"lines_wireframe"},      {1431, L"lines_sections"},
    {1429, L"lines_bad_edges"},         {1384, L"lines_immediate_snapping"}, {1382, L"cylinder_immediate_snapping"}};

} // namespace

// ------------------------------------------------------------------ unit

BEGIN_MESSAGE_MAP(CPreferencesPageRPUnitSize, CPreferencesPageRP)
ON_BN_CLICKED(4835, OnEnableRule)
ON_BN_CLICKED(4836, OnEnableRule)
ON_BN_CLICKED(4919, OnEnableRule)
ON_BN_CLICKED(4920, OnEnableRule)
END_MESSAGE_MAP()

void CPreferencesPageRPUnitSize::DoDataExchange(CDataExchange* dx)
{
    // The radio index is the unit code: 0 for 4835, millimetres, and 1 for the next button,
    // inches.
    DDX_Radio(dx, 4835, m_unit);
    DDX_Check(dx, 4919, m_inchToMm);
    DDX_Text(dx, 4921, m_inchToMmBelow);
    DDX_Check(dx, 4920, m_mmToInch);
    DDX_Text(dx, 4922, m_mmToInchAbove);
    DDX_Check(dx, 6303, m_linkToMachine);
}

bool CPreferencesPageRPUnitSize::_UpdateControls()
{
    m_inchToMm = PreferenceValue<bool>(kConversion, L"inch_to_mm_auto_enable");
    m_mmToInch = PreferenceValue<bool>(kConversion, L"mm_to_inch_auto_enable");
    m_inchToMmBelow = PreferenceValue<float>(kConversion, L"inch_to_mm_if_size_less_than");
    m_mmToInchAbove = PreferenceValue<float>(kConversion, L"mm_to_inch_if_size_bigger_than");
    m_linkToMachine = PreferenceValue<bool>(kConversion, L"link_to_machine_setup");
    // A name of neither unit (stored under another language) shows millimetres.
    CPreferencesRPOther* other = Other();
    m_unit = other ? other->GetUnitCode() : 0;
    if (GetSafeHwnd()) {
        UpdateData(FALSE);
        // Comes after UpdateData because the rule asks the check boxes themselves, not the
        // members, and they must show the loaded values by then.
        OnEnableRule();
    }
    return true;
}

// Each rule's check box governs the edit with its limit: 4919 governs 4921, and 4920 governs 4922.
void CPreferencesPageRPUnitSize::OnEnableRule()
{
    // The check boxes as they stand: the edits' texts are not read (nor refused) here.
    for (const auto& [check, edit] : {std::pair{4919, 4921}, std::pair{4920, 4922}})
        if (CWnd* item = GetDlgItem(edit))
            item->EnableWindow(IsDlgButtonChecked(check) == BST_CHECKED);
}

// The stored unit and the unit put to use can differ. With millimetres chosen, the link checked
// and an active machine in inches, the preference keeps millimetres while the program switches to
// inches.
bool CPreferencesPageRPUnitSize::_UpdateValues()
{
    CPreferencesRPOther* other = Other();
    if (other)
        other->SetUnitCode(m_unit != 0 ? 1 : 0);
    SetPreferenceValue(kConversion, L"link_to_machine_setup", m_linkToMachine == BST_CHECKED);
    bool inches = other && other->GetUnitCode() == 1;
    const PreferencesApplyHooks& hooks = PreferencesHooks();
    // The machine's unit wins only when the link is checked, the hook is installed and it returns
    // a value; an empty optional leaves the user's own choice in force.
    if (m_linkToMachine == BST_CHECKED && hooks.activeMachineInches)
        if (const std::optional<bool> machine = hooks.activeMachineInches())
            inches = *machine;
    const bool inUse = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
    // Nothing is switched when the unit already applies, so storing an unchanged page does not
    // trigger the hook. MUserUnit changes first, so the hook runs with the new unit in place.
    if (inches != inUse) {
        MUserUnit::GetInstance().SetUnit(inches ? MUserUnit::UNIT_INCH : MUserUnit::UNIT_MM);
        if (hooks.switchUserUnit)
            hooks.switchUserUnit(inches);
    }
    SetPreferenceValue(kConversion, L"inch_to_mm_auto_enable", m_inchToMm == BST_CHECKED);
    SetPreferenceValue(kConversion, L"mm_to_inch_auto_enable", m_mmToInch == BST_CHECKED);
    SetPreferenceValue(kConversion, L"inch_to_mm_if_size_less_than", m_inchToMmBelow);
    SetPreferenceValue(kConversion, L"mm_to_inch_if_size_bigger_than", m_mmToInchAbove);
    return true;
}

void CPreferencesPageRPUnitSize::ResetToDefaults()
{
    ResetPreferences(L"General/Other", {L"application_units"});
    ResetPreferences(kConversion, {L"inch_to_mm_auto_enable", L"mm_to_inch_auto_enable", L"link_to_machine_setup",
                                   L"inch_to_mm_if_size_less_than", L"mm_to_inch_if_size_bigger_than"});
}

// ------------------------------------------------------------------ snapping

BOOL CPreferencesPageRPSnapping::OnInitDialog()
{
    // Goes straight to CDialog, past the page base class. The button is then attached with the
    // stored colour, and _UpdateControls only has to refresh it.
    CDialog::OnInitDialog();
    m_colour.Attach(1383, this, ButtonColour(PreferenceValue<MColor>(kSnapping, L"color_snap")));
    // These two controls stay hidden: neither the exchange nor the table of check boxes uses them.
    for (int id : {1430, 1452})
        if (CWnd* item = GetDlgItem(id))
            item->ShowWindow(SW_HIDE);
    return TRUE;
}

void CPreferencesPageRPSnapping::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, 4971, m_size);
    for (int i = 0; i < 12; ++i)
        DDX_Check(dx, kSnapChecks[i].id, m_checks[i]);
}

// Fills the members without an exchange of its own, so the size and the check boxes change on
// screen only at the next UpdateData(FALSE). The colour button has no line in DoDataExchange and
// is set directly.
bool CPreferencesPageRPSnapping::_UpdateControls()
{
    if (m_colour.GetSafeHwnd())
        m_colour.SetColor(ButtonColour(PreferenceValue<MColor>(kSnapping, L"color_snap")));
    m_size = PreferenceValue<int32_t>(kSnapping, L"snap_size");
    for (int i = 0; i < 12; ++i)
        m_checks[i] = PreferenceValue<bool>(kSnapping, kSnapChecks[i].tag);
    return true;
}

bool CPreferencesPageRPSnapping::_UpdateValues()
{
    // Needs both the preference and a live button; otherwise the colour is skipped and the rest is
    // still stored. The value starts as the stored colour, and TakeButtonColour works the button's
    // colour into it.
    if (auto* colour = PreferenceSimple<MColor>(kSnapping, L"color_snap"); colour && m_colour.GetSafeHwnd()) {
        MColor value = colour->GetValue();
        TakeButtonColour(value, m_colour.GetColor());
        colour->SetValue(value);
    }
    SetPreferenceValue<int32_t>(kSnapping, L"snap_size", m_size);
    for (int i = 0; i < 12; ++i)
        SetPreferenceValue(kSnapping, kSnapChecks[i].tag, m_checks[i] == BST_CHECKED);
    return true;
}

void CPreferencesPageRPSnapping::ResetToDefaults()
{
    ResetPreferences(kSnapping, {L"color_snap", L"snap_size", L"points_wireframe", L"points_sections",
                                 L"points_bad_edges", L"points_with_triangles", L"points_without_triangles",
                                 L"points_stl_surface", L"points_immediate_snapping", L"lines_wireframe",
                                 L"lines_sections", L"lines_bad_edges", L"lines_immediate_snapping",
                                 L"cylinder_immediate_snapping"});
}
