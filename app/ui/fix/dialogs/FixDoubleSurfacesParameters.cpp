/*
 * Edits the double-surface and sharp-triangle tolerances of the current fix profile. On opening,
 * values go from the profile to the members and then to the controls; OK takes them back the same
 * way. Lengths are converted where members and profile meet, so members and controls hold the
 * user's unit and the profile its fixed form.
 */
#include "ui/fix/dialogs/FixDoubleSurfacesParameters.h"

#include "common/MUserUnit.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"

namespace {

// An inch is 25.4 mm, so lengths in inches need more decimals: a last step of 0.00001 inch is
// 0.000254 mm.
LONG LengthDecimals()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 5 : 3;
}

} // namespace

CDlgFixWizardPageDoubleSurfacesParameters::CDlgFixWizardPageDoubleSurfacesParameters(CWnd* parent)
    : CDialogCorvan(kTemplate, parent)
{
}

BOOL CDlgFixWizardPageDoubleSurfacesParameters::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    if (GetDlgItem(kGroup))
        AddDropContainer(nullptr, kGroup, true, true, true);
    InitDropContainers();
    // The members must be filled before UpdateData(FALSE) copies them into the controls, or the
    // dialog would show the values they had before.
    LoadFromProfile();
    UpdateData(FALSE);
    return TRUE;
}

void CDlgFixWizardPageDoubleSurfacesParameters::LoadFromProfile()
{
    const MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    // Without a profile the members keep their starting values, such as 15 for the sharp angle.
    if (!profile)
        return;
    const MUserUnit& unit = MUserUnit::GetInstance();
    doubleDistance = FixedToUnitValue(unit, profile->doubleSurfaces.tolerances.distance);
    doubleAngle = profile->doubleSurfaces.tolerances.angle;
    faceToFace = profile->doubleSurfaces.faceToFace ? 1 : 0;
    faceToBack = profile->doubleSurfaces.faceToBack ? 1 : 0;
    sharpAngle = profile->sharpTriangles.tolerances.angle;
    sharpDistance = FixedToUnitValue(unit, profile->sharpTriangles.tolerances.distance);
}

void CDlgFixWizardPageDoubleSurfacesParameters::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    // The controls are attached before the value exchange below, which reads and writes the same
    // control ids.
    DDX_Control(dx, kDoubleDistance, m_doubleDistanceEdit);
    DDX_Control(dx, kDoubleAngle, m_doubleAngleEdit);
    DDX_Control(dx, kSharpDistance, m_sharpDistanceEdit);
    DDX_Control(dx, kSharpAngle, m_sharpAngleEdit);
    DDX_Control(dx, kDoubleUnit, m_doubleUnit);
    DDX_Control(dx, kSharpUnit, m_sharpUnit);
    DDX_Check(dx, kFaceToBack, faceToBack);
    DDX_Check(dx, kFaceToFace, faceToFace);
    DDX(dx, kSharpAngle, sharpAngle, 1);
    DDX(dx, kDoubleAngle, doubleAngle, 1);
    // Angles have one decimal whatever the unit; only the lengths depend on it.
    const LONG decimals = LengthDecimals();
    DDX(dx, kSharpDistance, sharpDistance, decimals);
    DDX(dx, kDoubleDistance, doubleDistance, decimals);
}

void CDlgFixWizardPageDoubleSurfacesParameters::OnOK()
{
    // A field that is no number stops the exchange half-way: writing then would store the
    // fields read so far beside the old ones, so nothing is written and the dialog stays.
    if (!UpdateData(TRUE))
        return;
    StoreToProfile();
    EndDialog(IDOK);
}

void CDlgFixWizardPageDoubleSurfacesParameters::StoreToProfile() const
{
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!profile)
        return;
    const MUserUnit& unit = MUserUnit::GetInstance();
    profile->doubleSurfaces.tolerances.distance = UnitValueToFixed(unit, doubleDistance);
    profile->doubleSurfaces.tolerances.angle = doubleAngle;
    // Only the checked state, 1, switches the option on; any other button state is stored as off.
    profile->doubleSurfaces.faceToFace = faceToFace == 1;
    profile->doubleSurfaces.faceToBack = faceToBack == 1;
    profile->sharpTriangles.tolerances.angle = sharpAngle;
    profile->sharpTriangles.tolerances.distance = UnitValueToFixed(unit, sharpDistance);
}
