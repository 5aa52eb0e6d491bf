/*
 * Lets the user edit the CAD import options and keeps them in two places. Opening the dialog loads
 * the fields from the preferences only; OK checks the controls and writes each field to the
 * preferences and, as text, to a registry key. While the dialog is open, a new triangle tolerance
 * sets the edge and corner tolerances, and a new edge tolerance sets the corner one. `m_writing`
 * keeps the changes made by the code itself from setting off that chain.
 */
#include "ui/tooldialogs/ImportOptionsDialog.h"

#include <string>

#include "base/settings/COXRegistry.h"
#include "model/scene/core/IPreferences.h"
#include "ui/preferences/elements/PreferenceElements.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

using CorvanCore::GetPreference;

// Each field under its preference name and the registry value the CAD translation reads.
struct ImportOptionField {
    const wchar_t* preference;
    const wchar_t* registry;
};
// LoadFields and StoreFields share these pairs, so a name changed here moves both the reading and
// the writing. Values stored under an old name are then no longer found.
constexpr ImportOptionField kShellThicknessField{L"shell_thickness", L"ShellThickness"};
constexpr ImportOptionField kCornerField{L"corner_tolerance", L"CornerTolerance"};
constexpr ImportOptionField kEdgeField{L"edge_tolerance", L"EdgeTolerance"};
constexpr ImportOptionField kBlankedField{L"is_blanked", L"BlankedEntities"};
constexpr ImportOptionField kTightEdgeField{L"is_edge", L"TightEdgeMatching"};
constexpr ImportOptionField kGapField{L"is_gap", L"GapFilling"};
constexpr ImportOptionField kInputUnitsField{L"input_units", L"InputUnits"};
constexpr ImportOptionField kOutputUnitsField{L"output_units", L"OutputUnits"};
constexpr ImportOptionField kThinShellField{L"is_shell", L"ThinShell"};
constexpr ImportOptionField kSurfacesField{L"is_surfaces", L"OnlySurfaces"};
constexpr ImportOptionField kSurfaceRemovalField{L"surface_removal", L"SurfaceRemoval"};
constexpr ImportOptionField kTriangleField{L"triangle_tolerance", L"TriangleTolerance"};

// Keeps one field in the chapter and its text (as the preferences import it) in the key.
class ImportOptionWriter {
public:
    ImportOptionWriter()
    {
        m_registry.Connect(HKEY_CURRENT_USER);
        // Opened once for all fields. If that fails, Store skips the registry and still writes the
        // preferences.
        m_keyOpen = m_registry.CheckAndOpenKeyForWrite(CImportOptionsDlg::kRegistryKey) != FALSE;
    }
    // T is the type the preference is stored with, so callers pass the one that LoadFields asks
    // for; that is why they cast some fields and compare the check values with 0.
    template <class T>
    void Store(const ImportOptionField& field, T value)
    {
        if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
            preferences->SetValue(CImportOptionsDlg::kChapter, field.preference, value);
        if (m_keyOpen)
            m_registry.SetStringValue(field.registry, preferencetext::ToText(value).c_str());
    }

private:
    COXRegistry m_registry;
    bool m_keyOpen = false;
};

} // namespace

BEGIN_MESSAGE_MAP(CImportOptionsDlg, CDialog)
ON_BN_CLICKED(CImportOptionsDlg::kShell, OnShellClicked)
ON_EN_CHANGE(CImportOptionsDlg::kTriangleTolerance, OnTriangleToleranceChanged)
ON_EN_CHANGE(CImportOptionsDlg::kEdgeTolerance, OnEdgeToleranceChanged)
END_MESSAGE_MAP()

CImportOptionsDlg::CImportOptionsDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

void CImportOptionsDlg::LoadFields()
{
    const wchar_t* c = kChapter;
    shellThickness = GetPreference<float>(c, kShellThicknessField.preference, 0.01f);
    cornerTolerance = GetPreference<float>(c, kCornerField.preference, 0.01f);
    edgeTolerance = GetPreference<float>(c, kEdgeField.preference, 0.01f);
    // Check boxes exchange an int, so the stored bool becomes 0 or 1 here and goes back to a bool
    // in StoreFields.
    blanked = GetPreference<bool>(c, kBlankedField.preference, true) ? 1 : 0;
    edge = GetPreference<bool>(c, kTightEdgeField.preference, true) ? 1 : 0;
    gap = GetPreference<bool>(c, kGapField.preference, true) ? 1 : 0;
    // DoDataExchange has no control for the input units: the loaded value goes back unchanged on
    // OK.
    inputUnits = GetPreference<int32_t>(c, kInputUnitsField.preference, 0);
    outputUnits = GetPreference<int32_t>(c, kOutputUnitsField.preference, 0);
    shell = GetPreference<bool>(c, kThinShellField.preference, false) ? 1 : 0;
    surfaces = GetPreference<bool>(c, kSurfacesField.preference, true) ? 1 : 0;
    // Radio fields hold the zero-based place in their group, so the default 1 is the second
    // button.
    surfaceRemoval = GetPreference<int32_t>(c, kSurfaceRemovalField.preference, 1);
    triangleTolerance = GetPreference<float>(c, kTriangleField.preference, 0.005f);
}

void CImportOptionsDlg::StoreFields() const
{
    ImportOptionWriter writer;
    writer.Store(kShellThicknessField, shellThickness);
    writer.Store(kCornerField, cornerTolerance);
    writer.Store(kEdgeField, edgeTolerance);
    writer.Store(kBlankedField, blanked != 0);
    writer.Store(kTightEdgeField, edge != 0);
    writer.Store(kGapField, gap != 0);
    writer.Store(kInputUnitsField, inputUnits);
    writer.Store(kOutputUnitsField, int32_t(outputUnits));
    writer.Store(kThinShellField, shell != 0);
    writer.Store(kSurfacesField, surfaces != 0);
    writer.Store(kSurfaceRemovalField, int32_t(surfaceRemoval));
    writer.Store(kTriangleField, triangleTolerance);
}

BOOL CImportOptionsDlg::OnInitDialog()
{
    // The base writes the fields into the controls one by one: the change handlers would
    // read controls not written yet.
    m_writing = true;
    CDialog::OnInitDialog();
    // Loaded after the base call, which has already written the fields as they were before; the
    // UpdateData below brings the loaded values into the controls.
    LoadFields();
    EnableDialogControl(*this, kShellThickness, shell != 0);
    UpdateData(FALSE);
    m_writing = false;
    return TRUE;
}

void CImportOptionsDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, int(kShellThickness), shellThickness);
    // Each range check directly follows the exchange of its own field, because a failed check puts
    // the focus on the control exchanged last.
    DDV_MinMaxFloat(dx, shellThickness, 0.0f, 50.0f);
    DDX_Text(dx, int(kCornerTolerance), cornerTolerance);
    DDV_MinMaxFloat(dx, cornerTolerance, 0.0f, 50.0f);
    DDX_Text(dx, int(kEdgeTolerance), edgeTolerance);
    DDX_Check(dx, int(kBlanked), blanked);
    DDX_Check(dx, int(kEdge), edge);
    DDX_Check(dx, int(kGap), gap);
    DDX_Radio(dx, int(kOutputUnits), outputUnits);
    DDX_Check(dx, int(kShell), shell);
    DDX_Check(dx, int(kSurfaces), surfaces);
    DDX_Radio(dx, int(kSurfaceRemoval), surfaceRemoval);
    DDX_Text(dx, int(kTriangleTolerance), triangleTolerance);
    DDV_MinMaxFloat(dx, triangleTolerance, 0.0f, 50.0f);
}

void CImportOptionsDlg::OnShellClicked()
{
    // Reads the button itself, as `shell` changes only with the next UpdateData.
    EnableDialogControl(*this, kShellThickness, IsDlgButtonChecked(int(kShell)) != 0);
}

// Writes only the edits that follow, so the one being typed in keeps its text and caret. The flag
// is up meanwhile because setting the edge text raises its own EN_CHANGE.
void CImportOptionsDlg::WriteFollowingTolerances(bool corner, bool edge)
{
    m_writing = true;
    CDataExchange dx(this, FALSE);
    if (corner)
        DDX_Text(&dx, int(kCornerTolerance), cornerTolerance);
    if (edge)
        DDX_Text(&dx, int(kEdgeTolerance), edgeTolerance);
    m_writing = false;
}

void CImportOptionsDlg::OnTriangleToleranceChanged()
{
    if (m_writing || !UpdateData(TRUE))
        return;
    // A triangle tolerance of 0.005 gives 0.01 for edge and corner, the same ratio as the
    // defaults. At 0 the two keep their values.
    if (triangleTolerance > 0.0f) {
        cornerTolerance = edgeTolerance = 2.0f * triangleTolerance;
        WriteFollowingTolerances(true, true);
    }
}

void CImportOptionsDlg::OnEdgeToleranceChanged()
{
    if (m_writing || !UpdateData(TRUE))
        return;
    // The triangle tolerance is left alone, so an edge of 0.02 sets the corner to 0.02 and nothing
    // else.
    if (edgeTolerance > 0.0f) {
        cornerTolerance = edgeTolerance;
        WriteFollowingTolerances(true, false);
    }
}

void CImportOptionsDlg::OnOK()
{
    // A value that is refused keeps the dialog open with nothing stored.
    if (!UpdateData(TRUE))
        return;
    StoreFields();
    EndDialog(IDOK);
}
