/*
 * Collects the choices for a mirror and runs them as one undoable operation on the selected parts.
 * Handlers of the radios and the combo end in UpdateControls, which reads the controls, recalls
 * the centre choice kept for the current plane kind, sets the enabling and starts or stops picking
 * a plane in the view. A picked plane comes back through OnNotify into m_plane and m_planePoint,
 * which Apply reads later. Apply takes the view's plane itself when that type is chosen, so
 * nothing is picked for it. Settings are loaded when the window is created and saved at each
 * Apply.
 */
#include "tools/modification/transform/MirrorDialog.h"

#include <cmath>

#include "common/MUserUnit.h"
#include "tools/modification/ToolSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/construct/SectionMode.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

using ModificationTools::ActiveDataSet;
using ModificationTools::LengthDecimals;

// Null when there is no application yet or its mouse manager is of another type, so callers test
// the result.
MMouseManager* Mouse()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? dynamic_cast<MMouseManager*>(application->GetMouseManager()) : nullptr;
}

// Looked up afresh on each call instead of being kept, and null when the manager or the mode is
// missing.
MMouseSection* SectionMode()
{
    MMouseManager* mouse = Mouse();
    return mouse ? dynamic_cast<MMouseSection*>(mouse->FindMode(MouseModeIndex::Section)) : nullptr;
}

// Indexed by axis and shared by LoadSettings and SaveSettings, so each coordinate returns to the
// field it came from.
const wchar_t* const kCentreKeys[3] = {L"center_x", L"center_y", L"center_z"};

// Types 1 and 3 always mirror through the box centre.
bool CentreFixedForType(int32_t type)
{
    return type == 1 || type == 3;
}

} // namespace

// The four radios do not have consecutive ids, hence a second range of a single id. Both ranges
// hand the clicked id to the same handler.
BEGIN_MESSAGE_MAP(CDlgMirrorParts, CDialogCorvan)
    ON_CONTROL_RANGE(BN_CLICKED, 3212, 3214, OnAroundClicked)
    ON_CONTROL_RANGE(BN_CLICKED, 6336, 6336, OnAroundClicked)
    ON_CBN_SELCHANGE(6337, OnIndicateTypeChanged)
    ON_BN_CLICKED(3222, OnUseCentreClicked)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CDlgMirrorParts::CDlgMirrorParts(CWnd* parent)
    : CDialogCorvan(kTemplate, parent), DialogWithLog(this), m_centreEdits{{true, true}, {true, true}, {true, true}}
{
    SetEnabled(true);
}

CDlgMirrorParts::~CDlgMirrorParts() = default;

BOOL CDlgMirrorParts::Create(CWnd* parent)
{
    return CDialogCorvan::Create(kTemplate, parent);
}

// Works before and after the window exists: the flag is kept, and OnInitDialog calls this again
// with it to bring the check box into line.
void CDlgMirrorParts::SetCopyAllowed(bool allowed)
{
    m_copyAllowed = allowed;
    if (!allowed)
        createCopy = 0;
    if (m_hWnd) {
        if (CWnd* box = GetDlgItem(int(kCreateCopy)))
            box->ShowWindow(allowed ? SW_SHOW : SW_HIDE);
        CheckDlgButton(int(kCreateCopy), createCopy ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CDlgMirrorParts::LoadSettings()
{
    // A stored value outside 0 to 3 falls back to 0, since with 7, for example, no radio would be
    // checked.
    mirrorAround = PreferenceValue<int32_t>(kChapter, L"mirror_around", 0);
    if (mirrorAround < 0 || mirrorAround > kIndicatedPlane)
        mirrorAround = 0;
    // indicateType is used as an index into useCentreByType, so a value out of range must not get
    // past this point.
    indicateType = PreferenceValue<int32_t>(kChapter, L"mirror_indicate_type", 0);
    if (indicateType < 0 || indicateType > kViewPlane)
        indicateType = 0;
    createCopy = PreferenceValue<bool>(kChapter, L"create_copy", false) && m_copyAllowed ? 1 : 0;
    useCentrePlain = PreferenceValue<bool>(kChapter, L"use_center_part", true) ? 1 : 0;
    // Only types 0 and 2 have a choice to store. Types 1 and 3 keep the 1 they are initialised
    // with, and UpdateControls forces it for them anyway.
    useCentreByType[0] = PreferenceValue<bool>(kChapter, L"use_center_part_for_3Points", false) ? 1 : 0;
    useCentreByType[2] = PreferenceValue<bool>(kChapter, L"use_center_part_for_Triangle", false) ? 1 : 0;
    for (int axis = 0; axis < 3; ++axis)
        if (auto* value = PreferenceDual<float>(kChapter, kCentreKeys[axis]))
            centre[axis] = value->GetCurrent();
}

void CDlgMirrorParts::SaveSettings()
{
    SetPreferenceValue<int32_t>(kChapter, L"mirror_around", mirrorAround);
    SetPreferenceValue<int32_t>(kChapter, L"mirror_indicate_type", indicateType);
    SetPreferenceValue<bool>(kChapter, L"create_copy", createCopy != 0);
    SetPreferenceValue<bool>(kChapter, L"use_center_part", useCentrePlain != 0);
    SetPreferenceValue<bool>(kChapter, L"use_center_part_for_3Points", useCentreByType[0] != 0);
    SetPreferenceValue<bool>(kChapter, L"use_center_part_for_Triangle", useCentreByType[2] != 0);
    for (int axis = 0; axis < 3; ++axis)
        if (auto* value = PreferenceDual<float>(kChapter, kCentreKeys[axis]))
            value->GetCurrent() = centre[axis];
}

BOOL CDlgMirrorParts::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    if (HWND combo = ::GetDlgItem(m_hWnd, int(kIndicateType))) {
        CMenu menu;
        const bool loaded = menu.LoadMenu(kIndicateMenu) != FALSE;
        // A string is added even when the menu could not be loaded, so that the combo still has
        // four rows and a row number remains equal to the type.
        for (UINT command : kIndicateCommands) {
            CString text;
            if (loaded)
                menu.GetMenuString(command, text, MF_BYCOMMAND);
            ::SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(static_cast<const wchar_t*>(text)));
        }
    }
    LoadSettings();
    for (UINT id : kDropContainers)
        if (GetDlgItem(int(id)))
            AddDropContainer(nullptr, id, true, true, true);
    InitDropContainers();
    SetCopyAllowed(m_copyAllowed);
    const CString unit = MUserUnit::GetInstance().GetAbbreviation();
    for (UINT id : kUnitLabels)
        SetDlgItemText(int(id), unit);
    // The loaded values must reach the controls first: UpdateControls begins by reading the
    // controls back and would otherwise replace the settings with what the bare template shows.
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
}

// Runs in both directions. When reading, a radio group without a checked button or a combo without
// a selection (CB_GETCURSEL gives -1) leaves the member as it was.
void CDlgMirrorParts::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    for (int axis = 0; axis < 3; ++axis) {
        DDX_Control(dx, int(kCentreEdits[axis]), m_centreEdits[axis]);
        DDX(dx, int(kCentreEdits[axis]), centre[axis], LengthDecimals());
    }
    for (int kind = 0; kind < 4; ++kind) {
        const int id = int(kAroundButtons[kind]);
        if (dx->m_bSaveAndValidate) {
            if (IsDlgButtonChecked(id) == BST_CHECKED)
                mirrorAround = kind;
        } else {
            CheckDlgButton(id, mirrorAround == kind ? BST_CHECKED : BST_UNCHECKED);
        }
    }
    if (HWND combo = ::GetDlgItem(m_hWnd, int(kIndicateType))) {
        if (dx->m_bSaveAndValidate) {
            const auto selected = int32_t(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
            if (selected >= 0 && selected <= kViewPlane)
                indicateType = selected;
        } else {
            ::SendMessageW(combo, CB_SETCURSEL, WPARAM(indicateType), 0);
        }
    }
    DDX_Check(dx, int(kUseCentre), useCentre);
    DDX_Check(dx, int(kCreateCopy), createCopy);
    // Comes after the check box has been read, so a tick left in the hidden box cannot bring
    // copying back.
    if (!m_copyAllowed)
        createCopy = 0;
}

// At most one edit is open, the one along the mirror axis: mirrorAround 1 (the XZ plane) without
// the centre option opens only Y. With the indicated plane, 3, no axis matches and all three are
// closed.
void CDlgMirrorParts::EnableCentreEdits()
{
    for (int axis = 0; axis < 3; ++axis)
        if (CWnd* edit = GetDlgItem(int(kCentreEdits[axis])))
            edit->EnableWindow(mirrorAround == axis && !useCentre);
}

void CDlgMirrorParts::UpdateControls()
{
    if (!m_hWnd)
        return;
    // Reads the radios and the combo. The useCentre read here is replaced in the next step, which
    // is why OnUseCentreClicked stores a click itself.
    UpdateData(TRUE);
    const bool indicated = mirrorAround == kIndicatedPlane;
    // Each plane kind has its own memory of the centre choice. A coordinate plane takes
    // useCentrePlain, indicated type 0 takes useCentreByType[0], and indicated type 1 gives 1
    // whatever was stored.
    useCentre = indicated ? (CentreFixedForType(indicateType) ? 1 : useCentreByType[indicateType]) : useCentrePlain;
    if (CWnd* box = GetDlgItem(int(kUseCentre)))
        box->EnableWindow(!(indicated && CentreFixedForType(indicateType)));
    EnableCentreEdits();
    if (CWnd* combo = GetDlgItem(int(kIndicateType)))
        combo->EnableWindow(indicated);
    // Runs on every call, so changing a radio or the type, or showing the dialog again, drops a
    // plane already picked and asks for a new one. The view plane needs no picking.
    if (indicated && indicateType != kViewPlane)
        StartIndicating();
    else
        StopIndicating();
    UpdateData(FALSE);
}

void CDlgMirrorParts::StartIndicating()
{
    // The old plane goes before the mode is looked up, so Apply cannot use it by mistake when the
    // section mode is not available.
    m_plane = CorvanCore::PlaneRecord();
    std::fill(m_planePoint, m_planePoint + 3, 0.0);
    MMouseSection* mode = SectionMode();
    MMouseManager* mouse = Mouse();
    if (!mode || !mouse)
        return;
    // The combo row is handed on unchanged as the sub mode, so the order of kIndicateCommands must
    // match the numbering the section mode uses.
    mode->SetSubMode(indicateType);
    mode->UpdateCursor(0, nullptr);
    mouse->ActivateMode(MouseModeIndex::Section);
    mode->AddListener(this);
    // Set after the activation, so a reset notified while the mode starts does not leave the flag
    // cleared.
    m_indicating = true;
}

void CDlgMirrorParts::StopIndicating()
{
    m_plane = CorvanCore::PlaneRecord();
    std::fill(m_planePoint, m_planePoint + 3, 0.0);
    MMouseManager* mouse = Mouse();
    // The mode is dropped only while this dialog is still waiting for a pick and the section mode
    // is the active one. A tool the user has switched to in the meantime stays active.
    if (m_indicating && mouse && mouse->GetActiveModeIndex() == MouseModeIndex::Section)
        mouse->DropActiveMode();
    if (MMouseSection* mode = SectionMode())
        mode->RemoveListener(this);
    m_indicating = false;
}

// Other notifications fail the cast and are ignored. A reset only ends the waiting and leaves
// m_plane alone; a taken definition fills the plane.
void CDlgMirrorParts::OnNotify(INotification* notification)
{
    auto* section = dynamic_cast<MMouseSection::Notification*>(notification);
    if (!section)
        return;
    if (section->code == MMouseSection::DEFINITION_RESET) {
        m_indicating = false;
        return;
    }
    if (section->code != MMouseSection::DEFINITION_TAKEN || !section->mode)
        return;
    const MMPoint3d<double>& n = section->mode->GetNormal();
    const MMPoint3d<double>& o = section->mode->GetOrigin();
    const double normal[3] = {n.x, n.y, n.z}, point[3] = {o.x, o.y, o.z};
    CorvanCore::MakePlaneFromPointAndNormal(m_plane, point, normal);
    // The point is kept beside the plane because Apply builds the plane again from a point and the
    // normal.
    std::copy(point, point + 3, m_planePoint);
    m_indicating = false;
}

void CDlgMirrorParts::OnAroundClicked(UINT id)
{
    // The buttons are set by hand first because UpdateControls reads the choice back from them and
    // needs exactly one checked.
    for (int kind = 0; kind < 4; ++kind)
        CheckDlgButton(int(kAroundButtons[kind]), kAroundButtons[kind] == id ? BST_CHECKED : BST_UNCHECKED);
    UpdateControls();
}

void CDlgMirrorParts::OnIndicateTypeChanged()
{
    UpdateControls();
}

// Stores the tick in the memory of the current plane kind, from which UpdateControls will recall
// it. UpdateControls is not called here, so a plane already picked survives the click.
void CDlgMirrorParts::OnUseCentreClicked()
{
    UpdateData(TRUE);
    EnableCentreEdits();
    if (mirrorAround == kIndicatedPlane) {
        if (!CentreFixedForType(indicateType))
            useCentreByType[indicateType] = useCentre;
    } else {
        useCentrePlain = useCentre;
    }
    UpdateData(FALSE);
}

void CDlgMirrorParts::OnShowWindow(BOOL show, UINT status)
{
    CDialogCorvan::OnShowWindow(show, status);
    if (show)
        UpdateControls();
}

// With an identity view matrix the origin moves to (0, 0, -10000) and the negated normal is (0, 0,
// 10000), a plane across z. A shift in the view cancels out, as the point is mapped there and
// back. The plane passes through the model origin here; Apply moves it to the box centre, since
// this type has useCentre set.
void CDlgMirrorParts::TakeViewPlane()
{
    CorvanCore::DataSet* set = ActiveDataSet();
    if (!set)
        return;
    MMTransformMatrix view;
    set->GetViewPoint().GetViewMatrix(view);
    // The model origin in the view, moved away along the view's -z and mapped back: the
    // negated result is the line of sight in model coordinates.
    MMPoint3d<double> origin(0, 0, 0), inView, back;
    view.Transform(inView, origin, false);
    inView.z -= 10000;
    view.InverseTransform(back, inView, false);
    const double normal[3] = {-back.x, -back.y, -back.z}, point[3] = {0, 0, 0};
    CorvanCore::MakePlaneFromPointAndNormal(m_plane, point, normal);
    std::fill(m_planePoint, m_planePoint + 3, 0.0);
}

bool CDlgMirrorParts::Apply()
{
    if (!UpdateData(TRUE))
        return false;
    // Saved before the checks below, so the choices are kept even when nothing gets mirrored.
    SaveSettings();
    const bool indicated = mirrorAround == kIndicatedPlane;
    if (indicated && indicateType == kViewPlane)
        TakeViewPlane();
    // An all-zero normal means that no plane has been indicated yet.
    if (indicated && m_plane.v[0] == 0 && m_plane.v[1] == 0 && m_plane.v[2] == 0)
        return false;
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectSelectedPartsOfDataSet(parts, ActiveDataSet());
    if (parts.empty())
        return false;
    // Mirroring in XY turns z over, and so does an indicated plane whose normal has a z part. An
    // upright plane, say with normal (1, 0, 0), leaves z alone and needs no warning about
    // supports.
    const bool changesZ = mirrorAround == 2 || (indicated && m_plane.v[2] != 0);
    // The support test is a service that may not be set; the question is then skipped.
    const auto& hasSupport = CorvanCore::GetPartOperationServices().hasSupport;
    if (changesZ && hasSupport) {
        bool supported = false;
        for (CorvanCore::Part* part : parts)
            supported = supported || (part->GetStl() && hasSupport(part->GetStl()));
        if (supported && AfxMessageBox(kSupportsMoveInZ, MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return false;
    }
    const CorvanCore::IntegerBox box = CorvanCore::GetBoundingBoxOfParts(parts);
    // With useCentre the plane keeps its direction and is shifted to the box centre: for a box
    // from 0 to 100 in x, a plane picked at x = 30 goes to x = 50. m_planePoint is not changed, so
    // a later Apply without the option returns to the indicated position.
    if (indicated) {
        double point[3] = {m_planePoint[0], m_planePoint[1], m_planePoint[2]};
        if (useCentre)
            for (int axis = 0; axis < 3; ++axis)
                point[axis] = CorvanCore::BoxCentre(box, axis);
        const double normal[3] = {m_plane.v[0], m_plane.v[1], m_plane.v[2]};
        CorvanCore::MakePlaneFromPointAndNormal(m_plane, point, normal);
    }
    auto operation = std::make_unique<OperationMirror>(createCopy ? kMirroredCopiesKind : kMirrorKind);
    // A reference into the operation, so the parameters are filled in before ownership moves to
    // the base pointer below.
    OperationMirrorParameters& p = operation->GetParameters();
    p.positionX = centre[0];
    p.positionY = centre[1];
    p.positionZ = centre[2];
    p.planeKind = mirrorAround;
    p.aroundBoxCenter = useCentre != 0;
    p.plane = m_plane;
    p.selectionBox = box;
    p.logText = BuildLogText();
    for (CorvanCore::Part* part : parts)
        operation->AddToUndoScope(part);
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    const bool ran = ExecuteOperation(owned);
    CorvanCore::RedrawAllViews();
    return ran;
}

void CDlgMirrorParts::WriteLog()
{
    LogWriter& log = GetLogWriter(-1);
    log.LogTextPair(int(kPlaneLabel), int(kAroundButtons[0]));
    log.LogComboBoxSelection(int(kIndicateType), int(kAroundButtons[3]));
    log.LogCheckBox(int(kCreateCopy));
    for (int axis = 0; axis < 3; ++axis)
        log.LogLabeledValue(1, int(kCentreLabels[axis]), int(kCentreEdits[axis]));
    log.LogCheckBox(int(kUseCentre));
}

void CDlgMirrorParts::OnOK()
{
    Apply();
}

// The window is hidden and not destroyed, so the member values last until the next showing, where
// OnShowWindow calls UpdateControls. Picking must stop here, or the hidden dialog would go on
// listening to the section mode.
void CDlgMirrorParts::OnCancel()
{
    ShowWindow(SW_HIDE);
    StopIndicating();
    CorvanCore::RedrawAllViews();
}
