/*
 * Keeps the list of found pockets, the scene and the view in step while the results window is
 * open. The controller listens for model and unit changes, removes pockets that no longer apply
 * and reports back through three callbacks, which the window sets in OnInitDialog and drops in
 * OnDestroy. List clicks go the other way: the window turns rows into scene items and has the
 * controller highlight or isolate them. Rows hold pointers to the items themselves, so the list is
 * rebuilt from the scene whenever results change. Detection runs after the window exists, on the
 * data set the controller took when it was built.
 */
#include "ui/tooldialogs/analysis/TrappedVolumesResults.h"

#include <algorithm>

#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/TrappedVolumeItem.h"
#include "model/scene/parts/Part.h"
#include "ui/tooldialogs/analysis/AnalysisSupport.h"
#include "ui/tooldialogs/analysis/TrappedVolumesDetect.h"
#include "ui/view/CorvanView.h"

namespace TrappedVolumesDetection {

namespace {

using AnalysisSupport::ActiveDataSet;
using AnalysisSupport::ApplicationDatabase;
using AnalysisSupport::PartsOf;

bool InInches()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
}

} // namespace

// A new unit changes no pocket, only the volume text, so a refill is enough. The owner is null
// until the constructor sets it and again from the destructor's first line, and a unit change is
// then ignored.
void ResultsController::UnitsListener::OnUserUnitChanged()
{
    if (owner)
        owner->EmitResultsChanged();
}

ResultsController::ResultsController()
{
    CorvanCore::Database* database = ApplicationDatabase();
    if (database && database->GetNotificationProxy())
        database->GetNotificationProxy()->AddListener(this);
    if (MNotifier* document = CorvanCore::GetDocumentNotifier())
        document->AddListener(this);
    const FrameHelpers& frame = GetFrameHelpers();
    // The frame's helpers are optional hooks, so each is tested before its call. A missing one
    // reads as mode off or level 0.
    m_savedMode = frame.isTransparencyModeOn && frame.isTransparencyModeOn();
    m_savedLevel = frame.transparencyLevel ? frame.transparencyLevel() : 0.0f;
    // Taken once and not reassigned: OnNotify compares the active set with this one to learn that
    // the results belong to another set.
    m_watched = ActiveDataSet();
    m_units.owner = this;
    // Enabled last, because OnNotify returns at once while disabled and so can't run on
    // half-filled fields.
    SetEnabled(true);
}

ResultsController::~ResultsController()
{
    // Both ways in are shut first, so whatever the clean-up below sets off can't come back into
    // OnNotify or ask for a refill.
    m_units.owner = nullptr;
    SetEnabled(false);
    // MListener's destructor leaves the notifiers; nothing is heard from here on.
    ShowPartsAndRemoveEveryItem();
    const FrameHelpers& frame = GetFrameHelpers();
    if (frame.restoreTransparency)
        frame.restoreTransparency(m_savedLevel, false);
    if (frame.restoreTransparencyMode)
        frame.restoreTransparencyMode(m_savedMode, m_userChangedMode);
}

// The callback is empty until OnInitDialog sets it and after OnDestroy drops it; a call in those
// spans does nothing.
void ResultsController::EmitResultsChanged()
{
    if (resultsChanged)
        resultsChanged();
}

// Looks through the watched set only or, with everySet, through the main set and all listed ones,
// and returns whether something went. A predicate must cope with a null part.
bool ResultsController::RemoveIf(const std::function<bool(CorvanCore::Part*)>& predicate, bool everySet)
{
    if (!everySet)
        return RemoveItemsWhere(predicate, m_watched);
    CorvanCore::Database* database = ApplicationDatabase();
    if (!database)
        return false;
    bool removed = RemoveItemsWhere(predicate, database->GetMainDataSet());
    // The removal stands left of the "or" on purpose: the other way round, the first success would
    // short-circuit the rest and leave pockets in later sets.
    for (CorvanCore::DataSet* set : database->GetDataSets())
        removed = RemoveItemsWhere(predicate, set) || removed;
    return removed;
}

// Goes by undo reference instead of pointer, so a part that no longer turns up is passed over. The
// references are forgotten in any case, even without a database.
void ResultsController::ShowPartsHiddenByIsolation()
{
    CorvanCore::Database* database = ApplicationDatabase();
    for (uint32_t reference : m_hiddenByIsolation)
        if (auto* part =
                database ? dynamic_cast<CorvanCore::Part*>(database->GetUndoPersistItems()->Find(reference)) : nullptr)
            part->SetVisible(true);
    m_hiddenByIsolation.clear();
}

void ResultsController::ShowPartsAndRemoveEveryItem()
{
    m_isolated.clear();
    // This reaches the hidden parts that hold no pocket, which the pass over the pockets below
    // would miss.
    ShowPartsHiddenByIsolation();
    // The predicate is used for its side effect: it shows the part and then returns true, so that
    // the pocket goes as well.
    RemoveIf(
        [](CorvanCore::Part* part) {
            if (part)
                part->SetVisible(true);
            return true;
        },
        true);
}

// Ends the controller's work for good, since only the constructor enables it. The window answers
// resultsCleared by closing itself.
void ResultsController::ClearResults()
{
    SetEnabled(false);
    ShowPartsAndRemoveEveryItem();
    if (resultsCleared)
        resultsCleared();
}

bool ResultsController::RemoveItemsOfSelectedParts()
{
    return RemoveIf([](CorvanCore::Part* part) { return part && part->IsSelected(); }, false);
}

// The kinds are tried one after another and each branch returns, so a notification is handled once
// at most; the numbered codes come last.
void ResultsController::OnNotify(INotification* notification)
{
    using namespace CorvanCore::Notifications;
    if (!IsEnabled())
        return;
    if (dynamic_cast<TransparencyModeChanged*>(notification)) {
        m_userChangedMode = true;
        if (transparencyModeChanged)
            transparencyModeChanged();
        return;
    }
    if (dynamic_cast<DataSetActivated*>(notification) || dynamic_cast<ClearingDatabase*>(notification))
        return ClearResults();
    if (auto* done = dynamic_cast<OperationCompleted*>(notification)) {
        const uint32_t changes = done->GetChanges();
        const bool watchedActive = ActiveDataSet() == m_watched;
        // An operation that made another set active ends the results. If the watched set is still
        // the active one, it counts as an ordinary operation: with PartRemoved in the changes,
        // pockets of missing parts go, and the list is refilled only if at least one went.
        if ((changes & ActiveDataSetChanged) && !watchedActive)
            return ClearResults();
        if ((changes & (PartRemoved | DataSetItemsChanged)) && (!(changes & ActiveDataSetChanged) || watchedActive) &&
            RemoveItemsOfMissingParts(m_watched))
            EmitResultsChanged();
        return;
    }
    if (auto* changed = dynamic_cast<ObjectsChangedNotificationT<CorvanCore::DataSet>*>(notification)) {
        if (changed->GetObject() == m_watched && RemoveItemsOfMissingParts(m_watched))
            EmitResultsChanged();
        return;
    }
    if (auto* deleted = dynamic_cast<ObjectDeletedNotificationT<CorvanCore::IDataItem>*>(notification)) {
        // The part is only compared by address. Pockets that have already lost their part go in
        // the same pass.
        if (auto* part = dynamic_cast<CorvanCore::Part*>(deleted->GetObject()))
            if (RemoveIf([part](CorvanCore::Part* p) { return p == part || !p; }, false))
                EmitResultsChanged();
        return;
    }
    auto* coded = dynamic_cast<Old::Notification*>(notification);
    if (!coded)
        return;
    switch (coded->GetCode()) {
    case 2:
    case 33:
        if (RemoveItemsOfMissingParts(m_watched))
            EmitResultsChanged();
        break;
    case 9:
    case 10:
    case 13:
    case 19:
        if (RemoveItemsOfSelectedParts())
            EmitResultsChanged();
        break;
    case 17:
    case 23: {
        // Without an object, every pocket in every set goes. Otherwise the pointer is compared
        // with the parts first and, only if that removed nothing, with their STL objects, since it
        // can be either.
        void* object = coded->GetData();
        if (!object) {
            RemoveIf([](CorvanCore::Part*) { return true; }, true);
        } else if (!RemoveIf([object](CorvanCore::Part* p) { return p && static_cast<void*>(p) == object; }, false)) {
            RemoveIf([object](CorvanCore::Part* p) { return p && static_cast<void*>(p->GetStl()) == object; }, false);
        }
        // Unlike the cases above, this refills even when nothing was removed.
        EmitResultsChanged();
        break;
    }
    case 25:
        EmitResultsChanged();
        break;
    case 4:
    case 12:
    case 14:
    case 15:
    case 16:
    case 37:
        ClearResults();
        break;
    default:
        break;
    }
}

void ResultsController::IsolateItems(const std::vector<TrappedVolumeItem*>& items)
{
    // Isolation works on parts, not pockets: two chosen pockets of one part give one entry, and a
    // pocket without a part gives none.
    std::set<CorvanCore::Part*> parts;
    for (TrappedVolumeItem* item : items)
        if (CorvanCore::Part* part = item->GetPart())
            parts.insert(part);
    // Moving between pockets of the same part ends here, without touching visibility or redrawing.
    if (parts == m_isolated)
        return;
    m_isolated = parts;
    const std::vector<CorvanCore::Part*> all = PartsOf(m_watched);
    // A lone part stays in view even when nothing is chosen.
    if (all.size() == 1 && m_isolated.empty())
        m_isolated.insert(all.front());
    // Every visible part is hidden and noted, the isolated ones too, which are shown again below.
    // With A and B visible, C hidden and a pocket of A chosen, A and B are noted, A comes back,
    // and C stays hidden and unnoted, so ShowPartsHiddenByIsolation won't bring it up later.
    for (CorvanCore::Part* part : all)
        if (part->IsVisible()) {
            m_hiddenByIsolation.insert(part->GetUndoReference());
            part->SetVisible(false);
        }
    // This overrides single pockets the user showed or hid: all pockets of an isolated part appear
    // and the others vanish. A pocket without a part counts as not isolated.
    for (TrappedVolumeItem* item : CollectItems(m_watched))
        item->SetVisible(m_isolated.count(item->GetPart()) != 0);
    for (CorvanCore::Part* part : m_isolated)
        part->SetVisible(true);
    CorvanCore::RedrawAllViews();
}

void ResultsController::ShowAllItems()
{
    // Must be emptied, or isolating the same parts next time would be taken for no change and
    // skipped.
    m_isolated.clear();
    ShowPartsHiddenByIsolation();
    for (TrappedVolumeItem* item : CollectItems(m_watched)) {
        if (CorvanCore::Part* part = item->GetPart())
            part->SetVisible(true);
        item->SetVisible(true);
    }
    CorvanCore::RedrawAllViews();
}

void ResultsController::HighlightItems(const std::vector<TrappedVolumeItem*>& items)
{
    // The old highlight is cleared first, so the given items replace it; an empty list just clears
    // it.
    for (TrappedVolumeItem* item : CollectItems(m_watched))
        item->SetSelected(false);
    for (TrappedVolumeItem* item : items)
        item->SetSelected(true);
    CorvanCore::RedrawAllViews();
}

} // namespace TrappedVolumesDetection

using namespace TrappedVolumesDetection;

BEGIN_MESSAGE_MAP(CDlgTrappedVolumesResults, CDialogCorvan)
ON_NOTIFY(LVN_ITEMCHANGING, CDlgTrappedVolumesResults::kList, OnItemChanging)
ON_NOTIFY(LVN_ITEMCHANGED, CDlgTrappedVolumesResults::kList, OnItemChanged)
ON_BN_CLICKED(CDlgTrappedVolumesResults::kNoAction, OnNoAction)
ON_BN_CLICKED(CDlgTrappedVolumesResults::kIsolate, OnIsolate)
ON_BN_CLICKED(CDlgTrappedVolumesResults::kAutozoom, OnAutozoom)
ON_WM_HSCROLL()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgTrappedVolumesResults::CDlgTrappedVolumesResults(std::unique_ptr<ResultsController> controller)
    : ModelessDialogSingleton(kTemplate, nullptr), m_controller(std::move(controller))
{
    // The other methods use m_controller without a test, so it must never stay null.
    if (!m_controller)
        m_controller = std::make_unique<ResultsController>();
}

// The controller goes here, taking the pockets out and restoring the view. It is declared before
// the list and the slider and therefore outlives both.
CDlgTrappedVolumesResults::~CDlgTrappedVolumesResults() = default;

void CDlgTrappedVolumesResults::Open(CWnd* parent)
{
    if (RegisteredInstance())
        return;
    auto* dialog = new CDlgTrappedVolumesResults(std::make_unique<ResultsController>());
    if (!dialog->Create(kTemplate, parent)) {
        delete dialog;
        return;
    }
    // Asks for the watched set, not the active one, so that the searched parts come from the set
    // the list shows.
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectSelectedPartsOfDataSet(parts, dialog->GetController().GetWatchedDataSet());
    std::vector<SkippedPart> skipped;
    DetectInParts(parts, &skipped);
    // Also with nothing found: the list then says so.
    dialog->GetController().EmitResultsChanged();
    // A part that was not looked into must not pass for one without pockets.
    for (const SkippedPart& s : skipped) {
        CString format, reason, text;
        // The resource text needs two string placeholders, the part's name first and the reason
        // second.
        format.LoadString(kSkippedFormat);
        reason.LoadString(s.reason);
        text.Format(format, s.part->GetName().c_str(), reason.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
    }
}

void CDlgTrappedVolumesResults::LoadSettings()
{
    using CorvanCore::GetPreference;
    isolate = GetPreference<bool>(kChapter, L"isolate_highlighted_parts", true);
    autozoom = GetPreference<bool>(kChapter, L"autozoom", false);
    // The clamp keeps the slider within its range: a stored 1.7 becomes 1.0, which is position
    // 100.
    transparency = std::clamp(GetPreference<float>(kChapter, L"part_transparency", 0.75f), 0.0f, 1.0f);
}

void CDlgTrappedVolumesResults::SaveSettings()
{
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    if (!preferences)
        return;
    preferences->SetValue(kChapter, L"isolate_highlighted_parts", isolate);
    preferences->SetValue(kChapter, L"autozoom", autozoom);
    preferences->SetValue(kChapter, L"part_transparency", transparency);
}

BOOL CDlgTrappedVolumesResults::OnInitDialog()
{
    // Settings are read before the base class starts up, because the data exchange writes them
    // into the check boxes. That exchange also binds m_list, which the lines below need.
    LoadSettings();
    CDialogCorvan::OnInitDialog();
    m_rowPictures.Create(kPictures, 16, 5, RGB(255, 0, 255));
    m_headerPictures.Create(kPictures, 16, 5, RGB(255, 0, 255));
    m_list.INIT(&m_rowPictures);
    m_list.EnableMultipleSelection(true);
    // With this style set, header clicks would do nothing and the list could not be sorted by
    // column.
    m_list.ModifyStyle(LVS_NOSORTHEADER, 0);
    m_list.MakeSortable(true);
    if (CHeaderCtrl* header = m_list.GetHeaderCtrl()) {
        header->SetImageList(&m_headerPictures);
    }
    // The same split as for the volume text in Refill: four decimals in inches, three otherwise.
    const int precision = InInches() ? 4 : 3;
    auto text = [](UINT id) {
        CString s;
        s.LoadString(id);
        return s;
    };
    const CString number = text(33939), part = text(36523), cells = text(1608), layers = text(1639),
                  volume = text(2229), direction = text(34262);
    // Columns must be added in the order of the Column enum, whose values serve as cell indexes in
    // the click handlers.
    m_list.ADD_COLUMN(L"", 32, false, true, 0, 1, LVCFMT_CENTER);
    m_list.ADD_COLUMN(number, 32, false, LVCFMT_CENTER)->SET_TYPE(MCtrlReportColumn::INTEGER);
    m_list.ADD_COLUMN(part, 110, false, LVCFMT_LEFT);
    m_list.ADD_COLUMN(L"", 35, false, true, 3, 3, LVCFMT_CENTER);
    m_list.ADD_COLUMN(L"", 40, false, true, 4, 4, LVCFMT_CENTER);
    // Comparing addresses singles out the volume, which gets 97 of width where the other two get
    // 45.
    for (const CString* heading : {&cells, &layers, &volume}) {
        MCtrlReportColumn* column = m_list.ADD_COLUMN(*heading, heading == &volume ? 97 : 45, false, LVCFMT_RIGHT);
        column->SET_TYPE(MCtrlReportColumn::REAL);
        column->SetPrecision(precision);
    }
    m_list.ADD_COLUMN(direction, 50, false, LVCFMT_RIGHT);
    if (CHeaderCtrl* header = m_list.GetHeaderCtrl()) {
        HDITEMW item{};
        item.mask = HDI_IMAGE | HDI_FORMAT;
        item.fmt = HDF_IMAGE | HDF_CENTER;
        item.iImage = 1;
        header->SetItem(0, &item);
    }
    m_slider.SetRange(0, 100);
    // Adding a half rounds to the nearest step, so a product that falls just short of 29 doesn't
    // drop to 28.
    m_slider.SetPos(int(transparency * 100 + 0.5f));
    // Reads the slider back, so it has to follow SetPos. The field thereby becomes a whole
    // percentage: 0.756 turns into 0.76.
    ApplyTransparency();
    // The pockets inside show only while the parts are see-through; the controller puts
    // the view's own mode back at the end.
    if (const FrameHelpers& frame = GetFrameHelpers();
        frame.setTransparencyMode && !(frame.isTransparencyModeOn && frame.isTransparencyModeOn()))
        frame.setTransparencyMode(true);
    for (UINT container : {kFoldOut, kListFoldOut})
        if (GetDlgItem(int(container)))
            AddDropContainer(nullptr, container, false, true, false);
    InitDropContainers();
    AnalysisSupport::BindListCountAndClose(*this, kList, kCount);
    Bind();

    // Connected last, when the list and slider exist. The callbacks capture this window, and the
    // controller outlives its handle, so OnDestroy has to drop them.
    ResultsController& controller = *m_controller;
    controller.resultsChanged = [this] {
        Refill();
        ShowWindow(SW_SHOW);
    };
    controller.transparencyModeChanged = [this] {
        const FrameHelpers& frame = GetFrameHelpers();
        m_slider.EnableWindow(frame.isTransparencyModeOn && frame.isTransparencyModeOn());
    };
    // Posted, not closed at once: the call comes from inside ClearResults, and closing here would
    // delete the window together with the controller whose method is still running.
    controller.resultsCleared = [this] { PostMessage(WM_CLOSE); };
    return TRUE;
}

void CDlgTrappedVolumesResults::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    // Runs again on every UpdateData, so controls are bound only while they have no handle. The
    // slider may be absent from the template.
    if (!m_list.m_hWnd)
        DDX_Control(dx, kList, m_list);
    if (!m_slider.m_hWnd && GetDlgItem(int(kSlider)))
        DDX_Control(dx, kSlider, m_slider);
    // DDX_Check works on int, hence the detour. When the boxes are being filled, copying back
    // changes nothing.
    int isolated = isolate ? 1 : 0, zoomed = autozoom ? 1 : 0;
    DDX_Check(dx, kIsolate, isolated);
    DDX_Check(dx, kAutozoom, zoomed);
    isolate = isolated != 0;
    autozoom = zoomed != 0;
}

void CDlgTrappedVolumesResults::ApplyTransparency()
{
    // Position 75 gives 0.75. The level goes through the same hook with which the controller's
    // destructor puts the old one back.
    transparency = float(m_slider.GetPos()) / 100.0f;
    const FrameHelpers& frame = GetFrameHelpers();
    if (frame.restoreTransparency)
        frame.restoreTransparency(transparency, false);
}

void CDlgTrappedVolumesResults::Refill()
{
    if (!m_list.m_hWnd)
        return;
    m_list.SetRedraw(FALSE);
    m_list.DeleteAllItems();
    CorvanCore::Part* previous = nullptr;
    int number = 0;
    const bool inch = InInches();
    // One display unit in mm, times 10000; its cube divides the stored volume below. In mm that is
    // 10000 cubed, or 1e12, so a stored 5e12 reads 5.000. With 25.4 mm to the inch the base is
    // 254000.
    const double unit = MUserUnit::GetInstance().ConvertFromUIToMm(1.0) * 10000.0;
    for (TrappedVolumeItem* item : CollectItems(m_controller->GetWatchedDataSet())) {
        CorvanCore::Part* part = item->GetPart();
        // Numbers restart with each change of part, so they rely on a part's pockets coming one
        // after another: A, A, B gives 1, 2, 1. The test for number > 0 covers a first pocket
        // without a part, which equals the initial null and must still get 1.
        number = part == previous && number > 0 ? number + 1 : 1;
        previous = part;
        MCtrlReportRow* row = m_list.ADD_ROW(item, false);
        CString text;
        row->ADD_CELL(item->IsVisible());
        text.Format(L"%d", number);
        row->ADD_CELL(text, false);
        row->ADD_CELL(part ? part->GetName().c_str() : L"", false);
        row->ADD_CELL(false);
        row->ADD_CELL(false);
        // Fills the cells and layers columns, so there must be exactly two attributes, or volume
        // and direction would land in the wrong columns.
        for (int32_t attribute : item->attributes) {
            text.Format(L"%d", attribute);
            row->ADD_CELL(text, false);
        }
        text.Format(inch ? L"%.4f" : L"%.3f", item->volume / (unit * unit * unit));
        row->ADD_CELL(text, false);
        CString direction;
        direction.LoadString(item->flag ? 1609 : 36389);
        row->ADD_CELL(direction, false);
    }
    // An earlier choice is not kept: a rebuilt list starts with its first row.
    if (m_list.GetItemCount() > 0)
        m_list.SelectSingleItem(0);
    m_list.SetRedraw(TRUE);
    ShowCount();
    ShowWindow(SW_SHOW);
}

void CDlgTrappedVolumesResults::ShowCount()
{
    CString format, count;
    format.LoadString(kCountFormat);
    count.Format(format, m_list.GetItemCount());
    SetDlgItemText(int(kCount), count);
}

// Ascending order matters to the deletion, which walks the result backwards.
std::vector<int> CDlgTrappedVolumesResults::SelectedRows()
{
    std::vector<int> rows;
    m_list.GetSelectedIndices(rows);
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Rows whose item was cleared are left out, so the result can be shorter than the input.
std::vector<TrappedVolumeItem*> CDlgTrappedVolumesResults::ItemsOfRows(const std::vector<int>& rows)
{
    std::vector<TrappedVolumeItem*> items;
    for (int r : rows)
        if (const MCtrlReportRow* row = m_list.GET_ROW(r))
            if (auto* item = static_cast<TrappedVolumeItem*>(row->GET_DATA()))
                items.push_back(item);
    return items;
}

// Isolation changes the items' visibility without touching the list, so the check marks are copied
// from the items afterwards.
void CDlgTrappedVolumesResults::RefreshShownChecks()
{
    for (int r = 0; r < m_list.GetItemCount(); ++r)
        if (const MCtrlReportRow* row = m_list.GET_ROW(r))
            if (auto* item = static_cast<TrappedVolumeItem*>(row->GET_DATA()))
                m_list.SetCell(r, kShown, item->IsVisible());
}

void CDlgTrappedVolumesResults::OnItemChanging(NMHDR* header, LRESULT* result)
{
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(header);
    *result = 0;
    if (!(nm->uChanged & LVIF_IMAGE))
        return;
    // Only zoom and delete act on all chosen rows at once and need a guard. The shown check has
    // none: each row passes and sets its own item. With three rows chosen, a delete click lets the
    // first change through, returns 1 for the other two, and OnItemChanged then deletes all three
    // and resets the flag.
    bool* guard = nm->iSubItem == kZoom ? &m_zoomPending : nm->iSubItem == kDelete ? &m_deletePending : nullptr;
    if (!guard)
        return;
    // One click, one zoom or deletion over all chosen rows: later rows of the batch are refused.
    if (*guard)
        *result = 1;
    else
        *guard = true;
}

void CDlgTrappedVolumesResults::OnItemChanged(NMHDR* header, LRESULT* result)
{
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(header);
    *result = 0;
    const int r = nm->iItem;
    bool zoomed = false;
    if (nm->uChanged & LVIF_IMAGE) {
        std::vector<int> rows = SelectedRows();
        // A click outside the choice moves the choice there: with rows 2 and 4 chosen, clicking
        // row 7 acts on 7 alone, while clicking row 4 acts on both.
        if (std::find(rows.begin(), rows.end(), r) == rows.end()) {
            m_list.SelectSingleItem(r);
            rows.assign(1, r);
        }
        switch (nm->iSubItem) {
        case kShown:
            if (const MCtrlReportCell* cell = m_list.GET_CELL(r, kShown))
                for (TrappedVolumeItem* item : ItemsOfRows({r}))
                    item->SetVisible(cell->GetFlag());
            CorvanCore::RedrawAllViews();
            break;
        case kZoom: {
            m_zoomPending = false;
            const std::vector<TrappedVolumeItem*> items = ItemsOfRows(rows);
            if (const FrameHelpers& frame = GetFrameHelpers(); frame.zoomToItems)
                frame.zoomToItems(std::vector<CorvanCore::IDataItem*>(items.begin(), items.end()));
            // Keeps autozoom below from zooming a second time for the same notification.
            zoomed = true;
            break;
        }
        case kDelete: {
            m_deletePending = false;
            CorvanCore::Database* database = ApplicationDatabase();
            // From the last row up, so the remaining indexes stay valid: of rows 2 and 5, 5 goes
            // first and 2 still means the same row.
            for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
                MCtrlReportRow* row = m_list.GET_ROW(*it);
                auto* item = row ? static_cast<TrappedVolumeItem*>(row->GET_DATA()) : nullptr;
                // Cleared before the item leaves the database, so a handler that runs in between
                // finds no item in this row and passes over it.
                if (row)
                    row->SET_DATA(nullptr);
                if (item && database)
                    database->DetachItem(item, false);
                m_list.DeleteItem(*it);
            }
            ShowCount();
            CorvanCore::RedrawAllViews();
            // The row of this notification is gone, so the selection part below must not run for
            // it.
            return;
        }
        default:
            break;
        }
    }
    // Only a flip of the selected bit counts; a mere move of the focus changes neither highlight
    // nor isolation.
    if ((nm->uChanged & LVIF_STATE) && ((nm->uNewState ^ nm->uOldState) & LVIS_SELECTED)) {
        const std::vector<TrappedVolumeItem*> items = ItemsOfRows(SelectedRows());
        m_controller->HighlightItems(items);
        const FrameHelpers& frame = GetFrameHelpers();
        if (autozoom && !zoomed && frame.zoomToItems)
            frame.zoomToItems(std::vector<CorvanCore::IDataItem*>(items.begin(), items.end()));
        if (isolate) {
            m_controller->IsolateItems(items);
            RefreshShownChecks();
        }
    }
}

void CDlgTrappedVolumesResults::OnIsolate()
{
    // Brings the check boxes into the fields first; without it the test below would see the old
    // state.
    UpdateData(TRUE);
    if (isolate)
        m_controller->IsolateItems(ItemsOfRows(SelectedRows()));
    else
        m_controller->ShowAllItems();
    RefreshShownChecks();
}

void CDlgTrappedVolumesResults::OnAutozoom()
{
    UpdateData(TRUE);
    const FrameHelpers& frame = GetFrameHelpers();
    // Switching on zooms to the current choice at once; switching off leaves the view as it is.
    if (autozoom && frame.zoomToItems) {
        const std::vector<TrappedVolumeItem*> items = ItemsOfRows(SelectedRows());
        frame.zoomToItems(std::vector<CorvanCore::IDataItem*>(items.begin(), items.end()));
    }
}

// The position is read from the slider itself, so the message's arguments are not needed.
void CDlgTrappedVolumesResults::OnHScroll(UINT, UINT, CScrollBar*)
{
    ApplyTransparency();
}

void CDlgTrappedVolumesResults::OnDestroy()
{
    // The controller lives on until PostNcDestroy, so its links to the window go first; otherwise
    // a late notification would refill a list that is being destroyed.
    m_controller->resultsChanged = nullptr;
    m_controller->resultsCleared = nullptr;
    m_controller->transparencyModeChanged = nullptr;
    SaveSettings();
    CDialogCorvan::OnDestroy();
}

// The last call the window gets, so the object can go. It must therefore have been made with new,
// as Open does.
void CDlgTrappedVolumesResults::PostNcDestroy()
{
    delete this;
}
