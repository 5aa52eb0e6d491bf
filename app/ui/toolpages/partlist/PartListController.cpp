/*
 * Keeps the one set of rows that the attached part lists show and carries out the changes made on
 * them. Rebuild collects items from the sources for the active data set into m_rows and sorts
 * them, and SyncAllLists makes the lists follow, so a row number means the same in each list. The
 * methods that change a row look it up, call its source and refresh the touched columns, which may
 * sort again. Rows hold raw pointers, so methods that act on them call DropStaleRows first in case
 * the database has gone.
 */
#include "ui/toolpages/partlist/PartListController.h"

#include <algorithm>
#include <cwctype>
#include <functional>
#include <optional>
#include <set>
#include <string_view>

#include "document/DocumentHooks.h"
#include "document/legacy/model/LegacyPreferences.h"
#include "common/MColor.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "model/scene/core/OperationContract.h"
#include "model/scene/core/Application.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCleanupOperations.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/operations/undo/UndoableAction.h"
#include "platform/win/Format.h"
#include "render/RenderFactory.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "ui/toolpages/PageNotifications.h"
#include "ui/controlkit/dialogs/QuestionDialogs.h"
#include "ui/toolpages/partlist/PartListEvents.h"
#include "ui/toolpages/partlist/RenameWithDialog.h"

namespace {

using Row = PartListController::Row;

// One UTF-16 order key per character after case folding: a character beyond U+FFFF sorts
// by its surrogate pair, so before U+E000..U+FFFF.
uint32_t Utf16Key(wchar_t c)
{
    // Folds case, then puts a UTF-16 unit in the high half: A gives 0x00610000. U+1F600 becomes
    // the pair D83D DE00, key 0xD83DDE00, which is below 0xE0000000 for U+E000. The second branch
    // needs a wchar_t wider than 16 bits.
    const uint32_t u = uint32_t(std::towlower(wint_t(c)));
    if (u <= 0xFFFF)
        return u << 16;
    const uint32_t v = u - 0x10000;
    return ((0xD800 + (v >> 10)) << 16) | (0xDC00 + (v & 0x3FF));
}

// Without regard to case, by UTF-16 units, never by locale.
bool GreaterNoCase(std::wstring_view a, std::wstring_view b)
{
    // Strict, as sorting requires: equal names give false both ways, and with a common prefix the
    // longer is greater. Digits compare as characters, so part2 is greater than Part10.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const uint32_t x = Utf16Key(a[i]), y = Utf16Key(b[i]);
        if (x != y)
            return x > y;
    }
    return a.size() > b.size();
}

float Luminance(const MMaterial& m)
{
    float r, g, b, a;
    m.GetDiffuse(r, g, b, a);
    return 0.3f * r + 0.59f * g + 0.11f * b;
}

using Less = std::function<bool(const Row&, const Row&)>;

// The result is true when a goes before b; with greater set, the larger value goes first. Equal
// values give false either way, which stable_sort needs.
template <class Value>
Less Before(Value (PartListSource::*get)(PartListSource::Item*), bool greater)
{
    return [get, greater](const Row& a, const Row& b) {
        const auto x = (a.source->*get)(a.item), y = (b.source->*get)(b.item);
        return greater ? y < x : x < y;
    };
}

// A flag first when `first` is the value that leads.
Less FlagFirst(bool (PartListSource::*get)(PartListSource::Item*), bool first)
{
    return [get, first](const Row& a, const Row& b) {
        return (a.source->*get)(a.item) == first && (b.source->*get)(b.item) != first;
    };
}

// The function returned says which row comes first in a forward sort. Directions differ by column:
// triangle and point counts run from large to small, copy counts and wireframe angles from small
// to large. An empty function, as for the row number 0x1, means the column gives no order.
Less ComparisonOf(uint32_t column)
{
    using S = PartListSource;
    switch (column) {
    case 0x2: return FlagFirst(&S::IsSelected, true);
    case 0x4: return FlagFirst(&S::IsVisible, true);
    case 0x8: return Before(&S::GetShadingMode, true);
    case 0x10:
        return [](const Row& a, const Row& b) {
            return Luminance(a.source->GetMaterial(a.item)) < Luminance(b.source->GetMaterial(b.item));
        };
    case 0x20: return FlagFirst(&S::IsTransparent, true);
    case 0x40: return Before(&S::GetMemoryState, false);
    case 0x80:
        return [](const Row& a, const Row& b) {
            return GreaterNoCase(a.source->GetName(a.item), b.source->GetName(b.item));
        };
    case 0x100:
        return [](const Row& a, const Row& b) {
            return GreaterNoCase(a.source->GetMainPartName(a.item), b.source->GetMainPartName(b.item));
        };
    case 0x400: return Before(&S::GetSurfaceArea, true);
    case 0x800: return Before(&S::GetVolume, true);
    case 0x1000: return Before(&S::GetPlacementVolume, true);
    case 0x2000: return Before(&S::GetTriangleCount, true);
    case 0x4000: return Before(&S::GetPointCount, true);
    case 0x8000: return Before(&S::GetVisibleTriangleCount, true);
    case 0x10000: return Before(&S::GetBadEdgeCount, true);
    case 0x20000: return Before(&S::GetBadContourCount, true);
    case 0x40000: return Before(&S::GetShellCount, true);
    case 0x80000: return FlagFirst(&S::IsSavedToOriginalFile, true);
    case 0x100000: return Before(&S::GetWireframeAngle, false);
    case 0x200000: return Before(&S::GetCopyCount, false);
    case 0x400000: return FlagFirst(&S::IsSupport, false);
    case 0x800000: return FlagFirst(&S::IsSolid, false);
    default: return {};
    }
}

// A colour as the log shows it: alpha, blue, green, red from high to low byte.
uint32_t PackAbgr(float r, float g, float b, float a)
{
    // Opaque red, (1, 0, 0, 1), packs to 0xFF0000FF; fractions are cut off, so 0.5 becomes 0x7F.
    const auto channel = [](float v) { return uint32_t(int32_t(v * 255.0f)) & 0xFF; };
    return channel(a) << 24 | channel(b) << 16 | channel(g) << 8 | channel(r);
}

// Owns the single controller. Once ReleasePartListController empties it, pointers taken earlier
// dangle, which is why a list detaching itself asks FindPartListController instead of using its
// stored one.
std::unique_ptr<PartListController>& Holder()
{
    static std::unique_ptr<PartListController> controller;
    return controller;
}

} // namespace

PartListController::PartListController(CorvanCore::Database* database) : m_database(nullptr)
{
    BindDatabase(database);
}

// Takes a database only when none is live; a call with null, or with another database while one is
// bound, changes nothing. The rows stay empty until the next rebuild.
void PartListController::BindDatabase(CorvanCore::Database* database)
{
    if (GetDatabase() || !database)
        return;
    m_rows.clear();
    m_pendingMaterials.clear();
    m_clearing = false;
    m_database = database;
    SetEnabled(true);
    database->AddListener(this);
}

// m_database is not reset when the database goes, so the other methods ask here instead of reading
// the member.
CorvanCore::Database* PartListController::GetDatabase() const
{
    // A database that went took this listener off its list.
    return m_database && IsListeningTo(m_database) ? m_database : nullptr;
}

const std::vector<PartListController::Row>& PartListController::GetRows() const
{
    static const std::vector<Row> none;
    return GetDatabase() ? m_rows : none;
}

// Both containers hold raw pointers to items, which must not be followed once the database is
// gone.
void PartListController::DropStaleRows()
{
    if (!GetDatabase()) {
        m_rows.clear();
        m_pendingMaterials.clear();
    }
}

// The flag makes a call that arrives from inside Rebuild or SyncAllLists return at once, so m_rows
// is not cleared while it is being walked.
void PartListController::RebuildAndSync()
{
    if (m_rebuilding)
        return;
    m_rebuilding = true;
    Rebuild();
    SyncAllLists();
    m_rebuilding = false;
}

void PartListController::AddSource(const std::shared_ptr<PartListSource>& source)
{
    m_sources.push_back(source);
    RebuildAndSync();
}

void PartListController::RemoveSource(const std::shared_ptr<PartListSource>& source)
{
    const auto it = std::find(m_sources.begin(), m_sources.end(), source);
    if (it != m_sources.end())
        m_sources.erase(it);
    // The old rows still hold raw pointers to the removed source until Rebuild clears them, so it
    // follows directly.
    RebuildAndSync();
}

// A list attached twice is entered once. The pointer is not owned, so the list has to detach
// before it is destroyed.
void PartListController::AttachList(IPartListView* list)
{
    if (std::find(m_lists.begin(), m_lists.end(), list) == m_lists.end())
        m_lists.push_back(list);
}

void PartListController::DetachList(IPartListView* list) { std::erase(m_lists, list); }

void PartListController::OnNotify(INotification* notification)
{
    if (dynamic_cast<CorvanCore::Notifications::ClearingDatabase*>(notification)) {
        // Until a data set is activated again, Rebuild collects nothing, so it cannot bring back
        // rows for items that are being cleared.
        m_clearing = true;
        m_rows.clear();
        m_pendingMaterials.clear();
        for (IPartListView* list : m_lists)
            list->SyncRows();
    } else if (dynamic_cast<CorvanCore::Notifications::DataSetActivated*>(notification)) {
        m_clearing = false;
    }
}

// Collects in source order, brings the items' state up to date, then sorts. All lists share
// m_rows, so with several lists each sorts in turn: the last one decides the order, and the
// earlier ones show just in ties.
void PartListController::Rebuild()
{
    m_rows.clear();
    CorvanCore::Database* database = GetDatabase();
    const CorvanCore::DataSet* set = database && !m_clearing ? database->GetActiveDataSet() : nullptr;
    if (set) {
        std::vector<PartListSource::Item*> items;
        for (const auto& source : m_sources) {
            items.clear();
            source->CollectRows(items, set);
            for (PartListSource::Item* item : items)
                m_rows.push_back({item, source.get()});
        }
    }
    for (const Row& row : m_rows)
        row.source->UpdateItemState(row.item);
    for (IPartListView* list : m_lists)
        ResortList(list);
}

void PartListController::ResortList(IPartListView* list)
{
    // The software renderer draws nothing transparent, so that column cannot order rows.
    if (list->GetSortColumn() == PartListColumn::kTransparent && IsSoftwareRenderBackEnd()) {
        list->SetSortColumn(PartListColumn::kName);
        list->UpdateSortIndicator();
    }
    SortBy(list->IsSortForward(), list->GetSortColumn());
    // A sole row is selected automatically, unless it is a part with sub-part data.
    if (m_rows.size() != 1)
        return;
    const Row& only = m_rows.front();
    const auto* part = dynamic_cast<CorvanCore::Part*>(only.item);
    if (part && part->HasSubPartData())
        return;
    if (only.source->SetSelected(only.item, true))
        DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}

void PartListController::OnUnitsChanged()
{
    Rebuild();
    SyncAllLists();
    RefreshAll(PartListColumn::kAreasAndVolumes);
}

void PartListController::SyncAllLists()
{
    DropStaleRows();
    for (IPartListView* list : m_lists)
        list->SyncRows();
}

// Both row numbers are inclusive. The cells are refreshed in every list before a sort starts,
// because SortList moves the rows and first and last would then point elsewhere.
void PartListController::RefreshRows(int first, int last, uint32_t columns)
{
    DropStaleRows();
    for (IPartListView* list : m_lists)
        list->RefreshCells(first, last, columns);
    // Walks a copy, so that m_lists may change while a sort calls into the lists.
    for (IPartListView* list : std::vector<IPartListView*>(m_lists))
        if (list->GetSortColumn() & columns)
            SortList(list);
}

void PartListController::RefreshAll(uint32_t columns)
{
    if (!m_rows.empty())
        RefreshRows(0, int(m_rows.size()) - 1, columns);
}

// A second click on the sorted column reverses the direction; another column takes over the
// current direction. The notification goes out even when SortList had nothing to do.
void PartListController::OnHeaderClick(uint32_t column, IPartListView* list)
{
    if (list->GetSortColumn() == column)
        list->SetSortForward(!list->IsSortForward());
    else
        list->SetSortColumn(column);
    list->UpdateSortIndicator();
    SortList(list);
    NotifyPartListSorted();
}

bool PartListController::SortList(IPartListView* list)
{
    DropStaleRows();
    // Row numbers in use during this list's mouse click must not shift, so no sort happens then;
    // below two rows there is nothing to order.
    if (list->IsInMouseClick() || m_rows.size() < 2)
        return false;
    const std::vector<int> order = SortOrder(list->IsSortForward(), list->GetSortColumn());
    // Turns the mapping round: order[j] is the old row now at j, newIndex[i] the new place of old
    // row i. For order {2, 0, 1}, newIndex is {1, 2, 0}.
    std::vector<int> newIndex(order.size());
    for (size_t j = 0; j < order.size(); ++j)
        newIndex[size_t(order[j])] = int(j);
    for (IPartListView* each : std::vector<IPartListView*>(m_lists))
        each->ApplyRowOrder(newIndex);
    return true;
}

void PartListController::SortBy(bool forward, uint32_t column)
{
    DropStaleRows();
    SortOrder(forward, column);
}

std::vector<int> PartListController::SortOrder(bool forward, uint32_t column)
{
    std::vector<int> order(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    const Less less = ComparisonOf(column);
    if (!less)
        return order;
    const auto byRow = [&](int a, int b) { return less(m_rows[size_t(a)], m_rows[size_t(b)]); };
    // Sorting through reverse iterators turns the order round yet leaves equal rows in their
    // present sequence. If A and B are equal and C goes before them, forward gives C, A, B and
    // backward A, B, C.
    if (forward)
        std::stable_sort(order.begin(), order.end(), byRow);
    else
        std::stable_sort(order.rbegin(), order.rend(), byRow);
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (int i : order)
        sorted.push_back(m_rows[size_t(i)]);
    m_rows = std::move(sorted);
    return order;
}

namespace {

// The list control may still show rows after the database went, until the next sync: a click on
// one of them finds no row here and changes nothing. A copy: changing the row's item may
// rebuild the rows (a hidden part shown again is a notification the list rebuilds on), which
// would leave a pointer into them dangling.
std::optional<PartListController::Row> LiveRow(const std::vector<PartListController::Row>& rows, int row)
{
    if (row >= 0 && size_t(row) < rows.size())
        return rows[size_t(row)];
    return std::nullopt;
}

} // namespace

// Ticking a row also shows it; unticking leaves visibility alone. The shading column is marked
// along with the visible one because its picture changes when a row is hidden or shown. When the
// source reports no change, nothing is refreshed and the result is false.
bool PartListController::SetRowSelectedByCheck(int row, bool checked)
{
    DropStaleRows();
    const std::optional<Row> r = LiveRow(m_rows, row);
    if (!r)
        return false;
    // The step must see the state before the change to undo it.
    CorvanCore::UndoableActionScope action(kSelectionKind);
    uint32_t marks = 0;
    if (checked && r->source->SetVisible(r->item, true))
        marks |= PartListColumn::kVisible | PartListColumn::kShading;
    if (r->source->SetSelected(r->item, checked))
        marks |= PartListColumn::kSelected;
    if (!marks)
        return false;
    RefreshRows(row, row, marks);
    return true;
}

bool PartListController::SetRowVisible(int row, bool visible)
{
    DropStaleRows();
    const std::optional<Row> r = LiveRow(m_rows, row);
    if (!r)
        return false;
    CorvanCore::UndoableActionScope action(kVisibilityKind);
    uint32_t marks = 0;
    if (r->source->SetVisible(r->item, visible))
        marks |= PartListColumn::kVisibilityColumns;
    // Hiding refreshes the selection column whatever SetVisible reported, so the result is then
    // true for a row that exists.
    if (!visible)
        marks |= PartListColumn::kSelected;
    if (marks)
        RefreshRows(row, row, marks);
    return marks != 0;
}

bool PartListController::SetRowShading(int row, int mode)
{
    DropStaleRows();
    const std::optional<Row> r = LiveRow(m_rows, row);
    if (!r)
        return false;
    CorvanCore::UndoableActionScope action(kVisibilityKind);
    // Choosing a mode for a hidden row shows it. Both calls run, as |= does not short-circuit.
    bool changed = r->source->SetVisible(r->item, true);
    changed |= r->source->SetShadingMode(r->item, mode);
    if (changed)
        RefreshRows(row, row, PartListColumn::kVisibilityColumns);
    return changed;
}

namespace {

// Reads the row at the time of each check: the rows may be rebuilt while the dialog is up.
class RowNameValidator : public IRenameValidator {
public:
    RowNameValidator(PartListController& controller, int row) : m_controller(controller), m_row(row) {}
    bool IsValidName(const std::wstring& name) override
    {
        const std::optional<PartListController::Row> r = LiveRow(m_controller.GetRows(), m_row);
        return r && r->source->IsNameValid(r->item, name);
    }

private:
    PartListController& m_controller;
    int m_row;
};

} // namespace

void PartListController::RenameRowWithDialog(int row)
{
    DropStaleRows();
    const std::optional<Row> r = LiveRow(m_rows, row);
    if (!r)
        return;
    RowNameValidator validator(*this, row);
    std::wstring name;
    const std::wstring current = r->source->GetName(r->item);
    // The row number is tested again because the rows may have been rebuilt while the dialog was
    // open; RenameRow then looks the row up afresh.
    if (AskNewName(current, validator, name) && size_t(row) < m_rows.size())
        RenameRow(name, row);
}

bool PartListController::RenameRow(const std::wstring& name, int row)
{
    DropStaleRows();
    const std::optional<Row> r = LiveRow(m_rows, row);
    if (!r)
        return false;
    if (!r->source->SetName(r->item, name))
        return false;
    RefreshRows(row, row, PartListColumn::kName);
    return true;
}

bool PartListController::SetRowMaterial(int row, const MMaterial& material)
{
    DropStaleRows();
    const std::optional<Row> r = LiveRow(m_rows, row);
    if (!r)
        return false;
    // Parts are queued, not changed: a later material for the same part replaces the earlier one,
    // and CommitPendingMaterials applies them together in one operation. False here means that
    // nothing has changed yet, not that the call failed.
    if (auto* part = dynamic_cast<CorvanCore::Part*>(r->item); part && dynamic_cast<PartListParts*>(r->source)) {
        m_pendingMaterials[part] = material;
        return false;
    }
    float c[4][4];
    material.GetAmbient(c[0][0], c[0][1], c[0][2], c[0][3]);
    material.GetDiffuse(c[1][0], c[1][1], c[1][2], c[1][3]);
    material.GetSpecular(c[2][0], c[2][1], c[2][2], c[2][3]);
    material.GetEmissive(c[3][0], c[3][1], c[3][2], c[3][3]);
    uint32_t packed[4];
    for (int k = 0; k < 4; ++k)
        packed[k] = PackAbgr(c[k][0], c[k][1], c[k][2], c[k][3]);
    const std::wstring name = r->source->GetName(r->item);
    CorvanCore::LogUtilities::LogParameters(hvn::win::FormatW(
        L"Applying material: ambient - %08X, diffuse - %08X, specular - %08X, shininess - %f, emissive - %08X to "
        L"the \"%s\" data item",
        packed[0], packed[1], packed[2], double(material.GetShininess()), packed[3], name.c_str()));
    if (!r->source->SetMaterial(r->item, material))
        return false;
    RefreshRows(row, row, PartListColumn::kColour);
    return true;
}

bool PartListController::CommitPendingMaterials()
{
    DropStaleRows();
    if (m_pendingMaterials.empty())
        return false;
    auto* operation = new OperationPartMaterial();
    operation->GetParameters().materials = std::move(m_pendingMaterials);
    // A moved-from container is valid but unspecified; clearing it makes sure that a later commit
    // cannot run the same materials again, even if this operation fails.
    m_pendingMaterials.clear();
    std::unique_ptr<CorvanCore::IOperation> owned(operation);
    return ExecuteOperation(owned);
}

bool PartListController::SelectAll()
{
    DropStaleRows();
    CorvanCore::UndoableActionScope action(kSelectionKind);
    CorvanCore::OperationFake::LogExtendedInfo(L"Select All Parts via button on part list");
    bool changed = false;
    {
        ProxyPause pause(GetDatabase());
        for (const Row& row : m_rows)
            changed |= row.source->SetSelected(row.item, true);
    }
    if (changed)
        RefreshAll(PartListColumn::kSelectionColumns);
    return changed;
}

bool PartListController::InvertSelection()
{
    DropStaleRows();
    CorvanCore::UndoableActionScope action(kSelectionKind);
    CorvanCore::OperationFake::LogExtendedInfo(L"Invert Selection via button on part list");
    bool changed = false;
    {
        ProxyPause pause(GetDatabase());
        // A group turns over once, through its first member in row order.
        std::set<const void*> groups;
        for (const Row& row : m_rows) {
            // With parts 1 and 2 in one group, only part 1 is turned over; for part 2, insert
            // reports the group as already known. The code relies on the source carrying the
            // change to the whole group.
            if (const auto* part = dynamic_cast<CorvanCore::Part*>(row.item); part && part->GetGroup())
                if (!groups.insert(part->GetGroup().get()).second)
                    continue;
            changed |= row.source->SetSelected(row.item, !row.source->IsSelected(row.item));
        }
    }
    if (changed)
        RefreshAll(PartListColumn::kSelectionColumns);
    return changed;
}

// Selected rows are left as they are, so a selected row that is hidden stays hidden.
bool PartListController::HideUnselected()
{
    DropStaleRows();
    CorvanCore::UndoableActionScope action(kVisibilityKind);
    bool changed = false;
    {
        ProxyPause pause(GetDatabase());
        for (const Row& row : m_rows)
            if (!row.source->IsSelected(row.item))
                changed |= row.source->SetVisible(row.item, false);
    }
    if (changed)
        RefreshAll(PartListColumn::kVisibilityColumns);
    return changed;
}

bool PartListController::ShowAll()
{
    DropStaleRows();
    CorvanCore::UndoableActionScope action(kVisibilityKind);
    bool changed = false;
    {
        ProxyPause pause(GetDatabase());
        for (const Row& row : m_rows)
            if (!row.source->IsVisible(row.item))
                changed |= row.source->SetVisible(row.item, true);
    }
    if (changed)
        RefreshAll(PartListColumn::kVisibilityColumns);
    return changed;
}

bool PartListController::AssignRandomColours()
{
    DropStaleRows();
    // The items are checked as a whole before the first change, so a refusal leaves every colour
    // as it was.
    std::vector<CorvanCore::IDataItem*> items;
    items.reserve(m_rows.size());
    for (const Row& row : m_rows)
        items.push_back(row.item);
    CorvanCore::OperationContract contract;
    CorvanCore::CreateOperationContract(contract);
    if (!CorvanCore::ValidateOperationContract(contract, items))
        return false;

    constexpr const wchar_t* kChapter = L"CorvanLite/Preferences_Kyvern";
    // These two preference colours are kept out of the draw below, so no row gets them by chance.
    const uint32_t glossy = ColorToColorref(Old::PreferenceColour(kChapter, L"color_sq_glossy"));
    const uint32_t matte = ColorToColorref(Old::PreferenceColour(kChapter, L"color_sq_matte"));
    CorvanCore::UndoableActionScope action(kColourKind);
    bool applied = false, visibleChanged = false;
    {
        ProxyPause pause(GetDatabase());
        for (const Row& row : m_rows) {
            MStlColor colour = 0;
            do {
                MakeRandomPartColor(colour);
                colour &= 0xFFFFFFu;
            } while (colour == glossy || colour == matte);
            MMaterial material;
            material.SetAmbient(0.5f, 0.5f, 0.5f, 1.0f);
            // Red is the low byte: 0x0080FF gives red 1.0, green 128/255, about 0.502, and blue 0.
            material.SetDiffuse(float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                                float((colour >> 16) & 0xFF) / 255.0f, 0.0f);
            material.SetSpecular(0.5f, 0.5f, 0.5f, 1.0f, 20.0f);
            material.SetEmissive(0.0f, 0.0f, 0.0f, 1.0f);
            if (row.source->SetMaterial(row.item, material)) {
                applied = true;
                // Kept apart from applied: recolouring hidden rows alone still refreshes the
                // lists, but the method returns false.
                visibleChanged |= row.source->IsVisible(row.item);
            }
        }
    }
    if (applied && !m_rows.empty()) {
        for (IPartListView* list : m_lists)
            list->RefreshCells(0, int(m_rows.size()) - 1, PartListColumn::kColour);
        for (IPartListView* list : std::vector<IPartListView*>(m_lists))
            if (list->GetSortColumn() == PartListColumn::kColour)
                SortList(list);
    }
    return visibleChanged;
}

// The first call creates the controller and gives it the parts as its source; later calls only
// offer the database, which BindDatabase takes when the former one is gone.
PartListController& GetPartListController(CorvanCore::Database* database)
{
    std::unique_ptr<PartListController>& controller = Holder();
    if (!controller) {
        controller = std::make_unique<PartListController>(database);
        controller->AddSource(CreatePartListParts());
    } else {
        controller->BindDatabase(database);
    }
    return *controller;
}

// Creates nothing: the result is null before the first GetPartListController and after the
// release.
PartListController* FindPartListController() { return Holder().get(); }

void ReleasePartListController() { Holder().reset(); }

// Appends to both vectors without clearing them. An index is the row number, not the part's
// position: with a part, another item and a part, the indices are 0 and 2.
void CollectPartsInPartListOrder(std::vector<CorvanCore::Part*>& parts, std::vector<int>& indices)
{
    PartListController& controller = GetPartListController(CorvanCore::Application::Instance()->GetDatabase());
    const auto& rows = controller.GetRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (auto* part = dynamic_cast<CorvanCore::Part*>(rows[i].item)) {
            parts.push_back(part);
            indices.push_back(int(i));
        }
}
