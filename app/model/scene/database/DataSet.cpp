/*
 * Keeps a data set's item list, tells the database's listeners about changes to it, and saves and
 * loads the set's undo record. A list change edits the list first, then takes a new revision
 * stamp, and notifies last, so listeners already see the new list. Without a database the same
 * changes happen silently. The identity card is looked up through the property collection, and
 * both undo directions use that lookup.
 */
#include "model/scene/database/DataSet.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "kernel/mesh/tracking/MIDCardFileIO.h"
#include "model/projectmodel/Object.h"
#include "model/projectmodel/ObjectSax.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

namespace CorvanCore {

IDataItem::~IDataItem() = default;

DataSet::DataSet() : m_object(std::make_unique<HvnAM::Object>(true, true)) { Touch(); }

// Defined here because the header only forward-declares HvnAM::Object, and the unique_ptr needs
// the complete type to delete it.
DataSet::~DataSet() = default;

namespace {

// A part's leaving goes into the platform history; the database's listeners hear of it.
void AnnounceRemoved(DataSet& set, IDataItem* item, bool recordHistory)
{
    if (recordHistory)
        if (auto* part = dynamic_cast<Part*>(item))
            if (IPlatformHistoryRecorder* recorder = GetPlatformHistoryRecorder())
                recorder->RecordPartRemovedFromPlatform(set, *part);
    // The item is already out of the list here but must still be alive, since its pointer goes to
    // the listeners.
    if (Database* database = set.GetDatabase()) {
        Notifications::ObjectDeletedNotificationT<IDataItem> n(item);
        database->Notify(&n);
    }
}

} // namespace

Database* GetItemDatabase(const IDataItem* item)
{
    const DataSet* set = item ? item->GetDataSet() : nullptr;
    return set ? set->GetDatabase() : nullptr;
}

const std::wstring& DataSet::GetName() const
{
    return m_object->GetName();
}

void DataSet::SetName(const std::wstring& name)
{
    if (name == m_object->GetName())
        return;
    m_object->SetName(name);
    if (m_database) {
        Notifications::ChangeNotificationT<DataSet> n(this);
        m_database->Notify(&n);
    }
}

void DataSet::Touch()
{
    // One counter serves all data sets: if set A takes 1 and set B takes 2, the next change of A
    // gives 3. Stamps start at 1, so 0 can mean "nothing built yet".
    static std::atomic<uint64_t> stamps{0};
    m_revision = stamps.fetch_add(1, std::memory_order_relaxed) + 1;
}

void DataSet::AddItem(IDataItem* item)
{
    if (!item)
        return;
    m_items.push_back(item);
    Touch();
    // Set before the notification, so that a listener can already reach the database through
    // GetItemDatabase.
    item->m_owner = this;
    if (m_database) {
        Notifications::NewObjectNotificationT<IDataItem> n(item);
        m_database->Notify(&n);
    }
}

void DataSet::RemoveItem(IDataItem* item, bool recordHistory)
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it == m_items.end())
        return;
    m_items.erase(it);
    Touch();
    AnnounceRemoved(*this, item, recordHistory);
}

void DataSet::RemoveItems(const std::vector<IDataItem*>& items, bool recordHistory)
{
    if (items.size() < 2) {
        for (IDataItem* item : items)
            RemoveItem(item, recordHistory);
        return;
    }
    std::unordered_set<const IDataItem*> doomed(items.begin(), items.end());
    std::unordered_set<const IDataItem*> taken;
    // Only the first entry of an item leaves, as with RemoveItem.
    std::erase_if(m_items, [&](IDataItem* item) {
        if (!doomed.erase(item))
            return false;
        taken.insert(item);
        return true;
    });
    Touch();
    // Erasing from `taken` lets an item through once: repeats in the batch and items that were not
    // listed are not announced.
    for (IDataItem* item : items)
        if (taken.erase(item))
            AnnounceRemoved(*this, item, recordHistory);
}

void DataSet::OnRemove()
{
    if (m_database) {
        Notifications::ObjectDeletedNotificationT<DataSet> n(this);
        m_database->Notify(&n);
    }
}

void DataSet::OnRestore()
{
    if (m_database) {
        Notifications::NewObjectNotificationT<DataSet> n(this);
        m_database->Notify(&n);
    }
}

void DataSet::SaveUndoState(UndoStreamOut& stream, const UndoStateInfo& infos)
{
    const UndoStateInfoDataSet* info = UndoStateInfo::FindDataSetInfo(infos);
    MFile* file = stream.GetFile();
    if (!info)
        return;
    if (!file) {
        stream.Fail();
        return;
    }
    // The card comes before the object with no marker between them, so loading needs a record with
    // the same IDCard bit to read the parts in step.
    if (info->Has(UndoStateInfoDataSet::IDCard) && !IDCardFileIO(GetOrCreateDataSetIDCard(*this), file, true).Write())
        stream.Fail();
    if (!HvnAM::WriteObjectUndo(*m_object, *file))
        stream.Fail();
}

void DataSet::LoadUndoState(UndoStreamIn& stream, const UndoStateInfo& infos)
{
    const UndoStateInfoDataSet* info = UndoStateInfo::FindDataSetInfo(infos);
    MFile* file = stream.GetFile();
    if (!info || !stream.IsOk())
        return;
    if (!file) {
        stream.Fail();
        return;
    }
    if (info->Has(UndoStateInfoDataSet::IDCard) && !IDCardFileIO(GetOrCreateDataSetIDCard(*this), file, true).Read()) {
        stream.Fail();
        // After a failed card read the file position can't be relied on, so the object is not
        // read.
        return;
    }
    if (!HvnAM::ReadObjectUndo(*m_object, *file))
        stream.Fail();
}

void SetIDCardProperty(PropertyCollection& collection, const std::wstring& name, IDCardPointer card)
{
    // The cast gives null both for a missing property and for one of another type; either way a
    // new value is stored under the name.
    if (auto* value = dynamic_cast<SimplePropertyValue<IDCardPointer>*>(collection.GetProperty(name)))
        value->SetValue(card);
    else
        collection.SetProperty(name, new SimplePropertyValue<IDCardPointer>(card));
}

IDCardPointer GetOrCreateDataSetIDCard(DataSet& set)
{
    // A stored null card also counts as found, so the object is not asked again.
    if (auto* value = dynamic_cast<SimplePropertyValue<IDCardPointer>*>(set.GetProperty(L"IDCard")))
        return value->GetValue();
    IDCardPointer card = set.GetObject() ? set.GetObject()->GetIDCard() : nullptr;
    SetIDCardProperty(set, L"IDCard", card);
    return card;
}

uint32_t AppendItems(std::vector<IDataItem*>& items, const DataSet& set)
{
    // Reserves for the full list, though null entries are skipped: three entries with one null
    // append two and return 2.
    items.reserve(items.size() + set.GetItemCount());
    uint32_t appended = 0;
    for (IDataItem* item : set.GetItems())
        if (item) {
            items.push_back(item);
            ++appended;
        }
    return appended;
}

} // namespace CorvanCore
