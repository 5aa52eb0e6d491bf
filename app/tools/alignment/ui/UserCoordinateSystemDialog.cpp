/*
 * Runs the modeless window that lists the world and user coordinate systems and creates, deletes,
 * activates, moves, attaches, loads and saves them. The click handlers gather input and pass it to
 * methods working on the selected systems; most of these change the manager's data inside an undo
 * scope, then refill the list and redraw the views. The rows vector ties the two sides together: a
 * list row's index is also its index there, and row 0 is the world. Refilling raises a flag that
 * keeps the list's own notifications from being taken for user actions. Parts are stored in the
 * active system's coordinates, so changes to that system also move parts.
 */
#include "alignment/ui/UserCoordinateSystemDialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "document/CorvanDoc.h"
#include "document/dialogs/FileDialogCorvan.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Input.h"
#include "ui/controlkit/toolbars/SimpleToolbar.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "platform/win/Format.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace Alignment {

namespace {

constexpr uint32_t kColumns[4] = {34528, 34381, 34529, 34530};
// The list pictures; 8 and 9 are the check boxes unchecked and checked.
constexpr UINT kListImages = 452;
constexpr int kUnchecked = 8, kChecked = 9;
constexpr DWORD kFileFlags = 3078; // overwrite prompt, hide read-only, extension different, path must exist

std::wstring Text(uint32_t id) { return LoadResourceText(id); }

// A system with no attached part gets an empty cell.
std::wstring Name(const CorvanCore::Part* part) { return part ? part->GetName() : std::wstring(); }

} // namespace

// Turns and shifts the view so that parts moved by the given change look as if they had stayed in
// place. Rotation and centre follow directly from the change; the remaining offset is found by
// comparing where one point was seen before and is seen now, and is removed by sliding the view
// window.
void FollowPartsMove(CorvanCore::ViewPoint& view, const MMTransformMatrix& change)
{
    MMTransformMatrix oldView;
    // Must be read before the view is altered, since the old pixel position is computed from it
    // further down.
    view.GetViewMatrix(oldView);
    MMTransformMatrix turn = change;
    // Only the turning part belongs in the view's rotation; the shift is carried by the centre. A
    // change that cannot be inverted returns here with the view untouched.
    turn.SetTranslationPart({0, 0, 0});
    if (!turn.Invert())
        return;
    MMTransformMatrix rotation = view.GetRotationMatrix();
    rotation.SetTranslationPart({0, 0, 0});
    // If parts go from p to Cp, the view rotation V must become V times the inverse of C, so that
    // the product seen on screen stays V times p.
    rotation.PostMultiply(turn, false);
    double a[3];
    DecomposeRotationAngles(rotation, a[0], a[1], a[2]);
    MMPoint3d<double> centre;
    change.Transform(centre, view.GetCenter(), false);
    view.SetAngles(a[0], a[1], a[2]);
    view.SetCenter(centre);
    // A point and its moved place, seen before and after: the window makes up the rest.
    MMPoint3d<double> before, after;
    // The probe is the new centre in the new coordinates, and its original is the same spot of the
    // parts before they moved. Both must land on the same pixel.
    const MMPoint3d<double> probe = view.GetCenter();
    MMPoint3d<double> original;
    if (!change.InverseTransform(original, probe, false))
        return;
    oldView.Transform(before, original, false);
    MMTransformMatrix newView;
    view.GetViewMatrix(newView);
    newView.Transform(after, probe, false);
    // How far a pixel moves when the window moves by one unit on each axis, measured on the
    // projection itself rather than assumed.
    double w[6];
    view.GetViewWindow(w);
    // Slides the window by the given amounts and reports where the probe then appears. It starts
    // from the edges saved in w each time, so trial shifts do not add up, but it does leave the
    // view with the last box it set.
    const auto seenWith = [&](double sx, double sy) {
        const double box[6] = {w[0] + sx, w[1] + sx, w[2] + sy, w[3] + sy, w[4], w[5]};
        view.SetViewBox(box);
        MMTransformMatrix m;
        view.GetViewMatrix(m);
        MMPoint3d<double> p;
        m.Transform(p, probe, false);
        return p;
    };
    constexpr double kStep = 1000;
    const MMPoint3d<double> alongX = seenWith(kStep, 0), alongY = seenWith(0, kStep);
    // Pixels moved per unit of window shift, as a two by two matrix. If a step of 1000 in x moves
    // the probe from pixel 400 to -100, xx is -0.5.
    const double xx = (alongX.x - after.x) / kStep, xy = (alongX.y - after.y) / kStep;
    const double yx = (alongY.x - after.x) / kStep, yy = (alongY.y - after.y) / kStep;
    const double det = xx * yy - xy * yx;
    // The two shifts do not span the screen, so there is no solution; the saved window replaces
    // the last trial one.
    if (std::fabs(det) < 1e-18) {
        view.SetViewBox(w);
        return;
    }
    // Solve shift: xx*sx + yx*sy = before.x - after.x, xy*sx + yy*sy = before.y - after.y.
    const double ex = before.x - after.x, ey = before.y - after.y;
    // Cramer's rule. With xx -0.5, yy 0.5, the cross terms 0 and a wanted move of 10 and 20
    // pixels, det is -0.25, sx is -20 and sy is 40; putting them back gives -0.5 times -20 = 10
    // and 0.5 times 40 = 20.
    const double sx = (ex * yy - yx * ey) / det, sy = (xx * ey - xy * ex) / det;
    // Called for its effect of setting the window; the returned position is not needed.
    seenWith(sx, sy);
}

BEGIN_MESSAGE_MAP(CDlgUserCoordinateSystem, CDialogCorvan)
    ON_BN_CLICKED(CDlgUserCoordinateSystem::kNew, OnNewClicked)
    ON_BN_CLICKED(CDlgUserCoordinateSystem::kDelete, OnDeleteClicked)
    ON_BN_CLICKED(CDlgUserCoordinateSystem::kAlign, OnAlignClicked)
    ON_BN_CLICKED(CDlgUserCoordinateSystem::kAttach, OnAttachClicked)
    ON_BN_CLICKED(CDlgUserCoordinateSystem::kDetach, OnDetachClicked)
    ON_BN_CLICKED(CDlgUserCoordinateSystem::kAlignToWorld, OnAlignToWorldClicked)
    ON_BN_CLICKED(CDlgUserCoordinateSystem::kPick, OnPickClicked)
    ON_BN_CLICKED(CDlgUserCoordinateSystem::kTranslate, OnTranslateClicked)
    ON_BN_CLICKED(CDlgUserCoordinateSystem::kRotate, OnRotateClicked)
    ON_BN_CLICKED(CDlgUserCoordinateSystem::kLoad, OnLoadClicked)
    ON_BN_CLICKED(CDlgUserCoordinateSystem::kSave, OnSaveClicked)
    ON_BN_CLICKED(CDlgUserCoordinateSystem::kShowNames, OnShowNamesClicked)
    ON_BN_CLICKED(CDlgUserCoordinateSystem::kHideAttached, OnHideAttachedClicked)
    ON_NOTIFY(LVN_ITEMCHANGING, CDlgUserCoordinateSystem::kList, OnListChanging)
    ON_NOTIFY(LVN_ITEMCHANGED, CDlgUserCoordinateSystem::kList, OnListChanged)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CDlgUserCoordinateSystem::CDlgUserCoordinateSystem(CorvanCore::Database* database, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_database(database)
{
}

// One test shared by all instances, returned by reference so that it can be assigned from outside.
// It may be empty, so code calling it directly must check first.
std::function<bool(const CorvanCore::Part*)>& CDlgUserCoordinateSystem::SupportTest()
{
    static std::function<bool(const CorvanCore::Part*)> test;
    return test;
}

// Creates the manager when the database has none yet, so merely opening this window can bring it
// into being. The overlay, in contrast, only looks for an existing one.
Corvan::CoordinateSystemManager* CDlgUserCoordinateSystem::Manager() const
{
    return Corvan::CoordinateSystemManager::GetOrCreate(m_database);
}

BOOL CDlgUserCoordinateSystem::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    CheckDlgButton(int(kShowNames), BST_CHECKED);
    // Sets the manager's flag along with the check box, because the overlay reads the flag and not
    // the control.
    if (Corvan::CoordinateSystemManager* manager = Manager())
        manager->showNames = true;
    m_list.SubclassDlgItem(int(kList), this);
    if (m_list.m_hWnd) {
        const bool images = ToolbarImages::LoadPngImageList(m_images, kListImages, 16, 16, 0);
        // The list works without pictures if they cannot be loaded.
        m_list.INIT(images ? &m_images : nullptr);
        m_list.EnableMultipleSelection(true);
        m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
        // Sorting would reorder the rows on screen but not the vector they are looked up in, and
        // clicks would then reach the wrong systems.
        m_list.MakeSortable(false);
    }
    Refill();
    return TRUE;
}

void CDlgUserCoordinateSystem::OnShowWindow(BOOL show, UINT status)
{
    CDialogCorvan::OnShowWindow(show, status);
    // Systems and parts may have changed while the window was hidden, so the list is rebuilt at
    // each showing.
    if (show)
        Refill();
}

// Hides the window instead of ending the dialog, as Cancel does too, so the same object can be
// shown again.
void CDlgUserCoordinateSystem::OnOK()
{
    alignmentRequested = false;
    ShowWindow(SW_HIDE);
}

void CDlgUserCoordinateSystem::OnCancel() { ShowWindow(SW_HIDE); }

// Returns the systems in row order, the world included if its row is selected. Rows beyond the
// vector are skipped. The pointers are copied without being followed, which lets Refill call this
// while the vector still names systems just removed.
std::vector<Corvan::CoordinateSystem*> CDlgUserCoordinateSystem::SelectedSystems() const
{
    std::vector<Corvan::CoordinateSystem*> out;
    if (!m_list.m_hWnd)
        return out;
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
        if (size_t(row) < m_rows.size())
            out.push_back(m_rows[size_t(row)]);
    return out;
}

// With nothing selected the world system stands in, so the result is null only when there is no
// manager.
Corvan::CoordinateSystem* CDlgUserCoordinateSystem::GetSelectedSystem() const
{
    Corvan::CoordinateSystemManager* manager = Manager();
    if (!manager)
        return nullptr;
    const auto selected = SelectedSystems();
    return selected.empty() ? &manager->GetWorldSystem() : selected.front();
}

// Makes exactly the given rows selected: every row is visited and those not in the argument are
// cleared.
void CDlgUserCoordinateSystem::SelectRows(const std::vector<int>& rows)
{
    if (!m_list.m_hWnd)
        return;
    for (int r = 0; r < m_list.GetItemCount(); ++r)
        m_list.SetItemState(r, std::count(rows.begin(), rows.end(), r) ? LVIS_SELECTED : 0, LVIS_SELECTED);
    UpdateButtons();
}

// Rebuilds the list from the manager and keeps the selection by matching system pointers, not row
// numbers, since rows shift when systems come, go or are hidden. Callers must take what they need
// from cells or row indexes beforehand.
void CDlgUserCoordinateSystem::Refill()
{
    Corvan::CoordinateSystemManager* manager = Manager();
    if (!m_hWnd || !m_list.m_hWnd || !manager)
        return;
    // Has to come before the rows are deleted. These pointers may name removed systems, so they
    // are only compared and never followed.
    const auto before = SelectedSystems();
    const bool hideAttached = IsDlgButtonChecked(int(kHideAttached)) == BST_CHECKED;
    // From here until the flag drops, adding and selecting rows sends notifications that both list
    // handlers ignore.
    m_filling = true;
    m_list.DeleteAllItems();
    // The name column is wider while the part column is left out.
    if (m_list.GetColumnDescriptorCount() != (hideAttached ? 3 : 4)) {
        m_list.REMOVE_COLUMNS();
        m_list.ADD_COLUMN(Text(kColumns[0]).c_str(), 20, true, true, kUnchecked, kChecked, LVCFMT_LEFT);
        m_list.ADD_COLUMN(Text(kColumns[1]).c_str(), 20, true, true, kUnchecked, kChecked, LVCFMT_LEFT);
        m_list.ADD_COLUMN(Text(kColumns[2]).c_str(), hideAttached ? 270 : 120, true, LVCFMT_LEFT);
        if (!hideAttached)
            m_list.ADD_COLUMN(Text(kColumns[3]).c_str(), 150, false, LVCFMT_LEFT);
    }
    m_rows.clear();
    // The world comes first even when attached systems are hidden, so the list is never empty.
    m_rows.push_back(&manager->GetWorldSystem());
    for (Corvan::CoordinateSystem* system : manager->GetSystems())
        if (!hideAttached || !system->attachedPart)
            m_rows.push_back(system);
    for (size_t r = 0; r < m_rows.size(); ++r) {
        Corvan::CoordinateSystem* system = m_rows[r];
        // The world's name is fixed (the list files name it so).
        MCtrlReportRow* row = m_list.ADD_ROW(system, system != &manager->GetWorldSystem());
        if (!row)
            continue;
        row->ADD_CELL(system == manager->GetActiveSystem());
        row->ADD_CELL(system->visible);
        row->ADD_CELL(system->name.c_str(), false);
        // The cells must be added in column order: active, visible, name, part. The part's name is
        // for display only and cannot be edited here.
        if (!hideAttached)
            row->ADD_CELL(Name(system->attachedPart).c_str(), false)->EnableEdit(false);
        if (std::count(before.begin(), before.end(), system))
            m_list.SetItemState(int(r), LVIS_SELECTED, LVIS_SELECTED);
    }
    m_filling = false;
    UpdateButtons();
}

// Derives the state of the buttons from the selection, the attached parts and the displayed data
// set. It must run after every change to any of these; Refill and SelectRows end with it.
void CDlgUserCoordinateSystem::UpdateButtons()
{
    Corvan::CoordinateSystemManager* manager = Manager();
    if (!m_hWnd || !manager)
        return;
    const auto s = SelectedSystems();
    Corvan::CoordinateSystem* world = &manager->GetWorldSystem();
    // Every button handled here is off while a data set other than the main one is displayed.
    const bool main = m_database && m_database->GetActiveDataSet() == m_database->GetMainDataSet();
    const bool hasWorld = std::count(s.begin(), s.end(), world) > 0;
    const bool hasActive = std::count(s.begin(), s.end(), manager->GetActiveSystem()) > 0;
    const bool anyAttached = std::any_of(s.begin(), s.end(), [](auto* c) { return c->attachedPart != nullptr; });
    const uint32_t selectedParts = m_database ? CorvanCore::DataSet::CountParts(m_database->GetMainDataSet(), true) : 0;
    const auto enable = [&](UINT id, bool on) {
        if (CWnd* w = GetDlgItem(int(id)))
            w->EnableWindow(main && on);
    };
    // One selected system serves as the model for the new one and none means the world; with
    // several the choice would be ambiguous.
    enable(kNew, s.size() <= 1);
    // The active system may be deleted, unlike the cases below that exclude it; DeleteSelected
    // first makes the manager let go of it.
    enable(kDelete, !s.empty() && !hasWorld);
    enable(kAlign, s.size() == 1 && !hasWorld && !hasActive);
    enable(kPick, s.size() == 1 && !hasWorld && !hasActive &&
                      m_database && CorvanCore::DataSet::CountParts(m_database->GetMainDataSet(), false) > 0);
    enable(kTranslate, !s.empty() && !hasWorld && !hasActive);
    enable(kRotate, !s.empty() && !hasWorld && !hasActive);
    // Exactly one selected part is required, because AttachSelected takes the first selected part
    // it meets.
    enable(kAttach, s.size() == 1 && !hasWorld && selectedParts == 1);
    // One attached system in the selection is enough; those without a part are not affected by
    // detaching and are skipped when aligning.
    enable(kDetach, !s.empty() && anyAttached);
    enable(kAlignToWorld, !s.empty() && anyAttached);
    enable(kSave, !manager->GetSystems().empty());
}

// Does nothing without a current document.
void CDlgUserCoordinateSystem::Redraw()
{
    if (CCorvanDoc* doc = CCorvanDoc::GetCurrent())
        doc->UpdateAllViews(nullptr);
}

// Creates a system with the frame of the first selected one, or of the world when nothing is
// selected, and selects it afterwards.
void CDlgUserCoordinateSystem::NewSystem()
{
    Corvan::CoordinateSystemManager* manager = Manager();
    if (!manager || !m_database)
        return;
    const auto selected = SelectedSystems();
    Corvan::CoordinateSystem* source = selected.empty() ? &manager->GetWorldSystem() : selected.front();
    {
        CorvanCore::UndoableActionScope action(250);
        auto* system = new Corvan::CoordinateSystem();
        system->frame = source->frame;
        // The manager names it as it arrives.
        m_database->MoveItemToDataSet(m_database->GetMainDataSet(), system, true);
    }
    Refill();
    // Relies on the manager listing the newest system last. A new system has no part attached
    // here, so it is listed even while attached ones are hidden.
    SelectRows({int(m_rows.size()) - 1});
    Redraw();
}

void CDlgUserCoordinateSystem::DeleteSelected()
{
    Corvan::CoordinateSystemManager* manager = Manager();
    const auto s = SelectedSystems();
    // The world in the selection stops the whole deletion, not just its own part of it.
    if (!manager || s.empty() || std::count(s.begin(), s.end(), &manager->GetWorldSystem()))
        return;
    {
        CorvanCore::UndoableActionScope action(251);
        for (Corvan::CoordinateSystem* system : s) {
            // The active system is cleared before the item is removed, so the manager does not go
            // on referring to a system that has left the data set.
            if (system == manager->GetActiveSystem())
                manager->SetActiveSystem(nullptr);
            m_database->RemoveItem(system, true);
        }
    }
    Refill();
    Redraw();
}

// Makes the system active and, on success, adapts everything that depends on part coordinates: the
// view, the measurements, the document's listeners and its modified state. Returns true only if
// the activation took place.
bool CDlgUserCoordinateSystem::Activate(Corvan::CoordinateSystem* system)
{
    Corvan::CoordinateSystemManager* manager = Manager();
    if (!manager || !system)
        return false;
    Corvan::CoordinateSystemManager::Activation result;
    MMTransformMatrix moved;
    {
        CorvanCore::UndoableActionScope action(256);
        CorvanCore::OperationFake::LogExtendedInfo(
            hvn::win::FormatW(L"CoordinateSystem %s set active", system->name.c_str()));
        // The world is passed as null. The manager checks for supports through the test handed
        // over and reports in moved the transform that the later steps apply.
        result = manager->Activate(system == &manager->GetWorldSystem() ? nullptr : system, SupportTest(), &moved);
        // Anything but a real activation must not leave an empty step in the undo history.
        if (result != Corvan::CoordinateSystemManager::Activation::Activated)
            action.EndUnchanged();
    }
    // The message waits until the undo scope has closed, so no step stays open while the user
    // reads it.
    if (result == Corvan::CoordinateSystemManager::Activation::RefusedForSupports)
        AfxMessageBox(UINT(kActivationRefused), MB_OK | MB_ICONWARNING);
    if (result == Corvan::CoordinateSystemManager::Activation::Activated) {
        // The parts now have new coordinates; without this correction the picture would jump.
        if (CorvanCore::DataSet* shown = m_database->GetActiveDataSet())
            FollowPartsMove(shown->GetViewPoint(), moved);
        if (const auto& update = CorvanCore::GetPartOperationServices().updateDataSetMeasurements)
            update(m_database->GetActiveDataSet(), 18, moved);
        // Every part moved: the part pages showing placements and boxes read them again, as
        // after any tool that moves parts.
        CorvanCore::PostDocumentNotification(CorvanCore::DocPartsChanged, nullptr);
        if (CCorvanDoc* doc = CCorvanDoc::GetCurrent())
            doc->SetModifiedAndRefresh();
    }
    // Also needed after a refusal, since the list has to show the tick that is really in force.
    Refill();
    Redraw();
    return result == Corvan::CoordinateSystemManager::Activation::Activated;
}

// Ties the one selected user system to a selected part. If no part is selected the present
// attachment stays.
void CDlgUserCoordinateSystem::AttachSelected()
{
    const auto s = SelectedSystems();
    Corvan::CoordinateSystemManager* manager = Manager();
    if (!manager || s.size() != 1 || s.front() == &manager->GetWorldSystem())
        return;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(m_database->GetMainDataSet()))
        if (part->IsSelected()) {
            s.front()->attachedPart = part;
            break;
        }
    Refill();
}

void CDlgUserCoordinateSystem::DetachSelected()
{
    for (Corvan::CoordinateSystem* system : SelectedSystems())
        system->attachedPart = nullptr;
    Refill();
}

// Moves the attached parts so that their systems coincide with the world. All checks are finished
// before the first part moves, so a refusal changes nothing.
void CDlgUserCoordinateSystem::AlignSelectedToWorld()
{
    Corvan::CoordinateSystemManager* manager = Manager();
    if (!manager)
        return;
    std::vector<Corvan::CoordinateSystem*> attached;
    std::set<const CorvanCore::Part*> parts;
    for (Corvan::CoordinateSystem* system : SelectedSystems()) {
        if (!system->attachedPart)
            continue;
        // The set refuses a part already in it. Two systems on one part would ask for two
        // different placements of the same part, so the whole command stops.
        if (!parts.insert(system->attachedPart).second) {
            AfxMessageBox(UINT(kTwoOnOnePart), MB_OK | MB_ICONERROR);
            return;
        }
        attached.push_back(system);
    }
    if (attached.empty())
        return;
    // An empty test means that supports are not checked. Otherwise one part with supports is
    // enough to stop the command for all.
    if (const auto& supports = SupportTest())
        for (const CorvanCore::Part* part : parts)
            if (supports(part)) {
                AfxMessageBox(UINT(kSupports), MB_OK | MB_ICONERROR);
                return;
            }
    {
        CorvanCore::UndoableActionScope action(259);
        CorvanCore::OperationFake::LogExtendedInfo(
            hvn::win::FormatW(L"Align CoordinateSystem: %s to WCS", attached.back()->name.c_str()));
        for (Corvan::CoordinateSystem* system : attached)
            manager->AlignToWorld(system);
    }
    if (CCorvanDoc* doc = CCorvanDoc::GetCurrent())
        doc->SetModifiedAndRefresh();
    Refill();
    Redraw();
}

// Replaces the present systems with those of the file. The user is asked only when there are
// systems to lose; any answer but Yes returns false before the file is read.
bool CDlgUserCoordinateSystem::LoadFile(const std::wstring& path)
{
    Corvan::CoordinateSystemManager* manager = Manager();
    if (!manager)
        return false;
    if (!manager->GetSystems().empty() && AfxMessageBox(UINT(kAskReplace), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    bool loaded = false;
    {
        CorvanCore::UndoableActionScope action(257);
        CorvanCore::OperationFake::LogExtendedInfo(hvn::win::FormatW(L"Load CoordinateSystem: %s", path.c_str()));
        // A file that does not read changes nothing, so no step is left behind.
        loaded = manager->LoadSystemList(path);
        if (!loaded)
            action.EndUnchanged();
    }
    if (!loaded)
        AfxMessageBox(UINT(kLoadFailed), MB_OK | MB_ICONERROR);
    Refill();
    Redraw();
    return loaded;
}

// Shifts each selected system along its own axes, not the world's. Selections that are empty or
// contain the world, and a shift of zero, return before an undo step is opened.
void CDlgUserCoordinateSystem::TranslateSelected(const double values[3])
{
    Corvan::CoordinateSystemManager* manager = Manager();
    const auto s = SelectedSystems();
    if (!manager || s.empty() || std::count(s.begin(), s.end(), &manager->GetWorldSystem()))
        return;
    if (values[0] == 0 && values[1] == 0 && values[2] == 0)
        return;
    // The values are in the user's unit, as the labels say.
    const double perUnit = MUserUnit::GetInstance().ConvertFromStlUnitsToUI(1);
    // Written as a negated comparison so that a value that is not a number is turned away along
    // with zero and negatives, before the division.
    if (!(perUnit > 0))
        return;
    // Converts from the user's unit to the internal one. If one internal unit shows as 0.001, u is
    // 1000 and an entry of 2 becomes a shift of 2000.
    const double u = 1.0 / perUnit;
    const MMPoint3d<double> d{u * values[0], u * values[1], u * values[2]};
    {
        CorvanCore::UndoableActionScope action(253);
        for (Corvan::CoordinateSystem* system : s) {
            const MMTransformMatrix before = system->frame;
            MMPoint3d<double> origin, step;
            system->frame.Transform(origin, {0, 0, 0}, false);
            // Turns the shift into world directions without the translation. In a frame whose x
            // axis points along world y, a shift of 2000 in x gives a step of 2000 in y; an origin
            // at (100, 0, 0) then moves to (100, 2000, 0).
            system->frame.Transform(step, d, true);
            const MMPoint3d<double> moved{origin.x + step.x, origin.y + step.y, origin.z + step.z};
            // Origins must stay within the range of a signed 32-bit integer.
            const auto outside = [](double v) { return v > 2147483647.0 || v < -2147483648.0; };
            if (outside(moved.x) || outside(moved.y) || outside(moved.z)) {
                system->frame = before;
                CString format;
                format.LoadString(UINT(kOutOfRange));
                // The limits are shown in the user's unit. With u at 1000 the message names
                // -2147483 and 2147483; the lower bound of 1 prevents a division by zero when u is
                // below 1.
                const long long unit = std::max<long long>(1, (long long)u);
                AfxMessageBox(hvn::win::FormatW(static_cast<LPCWSTR>(format), system->name.c_str(),
                                                (long long)(-2147483648LL / unit), (long long)(2147483647LL / unit),
                                                MUserUnit::GetInstance().GetAbbreviation())
                                  .c_str(),
                              MB_OK | MB_ICONWARNING);
                // Only this system is left out; the rest of the selection is still moved.
                continue;
            }
            // Replaces the origin alone, so the axes keep their directions.
            system->frame.SetTranslationPart(moved);
            // Parts are held in the active system's coordinates. When that system moves by d, they
            // must move by minus d in it to stay where they are in the world.
            if (system == manager->GetActiveSystem())
                for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(system->GetDataSet())) {
                    MMTransformMatrix back;
                    back.SetTranslation({-d.x, -d.y, -d.z});
                    part->ApplyTransform(back);
                }
        }
    }
    Redraw();
}

// Turns each selected system about its own origin by the same three angles. Guards work as in
// TranslateSelected: the world in the selection or three zero angles end the call without an undo
// step.
void CDlgUserCoordinateSystem::RotateSelected(const double angles[3])
{
    Corvan::CoordinateSystemManager* manager = Manager();
    const auto s = SelectedSystems();
    if (!manager || s.empty() || std::count(s.begin(), s.end(), &manager->GetWorldSystem()))
        return;
    if (angles[0] == 0 && angles[1] == 0 && angles[2] == 0)
        return;
    {
        CorvanCore::UndoableActionScope action(254);
        CorvanCore::OperationFake::LogExtendedInfo(
            hvn::win::FormatW(L"Rotation angles: x: %f, y: %f, z: %f ", angles[0], angles[1], angles[2]));
        MMTransformMatrix rotation;
        rotation.RotateZYX(angles[0], angles[1], angles[2]);
        for (Corvan::CoordinateSystem* system : s) {
            // As with a shift, parts in the active system take the opposite turn, so that they
            // keep their place in the world.
            if (system == manager->GetActiveSystem())
                for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(system->GetDataSet()))
                    part->ApplyInverseTransform(rotation);
            // About its own origin and axes: R becomes R x Rot, the origin stays.
            system->frame.PostMultiply(rotation, false);
        }
    }
    Redraw();
}

// Builds the selected system's frame from three points: its origin, a point on its x axis and a
// point that fixes the xy plane. Needs exactly one selected system other than the world and
// returns false without changing it otherwise.
bool CDlgUserCoordinateSystem::DefineSelectedFromPoints(const MMPoint3d<double>& origin, const MMPoint3d<double>& onX,
                                                        const MMPoint3d<double>& inPlane)
{
    Corvan::CoordinateSystemManager* manager = Manager();
    const auto s = SelectedSystems();
    if (!manager || s.size() != 1 || s.front() == &manager->GetWorldSystem())
        return false;
    const auto cross = [](const MMPoint3d<double>& a, const MMPoint3d<double>& b) {
        return MMPoint3d<double>{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    const auto unit = [](MMPoint3d<double> v) {
        const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // Shorter vectors are returned undivided, so a zero vector stays zero and can be
        // recognised by the test below.
        if (length >= 1.4901161193847656e-8)
            v = {v.x / length, v.y / length, v.z / length};
        return v;
    };
    // The third point need not lie at a right angle. With the origin at zero, onX (10, 0, 0) and
    // inPlane (3, 5, 0), x is (1, 0, 0), the cross product (0, 0, 5) gives z (0, 0, 1), and y
    // becomes (0, 1, 0).
    const MMPoint3d<double> x = unit(onX - origin);
    const MMPoint3d<double> z = unit(cross(x, inPlane - origin));
    const MMPoint3d<double> y = unit(cross(z, x));
    // Points on one line give no plane: the system stays as it is.
    if (z.x == 0 && z.y == 0 && z.z == 0)
        return false;
    MMTransformMatrix frame;
    frame.SetFromFrame(x, y, z, origin);
    // The points come in the active system's coordinates while frames are kept in world
    // coordinates, so the active frame is applied on top.
    frame.PreMultiply(manager->GetActiveSystem()->frame);
    {
        CorvanCore::UndoableActionScope action(252);
        s.front()->frame = frame;
    }
    Refill();
    Redraw();
    return true;
}

void CDlgUserCoordinateSystem::OnPickClicked()
{
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    if (!mouse)
        return;
    // The section mode's three-point state hands its points to DefineSelectedFromPoints.
    constexpr int kThreePointSystem = 3;
    // The sub-kind goes in first, so that the mode is reset and activated with the three-point
    // state already chosen.
    mouse->SetModeSubKind(CorvanCore::MouseModes::Section, kThreePointSystem);
    mouse->ResetMode(CorvanCore::MouseModes::Section);
    mouse->ActivateMode(CorvanCore::MouseModes::Section);
}

namespace {

// Shows the three-value dialog with the given texts. The output is written only on OK, so callers
// may leave their array uninitialised as long as they read it after true alone.
bool AskXYZ(CWnd* parent, uint32_t caption, const uint32_t axes[3], const std::wstring& unit, double out[3])
{
    CDlgManipulateXYZ dialog(parent);
    dialog.caption = LoadResourceText(caption);
    for (int k = 0; k < 3; ++k) {
        dialog.axes[k] = LoadResourceText(axes[k]);
        dialog.units[k] = unit;
    }
    if (dialog.DoModal() != IDOK)
        return false;
    std::copy(dialog.values, dialog.values + 3, out);
    return true;
}

} // namespace

void CDlgUserCoordinateSystem::OnTranslateClicked()
{
    const uint32_t axes[3] = {34524, 34525, 34526};
    double values[3];
    if (AskXYZ(this, 34523, axes, static_cast<LPCWSTR>(MUserUnit::GetInstance().GetAbbreviation()), values))
        TranslateSelected(values);
}

void CDlgUserCoordinateSystem::OnRotateClicked()
{
    const uint32_t axes[3] = {33943, 33944, 33945};
    double angles[3];
    if (AskXYZ(this, 34527, axes, LoadResourceText(519), angles))
        RotateSelected(angles);
}

// The caller sets the captions and units before DoModal; they are copied to the controls here. An
// empty caption falls back to a default text.
BOOL CDlgManipulateXYZ::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText((caption.empty() ? LoadResourceText(34278) : caption).c_str());
    for (int k = 0; k < 3; ++k) {
        SetDlgItemText(kAxes[k], axes[k].c_str());
        SetDlgItemText(kUnits[k], units[k].c_str());
    }
    return TRUE;
}

// Serves both directions: it fills the edit fields from the values and reads them back, one field
// per axis.
void CDlgManipulateXYZ::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    for (int k = 0; k < 3; ++k)
        DDX_Text(dx, kEdits[k], values[k]);
}

// A missing manager is reported in the same way as a file that cannot be written.
bool CDlgUserCoordinateSystem::SaveFile(const std::wstring& path)
{
    Corvan::CoordinateSystemManager* manager = Manager();
    const bool saved = manager && manager->SaveSystemList(path);
    if (!saved)
        AfxMessageBox(UINT(kSaveFailed), MB_OK | MB_ICONERROR);
    return saved;
}

void CDlgUserCoordinateSystem::OnLoadClicked()
{
    const std::wstring filter = Text(35716), title = Text(34518);
    auto dialog = CFileDialogCorvan::CreateInstance(TRUE, title.c_str(), this, kFileFlags, L"ucs", filter.c_str(), L"");
    // Closing the file dialog without OK leaves the systems as they are.
    if (dialog && dialog->DoModal() == IDOK)
        LoadFile(static_cast<LPCWSTR>(dialog->GetPathName()));
}

void CDlgUserCoordinateSystem::OnSaveClicked()
{
    const std::wstring filter = Text(35716), title = Text(34521);
    auto dialog = CFileDialogCorvan::CreateInstance(FALSE, title.c_str(), this, kFileFlags, L"ucs", filter.c_str(), L"");
    if (dialog && dialog->DoModal() == IDOK)
        SaveFile(static_cast<LPCWSTR>(dialog->GetPathName()));
}

void CDlgUserCoordinateSystem::OnAlignClicked()
{
    // Set before the command is sent, because SendMessage returns only after the parent has
    // handled it, and the flag must already be readable by then. OnOK clears it again.
    alignmentRequested = true;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, 33441, 0);
}

void CDlgUserCoordinateSystem::OnShowNamesClicked()
{
    if (Corvan::CoordinateSystemManager* manager = Manager())
        manager->showNames = IsDlgButtonChecked(int(kShowNames)) == BST_CHECKED;
    Redraw();
}

void CDlgUserCoordinateSystem::OnHideAttachedClicked() { Refill(); }

// Gives a user system a new name as an undoable step. For the world, or a name that is unchanged,
// no step is made.
void CDlgUserCoordinateSystem::Rename(Corvan::CoordinateSystem* system, const std::wstring& name)
{
    Corvan::CoordinateSystemManager* manager = Manager();
    if (!manager || !system || system == &manager->GetWorldSystem() || system->name == name) {
        // Refilling puts the stored name back in the cell in place of the edited text.
        Refill();
        return;
    }
    {
        CorvanCore::UndoableActionScope action(255);
        CorvanCore::OperationFake::LogExtendedInfo(
            hvn::win::FormatW(L"CoordinateSystem: %s renamed to %s", system->name.c_str(), name.c_str()));
        system->name = name;
    }
    Refill();
    Redraw();
}

// Catches clicks on the active column before the list changes its tick. The tick is not allowed to
// flip by itself, since an activation can be refused; the list is refilled from the manager's
// state instead.
void CDlgUserCoordinateSystem::OnListChanging(NMHDR* header, LRESULT* result)
{
    if (result)
        *result = 0;
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(header);
    // Changes made by Refill, to other columns or other than to the picture go through with result
    // 0.
    if (m_filling || !nm || nm->iSubItem != kActiveColumn || !(nm->uChanged & LVIF_IMAGE) || nm->iItem < 0 ||
        size_t(nm->iItem) >= m_rows.size())
        return;
    // The report offers the toggle for each selected row; only the row clicked is meant.
    if (result)
        *result = 1;
    int item = -1, column = -1;
    RECT cell{};
    if (!m_list.HitTestEx(nm->ptAction, item, column, cell) || item != nm->iItem || column != nm->iSubItem)
        return;
    Corvan::CoordinateSystem* system = m_rows[size_t(nm->iItem)];
    Corvan::CoordinateSystemManager* manager = Manager();
    // A click on the active system's ticked cell changes nothing.
    if (!manager || (system == manager->GetActiveSystem() && system != &manager->GetWorldSystem()))
        return;
    Activate(system);
    // Activate has refilled the list, so the old row number may no longer fit; the system is
    // looked up by pointer and becomes the only selection.
    for (size_t r = 0; r < m_rows.size(); ++r)
        if (m_rows[r] == system)
            SelectRows({int(r)});
}

// Handles changes the list has already made: a visibility tick and an edited name are carried over
// to the system, and anything else, such as a new selection, only updates the buttons.
void CDlgUserCoordinateSystem::OnListChanged(NMHDR* header, LRESULT* result)
{
    if (result)
        *result = 0;
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(header);
    if (m_filling || !nm)
        return;
    if (nm->iItem >= 0 && size_t(nm->iItem) < m_rows.size()) {
        Corvan::CoordinateSystem* system = m_rows[size_t(nm->iItem)];
        if (nm->iSubItem == kVisibleColumn && (nm->uChanged & LVIF_IMAGE)) {
            const MCtrlReportCell* cell = m_list.GET_CELL(nm->iItem, kVisibleColumn);
            // The cell already holds the new state; a missing cell counts as hidden.
            SetVisible(system, cell && cell->GetFlag());
            return;
        }
        if (nm->iSubItem == kNameColumn && (nm->uChanged & LVIF_TEXT)) {
            const MCtrlReportCell* cell = m_list.GET_CELL(nm->iItem, kNameColumn);
            // After the report is done with its edit: the rename refills the list.
            const std::wstring name = cell ? std::wstring(cell->GetText().C_STR()) : system->name;
            Rename(system, name);
            return;
        }
    }
    UpdateButtons();
}

// Does nothing if the state is already the wanted one, so no empty undo step arises. The list is
// not refilled, as its cell was changed by the click itself.
void CDlgUserCoordinateSystem::SetVisible(Corvan::CoordinateSystem* system, bool visible)
{
    if (!system || system->visible == visible)
        return;
    {
        CorvanCore::UndoableActionScope action(258);
        CorvanCore::OperationFake::LogExtendedInfo(hvn::win::FormatW(
            L"CoordinateSystem %s visibility set to: %s", system->name.c_str(), visible ? L"true" : L"false"));
        system->visible = visible;
    }
    bool anyVisible = false;
    // The world's row counts too: the preference is turned off only when no listed system is
    // visible.
    for (const Corvan::CoordinateSystem* row : m_rows)
        anyVisible = anyVisible || row->visible;
    SetPreferenceValue<bool>(L"View/Rotation", L"show_axes_relative", anyVisible);
    UpdateButtons();
    Redraw();
}

} // namespace Alignment
