/*
 * Keeps one row list shared by the attached part list views, gathered from the sources for the
 * active data set. A change of sources runs RebuildAndSync: Rebuild refills the rows and sorts
 * them by each view's settings in turn, then SyncAllLists brings the views up to date. A header
 * click or a refresh of the sorted column goes through SortList instead, which reorders the rows
 * and hands the views an old-to-new index map. The bulk selection and visibility actions pause the
 * notification proxy, change the items, and refresh the affected columns if something changed.
 */
#include "ui/toolpages/PartListController.h"

#include <algorithm>
#include <cwctype>
#include <functional>
#include <set>
#include <string_view>

#include "document/DocumentHooks.h"
#include "model/scene/core/Application.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "ui/toolpages/PartListEvents.h"

namespace {

using Row = PartListController::Row;

// One UTF-16 order key per character after case folding: a character beyond U+FFFF sorts
// by its surrogate pair, so before U+E000..U+FFFF.
uint32_t Utf16Key(wchar_t c)
{
    const uint32_t u = uint32_t(std::towlower(wint_t(c)));
    if (u <= 0xFFFF)
        return u << 16;
    // For example, U+1F600 gives v = 0xF600, high unit 0xD83D and low unit 0xDE00, so its key
    // 0xD83DDE00 lies below the 0xE0000000 of U+E000.
    const uint32_t v = u - 0x10000;
    return ((0xD800 + (v >> 10)) << 16) | (0xDC00 + (v & 0x3FF));
}

// Without regard to case, by UTF-16 units, never by locale.
bool GreaterNoCase(std::wstring_view a, std::wstring_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const uint32_t x = Utf16Key(a[i]), y = Utf16Key(b[i]);
        if (x != y)
            return x > y;
    }
    // When the shorter name is a prefix of the other, the longer one is greater; equal names give
    // false both ways, as a sort comparison must.
    return a.size() > b.size();
}

// Weighted brightness of the diffuse colour, alpha left out: pure red (1, 0, 0) gives 0.3, pure
// green 0.59.
float Luminance(const MMaterial& m)
{
    float r, g, b, a;
    m.GetDiffuse(r, g, b, a);
    return 0.3f * r + 0.59f * g + 0.11f * b;
}

using Less = std::function<bool(const Row&, const Row&)>;

// Both directions use only < on the values; greater just swaps the operands, so equal values
// compare false either way and count as a tie.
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

// The forward order of a single column bit. Names run from Z to A when sorted forward, because the
// greater name goes first. A value that matches no case, a combination of bits included, gives an
// empty function, which SortOrder tests for before it sorts.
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

// Pauses the database's notification proxy for a bulk action when it is running, and
// resumes it on every way out.
class ProxyPause {
public:
    explicit ProxyPause(CorvanCore::Database* database)
        : m_proxy(database ? database->GetNotificationProxy() : nullptr)
    {
        // Null afterwards means there is nothing to resume: a proxy found switched off stays off
        // when this pause ends.
        if (m_proxy && m_proxy->IsEnabled())
            m_proxy->SetEnabled(false);
        else
            m_proxy = nullptr;
    }
    ~ProxyPause()
    {
        if (m_proxy)
            m_proxy->SetEnabled(true);
    }
    // A copy would resume the proxy when it is destroyed, while the first pause is still meant to
    // hold.
    ProxyPause(const ProxyPause&) = delete;
    ProxyPause& operator=(const ProxyPause&) = delete;

private:
    MNotifier* m_proxy;
};

std::unique_ptr<PartListController>& Holder()
{
    static std::unique_ptr<PartListController> controller;
    return controller;
}

} // namespace

PartListController::PartListController(CorvanCore::Database* database) : m_database(database) {}

void PartListController::RebuildAndSync()
{
    // A call that arrives while the rebuild is running, from a source or a view, is dropped and
    // not queued; otherwise it would clear m_rows under the loops of the outer call.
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
    // Rows hold bare source pointers, so those of the removed source must go at once; Rebuild
    // clears the rows before it calls into a source.
    RebuildAndSync();
}

void PartListController::AttachList(IPartListView* list)
{
    if (std::find(m_lists.begin(), m_lists.end(), list) == m_lists.end())
        m_lists.push_back(list);
}

// Views are held as bare pointers, so a view has to be detached before it is destroyed; detaching
// one that is not in the list does nothing.
void PartListController::DetachList(IPartListView* list) { std::erase(m_lists, list); }

void PartListController::Rebuild()
{
    m_rows.clear();
    const CorvanCore::DataSet* set = m_database ? m_database->GetActiveDataSet() : nullptr;
    // Without a database or an active data set the rows stay empty, and the views are still synced
    // to that by RebuildAndSync.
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
    // Every view sorts the same rows, so the last one with a sortable column decides the order;
    // the earlier views' columns only settle its ties.
    for (IPartListView* list : m_lists)
        ResortList(list);
}

// Sorts the rows without telling the views, which learn the order from SyncAllLists afterwards.
// When exactly one row is left it is also selected, unless it is a part with sub-part data, and
// the overlays are redrawn only if that changed the selection.
void PartListController::ResortList(IPartListView* list)
{
    SortBy(list->IsSortForward(), list->GetSortColumn());
    if (m_rows.size() != 1)
        return;
    const Row& only = m_rows.front();
    const auto* part = dynamic_cast<CorvanCore::Part*>(only.item);
    if (part && part->HasSubPartData())
        return;
    if (only.source->SetSelected(only.item, true))
        DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}

void PartListController::SyncAllLists()
{
    for (IPartListView* list : m_lists)
        list->SyncRows();
}

void PartListController::RefreshRows(int first, int last, uint32_t columns)
{
    for (IPartListView* list : m_lists)
        list->RefreshCells(first, last, columns);
    // Cells are refreshed first, then rows are sorted again for views whose sort column is among
    // the changed ones. The loop runs over a copy because sorting calls into the views, and a
    // change to m_lists there would invalidate its iterators.
    for (IPartListView* list : std::vector<IPartListView*>(m_lists))
        if (list->GetSortColumn() & columns)
            SortList(list);
}

void PartListController::RefreshAll(uint32_t columns)
{
    // The last index is inclusive, so an empty list has no valid range and must be skipped.
    if (!m_rows.empty())
        RefreshRows(0, int(m_rows.size()) - 1, columns);
}

// A click on the current sort column turns the direction round; a click on another column keeps
// the direction and changes the column only.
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
    // Rows must not move under a mouse click in progress; with fewer than two rows there is
    // nothing to reorder. Both cases return false.
    if (list->IsInMouseClick() || m_rows.size() < 2)
        return false;
    const std::vector<int> order = SortOrder(list->IsSortForward(), list->GetSortColumn());
    // SortOrder gives the old index at each new position, while the views need the inverse. An
    // order of {2, 0, 1} becomes newIndex {1, 2, 0}: old row 0 is now at 1.
    std::vector<int> newIndex(order.size());
    for (size_t j = 0; j < order.size(); ++j)
        newIndex[size_t(order[j])] = int(j);
    for (IPartListView* each : std::vector<IPartListView*>(m_lists))
        each->ApplyRowOrder(newIndex);
    return true;
}

void PartListController::SortBy(bool forward, uint32_t column) { SortOrder(forward, column); }

// Sorts m_rows and returns, for each new position, the row's old index. A column without a
// comparison leaves the rows alone and returns the identity order.
std::vector<int> PartListController::SortOrder(bool forward, uint32_t column)
{
    std::vector<int> order(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    const Less less = ComparisonOf(column);
    if (!less)
        return order;
    const auto byRow = [&](int a, int b) { return less(m_rows[size_t(a)], m_rows[size_t(b)]); };
    // Sorting backward through reverse iterators turns the order round but keeps ties as they
    // stood: values 1, 1, 2 in rows A, B, C sort backward to C, A, B. Reversing a forward result
    // would give C, B, A instead.
    if (forward)
        std::stable_sort(order.begin(), order.end(), byRow);
    else
        std::stable_sort(order.rbegin(), order.rend(), byRow);
    // The order refers to positions in the old m_rows, so the rows are gathered in a second vector
    // before they replace it.
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (int i : order)
        sorted.push_back(m_rows[size_t(i)]);
    m_rows = std::move(sorted);
    return order;
}

bool PartListController::SelectAll()
{
    CorvanCore::UndoableActionScope action(kSelectionKind);
    CorvanCore::OperationFake::LogExtendedInfo(L"Select All Parts via button on part list");
    bool changed = false;
    {
        ProxyPause pause(m_database);
        // The |= calls SetSelected on every row; a short-circuiting || would stop after the first
        // change.
        for (const Row& row : m_rows)
            changed |= row.source->SetSelected(row.item, true);
    }
    // The inner block has ended, so the proxy is running again before the views refresh and
    // perhaps sort.
    if (changed)
        RefreshAll(PartListColumn::kSelectionColumns);
    return changed;
}

bool PartListController::InvertSelection()
{
    CorvanCore::UndoableActionScope action(kSelectionKind);
    CorvanCore::OperationFake::LogExtendedInfo(L"Invert Selection via button on part list");
    bool changed = false;
    {
        ProxyPause pause(m_database);
        // A group turns over once, through its first member in row order.
        std::set<const void*> groups;
        for (const Row& row : m_rows) {
            // Later members of a group are skipped, since they could read the state the first
            // member has just set and turn it back. Items that are not parts, and parts without a
            // group, are each inverted on their own.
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

bool PartListController::HideUnselected()
{
    CorvanCore::UndoableActionScope action(kVisibilityKind);
    bool changed = false;
    {
        ProxyPause pause(m_database);
        // Selected rows are left as they are, so one that is already hidden does not become
        // visible here.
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
    CorvanCore::UndoableActionScope action(kVisibilityKind);
    bool changed = false;
    {
        ProxyPause pause(m_database);
        for (const Row& row : m_rows)
            if (!row.source->IsVisible(row.item))
                changed |= row.source->SetVisible(row.item, true);
    }
    if (changed)
        RefreshAll(PartListColumn::kVisibilityColumns);
    return changed;
}

// The database counts only on the call that creates the controller; later calls return the same
// one and ignore the argument until ReleasePartListController. The holder is filled before
// AddSource, so a nested call during the first rebuild finds the controller and does not create a
// second.
PartListController& GetPartListController(CorvanCore::Database* database)
{
    std::unique_ptr<PartListController>& controller = Holder();
    if (!controller) {
        controller = std::make_unique<PartListController>(database);
        controller->AddSource(CreatePartListParts());
    }
    return *controller;
}

// References obtained earlier dangle after this. The next request creates a new controller, to
// which the views must be attached again.
void ReleasePartListController() { Holder().reset(); }

// Appends to both vectors without clearing them, keeping them parallel. Indices are row positions,
// not part counts: for rows part, other item, part they are 0 and 2.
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
