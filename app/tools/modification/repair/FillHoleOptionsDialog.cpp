/*
 * Keeps the hole-filling options window and the current fix profile in step. User changes run from
 * the fields to the members by UpdateData(TRUE) and on to the profile by Store; RefreshFromProfile
 * goes the other way and works out which axis the direction matches. The profile is looked up
 * again for each transfer, and with none set both transfers do nothing. The direction controls are
 * enabled only in the ruled mode.
 */
#include "tools/modification/repair/FillHoleOptionsDialog.h"

#include <cmath>

#include "common/MUserUnit.h"
#include "document/DocumentHooks.h"
#include "guicontrols/input/MEdit.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/scene/core/Application.h"
#include "platform/mfc/AfxControls.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/tooling/DirectionModes.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

// Null when there is no application or its mouse manager is of another type, so callers have to
// test the result.
MMouseManager* Mouse()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? dynamic_cast<MMouseManager*>(application->GetMouseManager()) : nullptr;
}

// The position in this list is the number stored as the profile's fill mode, so the order must
// stay and "Ruled" must remain at kRuledMode, 1.
const wchar_t* const kModes[] = {L"Planar", L"Ruled", L"Free form"};

} // namespace

// The x axis button, 3492, needs its own entry because its id is not next to those of y and z,
// 3074 and 3075.
BEGIN_MESSAGE_MAP(CDlgFillHoleOptions, CDialogCorvan)
    ON_CBN_SELCHANGE(CDlgFillHoleOptions::kMode, OnModeChanged)
    ON_CONTROL_RANGE(BN_CLICKED, 3074, 3075, OnAxis)
    ON_CONTROL_RANGE(BN_CLICKED, 3492, 3492, OnAxis)
    ON_CONTROL_RANGE(EN_SETFOCUS, 1000, 1002, OnDirectionFocus)
    ON_EN_KILLFOCUS(1000, OnFirstDirectionLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, 1001, 1002, OnOtherDirectionLeft)
    ON_BN_CLICKED(CDlgFillHoleOptions::kFirstSide, OnReadAndStore)
    ON_BN_CLICKED(2945, OnReadAndStore)
    ON_COMMAND(CDlgFillHoleOptions::kTakePicked, RefreshFromProfile)
    ON_BN_CLICKED(CDlgFillHoleOptions::kPick, OnPick)
END_MESSAGE_MAP()

CDlgFillHoleOptions::CDlgFillHoleOptions(CWnd* parent) : CDialogCorvan(kTemplate, parent) {}

BOOL CDlgFillHoleOptions::Create(CWnd* parent)
{
    return CDialogCorvan::Create(kTemplate, parent);
}

MStlBaseOperatorFixerProfile* CDlgFillHoleOptions::Profile() const
{
    return DocumentHooks::GetFixUtilities().GetCurrentFixProfile();
}

BOOL CDlgFillHoleOptions::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    if (CWnd* combo = GetDlgItem(int(kMode)))
        for (const wchar_t* name : kModes)
            combo->SendMessage(CB_ADDSTRING, 0, LPARAM(name));
    // The combo box must have its entries before this call, since an index can only be selected
    // once it exists.
    RefreshFromProfile();
    Enable();
    return TRUE;
}

void CDlgFillHoleOptions::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_CBIndex(dx, int(kMode), mode);
    DDX_Radio(dx, int(kFirstSide), side);
    // The axis radios in their order: custom, x, y, z.
    if (dx->m_bSaveAndValidate) {
        // The position in the array is the axis number, so this list and the one in the other
        // branch must keep the same order. If no button is checked, axis keeps its value.
        const UINT ids[4] = {kCustom, kAxisX, kAxisY, kAxisZ};
        for (int k = 0; k < 4; ++k)
            if (IsDlgButtonChecked(int(ids[k])) == BST_CHECKED)
                axis = k;
    } else {
        const UINT ids[4] = {kCustom, kAxisX, kAxisY, kAxisZ};
        for (int k = 0; k < 4; ++k)
            CheckDlgButton(int(ids[k]), k == axis ? BST_CHECKED : BST_UNCHECKED);
    }
    const int decimals = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 5 : 3;
    for (int k = 0; k < 3; ++k)
        DDX(dx, int(kDirection[k]), direction[k], decimals);
}

void CDlgFillHoleOptions::Enable()
{
    const bool ruled = mode == kRuledMode;
    for (UINT id : {kLabels[0], kLabels[1], kLabels[2], kDirection[0], kDirection[1], kDirection[2], kCustom, kAxisX,
                    kAxisY, kAxisZ, kPick})
        EnableDialogControl(*this, id, ruled);
}

void CDlgFillHoleOptions::RefreshFromProfile()
{
    MStlBaseOperatorFixerProfile* profile = Profile();
    if (!profile)
        return;
    FixProfileHoles& holes = profile->holes;
    mode = holes.holesType;
    float d[3] = {float(holes.distance[0]), float(holes.distance[1]), float(holes.distance[2])};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A zero vector would divide by zero, and an infinite or NaN length gives no usable direction;
    // such values are shown unchanged.
    if (length != 0 && std::isfinite(length))
        for (float& c : d)
            c /= length;
    for (int k = 0; k < 3; ++k)
        direction[k] = d[k];
    // Only an exact positive unit axis counts. A stored 0,0,5 becomes 0,0,1 and gives 3, while
    // 3,4,0 becomes 0.6,0.8,0 and stays custom, as does -1,0,0.
    axis = 0;
    for (int k = 0; k < 3; ++k)
        if (d[k] == 1 && d[(k + 1) % 3] == 0 && d[(k + 2) % 3] == 0)
            axis = k + 1;
    if (m_hWnd)
        UpdateData(FALSE);
}

// The direction is written as it stands in the members, without normalising it.
void CDlgFillHoleOptions::Store()
{
    MStlBaseOperatorFixerProfile* profile = Profile();
    if (!profile)
        return;
    profile->holes.holesType = mode;
    for (int k = 0; k < 3; ++k)
        profile->holes.distance[k] = double(direction[k]);
}

void CDlgFillHoleOptions::ReadSettings()
{
    RefreshFromProfile();
    // In this module the ruled mode is forced after the refresh, which would otherwise put the
    // profile's mode back. Enable comes last because it depends on the final mode.
    if (DocumentHooks::GetApplicationHost().GetActiveModuleNumber() == kDivazozModule) {
        if (MStlBaseOperatorFixerProfile* profile = Profile())
            profile->holes.holesType = kRuledMode;
        mode = kRuledMode;
        if (m_hWnd)
            UpdateData(FALSE);
    }
    if (m_hWnd)
        Enable();
}

void CDlgFillHoleOptions::OnModeChanged()
{
    UpdateData(TRUE);
    Enable();
    Store();
}

void CDlgFillHoleOptions::OnAxis(UINT id)
{
    // Reads the other fields first, so the UpdateData(FALSE) below does not overwrite them with
    // old values.
    UpdateData(TRUE);
    for (float& c : direction)
        c = 0;
    // Any id other than x or y counts as z. For 3074 the direction becomes 0,1,0 and axis becomes
    // 2.
    direction[id == kAxisX ? 0 : id == kAxisY ? 1 : 2] = 1;
    axis = id == kAxisX ? 1 : id == kAxisY ? 2 : 3;
    UpdateData(FALSE);
    Store();
}

// Entering a direction field switches the axis to custom; the typed components are read first so
// they survive the rewrite.
void CDlgFillHoleOptions::OnDirectionFocus(UINT)
{
    UpdateData(TRUE);
    axis = 0;
    UpdateData(FALSE);
}

// Storing before the refresh matters, as the refresh reads the profile. Typing 2 with the other
// two at 0 stores 2,0,0, then shows 1,0,0 with the x axis checked.
void CDlgFillHoleOptions::OnFirstDirectionLeft()
{
    UpdateData(TRUE);
    Store();
    RefreshFromProfile();
}

void CDlgFillHoleOptions::OnOtherDirectionLeft(UINT)
{
    UpdateData(TRUE);
    Store();
}

void CDlgFillHoleOptions::OnReadAndStore()
{
    UpdateData(TRUE);
    Store();
}

void CDlgFillHoleOptions::OnPick()
{
    MMouseManager* mouse = Mouse();
    if (!mouse)
        return;
    // The button is a toggle: a click while the line mode is active ends the picking.
    if (mouse->GetActiveModeIndex() == kLineMode) {
        mouse->DropActiveMode();
        return;
    }
    // The purpose is set before the mode starts, so the mode already has it when it becomes
    // active.
    if (auto* line = dynamic_cast<MMouseSelectLine*>(mouse->FindMode(kLineMode)))
        line->SetPurpose(DirectionPurpose::FixTools);
    mouse->ActivateMode(kLineMode);
}
