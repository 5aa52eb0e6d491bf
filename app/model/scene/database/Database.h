#pragma once
// The database of the scene model: the main data set (one part per loaded mesh), the
// additional data sets (build platforms, scenes) and the active one, the registry that
// owns every model object, and the notifier through which listeners hear of every change,
// with a proxy that accumulates change bits for the user interface.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/scene/core/Notifications.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/core/UndoPersist.h"
#include "model/scene/database/DataSet.h"

class MFile;
class MStlBase;

namespace CorvanCore {

class DataSet;
class IDataItem;
class NotificationProxyImpl;
class Part;

class Database : public MNotifier, public PropertyCollection {
public:
    // The notifier the user interface listens to: forwards the database's notifications
    // and accumulates their change bits, also while muted.
    class NotificationProxy : public MNotifier {
    public:
        virtual uint32_t* GetChanges() = 0;
        virtual void ResetChanges() = 0;
    };

    // A main data set that is also active; nothing of the construction is announced.
    Database();
    ~Database() override;

    // ClearingDatabase first, then a new registry and main data set, DataSetActivated last.
    void Clear();
    // Appends and registers the new data set (announced by its registration).
    void AddDataSet(DataSet* set);
    void ActivateDataSet(DataSet* set);
    // Registers the item and appends it to the target. A part moving into the main data
    // set merges its mesh's coincident points; a part moving elsewhere first gets a virtual
    // copy in the main data set when the main data set has no part of its mesh.
    void MoveItemToDataSet(DataSet* target, IDataItem* item, bool recordHistory);
    // Keeps the object for undo in the registry's removed set and takes it out of its data
    // set; parts keep the main part and its platform copies in step, data sets take their
    // items with them.
    void RemoveItem(IUndoPersist* object, bool recordHistory);
    // RemoveItem for each, with every data set's list compacted once for the batch. Parts,
    // which take their copies with them, still go one by one, after the rest.
    void RemoveItems(const std::vector<IDataItem*>& items, bool recordHistory);
    // Takes the item out of the model for good and deletes it.
    void DetachItem(IDataItem* item, bool recordHistory);
    // Data items as DetachItem; other objects are only released (and deleted).
    void DeleteUndoPersist(IUndoPersist* object);

    bool ContainsDataSet(const DataSet* set) const;
    // Every live or removed data item, in reference order.
    void GetAllItems(std::vector<IDataItem*>& out) const;
    void GetItemSets(UndoPersistSet* live, UndoPersistSet* removed) const;

    // The structure record: active data set, the lists of every data set, the registry.
    bool WriteUndoState(MFile* file) const;
    // Restores it; false on a short or damaged record (what was read before stays).
    bool ReadUndoState(MFile* file);

    DataSet* GetMainDataSet() const { return m_main; }
    DataSet* GetActiveDataSet() const { return m_active; }
    const std::vector<DataSet*>& GetDataSets() const { return m_dataSets; }
    UndoPersistItems* GetUndoPersistItems() const { return m_registry.get(); }
    NotificationProxy* GetNotificationProxy() const;

    // The first part of the main data set that shows the mesh; null when none.
    static Part* FindMainPartByMesh(const MStlBase* mesh, const Database* database);
    static Part* FindMainPart(const Part* part, const Database* database);
    // On the application's database (PartUtilities.cpp); 0 or nothing without one.
    static uint32_t CountActiveParts(bool selectedOnly);
    static uint32_t CountMainParts();
    static void DeselectAllActiveParts();

private:
    DataSet* MakeMainDataSet();
    void WriteItemList(UndoStreamOut& stream, const DataSet& set) const;
    bool ReadItemList(UndoStreamIn& stream, DataSet* set);

    std::vector<DataSet*> m_dataSets;
    DataSet* m_main = nullptr;
    std::unique_ptr<UndoPersistItems> m_registry;
    DataSet* m_active = nullptr;
    std::unique_ptr<NotificationProxyImpl> m_proxy;
};

// The items of type T in the whole database: the parts scene first, then every other data
// set in order. No data set may change meanwhile.
template <class T>
class DatabaseQuery {
public:
    class iterator {
    public:
        iterator(const Database* database, size_t set) : m_database(database), m_set(set) { SkipToMatch(); }
        T* operator*() const { return m_item; }
        iterator& operator++()
        {
            ++m_index;
            SkipToMatch();
            return *this;
        }
        bool operator==(const iterator& o) const { return m_set == o.m_set && m_index == o.m_index; }
        bool operator!=(const iterator& o) const { return !(*this == o); }

    private:
        // Set 0 is the parts scene, set k the (k-1)th other data set.
        const DataSet* SetAt(size_t set) const
        {
            if (set == 0)
                return m_database->GetMainDataSet();
            return set - 1 < m_database->GetDataSets().size() ? m_database->GetDataSets()[set - 1] : nullptr;
        }
        void SkipToMatch()
        {
            m_item = nullptr;
            if (!m_database)
                return;
            const size_t sets = m_database->GetDataSets().size() + 1;
            for (; m_set < sets; ++m_set, m_index = 0) {
                const DataSet* data = SetAt(m_set);
                for (; data && m_index < data->GetItemCount(); ++m_index)
                    if ((m_item = dynamic_cast<T*>(data->GetItem(m_index))))
                        return;
            }
            m_index = 0;
        }
        const Database* m_database;
        size_t m_set;
        uint32_t m_index = 0;
        T* m_item = nullptr;
    };

    explicit DatabaseQuery(const Database* database) : m_database(database) {}
    iterator begin() const { return iterator(m_database, 0); }
    iterator end() const { return iterator(nullptr, m_database ? m_database->GetDataSets().size() + 1 : 1); }

private:
    const Database* m_database;
};

class NotificationProxyImpl : public Database::NotificationProxy, public MListener {
public:
    // Listens to the database from construction to destruction.
    explicit NotificationProxyImpl(Database* database);
    ~NotificationProxyImpl() override;

    uint32_t* GetChanges() override { return &m_changes; }
    void ResetChanges() override { m_changes = 0; }
    void OnNotify(INotification* notification) override;

private:
    Database* m_database;
    uint32_t m_changes = 0;
};

// The idle step: when the proxy holds change bits, one OperationCompleted carrying them
// goes out through the proxy after the bits are reset. True when one was sent.
bool SendOperationCompleted(Database::NotificationProxy& proxy);

// What the database records in the platforms' histories; the history manager installs it.
class IPlatformHistoryRecorder {
public:
    virtual ~IPlatformHistoryRecorder() = default;
    virtual void RecordPartAddedToPlatform(DataSet& set, Part& part) = 0;
    virtual void RecordPartRemovedFromPlatform(DataSet& set, Part& part) = 0;
};
// Null removes it; nothing is recorded without one.
void SetPlatformHistoryRecorder(IPlatformHistoryRecorder* recorder);
IPlatformHistoryRecorder* GetPlatformHistoryRecorder();

} // namespace CorvanCore
