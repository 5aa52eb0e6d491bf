/*
 * Keeps three things in step as the scene model changes: the item lists of the data sets, the
 * registry that owns the objects, and the active data set. Adding registers an object; removing
 * marks it in the registry, which keeps it for undo, and takes it out of its list. Restoring an
 * undo state looks up stored references in that same registry, so only objects it still holds can
 * come back. The proxy gathers change bits until SendOperationCompleted reports them.
 */
#include "model/scene/database/Database.h"
#include "model/scene/core/TreeItems.h"

#include <algorithm>

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"

namespace CorvanCore {

namespace {
IPlatformHistoryRecorder* g_historyRecorder = nullptr;
} // namespace

void SetPlatformHistoryRecorder(IPlatformHistoryRecorder* recorder)
{
    g_historyRecorder = recorder;
}

IPlatformHistoryRecorder* GetPlatformHistoryRecorder()
{
    return g_historyRecorder;
}

// ---- construction ----

Database::Database() : m_registry(std::make_unique<UndoPersistItems>())
{
    m_proxy = std::make_unique<NotificationProxyImpl>(this);
    m_main = m_active = MakeMainDataSet();
    // Enabled last, so the registration of the main data set above reaches no listener.
    SetEnabled(true);
}

Database::~Database()
{
    UILayer::NotifyTreeObjectDestroyed(this);
    SetEnabled(false);
    // The registry deletes the objects it owns, so the pointers to them are cleared first. The
    // proxy goes last, and its destructor still needs the database's notifier to remove itself as
    // a listener.
    m_main = m_active = nullptr;
    m_dataSets.clear();
    m_registry.reset();
    m_proxy.reset();
}

DataSet* Database::MakeMainDataSet()
{
    auto set = std::make_unique<DataSet>();
    set->m_database = this;
    DataSet* raw = set.release();
    m_registry->Register(raw);
    return raw;
}

Database::NotificationProxy* Database::GetNotificationProxy() const
{
    return m_proxy.get();
}

// ---- structure ----

void Database::Clear()
{
    // Sent before the mute and before anything is deleted, so listeners can still let go of the
    // old objects.
    Notifications::ClearingDatabase clearing;
    Notify(&clearing);
    {
        ScopedNotificationSuspend mute(*this);
        ClearProperties();
        m_main = m_active = nullptr;
        m_dataSets.clear();
        // The new registry is in place before the old one deletes its objects, so code that asks
        // for the registry meanwhile gets the new one.
        std::unique_ptr<UndoPersistItems> old = std::move(m_registry);
        m_registry = std::make_unique<UndoPersistItems>();
        old.reset();
        m_main = MakeMainDataSet();
    }
    if (m_active != m_main) {
        m_active = m_main;
        Notifications::DataSetActivated activated;
        Notify(&activated);
    }
}

void Database::AddDataSet(DataSet* set)
{
    if (!set)
        return;
    m_dataSets.push_back(set);
    set->m_database = this;
    m_registry->Register(set);
}

void Database::ActivateDataSet(DataSet* set)
{
    if (set == m_active)
        return;
    m_active = set;
    Notifications::DataSetActivated activated;
    Notify(&activated);
}

// Recurses at most once, as the virtual copy goes to m_main and takes the merging branch. Moving a
// part of mesh M to a platform when no main part shows M first puts a copy into the main data set,
// merging M's points, then the part into the platform.
void Database::MoveItemToDataSet(DataSet* target, IDataItem* item, bool recordHistory)
{
    if (!target || !item || item->GetDataSet() == target)
        return;
    Part* part = dynamic_cast<Part*>(item);
    if (part && target == m_main) {
        if (MStlBase* mesh = part->GetStl())
            mesh->MergeCoincidentPoints();
    } else if (part && !FindMainPart(part, this)) {
        // A platform part stands on a main part of its mesh.
        MoveItemToDataSet(m_main, part->CreateVirtualCopy(), true);
    }
    m_registry->Register(item);
    target->AddItem(item);
    if (part && recordHistory && g_historyRecorder)
        g_historyRecorder->RecordPartAddedToPlatform(*target, *part);
}

void Database::RemoveItem(IUndoPersist* object, bool recordHistory)
{
    if (!object)
        return;
    m_registry->MarkRemoved(object);
    auto* item = dynamic_cast<IDataItem*>(object);
    if (item && item->GetDataSet())
        item->GetDataSet()->RemoveItem(item, recordHistory);
    if (auto* part = dynamic_cast<Part*>(object)) {
        // Asked after the part was taken out of its list, so this branch depends on the part still
        // naming the set it came from.
        if (part->GetDataSet() == m_main) {
            // The platforms lose their copies of a main part.
            std::vector<Part*> copies;
            part->GetOtherVirtualCopies(copies);
            for (Part* copy : copies)
                if (copy->GetDataSet()) {
                    m_registry->MarkRemoved(copy);
                    copy->GetDataSet()->RemoveItem(copy, true);
                }
        } else if (part->CountOtherVirtualCopies() == 1) {
            // The last platform copy takes the main part with it; without one in the main
            // data set there is nothing more to remove.
            Part* main = FindMainPart(part, this);
            // With a main part and platform copies A and B, removing A counts two others and the
            // main part stays; with A alone the count is one and the main part follows. IsLive
            // keeps a main part from being removed twice.
            if (main && main != part && m_registry->IsLive(main))
                RemoveItem(main, true);
        }
    }
    if (auto* set = dynamic_cast<DataSet*>(object)) {
        // The switch to the main data set comes before the items are removed, so the notified
        // listeners still find the old set filled and listed.
        if (set == m_active && set != m_main) {
            m_active = m_main;
            Notifications::DataSetActivated activated;
            Notify(&activated);
        }
        // A copy: the removals take the entries out of the set's own list.
        const std::vector<IDataItem*> items = set->GetItems();
        RemoveItems(items, true);
        std::erase(m_dataSets, set);
    }
}

void Database::DetachItem(IDataItem* item, bool recordHistory)
{
    if (!item)
        return;
    // Items excluded from undo only leave their list here; others take the full removal unless
    // they have been through it. Release comes last and ends the item's life, so the pointer must
    // not be used afterwards.
    if (item->IsExcludedFromUndo()) {
        if (item->GetDataSet())
            item->GetDataSet()->RemoveItem(item, true);
    } else if (!m_registry->IsRemoved(item)) {
        RemoveItem(item, recordHistory);
    }
    m_registry->Release(item);
}

void Database::DeleteUndoPersist(IUndoPersist* object)
{
    if (auto* item = dynamic_cast<IDataItem*>(object))
        DetachItem(item, true);
    else
        m_registry->Release(object);
}

void Database::RemoveItems(const std::vector<IDataItem*>& items, bool recordHistory)
{
    // Forty items from two data sets plus two parts make two batch removals, then two calls of
    // RemoveItem.
    std::vector<IDataItem*> whole;
    std::vector<std::pair<DataSet*, std::vector<IDataItem*>>> bySet;
    for (IDataItem* item : items) {
        if (!item)
            continue;
        if (dynamic_cast<Part*>(item)) {
            whole.push_back(item);
            continue;
        }
        m_registry->MarkRemoved(item);
        DataSet* set = item->GetDataSet();
        if (!set)
            continue;
        // Batches come from one data set or a few: a short search beats a map.
        auto group = std::find_if(bySet.begin(), bySet.end(), [set](const auto& g) { return g.first == set; });
        if (group == bySet.end())
            group = bySet.insert(bySet.end(), {set, {}});
        group->second.push_back(item);
    }
    for (auto& [set, batch] : bySet)
        set->RemoveItems(batch, recordHistory);
    for (IDataItem* item : whole)
        RemoveItem(item, recordHistory);
}

bool Database::ContainsDataSet(const DataSet* set) const
{
    return set && (set == m_main || std::find(m_dataSets.begin(), m_dataSets.end(), set) != m_dataSets.end());
}

void Database::GetAllItems(std::vector<IDataItem*>& out) const
{
    out.clear();
    UndoPersistSet all = m_registry->GetLive();
    all.insert(m_registry->GetRemoved().begin(), m_registry->GetRemoved().end());
    for (IUndoPersist* o : all)
        if (auto* item = dynamic_cast<IDataItem*>(o))
            out.push_back(item);
}

void Database::GetItemSets(UndoPersistSet* live, UndoPersistSet* removed) const
{
    m_registry->GetSets(live, removed);
}

Part* Database::FindMainPartByMesh(const MStlBase* mesh, const Database* database)
{
    // Without a mesh there is no main part: parts that have none would otherwise match each other
    // by their null pointers.
    if (!mesh || !database || !database->m_main)
        return nullptr;
    for (Part* p : DataSetQuery<Part>(database->m_main))
        if (p->GetStl() == mesh)
            return p;
    return nullptr;
}

Part* Database::FindMainPart(const Part* part, const Database* database)
{
    return part ? FindMainPartByMesh(part->GetStl(), database) : nullptr;
}

// ---- the structure record ----

void Database::WriteItemList(UndoStreamOut& stream, const DataSet& set) const
{
    // Filtered into a list first because the count precedes the references: of five items with one
    // excluded from undo, 4 is written and then four references.
    std::vector<IDataItem*> items;
    for (IDataItem* i : set.GetItems())
        if (i && !i->IsExcludedFromUndo())
            items.push_back(i);
    stream.WriteDword(uint32_t(items.size()));
    for (IDataItem* i : items)
        stream.WriteReference(i);
}

bool Database::ReadItemList(UndoStreamIn& stream, DataSet* set)
{
    uint32_t count = 0;
    // The count is checked against the record, at four bytes a reference, before it sizes the
    // reserve, so a damaged count ends the read instead of asking for a huge allocation.
    if (!stream.ReadValue(count) || !stream.CanHold(count, 4))
        return false;
    std::vector<IDataItem*> items;
    items.reserve(count);
    for (uint32_t k = 0; k < count; ++k) {
        UndoReference r = 0;
        if (!stream.ReadDword(r))
            return false;
        // References the registry does not hold, or not to items, are left out.
        if (auto* item = dynamic_cast<IDataItem*>(m_registry->Find(r)))
            items.push_back(item);
    }
    // The entries of an unknown set are read all the same, so the stream stands at the next set.
    if (!set)
        return true;
    if (items != set->GetItems()) {
        set->ReplaceItems(std::move(items));
        Notifications::ObjectsChangedNotificationT<DataSet> changed(set);
        Notify(&changed);
    }
    return true;
}

// ReadUndoState takes the fields in exactly this order, so both must change together. The main
// data set is written without a reference, since its list goes back into the main data set of that
// moment.
bool Database::WriteUndoState(MFile* file) const
{
    UndoStreamOut stream(file);
    stream.WriteReference(m_active);
    WriteItemList(stream, *m_main);
    stream.WriteDword(uint32_t(m_dataSets.size()));
    for (const DataSet* set : m_dataSets) {
        stream.WriteReference(set);
        WriteItemList(stream, *set);
    }
    m_registry->WriteState(stream);
    return stream.IsOk();
}

bool Database::ReadUndoState(MFile* file)
{
    UndoStreamIn stream(file);
    UndoReference activeReference = 0;
    if (!stream.ReadDword(activeReference) || !ReadItemList(stream, m_main))
        return false;
    uint32_t count = 0;
    // Eight bytes is the least a set can take: its reference and an item count of 0.
    if (!stream.ReadValue(count) || !stream.CanHold(count, 8))
        return false;
    m_dataSets.clear();
    for (uint32_t k = 0; k < count; ++k) {
        UndoReference r = 0;
        if (!stream.ReadDword(r))
            return false;
        auto* set = dynamic_cast<DataSet*>(m_registry->Find(r));
        if (set == m_main)
            set = nullptr;
        if (set)
            m_dataSets.push_back(set);
        if (!ReadItemList(stream, set))
            return false;
    }
    if (!m_registry->ReadState(stream))
        return false;
    // Resolved after the list of data sets is rebuilt, because ContainsDataSet searches it; an
    // active set that did not come back gives way to the main one.
    auto* active = dynamic_cast<DataSet*>(m_registry->Find(activeReference));
    if (!active || !ContainsDataSet(active))
        active = m_main;
    if (active != m_active) {
        m_active = active;
        Notifications::DataSetActivated activated;
        Notify(&activated);
    }
    return true;
}

// ---- the proxy ----

NotificationProxyImpl::NotificationProxyImpl(Database* database) : m_database(database)
{
    m_database->AddListener(this);
    MListener::SetEnabled(true);
    NotificationProxy::SetEnabled(true);
}

NotificationProxyImpl::~NotificationProxyImpl()
{
    NotificationProxy::SetEnabled(false);
    MListener::SetEnabled(false);
    m_database->RemoveListener(this);
}

void NotificationProxyImpl::OnNotify(INotification* notification)
{
    m_changes |= Notifications::GetChangeBits(notification);
    if (NotificationProxy::IsEnabled())
        Notify(notification);
}

bool SendOperationCompleted(Database::NotificationProxy& proxy)
{
    const uint32_t changes = *proxy.GetChanges();
    if (changes == 0)
        return false;
    // Reset before sending, or the bits of changes that listeners make in response would be wiped
    // out. With bits 5 pending and a listener adding 2, this call sends 5 and the next one 2.
    proxy.ResetChanges();
    Notifications::OperationCompleted completed(changes);
    proxy.Notify(&completed);
    return true;
}

} // namespace CorvanCore
