#pragma once
// One scene: the main data set with one part per loaded mesh, or a build platform with the
// items placed on it. A data set lists its items in order of addition without owning them
// (the database's registry owns every item and data set) and carries its properties and
// its project-model object.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

#include "model/scene/core/PropertyCollection.h"
#include "model/scene/core/UndoPersist.h"
#include "model/scene/database/ViewPoint.h"

namespace HvnAM {
class Object;
}
namespace MStlRevisionSystem {
class MIDCard;
}

namespace CorvanCore {

class Database;
class DataSet;

// Base of everything that can lie in a data set.
class IDataItem : public PropertyCollection, public IUndoPersist {
public:
    IDataItem() = default;
    // A copy lies in no data set.
    IDataItem(const IDataItem& other) : ISAXReference(), PropertyCollection(other), IUndoPersist(other) {}
    ~IDataItem() override;

    // For logs and the model tree.
    virtual std::wstring GetDescription() const = 0;
    // The render data cached for the current back-end is made again at the next drawing
    // (the back-end changed); an item that caches none has nothing to drop.
    virtual void DiscardRenderingData() {}
    // The data set that last listed the item; kept after the item was removed from it.
    DataSet* GetDataSet() const { return m_owner; }

private:
    friend class DataSet;
    DataSet* m_owner = nullptr;
};

class DataSet : public IUndoPersist, public PropertyCollection, private boost::noncopyable {
public:
    DataSet();
    ~DataSet() override;

    uint32_t GetItemCount() const { return uint32_t(m_items.size()); }
    // The index must be below the count.
    IDataItem* GetItem(uint32_t index) const { return m_items[index]; }
    const std::vector<IDataItem*>& GetItems() const { return m_items; }
    // Appends the item and becomes its owner; announced when the data set has a database.
    // The item is not registered here (Database::MoveItemToDataSet does that first).
    void AddItem(IDataItem* item);
    // The first entry of the item leaves the list; its owner stays. Nothing for an item
    // that is not listed.
    void RemoveItem(IDataItem* item, bool recordHistory);
    // As RemoveItem for each, but the list is compacted once for the whole batch, so
    // emptying a data set of many items costs its length, not its square. The removals
    // are announced afterwards, in the batch's order.
    void RemoveItems(const std::vector<IDataItem*>& items, bool recordHistory);
    // A stamp that changes with every change of the list and that no other data set of the
    // process ever had, so a lookup built over the list knows when to build again.
    uint64_t GetRevision() const { return m_revision; }

    Database* GetDatabase() const { return m_database; }
    HvnAM::Object* GetObject() const { return m_object.get(); }
    // The name lives in the project-model object, which the project file writes and reads.
    const std::wstring& GetName() const;
    // A new name is announced as a change of the data set when it has a database.
    void SetName(const std::wstring& name);
    // The camera of the data set.
    ViewPoint& GetViewPoint() { return m_viewPoint; }
    const ViewPoint& GetViewPoint() const { return m_viewPoint; }
    void SetViewPoint(const ViewPoint& viewPoint) { m_viewPoint = viewPoint; }

    // The parts of the data set, or the selected ones (PartUtilities.cpp).
    static uint32_t CountParts(const DataSet* set, bool selectedOnly);
    static void DeselectAllParts(DataSet* set);

    // Hooks: removal announces the data set deleted, restore and registration new.
    void OnRemove() override;
    void OnRestore() override;
    void OnRegister() override { OnRestore(); }
    // With an UndoStateInfoDataSet record: the identity card (bit 0x01), then the
    // project-model object.
    void SaveUndoState(UndoStreamOut& stream, const UndoStateInfo& infos) override;
    void LoadUndoState(UndoStreamIn& stream, const UndoStateInfo& infos) override;

private:
    friend class Database;
    // The list as an undo record restores it.
    void ReplaceItems(std::vector<IDataItem*> items)
    {
        m_items = std::move(items);
        Touch();
    }
    void Touch();

    Database* m_database = nullptr;
    std::vector<IDataItem*> m_items;
    uint64_t m_revision = 0;
    std::unique_ptr<HvnAM::Object> m_object;
    ViewPoint m_viewPoint;
};

// The database that owns the item's data set: null for an item in no data set, or in one
// not (yet) added to a database.
Database* GetItemDatabase(const IDataItem* item);

// The items of a data set that are of type T (and pass the filter, when one is given), by
// index; the list must not change meanwhile.
template <class T>
class DataSetQuery {
public:
    using Filter = std::function<bool(const T*)>;

    class iterator {
    public:
        iterator(const DataSet* set, uint32_t index, const Filter* filter = nullptr)
            : m_set(set), m_index(index), m_filter(filter)
        {
            SkipToMatch();
        }
        T* operator*() const { return m_item; }
        iterator& operator++()
        {
            ++m_index;
            SkipToMatch();
            return *this;
        }
        bool operator==(const iterator& o) const { return m_index == o.m_index; }
        bool operator!=(const iterator& o) const { return m_index != o.m_index; }

    private:
        void SkipToMatch()
        {
            m_item = nullptr;
            for (; m_set && m_index < m_set->GetItemCount(); ++m_index) {
                T* item = dynamic_cast<T*>(m_set->GetItem(m_index));
                if (item && (!m_filter || !*m_filter || (*m_filter)(item))) {
                    m_item = item;
                    return;
                }
            }
        }
        const DataSet* m_set;
        uint32_t m_index;
        const Filter* m_filter;
        T* m_item = nullptr;
    };

    explicit DataSetQuery(const DataSet* set, Filter filter = {}) : m_set(set), m_filter(std::move(filter)) {}
    iterator begin() const { return iterator(m_set, 0, &m_filter); }
    iterator end() const { return iterator(nullptr, m_set ? m_set->GetItemCount() : 0); }

private:
    const DataSet* m_set;
    Filter m_filter;
};

// The items of a data set that are of type T, in order (none for a null set).
template <class T>
std::vector<T*> ItemsOf(const DataSet* set)
{
    std::vector<T*> items;
    for (T* item : DataSetQuery<T>(set))
        items.push_back(item);
    return items;
}

// Appends every item of the set to the list (grown once) and answers how many.
uint32_t AppendItems(std::vector<IDataItem*>& items, const DataSet& set);

// A pointer to an identity card that a property holds without owning it.
using IDCardPointer = MStlRevisionSystem::MIDCard*;
// Updates the name's card pointer or stores a new one.
void SetIDCardProperty(PropertyCollection& collection, const std::wstring& name, IDCardPointer card);
// The card held under "IDCard"; without one, the project-model object's card, stored there.
IDCardPointer GetOrCreateDataSetIDCard(DataSet& set);

} // namespace CorvanCore
