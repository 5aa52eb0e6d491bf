/*
 * Edits the overlap search's settings in a modal dialog and then runs the search on the selected
 * parts. The tolerances, facings and colour come from the fix profile, while the choice to show
 * the colour lives in the preferences. The dialog works on its own members, and only OnOK writes
 * them back through SaveSettings. RunDoubleSurfaceDetection then takes the colour settings from
 * the closed dialog, whose members outlive its window.
 */
#include "tools/modification/repair/DoubleSurfacesDialog.h"

#include <cmath>
#include <memory>
#include <vector>

#include "common/MUserUnit.h"
#include "document/DocumentHooks.h"
#include "guicontrols/input/MEdit.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/ColorOperations.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/gdi/RasterDC.h"
#include "tools/modification/ToolSupport.h"
#include "ui/preferences/elements/PreferenceLookup.h"

BEGIN_MESSAGE_MAP(CDlgDoubleSurfaces, CDialogCorvan)
    ON_BN_CLICKED(CDlgDoubleSurfaces::kShowColour, OnShowColour)
    ON_BN_CLICKED(CDlgDoubleSurfaces::kColour, OnChooseColour)
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CDlgDoubleSurfaces::CDlgDoubleSurfaces(MStlBaseOperatorFixerProfile& profile, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_profile(profile)
{
}

// Returned by reference, so callers assign through it. The starting value 255 is pure red, as
// COLORREF keeps red in the lowest byte.
COLORREF& CDlgDoubleSurfaces::LastColour()
{
    static COLORREF colour = 255;
    return colour;
}

void CDlgDoubleSurfaces::LoadSettings()
{
    const FixProfileDoubleSurfaces& s = m_profile.doubleSurfaces;
    // The profile holds STL units and the field shows the user unit; SaveSettings converts the
    // other way.
    distance = float(MUserUnit::GetInstance().ConvertFromStlUnitsToUI(s.tolerances.distance));
    angle = s.tolerances.angle;
    faceToBack = s.faceToBack ? 1 : 0;
    faceToFace = s.faceToFace ? 1 : 0;
    colour = COLORREF(s.color);
    LastColour() = colour;
    showColour = PreferenceValue<bool>(kColourChapter, kColourKey, false) ? 1 : 0;
}

void CDlgDoubleSurfaces::SaveSettings()
{
    FixProfileDoubleSurfaces& s = m_profile.doubleSurfaces;
    // Halves away from zero, kept within 32 bits.
    s.tolerances.distance = MUserUnit::GetInstance().ConvertFromUIToStlUnits(double(distance));
    s.tolerances.angle = angle;
    s.faceToBack = faceToBack != 0;
    s.faceToFace = faceToFace != 0;
    s.color = uint32_t(colour);
    SetPreferenceValue<bool>(kColourChapter, kColourKey, showColour != 0);
}

BOOL CDlgDoubleSurfaces::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    SetDlgItemText(int(kUnit), MUserUnit::GetInstance().GetAbbreviation());
    LoadSettings();
    // The base's OnInitDialog ran before the settings were loaded, so the fields have to be filled
    // again from the loaded members.
    UpdateData(FALSE);
    if (CWnd* button = GetDlgItem(int(kColour)))
        button->EnableWindow(showColour != 0);
    return TRUE;
}

// The colour has no field to exchange: it stays in its member, and the button paints it.
void CDlgDoubleSurfaces::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX(dx, int(kAngle), angle, 3);
    DDX(dx, int(kDistance), distance, ModificationTools::LengthDecimals());
    DDX_Check(dx, int(kFaceToBack), faceToBack);
    DDX_Check(dx, int(kFaceToFace), faceToFace);
    DDX_Check(dx, int(kShowColour), showColour);
}

void CDlgDoubleSurfaces::OnShowColour()
{
    UpdateData(TRUE);
    if (CWnd* button = GetDlgItem(int(kColour)))
        button->EnableWindow(showColour != 0);
}

void CDlgDoubleSurfaces::OnChooseColour()
{
    CColorDialog dialog(colour, CC_RGBINIT | CC_ANYCOLOR | CC_FULLOPEN, this);
    if (dialog.DoModal() != IDOK)
        return;
    // The profile gets this colour only on OK, but LastColour has it at once and keeps it even if
    // the dialog is then cancelled.
    colour = dialog.GetColor();
    LastColour() = colour;
    if (CWnd* button = GetDlgItem(int(kColour)))
        button->Invalidate();
}

void CDlgDoubleSurfaces::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    if (id != int(kColour) || !item) {
        CDialogCorvan::OnDrawItem(id, item);
        return;
    }
    // The push-button frame is drawn first and the colour inside it. For a 40 by 20 button at the
    // origin the inner rectangle runs from 3,3 to 36,16, and FillRect leaves out its right and
    // bottom edges.
    RECT frame = item->rcItem;
    ::DrawFrameControl(item->hDC, &frame, DFC_BUTTON,
                       DFCS_BUTTONPUSH | ((item->itemState & ODS_SELECTED) ? DFCS_PUSHED : 0));
    RECT inside{item->rcItem.left + 3, item->rcItem.top + 3, item->rcItem.right - 4, item->rcItem.bottom - 4};
    // With the colour switched off the button shows the plain face colour. Each paint creates a
    // brush and must delete it, or GDI handles would run out.
    HBRUSH brush = ::CreateSolidBrush(showColour ? colour : ::GetSysColor(COLOR_BTNFACE));
    ::FillRect(item->hDC, &inside, brush);
    ::DeleteObject(brush);
}

// A field that cannot be read keeps the dialog open with nothing stored.
void CDlgDoubleSurfaces::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    SaveSettings();
    EndDialog(IDOK);
}

bool RunDoubleSurfaceDetection(CWnd* parent)
{
    MStlBaseOperatorFixerProfile* profile = DocumentHooks::GetFixUtilities().GetCurrentFixProfile();
    if (!profile)
        return false;
    CDlgDoubleSurfaces dialog(*profile, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    // The parts are collected after OK has stored the settings, so with nothing selected the
    // search is skipped but the new settings remain.
    std::vector<CorvanCore::Part*> parts;
    if (CorvanCore::CollectSelectedPartsOfDataSet(parts, ModificationTools::ActiveDataSet()) == 0)
        return false;
    auto operation = std::make_unique<OperationDetectOverlaps>();
    operation->GetParameters() = {dialog.showColour != 0, uint32_t(dialog.colour), false};
    for (CorvanCore::Part* part : parts)
        operation->AddToUndoScope(part);
    // The operation is handed over through a pointer of the interface type, so everything that
    // needs the concrete type has to be set before this line.
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    const bool ran = ExecuteOperation(owned);
    // The views are redrawn whatever the operation returned.
    CorvanCore::RedrawAllViews();
    return ran;
}
