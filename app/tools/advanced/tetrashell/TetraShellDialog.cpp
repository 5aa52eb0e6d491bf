/*
 * Runs a three-step wizard that hollows a part, fills it with a lattice support and drills holes
 * through its shell. Each page keeps its lengths in the user's unit, loads them from millimetre
 * preferences and stores them once its step has succeeded. The dialog moves forward when a step
 * succeeds or is skipped. Undo marks taken at the start let a cancel or a failed operation roll
 * the part back, and let a finished run be joined into one group. The window is modeless and
 * deletes itself when destroyed, so code that runs inside a step closes it by posting a message.
 */
#include "tools/advanced/tetrashell/TetraShellDialog.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "document/parts/PartHelpers.h"
#include "guicontrols/input/MEdit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "platform/win/Format.h"
#include "tools/advanced/perforator/PerforatorDialog.h"
#include "tools/advanced/perforator/PerforatorItems.h"
#include "tools/advanced/tetrashell/TetraShellSupport.h"
#include "tools/advanced/parttools/PartToolText.h"
#include "tools/modification/mesh/Hollow.h"
#include "ui/tooldialogs/DialogHelpers.h"
#include "ui/tooldialogs/parttools/SimpleWizard.h"

using CorvanCore::Part;

namespace TetraShell {

namespace {

// The one open dialog, or null. It doesn't own the object: the constructor sets it, the destructor
// clears it, and the dialog deletes itself in PostNcDestroy.
CDlgTetraShell* g_shell = nullptr;

// An inch is 25.4 mm, so inches get one more decimal to keep a comparable resolution.
LONG UnitDecimals()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 4 : 3;
}

double UserOfMm(double mm)
{
    return MUserUnit::GetInstance().ConvertFromMmToUI(mm);
}

// Lengths are kept in millimetres, so both unit systems see the same physical value.
float LoadLength(const wchar_t* key, double mm)
{
    // The fallback is in millimetres too and is converted after the lookup: a default of 2.0
    // becomes about 0.0787 when the user works in inches.
    return float(UserOfMm(CorvanCore::GetPreference<double>(kChapter, key, mm)));
}

template <class T>
T LoadValue(const wchar_t* key, T fallback)
{
    return CorvanCore::GetPreference<T>(kChapter, key, fallback);
}

// Without a preferences instance the value is dropped silently, and the next load falls back to
// its default.
void StoreValue(const wchar_t* key, const CorvanCore::PreferenceValue& value)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(kChapter, key, value);
}

void StoreLength(const wchar_t* key, float user)
{
    StoreValue(key, MUserUnit::GetInstance().ConvertFromUIToMm(user));
}


std::wstring Caption(CWnd& page, UINT id)
{
    CString text;
    if (CWnd* control = page.GetDlgItem(int(id)))
        control->GetWindowText(text);
    return text.GetString();
}

// The value must already be in the user unit, since it is printed without conversion. In
// millimetres 2.0 is written as 2.000.
std::wstring LengthLine(const std::wstring& label, double value)
{
    return hvn::win::FormatW(L"%s = %.*f %s\n", label.c_str(), int(UnitDecimals()), value,
                             MUserUnit::GetInstance().GetAbbreviation());
}

// A length edit in the user unit, checked from 0.001 mm up to `maxMm`.
void ExchangeLength(CDataExchange* dx, UINT id, float& value, double maxMm, double minMm = 0.001)
{
    // DDX has to come right before DDV, because MFC's range check puts the focus on the control
    // that was exchanged last. The limits are converted since the value is in the user unit.
    DDX(dx, int(id), value, UnitDecimals());
    DDV_MinMaxFloat(dx, value, float(UserOfMm(minMm)), float(UserOfMm(maxMm)));
}

// A page's log: its skipped line, or its two lengths after their labels.
std::wstring TwoLengthLog(CWnd& page, bool skipped, UINT skippedText, UINT label1, double value1, UINT label2,
                          double value2)
{
    if (skipped)
        return LoadResourceText(skippedText) + L"\n";
    return LengthLine(Caption(page, label1), value1) + LengthLine(Caption(page, label2), value2);
}

using PartTools::AvailableMemoryBytes;

// A closed shell whose triangles face inwards has a negative signed volume, so one such shell
// means the part already has a cavity. A mesh without a shell manager counts as having none.
bool MeshHasInnerShell(MStlBase& mesh)
{
    MStlShellManager* shells = MStlShellManager::Get(&mesh);
    if (!shells)
        return false;
    const uint32_t count = MStlShellManager::GetShellCount(shells);
    for (uint32_t i = 0; i < count; ++i)
        if (MMShell* shell = MStlShellManager::GetShell(shells, i); shell && shell->GetVolume() < 0)
            return true;
    return false;
}

} // namespace

// Load fills the members first and UpdateData(FALSE) then copies them to the controls. In the
// other order the page would open with the values from before loading.
BOOL ShellPage::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    Load();
    const CString unit = MUserUnit::GetInstance().GetAbbreviation();
    for (UINT id : m_units)
        SetDlgItemText(int(id), unit);
    UpdateData(FALSE);
    return TRUE;
}

// ---------------------------------------------------------------- hollow page

BOOL CDlgTetraShellHollow::OnInitDialog()
{
    // The estimate reads the loaded values and writes to a control, so it has to follow the base
    // initialisation.
    ShellPage::OnInitDialog();
    UpdateEstimate();
    return TRUE;
}

void CDlgTetraShellHollow::DoDataExchange(CDataExchange* dx)
{
    ShellPage::DoDataExchange(dx);
    ExchangeLength(dx, kWall, wall, 10000);
    ExchangeLength(dx, kDetail, detail, 10000);
    DDX_Check(dx, int(kReduce), reduce);
    DDX_Check(dx, int(kSmooth), smooth);
}

void CDlgTetraShellHollow::Load()
{
    wall = LoadLength(L"wall_thickness", 2.0);
    detail = LoadLength(L"detail_size", 2.0);
    reduce = LoadValue<bool>(L"reduce_triangles_of_core", false) ? 1 : 0;
    smooth = LoadValue<bool>(L"smooth_core", false) ? 1 : 0;
}

void CDlgTetraShellHollow::Store() const
{
    StoreLength(L"wall_thickness", wall);
    StoreLength(L"detail_size", detail);
    StoreValue(L"reduce_triangles_of_core", reduce != 0);
    StoreValue(L"smooth_core", smooth != 0);
}

void CDlgTetraShellHollow::UpdateEstimate()
{
    // The negated comparison also catches NaN. The text shown so far is left in place.
    if (!(detail > 0))
        return;
    std::wstring text;
    if (!(wall > 0)) {
        text = LoadResourceText(34183);
    } else {
        const MUserUnit& unit = MUserUnit::GetInstance();
        // The inputs go back to millimetres for the estimate, and the bytes are divided by 1048576
        // for display. The extents and surface area must have been set by the dialog before this
        // page is created.
        HollowEstimate estimate;
        if (!EstimateHollowMemory(float(unit.ConvertFromUIToMm(detail)), reduce != 0, extents,
                                  unit.ConvertFromUIToMm(wall), surfaceArea, estimate))
            return;
        text = hvn::win::FormatW(LoadResourceText(40225).c_str(), estimate.bytes / 1048576.0, estimate.triangles);
    }
    SetDlgItemText(int(kEstimate), text.c_str());
}

// The labels are read from the live controls, so the page's window must still exist. The cast is
// there because Caption takes a non-const window.
std::wstring CDlgTetraShellHollow::Log() const
{
    return TwoLengthLog(const_cast<CDlgTetraShellHollow&>(*this), skipped, 40675, 1418, wall, 40547, detail);
}

// ---------------------------------------------------------------- support page

void CDlgTetraShellSupport::DoDataExchange(CDataExchange* dx)
{
    ShellPage::DoDataExchange(dx);
    ExchangeLength(dx, kThickness, thickness, 10000);
    ExchangeLength(dx, kLength, length, 10000);
}

void CDlgTetraShellSupport::Load()
{
    thickness = LoadLength(L"leg_thickness", 2.0);
    length = LoadLength(L"leg_length", 2.0);
}

void CDlgTetraShellSupport::Store() const
{
    StoreLength(L"leg_thickness", thickness);
    StoreLength(L"leg_length", length);
}

// Sums the lattice elements over the given extents and turns them into a memory figure, which
// HasMemory later compares with what is available. Negative sizes leave the count at zero.
void CDlgTetraShellSupport::UpdateEstimate(const std::vector<std::array<int32_t, 3>>& extents, size_t triangles)
{
    long double count = 0;
    if (thickness >= 0 && length >= 0) {
        const MUserUnit& unit = MUserUnit::GetInstance();
        // Lengths are scaled to 1/10000 mm, so 2 mm becomes 20000.
        const double t = unit.ConvertFromUIToMm(thickness) * 10000, l = unit.ConvertFromUIToMm(length) * 10000;
        for (const auto& e : extents)
            count += CountTetraLatticeElements(e[0], e[1], e[2], t, l);
    }
    // The result is in units of 1048576 bytes. A count of 1,000,000 without triangles gives
    // 666,300,000 / 1048576, about 635.4. With a count of zero the figure is zero, whatever the
    // number of triangles.
    memoryMb = count > 0 ? double((2 * 333.15L * count + 200.0L * triangles) / 1048576.0L) : 0.0;
    SetDlgItemText(int(kEstimate), hvn::win::FormatW(LoadResourceText(40225).c_str(), memoryMb, double(count)).c_str());
    SetDlgItemText(int(kSecond), hvn::win::FormatW(LoadResourceText(40590).c_str(), 0.0).c_str());
}

// If the available memory can't be determined and comes back as zero, this reports false, and
// RunSupport then asks the user whether to go on.
bool CDlgTetraShellSupport::HasMemory() const
{
    const double available = AvailableMemoryBytes();
    return available > 0 && memoryMb * 1024 * 1024 < available;
}

std::wstring CDlgTetraShellSupport::Log() const
{
    return TwoLengthLog(const_cast<CDlgTetraShellSupport&>(*this), skipped, 40674, 6334, thickness, 6335, length);
}

// ---------------------------------------------------------------- holes page

void CDlgTetraShellHoles::DoDataExchange(CDataExchange* dx)
{
    ShellPage::DoDataExchange(dx);
    ExchangeLength(dx, kOuter, outer, 200000);
    // Unlike the outer radius, the inner one may be zero, which lets the cone end in a point.
    ExchangeLength(dx, kInner, inner, 200000, 0.0);
    DDX(dx, int(kAngle), angle, 3);
    DDV_MinMaxFloat(dx, angle, -89.99f, 89.99f);
    DDX_Radio(dx, int(kInnerRadio), mutableParameter);
    DDX_Check(dx, int(kKeep), keep);
    DDX_Check(dx, int(kPreview), preview);
    // The inner radius and the angle depend on each other, so the one not chosen by the radio
    // buttons is read-only. This runs in both directions of the exchange, so it also sets up the
    // state when the page opens.
    SendDlgItemMessage(int(kInner), EM_SETREADONLY, mutableParameter != 0, 0);
    SendDlgItemMessage(int(kAngle), EM_SETREADONLY, mutableParameter != 1, 0);
}

BOOL CDlgTetraShellHoles::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && (id == kPlace || id == kRemove)) {
        // An entry out of range has already been reported by the exchange. The click counts as
        // handled and no cone mode is started with it.
        if (!UpdateData(TRUE))
            return TRUE;
        // The perforator's cone takes the page's shape, as long as the wall it drills.
        Perforator::PerforatorData& data = Perforator::PerforatorController().GetData();
        const MUserUnit& unit = MUserUnit::GetInstance();
        // Radii are rounded to whole 1/10000 mm: 1 mm becomes 10000. The dependent value is worked
        // out after the radii, the angle and the choice between them have been set.
        data.cone.outerRadius = std::round(unit.ConvertFromUIToMm(outer) * 10000);
        data.cone.innerRadius = std::round(unit.ConvertFromUIToMm(inner) * 10000);
        data.cone.angle = angle;
        data.cone.mutableParameter = mutableParameter;
        data.cone.notchEnabled = false;
        data.cone.UpdateNotchRatios();
        data.cone.ApplyDependentValue();
        data.flags[2] = preview != 0;
        Perforator::ChooseConeAction(id == kPlace ? 0 : 1);
        return TRUE;
    }
    // The choice is taken from the clicked id without UpdateData, so a half-typed number in
    // another field doesn't bring up a validation message. The click still goes on to the base
    // class.
    if (HIWORD(wParam) == BN_CLICKED && (id == kInnerRadio || id == kAngleRadio)) {
        mutableParameter = id == kInnerRadio ? 0 : 1;
        SendDlgItemMessage(int(kInner), EM_SETREADONLY, mutableParameter != 0, 0);
        SendDlgItemMessage(int(kAngle), EM_SETREADONLY, mutableParameter != 1, 0);
    }
    return ShellPage::OnCommand(wParam, lParam);
}

void CDlgTetraShellHoles::Load()
{
    outer = LoadLength(L"radius_outer", 1.0);
    inner = LoadLength(L"radius_inner", 0.5);
    angle = LoadValue<float>(L"angle_cone", 3.0f);
    const int32_t stored = LoadValue<int32_t>(L"mutable_cone_parameter", 0);
    // A stored value other than 1 falls back to 0, so the radio group gets a valid index.
    mutableParameter = stored == 1 ? 1 : 0;
    keep = LoadValue<bool>(L"keep_cones", false) ? 1 : 0;
    preview = LoadValue<bool>(L"show_preview", true) ? 1 : 0;
}

void CDlgTetraShellHoles::Store() const
{
    StoreLength(L"radius_outer", outer);
    StoreLength(L"radius_inner", inner);
    StoreValue(L"angle_cone", angle);
    StoreValue(L"mutable_cone_parameter", int32_t(mutableParameter));
    StoreValue(L"keep_cones", keep != 0);
    StoreValue(L"show_preview", preview != 0);
}

// Writes the outer radius and the one value the user controls; the other follows from it.
std::wstring CDlgTetraShellHoles::Log() const
{
    auto& self = const_cast<CDlgTetraShellHoles&>(*this);
    std::wstring text = LengthLine(Caption(self, 6090), outer);
    if (mutableParameter == 0)
        text += LengthLine(Caption(self, kInnerRadio), inner);
    else
        text += hvn::win::FormatW(L"%s = %.3f°\n", Caption(self, kAngleRadio).c_str(), double(angle));
    return text;
}

// ---------------------------------------------------------------- the dialog

CDlgTetraShell* CDlgTetraShell::Instance()
{
    return g_shell;
}

// Checks the selection but not the mesh. Open repeats the check and also refuses a part without
// one.
bool CDlgTetraShell::CanStart()
{
    return !g_shell && GetSelectedPartsOfActiveDataSet().size() == 1;
}

// Returns the dialog already open, if there is one, whatever is selected now. The constructor
// dereferences the part's mesh, so the checks have to come before it.
CDlgTetraShell* CDlgTetraShell::Open(CWnd* parent)
{
    if (g_shell)
        return g_shell;
    const std::vector<Part*> selected = GetSelectedPartsOfActiveDataSet();
    if (selected.size() != 1 || !selected.front()->GetStl()) {
        AfxMessageBox(kNotOnePart, MB_OK | MB_ICONINFORMATION);
        return nullptr;
    }
    auto* dialog = new CDlgTetraShell(selected.front(), parent);
    if (!dialog->Create(kTemplate, parent)) {
        delete dialog;
        return nullptr;
    }
    dialog->ShowWindow(SW_SHOW);
    return g_shell;
}

CDlgTetraShell::CDlgTetraShell(Part* part, CWnd* parent) : CDialogCorvan(kTemplate, parent), m_part(part)
{
    g_shell = this;
    m_hasInnerShell = MeshHasInnerShell(*part->GetStl());
    // A copy of the mesh before hollowing, which RunSupport later hands over as the solid. It has
    // to be taken here, since the first step changes the part.
    m_solid = std::make_unique<MStlBase>();
    m_solid->CopyFrom(*part->GetStl());
}

CDlgTetraShell::~CDlgTetraShell()
{
    if (g_shell == this)
        g_shell = nullptr;
}


// The part may be deleted while this modeless dialog is open. Only pointers are compared and
// nothing is read through m_part, so a stale pointer does no harm here.
bool CDlgTetraShell::PartAlive() const
{
    if (!m_part)
        return false;
    for (Part* part : CorvanCore::DataSetQuery<Part>(GetActiveDataSet()))
        if (part == m_part)
            return true;
    return false;
}

BOOL CDlgTetraShell::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    for (Part* part : CorvanCore::DataSetQuery<Part>(GetActiveDataSet()))
        if (part != m_part && part->IsVisible()) {
            // Parts that were already hidden aren't recorded, so they stay hidden when the dialog
            // closes.
            part->SetVisible(false);
            m_hidden.push_back(part);
        }
    // The hollow page shows its estimate while its window is being created, so the extents and
    // surface area must be filled in before the Create loop below.
    m_hollow = std::make_unique<CDlgTetraShellHollow>(this);
    const HollowReference reference = ChooseHollowReference({m_part});
    std::copy(reference.extents, reference.extents + 3, m_hollow->extents);
    m_hollow->surfaceArea = reference.surfaceArea;
    m_support = std::make_unique<CDlgTetraShellSupport>(this);
    m_holes = std::make_unique<CDlgTetraShellHoles>(this);
    CRect frame;
    if (CWnd* placeholder = GetDlgItem(int(kFrame))) {
        placeholder->GetWindowRect(&frame);
        ScreenToClient(&frame);
    }
    frame.DeflateRect(3, 10, 3, 3);
    for (auto [page, id] : {std::pair<CDialog*, UINT>{m_hollow.get(), CDlgTetraShellHollow::kTemplate},
                            {m_support.get(), CDlgTetraShellSupport::kTemplate},
                            {m_holes.get(), CDlgTetraShellHoles::kTemplate}}) {
        page->Create(id, this);
        page->MoveWindow(&frame);
    }
    // One mark is taken on each side of the empty action. Rolling back to the first removes the
    // action too, while finishing joins what came after the second. The inner block closes the
    // action before the second mark is read.
    m_markBefore = NewestUndoSequence();
    {
        CorvanCore::UndoableActionScope action{int32_t(kActionKind)};
    }
    m_markAfter = NewestUndoSequence();
    ApplyStep();
    CorvanCore::RedrawAllViews();
    return TRUE;
}

void CDlgTetraShell::ApplyStep()
{
    CDialog* pages[3] = {m_hollow.get(), m_support.get(), m_holes.get()};
    for (int i = 0; i < 3; ++i) {
        if (pages[i] && pages[i]->m_hWnd)
            pages[i]->ShowWindow(i == m_step ? SW_SHOW : SW_HIDE);
        EnableDialogControl(*this, kStepLabels[i], i == m_step);
    }
    // Lattice support can be skipped on any part, but hollowing only if the part already has an
    // inner shell.
    EnableDialogControl(*this, kSkip, m_step == 1 || (m_step == 0 && m_hasInnerShell));
    if (CWnd* next = GetDlgItem(int(kNext)))
        next->ShowWindow(m_step < 2 ? SW_SHOW : SW_HIDE);
    if (CWnd* finish = GetDlgItem(int(kFinish)))
        finish->ShowWindow(m_step == 2 ? SW_SHOW : SW_HIDE);
    if (m_step == 1)
        ShowSupport();
}

// EstimateSupport is called for its side effect of filling the extents, which the page then uses
// for its own count.
void CDlgTetraShell::ShowSupport()
{
    EstimateSupport();
    m_support->UpdateEstimate(m_rotatedExtents, m_part && m_part->GetStl() ? m_part->GetStl()->CountTriangles() : 0);
}

long double CDlgTetraShell::EstimateSupport()
{
    // The extents are measured on first use and kept, so later refreshes only recount with the new
    // leg sizes.
    if (m_rotatedExtents.empty() && m_part && m_part->GetStl())
        m_rotatedExtents.push_back(RotatedExtents(*m_part->GetStl()));
    const MUserUnit& unit = MUserUnit::GetInstance();
    long double count = 0;
    for (const auto& e : m_rotatedExtents)
        count += CountTetraLatticeElements(e[0], e[1], e[2], unit.ConvertFromUIToMm(m_support->thickness) * 10000,
                                           unit.ConvertFromUIToMm(m_support->length) * 10000);
    return count;
}

BOOL CDlgTetraShell::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case kNext:
            OnNext();
            return TRUE;
        case kFinish:
            OnFinish();
            return TRUE;
        case kSkip:
            OnSkip();
            return TRUE;
        default:
            break;
        }
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

// Enter moves the wizard on. The base version isn't called, because CDialog::OnOK calls EndDialog,
// which merely hides a modeless dialog.
void CDlgTetraShell::OnOK()
{
    if (m_step < 2)
        OnNext();
    else
        OnFinish();
}

void CDlgTetraShell::OnNext()
{
    if (m_step > 1 || !RunStep())
        return;
    ++m_step;
    ApplyStep();
}

// A skipped page is still read, because RunSupport takes half of the hollow page's wall even if
// hollowing was skipped. The flag makes the log print the skipped line instead of the lengths.
void CDlgTetraShell::OnSkip()
{
    if (m_step == 0 && m_hasInnerShell) {
        m_hollow->UpdateData(TRUE);
        m_hollow->skipped = true;
    } else if (m_step == 1) {
        m_support->UpdateData(TRUE);
        m_support->skipped = true;
    } else {
        return;
    }
    ++m_step;
    ApplyStep();
}

void CDlgTetraShell::OnFinish()
{
    if (m_step != 2 || !RunStep())
        return;
    // The action opened with the dialog heads the group; without it nothing of the run is
    // joined to older work.
    JoinUndoEntriesAfter(m_markAfter);
    // This ends in PostNcDestroy, which deletes the dialog, so no member may be touched
    // afterwards.
    DestroyWindow();
}

// The cones go first, and then the undo returns to the state before the dialog's own action.
void CDlgTetraShell::RollBack()
{
    DropCones();
    UndoBackTo(m_markBefore);
    CorvanCore::RedrawAllViews();
}

void CDlgTetraShell::OnCancel()
{
    // A close request that arrives while a step is running is ignored, since destroying the window
    // would delete the object RunStep is still using.
    if (m_busy)
        return;
    RollBack();
    DestroyWindow();
}

bool CDlgTetraShell::RunStep()
{
    if (!PartAlive()) {
        // The pointer is cleared before anything else can use it. WM_CLOSE is posted rather than
        // the window destroyed here, so the callers finish with a live object; the message then
        // arrives through OnCancel.
        m_part = nullptr;
        AfxMessageBox(kNoPart, MB_OK | MB_ICONERROR);
        RollBack();
        PostMessage(WM_CLOSE);
        return false;
    }
    m_busy = true;
    const bool done = m_step == 0 ? RunHollow() : m_step == 1 ? RunSupport() : RunHoles();
    m_busy = false;
    return done;
}

bool CDlgTetraShell::RunHollow()
{
    if (!m_hollow->UpdateData(TRUE))
        return false;
    m_hollow->skipped = false;
    const MUserUnit& unit = MUserUnit::GetInstance();
    // Rounds to whole 1/10000 mm: a wall of 2 mm becomes 20000. Rounding instead of truncating
    // keeps a converted inch value from losing a unit.
    auto units = [&](float user) { return int32_t(std::lround(unit.ConvertFromUIToMm(user) * 10000)); };
    HollowParameters p;
    p.algorithm = 1;
    p.firstDirection = true;
    p.wallThickness = units(m_hollow->wall);
    p.detailSize = units(m_hollow->detail);
    p.reduceTrianglesOfCore = m_hollow->reduce;
    p.smoothCore = m_hollow->smooth;
    auto operation = std::make_unique<OperationHollow>();
    operation->GetParameters() = p;
    operation->AddPart(m_part);
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    // A failed operation ends the whole wizard with a rollback, whereas an invalid entry above
    // just leaves the user on the page. Preferences are stored after success, so values that
    // failed aren't remembered.
    if (!ExecuteOperation(owned)) {
        RollBack();
        PostMessage(WM_CLOSE);
        return false;
    }
    CorvanCore::RedrawAllViews();
    m_hollow->Store();
    return true;
}

bool CDlgTetraShell::RunSupport()
{
    if (!m_support->UpdateData(TRUE))
        return false;
    m_support->skipped = false;
    // Both sides are in the same unit, so the ratio needs no conversion. With a length of 2 the
    // thickness may go up to about 8.02.
    if (m_support->thickness > 4.01f * m_support->length) {
        AfxMessageBox(kLegTooThick, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // Refreshes the memory figure for the values just read. HasMemory would otherwise judge the
    // sizes from an earlier refresh.
    ShowSupport();
    if (!m_support->HasMemory() && AfxMessageBox(kNoMemory, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    SupportParameters p;
    p.parts = {m_part};
    p.legThickness = m_support->thickness;
    p.legLength = m_support->length;
    // Half of the hollow page's wall: 2 gives 1. The solid passed below is a plain pointer and
    // stays owned by the dialog.
    p.halfWallThickness = m_hollow->wall / 2;
    p.solids = {m_solid.get()};
    auto operation = std::make_unique<OperationTetraShellSupport>();
    operation->GetParameters() = p;
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    if (!ExecuteOperation(owned)) {
        RollBack();
        PostMessage(WM_CLOSE);
        return false;
    }
    CorvanCore::RedrawAllViews();
    m_support->Store();
    return true;
}

// Ends the placing mode before removing the cones. The removal service may be unset, in which case
// nothing is removed.
void CDlgTetraShell::DropCones()
{
    Perforator::EndPerforatorMouseMode();
    if (const auto& remove = Perforator::GetConeServices().removeCones)
        remove(GetActiveDataSet());
}

// Without placed cones the step succeeds and drills nothing. A failed cut returns without a
// rollback, so the user can adjust and try again.
bool CDlgTetraShell::RunHoles()
{
    if (!m_holes->UpdateData(TRUE))
        return false;
    Perforator::EndPerforatorMouseMode();
    // The placed cones are drilled into the shell; a failed cut keeps them and the step.
    if (Perforator::HasPerforatorCones(GetActiveDataSet()) && !Perforator::PerforatePlacedCones(GetActiveDataSet())) {
        AfxMessageBox(Perforator::kCutFailed, MB_OK | MB_ICONWARNING);
        return false;
    }
    m_holes->Store();
    // The text is built while the pages still have their windows, because the labels come from the
    // controls. OnFinish destroys them after this returns.
    std::wstring text = LoadResourceText(kLogHeads[0]) + L"\n" + m_hollow->Log() + LoadResourceText(kLogHeads[1]) +
                        L"\n" + m_support->Log() + LoadResourceText(kLogHeads[2]) + L"\n" + m_holes->Log();
    CorvanCore::HistoryUtilities::ScopedOperationEvent event(m_part->GetStl(), int32_t(kHistoryKind));
    event.SetDescription(text);
    return true;
}

// Finish and cancel both end here, so the cleanup is shared. A hidden part is shown again only if
// its pointer is still found in the active data set, since it may have been deleted meanwhile.
// Deleting the object must stay the last statement.
void CDlgTetraShell::PostNcDestroy()
{
    DropCones();
    for (Part* part : m_hidden)
        for (Part* alive : CorvanCore::DataSetQuery<Part>(GetActiveDataSet()))
            if (alive == part)
                part->SetVisible(true);
    m_hidden.clear();
    CorvanCore::RedrawAllViews();
    CDialogCorvan::PostNcDestroy();
    delete this;
}

} // namespace TetraShell
