#pragma once
// Which items of a data set a picker or a tool considers: every pickable element of one
// class, or the elements a query predicate accepts. The walk visits the data set's items in
// order, each part with a sub-part tree followed by its sub-parts in preorder. The held items
// are valid until the next refresh.
#include <cstddef>
#include <stdexcept>
#include <vector>

#include <boost/noncopyable.hpp>

#include "model/scene/database/DataSet.h"
#include "model/scene/items/SubPart.h"
#include "model/scene/parts/Part.h"

class IItemsProvider : private boost::noncopyable {
public:
    virtual ~IItemsProvider() = default;
    virtual size_t GetCount() const = 0;
    virtual CorvanCore::IPickable* GetItem(size_t index) const = 0;
    virtual CorvanCore::ViewPoint& GetViewPoint() const = 0;
    virtual void Refresh() = 0;
};

// The pickable items of a data set in order: from a start index on, each step moves to the
// next item that is pickable.
using PickableItemCursor = CorvanCore::DataSetQuery<CorvanCore::IPickable>::iterator;

namespace itemproviders {

// Calls `visit` with each pickable element of the depth walk.
template <class Visit>
void WalkDepth(const CorvanCore::DataSet* set, Visit&& visit)
{
    if (!set)
        return;
    const PickableItemCursor end(nullptr, set->GetItemCount());
    for (PickableItemCursor cursor(set, 0); cursor != end; ++cursor) {
        visit(*cursor);
        auto* part = dynamic_cast<CorvanCore::Part*>(*cursor);
        if (!part || !part->HasSubPartData())
            continue;
        CorvanCore::SubPartsQuery<> tree{part->GetSubPart()};
        using Walk = CorvanCore::SubPartPreorderQuery<>;
        for (auto it = Walk::begin(tree); it != Walk::end(tree); ++it)
            if (CorvanCore::SubPart* sub = *it)
                visit(static_cast<CorvanCore::IPickable*>(sub));
    }
}

// Counted first, so that the vector is sized once however large the scene.
template <class Accept>
void Collect(const CorvanCore::DataSet* set, Accept accept, std::vector<CorvanCore::IPickable*>& items)
{
    items.clear();
    size_t count = 0;
    WalkDepth(set, [&](CorvanCore::IPickable* element) { count += accept(element) ? 1 : 0; });
    items.reserve(count);
    WalkDepth(set, [&](CorvanCore::IPickable* element) {
        if (accept(element))
            items.push_back(element);
    });
}

} // namespace itemproviders

template <class T>
class ProviderByType : public IItemsProvider {
public:
    explicit ProviderByType(CorvanCore::DataSet* set) : m_set(set) {}
    size_t GetCount() const override { return m_items.size(); }
    // Below the count: the caller's duty.
    CorvanCore::IPickable* GetItem(size_t index) const override { return m_items[index]; }
    CorvanCore::ViewPoint& GetViewPoint() const override { return m_set->GetViewPoint(); }
    void Refresh() override
    {
        itemproviders::Collect(
            m_set, [](CorvanCore::IPickable* element) { return dynamic_cast<T*>(element) != nullptr; }, m_items);
    }

private:
    CorvanCore::DataSet* m_set;
    std::vector<CorvanCore::IPickable*> m_items;
};

template <class Query>
class ProviderByPredicate : public IItemsProvider {
public:
    explicit ProviderByPredicate(CorvanCore::DataSet* set) : m_set(set) {}
    size_t GetCount() const override { return m_items.size(); }
    // Throws std::out_of_range at or beyond the count.
    CorvanCore::IPickable* GetItem(size_t index) const override { return m_items.at(index); }
    CorvanCore::ViewPoint& GetViewPoint() const override { return m_set->GetViewPoint(); }
    void Refresh() override { itemproviders::Collect(m_set, Query(), m_items); }

private:
    CorvanCore::DataSet* m_set;
    std::vector<CorvanCore::IPickable*> m_items;
};

// The items its owner gives (label placing, polyline contours), seen with a copy of the
// owner's view point; refreshing keeps them.
class ProviderFromContainer : public IItemsProvider {
public:
    ProviderFromContainer(std::vector<CorvanCore::IPickable*> items, const CorvanCore::ViewPoint& viewPoint)
        : m_items(std::move(items)), m_viewPoint(viewPoint)
    {
    }
    size_t GetCount() const override { return m_items.size(); }
    // Throws std::out_of_range at or beyond the count.
    CorvanCore::IPickable* GetItem(size_t index) const override { return m_items.at(index); }
    CorvanCore::ViewPoint& GetViewPoint() const override { return m_viewPoint; }
    void Refresh() override {}

private:
    std::vector<CorvanCore::IPickable*> m_items;
    mutable CorvanCore::ViewPoint m_viewPoint;
};
