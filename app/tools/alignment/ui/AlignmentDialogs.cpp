/*
 * Runs the alignment window, the constraint window it opens, and the small dialogs for predefined
 * points. CDlgAlignment holds the alignment data given to Bind, lists the executed constraints and
 * ends the session through Accept or Reject. CDlgAddConstraint works on the same data: its menus
 * choose the kinds or ready-made entities of both sides, then an operation, and OnOK executes the
 * instruction. Entities picked in the view come back as a kAlignmentChanged message, on which both
 * windows are refilled from the data. The data's state and its current instruction therefore
 * decide what is offered and enabled.
 */
#include "alignment/ui/AlignmentDialogs.h"

#include <algorithm>
#include <set>

#include "alignment/model/AlignEntities.h"
#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "kernel/geometry/alignment/MCoordinateFrame.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "platform/win/system/SystemFacts.h"
#include "ui/view/CorvanView.h"
#include "ui/view/ICommandBlocker.h"

namespace Alignment {

namespace {

// The titles stand in the order in which RefillList adds the cells: moving entity, fixed entity,
// operation.
constexpr uint32_t kColumnTitles[3] = {33887, 33888, 33889};
constexpr int32_t kQuotationModule = 6;

// While the alignment window is open only the view's own commands pass.
class AlignmentCommandBlocker : public ICommandBlocker {
public:
    bool IsBlocked(UINT id) const override
    {
        // The set is built once, on the first call, and shared by all later ones. A command
        // missing from it is blocked.
        static const std::set<UINT> allowed{32781, 32782, 32783, 32784, 32786, 32787, 32788, 32789, 32790,
                                            32791, 32792, 32810, 32811, 32812, 32813, 32823, 32824, 32847,
                                            33440, 38503, 38533, 57642};
        return allowed.count(id) == 0;
    }
};

// Gives null when there is no main window, when it is not a frame, or when its active view is of
// another class. Callers have to test for that.
CCorvanView* ActiveCorvanView()
{
    CWnd* main = AfxGetMainWnd();
    auto* frame = dynamic_cast<CFrameWnd*>(main);
    return frame ? dynamic_cast<CCorvanView*>(frame->GetActiveView()) : nullptr;
}

std::wstring Text(uint32_t id) { return LoadResourceText(id); }

int32_t ActiveModule()
{
    const CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetActiveModule() : 0;
}

// Each step tolerates a missing object before it, so the result is null when there is no
// application, database or active set.
CorvanCore::DataSet* ActiveSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

} // namespace

// Each row holds the menu value, the entity kind, the text id and the picture. Value and kind
// differ only for the plane by points, which is kind 4 like the ordinary plane but needs a value
// of its own to be told apart.
const std::vector<AlignItem>& FirstEntityItems()
{
    static const std::vector<AlignItem> items{{1, 1, 34129, 0}, {kPlaneByPoints, 4, 36234, 1}, {2, 2, 34639, 2},
                                              {3, 3, 34130, 3}, {4, 4, 34640, 5},             {6, 6, 34173, 7},
                                              {7, 7, 34641, 6}};
    return items;
}

// The values 0 to 6 are the cases of MakeSystemEntity, so a row added here needs a case there. The
// kinds decide when a row is offered: 1 for the origin, 2 for the axes, 4 for the planes.
const std::vector<AlignItem>& CoordinateSystemItems()
{
    static const std::vector<AlignItem> items{{0, 1, 35581, 18}, {1, 2, 33878, 10}, {2, 2, 33879, 11},
                                              {3, 2, 33880, 12}, {4, 4, 33881, 13}, {5, 4, 33882, 14},
                                              {6, 4, 33883, 15}};
    return items;
}

// ChooseSecond recognises these rows by their range, 9 to 18, so the values of FirstEntityItems
// have to stay outside it. Rows 10 and 11 open a dialog; the others are built by
// MakePredefinedEntity.
const std::vector<AlignItem>& PredefinedItems()
{
    static const std::vector<AlignItem> items{{9, 1, 35581, 18},  {10, 1, 33884, 0},  {11, 1, 33885, 9},
                                              {12, 2, 33878, 10}, {13, 2, 33879, 11}, {14, 2, 33880, 12},
                                              {16, 4, 33881, 13}, {17, 4, 33882, 14}, {18, 4, 33883, 15}};
    return items;
}

// This is the order of the operation menu. It also sets the default, because Fill falls back to
// the first available entry when the earlier selection is gone.
const std::vector<uint32_t>& OperationOrder()
{
    static const std::vector<uint32_t> order{2, 1, 3, 4, 5};
    return order;
}

// Maps an operation to its picture in the operation menu's image list. The pictures are not in the
// order of the operation numbers: operation 2 has picture 0 and operation 5 has picture 5.
// Unlisted operations get picture 4.
int OperationImage(uint32_t kind)
{
    switch (kind) {
    case 2: return 0; // parallel
    case 1: return 1; // perpendicular
    case 3: return 2; // coincident
    case 4: return 3; // parallel opposed
    case 5: return 5; // coincident opposed
    default: return 4;
    }
}

// Builds the references that need no input, all through the world origin. Values 10 and 11 give
// null here because ChooseSecond builds them from its dialogs.
std::unique_ptr<MAlignEntity> MakePredefinedEntity(int32_t value)
{
    const MMPoint3d<double> o{0, 0, 0};
    std::unique_ptr<MAlignEntity> e;
    uint32_t name = 0;
    switch (value) {
    case 9: e = MAlignEntity::Point(o), name = 35581; break;
    case 12: e = MAlignEntity::Line(o, {1, 0, 0}), name = 35599; break;
    case 13: e = MAlignEntity::Line(o, {0, 1, 0}), name = 35600; break;
    case 14: e = MAlignEntity::Line(o, {0, 0, 1}), name = 35601; break;
    // The planes run through the axes backwards: 16 has the z axis as its normal, 17 the y axis
    // and 18 the x axis.
    case 16: e = MAlignEntity::PlaneFromNormal(o, {0, 0, 1}), name = 33905; break;
    case 17: e = MAlignEntity::PlaneFromNormal(o, {0, 1, 0}), name = 33906; break;
    case 18: e = MAlignEntity::PlaneFromNormal(o, {1, 0, 0}), name = 33907; break;
    default: return nullptr;
    }
    // The name is replaced only when the resource has text; otherwise the entity keeps the name it
    // was created with.
    if (std::wstring text = Text(name); !text.empty())
        e->name = text;
    return e;
}

// Builds the entity from the system's own frame, so a turned or shifted system gives turned or
// shifted axes and planes. Value 2, for example, is the line through the system's origin along
// axis 1, and value 4 the plane there whose normal is axis 2. An unknown value gives null.
std::unique_ptr<MAlignEntityBase> MakeSystemEntity(int32_t value, const Corvan::CoordinateSystem& system)
{
    MCoordinateFrame frame;
    frame.SetFromMatrix(system.frame);
    const MMPoint3d<double> origin = frame.Origin();
    std::unique_ptr<MAlignEntityBase> e;
    uint32_t name = 0;
    switch (value) {
    case 0: e = std::make_unique<MAlignPoint>(origin), name = 35581; break;
    case 1: e = std::make_unique<MAlignLine>(origin, frame.Axis(0)), name = 35599; break;
    case 2: e = std::make_unique<MAlignLine>(origin, frame.Axis(1)), name = 35600; break;
    case 3: e = std::make_unique<MAlignLine>(origin, frame.Axis(2)), name = 35601; break;
    case 4: e = std::make_unique<MAlignPlane>(origin, frame.Axis(2)), name = 33905; break;
    case 5: e = std::make_unique<MAlignPlane>(origin, frame.Axis(1)), name = 33906; break;
    case 6: e = std::make_unique<MAlignPlane>(origin, frame.Axis(0)), name = 33907; break;
    default: return nullptr;
    }
    e->name = Text(name);
    return e;
}

// Picks a coordinate on each axis separately: choice 0 takes the minimum, 2 the maximum and any
// other value the middle. Limits of 10 and 25 with choice 1 give 17, because the halving is done
// in integers and 35 / 2 drops the fraction.
MMPoint3d<double> BoxPoint(const int32_t minimum[3], const int32_t maximum[3], const int32_t choice[3])
{
    double p[3];
    for (int axis = 0; axis < 3; ++axis) {
        // The sum is formed in 64 bits. Limits of 2000000000 and 2100000000 add up to 4100000000,
        // which would overflow 32 bits.
        const int64_t lo = minimum[axis], hi = maximum[axis];
        p[axis] = choice[axis] == 0 ? double(lo) : choice[axis] == 2 ? double(hi) : double((lo + hi) / 2);
    }
    return {p[0], p[1], p[2]};
}

// ---- the alignment window ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgAlignment, CDialogCorvan)
    ON_BN_CLICKED(CDlgAlignment::kAddConstraint, OnAddConstraint)
    ON_BN_CLICKED(CDlgAlignment::kUndoLast, OnUndoLast)
    ON_BN_CLICKED(CDlgAlignment::kUndoAll, OnUndoAll)
    ON_BN_CLICKED(CDlgAlignment::kRestart, OnRestartClicked)
    ON_MESSAGE(kAlignmentChanged, OnAlignmentChanged)
    ON_WM_DESTROY()
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CDlgAlignment::CDlgAlignment(CWnd* parent) : CDialogCorvan(kTemplate, parent) {}

// Returns the upper left corner that puts the window at the lower right of the main window or,
// when that corner is off the desktop, of the desktop. With a desktop of 1920 by 1080 and a size
// of 300 by 200, a main window ending at (1200, 900) gives (900, 680). One ending at (1928, 1088)
// is off the desktop and gives (1600, 860).
CPoint FirstPlacement(const CRect& main, const CRect& desktop, CSize size)
{
    // The window keeps out of the view's middle, where the part is picked on.
    const CPoint corner(main.right, main.bottom);
    const bool mainCornerShown = corner.x >= desktop.left && corner.x <= desktop.right && corner.y >= desktop.top &&
                                 corner.y <= desktop.bottom;
    const CPoint bottomRight = mainCornerShown ? CPoint(main.right, main.bottom - 20)
                                               : CPoint(desktop.right - 20, desktop.bottom - 20);
    return {bottomRight.x - size.cx, bottomRight.y - size.cy};
}

void CDlgAlignment::OnShowWindow(BOOL show, UINT status)
{
    // A placement the user left the window in wins; only the very first showing is placed here.
    const bool place = show && !IsPlaced() && !CXPDialogManager::GetInstance()->GetDialogInfo(GetDialogId());
    // The decision to place the window is made before this call, so nothing the base class does on
    // showing can change it.
    CDialogCorvan::OnShowWindow(show, status);
    CWnd* main = AfxGetMainWnd();
    if (!place || !main || !main->m_hWnd)
        return;
    CRect own, frame;
    GetWindowRect(&own);
    main->GetWindowRect(&frame);
    // These metrics describe the primary monitor only. A main window whose corner lies on another
    // monitor counts as off the desktop, and the window is placed on the primary one.
    const CRect desktop(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    const CPoint at = FirstPlacement(frame, desktop, own.Size());
    // The two zeros are not a size: SWP_NOSIZE makes the call ignore them.
    SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CDlgAlignment::~CDlgAlignment() = default;

BOOL CDlgAlignment::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    m_list.SubclassDlgItem(int(kList), this);
    if (m_list.m_hWnd) {
        m_list.INIT(nullptr);
        m_list.EnableMultipleSelection(false);
        // The executed order is the list's meaning: no column re-sorts it.
        m_list.MakeSortable(false);
        m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
        for (uint32_t title : kColumnTitles)
            m_list.ADD_COLUMN(Text(title).c_str(), 90, false, LVCFMT_LEFT);
    }
    if (blockCommands)
        if (CCorvanView* view = ActiveCorvanView()) {
            // The blocker is handed over as a plain pointer, and m_blockerInstalled records that
            // OnDestroy has to take it out and delete it. Without an active view nothing is
            // installed and the flag stays unset.
            view->AddCommandBlocker(new AlignmentCommandBlocker());
            m_blockerInstalled = true;
        }
    RefillList();
    UpdateButtons();
    return TRUE;
}

void CDlgAlignment::OnDestroy()
{
    if (m_blockerInstalled) {
        if (CCorvanView* view = ActiveCorvanView(); view && !view->GetCommandBlockers().empty()) {
            // The last blocker in the view's list is taken to be this window's own, so a blocker
            // added later must be removed before this window closes.
            ICommandBlocker* top = view->GetCommandBlockers().back();
            // The view has to let go of the blocker before it is deleted, or its list would hold a
            // dangling pointer.
            view->RemoveCommandBlocker(top);
            delete top;
        }
        m_blockerInstalled = false;
    }
    // The constraint window refers to this one as its owner, so it is destroyed first, while the
    // owner still exists: the window, then its object.
    if (m_constraint && m_constraint->m_hWnd)
        m_constraint->DestroyWindow();
    m_constraint.reset();
    CDialogCorvan::OnDestroy();
}

// Attaches the window to an alignment and starts its first instruction; null only detaches it. The
// target is set before the instruction starts, so the instruction begins with the right target in
// place.
void CDlgAlignment::Bind(MAlignData* data)
{
    m_data = data;
    if (!data)
        return;
    data->SetTarget(target);
    data->StartInstruction();
    RefillList();
    UpdateButtons();
}

std::wstring CDlgAlignment::FreedomText() const
{
    // Without data the text shows the freedom of an unconstrained part, 3 and 3.
    const int t = m_data ? m_data->GetSolver().State().translationFreedom : 3;
    const int r = m_data ? m_data->GetSolver().State().rotationFreedom : 3;
    return hvn::win::FormatW(L"Free to move: %d, to turn: %d", t, r);
}

// Rebuilds the list from the executed instructions, in the order they ran, and updates the freedom
// text. It does nothing before the window exists, so Bind may be called earlier; OnInitDialog then
// fills the list.
void CDlgAlignment::RefillList()
{
    if (!m_hWnd)
        return;
    if (m_list.m_hWnd) {
        m_list.DeleteAllItems();
        if (m_data) {
            for (const auto& instruction : m_data->GetExecuted())
                if (MCtrlReportRow* row = m_list.ADD_ROW(instruction.get(), false)) {
                    row->ADD_CELL(instruction->moving ? instruction->moving->name.c_str() : L"", false);
                    row->ADD_CELL(instruction->fixed ? instruction->fixed->name.c_str() : L"", false);
                    row->ADD_CELL(instruction->operation.name.c_str(), false);
                }
        }
    }
    SetDlgItemText(int(kFreedom), FreedomText().c_str());
}

void CDlgAlignment::UpdateButtons()
{
    if (!m_hWnd)
        return;
    // All three buttons act on executed instructions, so a single test serves them. An instruction
    // still being assembled does not count.
    const bool any = m_data && !m_data->GetExecuted().empty();
    for (UINT id : {kUndoLast, kUndoAll, kRestart})
        if (CWnd* button = GetDlgItem(int(id)))
            button->EnableWindow(any);
    SetDlgItemText(int(kFreedom), FreedomText().c_str());
}

void CDlgAlignment::OpenConstraintDialog()
{
    // The constraint window is created on first use and then kept: its OK and Cancel only hide it,
    // and later calls show the same window again.
    if (!m_constraint) {
        m_constraint = std::make_unique<CDlgAddConstraint>(*this);
        m_constraint->Create(CDlgAddConstraint::kTemplate, this);
    }
    if (m_constraint->m_hWnd) {
        m_constraint->CenterWindow(this);
        m_constraint->ShowWindow(SW_SHOW);
        // An operation chosen in an earlier round must be forgotten before the refresh, because
        // RefreshControls enables the second and operation menus and OK by this flag.
        m_constraint->operationChosen = false;
        m_constraint->RefreshControls();
    }
}

void CDlgAlignment::OnAddConstraint() { OpenConstraintDialog(); }

void CDlgAlignment::OnUndoLast()
{
    if (m_data)
        m_data->UndoLastInstruction();
    RefillList();
    UpdateButtons();
}

void CDlgAlignment::OnUndoAll()
{
    if (m_data)
        m_data->UndoAllInstructions();
    RefillList();
    UpdateButtons();
}

void CDlgAlignment::OnRestartClicked()
{
    if (m_data) {
        // The instructions are taken back and the solver reset before a new instruction starts, so
        // the new one does not build on the old constraints.
        m_data->Restart();
        m_data->ResetSolver();
        // The window's next constraint starts at once, as on binding.
        m_data->StartInstruction();
    }
    RefillList();
    UpdateButtons();
}

void CDlgAlignment::OnOK()
{
    MAlignData* data = m_data;
    // m_data is cleared before Accept runs. A kAlignmentChanged message handled from here on then
    // finds no data and returns, instead of seeing the Finished state and entering OnOK again.
    m_data = nullptr;
    if (data)
        data->Accept();
    if (m_list.m_hWnd)
        m_list.DeleteAllItems();
    EndDialog(IDOK);
}

void CDlgAlignment::OnCancel()
{
    MAlignData* data = m_data;
    // Cleared first for the same reason as in OnOK: a change reported during Reject must not
    // refill a window that is closing.
    m_data = nullptr;
    if (data)
        data->Reject();
    if (m_list.m_hWnd)
        m_list.DeleteAllItems();
    EndDialog(IDCANCEL);
}

LRESULT CDlgAlignment::OnAlignmentChanged(WPARAM, LPARAM)
{
    if (!m_data)
        return 0;
    // A finished alignment closes the window as if OK had been pressed. The return is needed
    // because OnOK has detached the data, which leaves nothing to refresh.
    if (m_data->GetState() == Finished) {
        OnOK();
        return 0;
    }
    if (m_constraint && m_constraint->m_hWnd)
        m_constraint->RefreshControls();
    RefillList();
    UpdateButtons();
    return 0;
}

// ---- the constraint window --------------------------------------------------------------

// The menu buttons' notifications: 100 a press on the button (its shown entry), 101 an
// entry chosen from its menu.
constexpr WORD kMenuPressed = 100, kMenuChosen = 101;

// For both entity menus a press and a choice share one handler, since each takes the entry shown.
// The operation menu has two, because a press there also refreshes the controls and then restores
// the selection.
BEGIN_MESSAGE_MAP(CDlgAddConstraint, CDialogCorvan)
    ON_CONTROL(kMenuPressed, CDlgAddConstraint::kFirst, OnFirstChanged)
    ON_CONTROL(kMenuChosen, CDlgAddConstraint::kFirst, OnFirstChanged)
    ON_CONTROL(kMenuPressed, CDlgAddConstraint::kSecond, OnSecondChanged)
    ON_CONTROL(kMenuChosen, CDlgAddConstraint::kSecond, OnSecondChanged)
    ON_CONTROL(kMenuPressed, CDlgAddConstraint::kOperation, OnOperationPressed)
    ON_CONTROL(kMenuChosen, CDlgAddConstraint::kOperation, OnOperationChanged)
END_MESSAGE_MAP()

CDlgAddConstraint::CDlgAddConstraint(CDlgAlignment& owner) : CDialogCorvan(kTemplate, &owner), m_owner(owner) {}

BOOL CDlgAddConstraint::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    // Split buttons: a press on the picture takes the shown entry again, the arrow opens the menu.
    m_firstMenu.INIT(this, kFirst, 0, 2, true);
    m_secondMenu.INIT(this, kSecond, 0, 2, true);
    m_operationMenu.INIT(this, kOperation, 0, 2, true);
    m_firstMenu.SET_IMAGE_LIST_PNG(L"POPUP::ALIGNMENT", 16, 16);
    m_secondMenu.SET_IMAGE_LIST_PNG(L"POPUP::ALIGNMENT", 16, 16);
    m_operationMenu.SET_IMAGE_LIST_PNG(L"POPUP::ALIGN_OPERATION", 16, 16);
    // This has to follow the INIT calls: until a menu has its window, Menu returns null for it and
    // Fill would leave it empty.
    RefreshControls();
    return TRUE;
}

// Gives null for an unknown id and for a menu without a window yet, so that one test in the
// callers covers both.
MButtonMenu* CDlgAddConstraint::Menu(UINT id)
{
    switch (id) {
    case kFirst: return m_firstMenu.m_hWnd ? &m_firstMenu : nullptr;
    case kSecond: return m_secondMenu.m_hWnd ? &m_secondMenu : nullptr;
    case kOperation: return m_operationMenu.m_hWnd ? &m_operationMenu : nullptr;
    default: return nullptr;
    }
}

void CDlgAddConstraint::Fill(UINT id, const std::vector<AlignMenuEntry>& items)
{
    MButtonMenu* menu = Menu(id);
    if (!menu)
        return;
    // The selection is read before the items are removed, because Selected gives -1 for an empty
    // menu. If the menu showed 3 and the new items include 3, it still shows 3; if not, it shows
    // the first item.
    const int32_t keep = Selected(id);
    menu->REMOVE_ALL_ITEMS();
    for (const AlignMenuEntry& item : items) {
        if (item.parent < 0)
            menu->ADD_ITEM(item.value, item.image, item.image, item.text.c_str());
        else
            menu->ADD_ITEM(item.value, item.image, item.image, item.text.c_str(), item.parent);
    }
    if (!menu->SET_CURRENT_ITEM(keep))
        menu->SET_FIRST_ITEM();
    menu->Invalidate();
}

// Returns -1 for nothing selected, not 0, because 0 is a real value: the origin in
// CoordinateSystemItems.
int32_t CDlgAddConstraint::Selected(UINT id) const
{
    const MButtonMenu* menu = Menu(id);
    return menu && !menu->Items().empty() ? menu->GET_DATA() : -1;
}

std::vector<int32_t> CDlgAddConstraint::Offered(UINT id) const
{
    std::vector<int32_t> values;
    if (const MButtonMenu* menu = Menu(id))
        for (const MButtonMenuItem& item : menu->Items())
            values.push_back(item.m_data);
    return values;
}

// Brings the whole window in line with the alignment data: which controls are enabled, which menu
// is drawn pressed, and what each menu offers. It is run after every choice and every change
// reported by the view, and does nothing without a window or data.
void CDlgAddConstraint::RefreshControls()
{
    MAlignData* data = Data();
    if (!m_hWnd || !data)
        return;
    const AlignState s = data->GetState();
    const MAlignInstruction* current = data->GetCurrent();
    // The first entity is stored as the instruction's moving side and the second as its fixed
    // side.
    const bool hasFirst = current && current->moving, hasSecond = current && current->fixed;
    const auto enable = [this](UINT id, bool on) {
        if (CWnd* w = GetDlgItem(int(id)))
            w->EnableWindow(on);
    };
    enable(kFirst, s != FullyConstrained);
    // The second menu opens once the first entity is picked, and stays open while the second is
    // being picked or already exists.
    enable(kSecond, s != FullyConstrained &&
                        (operationChosen || hasSecond || s == FirstPicked || s == PickSecond));
    // Without an operation chosen, this menu needs both entities and a view that is not waiting
    // for a pick. Once one is chosen it stays enabled, so the choice can still be changed.
    enable(kOperation, operationChosen || (s != PickFirst && s != PickSecond && hasFirst && hasSecond));
    // The menu of the entity the view waits for is drawn pressed.
    m_firstMenu.SET_CHECK(s == PickFirst);
    m_secondMenu.SET_CHECK(s == PickSecond);

    std::vector<AlignMenuEntry> first, second, operations;
    const auto entry = [](const AlignItem& item, int32_t parent = -1) {
        return AlignMenuEntry{item.value, item.image, Text(item.textId), parent};
    };
    for (const AlignItem& item :
         data->GetTarget() == TargetCoordinateSystem ? CoordinateSystemItems() : FirstEntityItems())
        if (data->IsFirstKindAvailable(item.kind))
            first.push_back(entry(item));
    // The quoted part stands alone in its scene, so there is nothing to pick a reference on:
    // the predefined references are the whole list, at its top level.
    const bool referencesOnly = data->GetTarget() == TargetParts && ActiveModule() == kQuotationModule;
    if (!referencesOnly)
        for (const AlignItem& item : FirstEntityItems())
            if (data->IsSecondKindAvailable(item.kind))
                second.push_back(entry(item));
    std::vector<AlignMenuEntry> predefined;
    for (const AlignItem& item : PredefinedItems())
        if (data->IsSecondKindAvailable(item.kind))
            predefined.push_back(entry(item, referencesOnly ? -1 : kPredefinedHeader));
    if (referencesOnly) {
        second = std::move(predefined);
    } else if (!predefined.empty()) {
        // The header takes the pictures of the first first-entity item.
        second.push_back({kPredefinedHeader, FirstEntityItems().front().image, Text(33886), -1});
        // The entries go in after their header, because Fill can only add them below a parent that
        // already exists.
        second.insert(second.end(), predefined.begin(), predefined.end());
    }
    for (uint32_t k : OperationOrder())
        if (data->IsOperationAvailable(k))
            operations.push_back({int32_t(k), OperationImage(k), MAlignOperation(k).name, -1});
    Fill(kFirst, first);
    Fill(kSecond, second);
    Fill(kOperation, operations);
    // When the second entity has just been picked, the operation shown is chosen at once, so OK
    // can be pressed without opening the menu. This has to follow Fill, which decides what is
    // shown.
    if (s == SecondPicked && Selected(kOperation) >= 0)
        ChooseOperation(uint32_t(Selected(kOperation)));
    // This is evaluated last because ChooseOperation above may just have set operationChosen.
    enable(IDOK, operationChosen && hasFirst && hasSecond && data->firstKind != 0 && data->secondKind != 0);
}

// Takes an entry of the first menu. For a coordinate system the entry is already a complete entity
// and is stored at once; otherwise only the wanted kind is set, and the entity follows from a
// click in the view.
void CDlgAddConstraint::ChooseFirst(int32_t value)
{
    MAlignData* data = Data();
    if (!data)
        return;
    if (data->GetTarget() == TargetCoordinateSystem) {
        if (!data->targetSystem)
            return;
        std::unique_ptr<MAlignEntityBase> entity = MakeSystemEntity(value, *data->targetSystem);
        if (!entity)
            return;
        data->firstPlaneByPoints = false;
        data->SetFirstEntityKind(int32_t(entity->kind));
        data->SetFirstEntity(std::move(entity));
    } else {
        data->firstPlaneByPoints = value == kPlaneByPoints;
        // A plane by points is passed on as the ordinary plane kind, 4; only the flag set above
        // tells the mouse mode to collect points.
        data->SetFirstEntityKind(value == kPlaneByPoints ? 4 : value);
    }
    RefreshControls();
}

// Takes an entry of the second menu. A predefined reference is stored as a finished entity, and
// any other entry sets the kind to pick in the view. The header of the predefined group is no
// choice and is ignored.
void CDlgAddConstraint::ChooseSecond(int32_t value)
{
    MAlignData* data = Data();
    if (!data || value == kPredefinedHeader)
        return;
    if (value >= 9 && value <= 18) {
        std::unique_ptr<MAlignEntity> entity;
        if (value == 10) {
            CDlgAlignCoordinates dialog(this);
            // Cancelling either dialog returns before the data is touched, so an earlier second
            // entity and its kind remain.
            if (dialog.DoModal() != IDOK)
                return;
            // The coordinates are typed in the user's unit and converted before they become a
            // point: each field separately, as all three share the unit.
            const MUserUnit& unit = MUserUnit::GetInstance();
            entity = MAlignEntity::Point({double(unit.ConvertFromUIToStlUnits(dialog.x)),
                                          double(unit.ConvertFromUIToStlUnits(dialog.y)),
                                          double(unit.ConvertFromUIToStlUnits(dialog.z))});
            entity->name = Text(33884);
        } else if (value == 11) {
            CDlgPredefinedPoint dialog(this);
            // The choices refer to one box around all selected parts together, not to the box of
            // each part.
            CorvanCore::IntegerBox all;
            for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(ActiveSet()))
                if (part->IsSelected()) {
                    CorvanCore::IntegerBox box;
                    part->GetBoundingBox(box, true, MMTransformMatrix());
                    all.Unite(box);
                }
            for (int a = 0; a < 3; ++a) {
                // The box keeps minimum and maximum side by side for each axis, so axis 1 is read
                // from v[2] and v[3].
                dialog.minimum[a] = all.v[2 * a];
                dialog.maximum[a] = all.v[2 * a + 1];
            }
            if (dialog.DoModal() != IDOK)
                return;
            const int32_t choice[3] = {dialog.choice[0], dialog.choice[1], dialog.choice[2]};
            entity = MAlignEntity::Point(BoxPoint(dialog.minimum, dialog.maximum, choice));
            entity->name = Text(33885);
        } else {
            entity = MakePredefinedEntity(value);
        }
        if (!entity)
            return;
        data->secondPlaneByPoints = false;
        // The kind comes from the finished entity, so it matches the entity whichever way that was
        // built.
        data->SetSecondEntityKind(int32_t(entity->kind));
        data->SetSecondEntity(std::move(entity));
    } else {
        data->secondPlaneByPoints = value == kPlaneByPoints;
        data->SetSecondEntityKind(value == kPlaneByPoints ? 4 : value);
    }
    RefreshControls();
}

// Remembers the operation for OnOK and enables the OK button if both entities and both kinds are
// present. Nothing is executed yet, so the choice can be changed any number of times.
void CDlgAddConstraint::ChooseOperation(uint32_t k)
{
    operation = MAlignOperation(k);
    operationChosen = true;
    if (CWnd* ok = GetDlgItem(IDOK)) {
        MAlignData* data = Data();
        const MAlignInstruction* current = data ? data->GetCurrent() : nullptr;
        ok->EnableWindow(current && current->moving && current->fixed && data->firstKind && data->secondKind);
    }
}

void CDlgAddConstraint::OnFirstChanged() { ChooseFirst(Selected(kFirst)); }
void CDlgAddConstraint::OnSecondChanged() { ChooseSecond(Selected(kSecond)); }
void CDlgAddConstraint::OnOperationChanged()
{
    // Operations are numbered from 1, so this test drops the -1 of an empty menu.
    if (const int32_t k = Selected(kOperation); k > 0)
        ChooseOperation(uint32_t(k));
}

void CDlgAddConstraint::OnOperationPressed()
{
    const int32_t k = Selected(kOperation);
    if (k <= 0)
        return;
    // Choosing comes before the refresh, so that RefreshControls sees operationChosen set and
    // keeps the menu enabled.
    ChooseOperation(uint32_t(k));
    RefreshControls();
    if (MButtonMenu* menu = Menu(kOperation))
        menu->SET_CURRENT_ITEM(k);
    // The refresh may have refilled the menu without k. The selection is therefore read again, and
    // the operation taken is the one the menu really shows.
    if (const int32_t again = Selected(kOperation); again > 0)
        ChooseOperation(uint32_t(again));
}

// Builds the history text from three lines: the two kinds and the operation. The operation is read
// from the last executed instruction, so this has to be called after ExecuteInstruction; with none
// executed its value is empty.
std::wstring CDlgAddConstraint::LogText(int32_t firstKind, int32_t secondKind) const
{
    std::wstring text;
    MAlignData* data = Data();
    if (!data)
        return text;
    auto label = [this](int id) {
        // The captions come from this window's own controls, so the window must still exist when
        // the text is built.
        CString caption;
        GetDlgItemText(id, caption);
        return std::wstring(static_cast<LPCWSTR>(caption));
    };
    const auto& executed = data->GetExecuted();
    text += CorvanCore::HistoryUtilities::MakeParameterLine(label(5582), MAlignEntity::KindName(uint32_t(firstKind)));
    text += CorvanCore::HistoryUtilities::MakeParameterLine(label(5583), MAlignEntity::KindName(uint32_t(secondKind)));
    text += CorvanCore::HistoryUtilities::MakeParameterLine(
        label(5584), executed.empty() ? std::wstring() : executed.back()->operation.name);
    return text;
}

void CDlgAddConstraint::OnOK()
{
    MAlignData* data = Data();
    if (data && operationChosen) {
        // The kinds are the instruction's until it executes; the operation is the one it ran.
        const int32_t firstKind = data->firstKind, secondKind = data->secondKind;
        // The event is opened before the instruction runs and closes at the end of this block, so
        // the change falls within it. Its description can only be set afterwards, when the
        // executed operation is known.
        CorvanCore::HistoryUtilities::ScopedPlatformEvent event(ActiveSet(), kConstraintHistoryEvent);
        data->ExecuteInstruction(operation);
        event.SetDescription(LogText(firstKind, secondKind));
    }
    // From here on the steps also run when no operation was chosen; OK then just closes the window
    // without a new constraint.
    operationChosen = false;
    m_owner.RefillList();
    m_owner.UpdateButtons();
    // The window is hidden and not ended, because OpenConstraintDialog shows the same one again.
    ShowWindow(SW_HIDE);
    if (data)
        data->DiscardPendingEntities();
}

// Leaves the executed constraints alone and drops only the entities still waiting, so the next
// constraint starts with both sides empty.
void CDlgAddConstraint::OnCancel()
{
    m_owner.RefillList();
    m_owner.UpdateButtons();
    ShowWindow(SW_HIDE);
    operationChosen = false;
    if (MAlignData* data = Data())
        data->DiscardPendingEntities();
}

// ---- the predefined-point dialogs -------------------------------------------------------

BOOL CDlgAlignCoordinates::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    const std::wstring unit = static_cast<LPCWSTR>(MUserUnit::GetInstance().GetAbbreviation());
    // The unit's abbreviation is shown beside each of the three fields, so the user sees which
    // unit the numbers are read in.
    for (int id : {3015, 3016, 3017})
        SetDlgItemText(id, unit.c_str());
    return TRUE;
}

void CDlgAlignCoordinates::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    // The exchange runs both ways: it shows x, y and z when the dialog opens and reads them back
    // on OK. Text that is not a number keeps the dialog open.
    DDX_Text(dx, 3012, x);
    DDX_Text(dx, 3013, y);
    DDX_Text(dx, 3014, z);
}

void CDlgPredefinedPoint::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    // Each call stores the position of the checked button in its group, counted from 0. The groups
    // start three ids apart, so they give 0, 1 or 2, the minimum, middle and maximum that BoxPoint
    // expects for the axis.
    DDX_Radio(dx, 1063, choice[0]);
    DDX_Radio(dx, 1066, choice[1]);
    DDX_Radio(dx, 1069, choice[2]);
}

} // namespace Alignment
