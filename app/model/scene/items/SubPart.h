#pragma once
// The assembly tree of a part's mesh as scene items: each sub-part shows one assembly
// component, placed by the owner part's transformation, and can be picked, selected,
// shown or hidden, boxed and sectioned. Sub-parts live inside their part (not in a data
// set, not undoable); children are made on request and made again as a whole when the
// component's tree changed. The preorder query walks a tree with an explicit stack, so a
// walk can stop between items.
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include <boost/noncopyable.hpp>

#include "kernel/mesh/tracking/MChangeTracker.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/core/PropertyCollection.h"

namespace HvnAM {
class AssemblyComponent;
}

namespace CorvanCore {

class Part;
class SubPart;

// The component's mesh under the owner part's placement.
class SubPartSectionInfo : public MStlSectionInfo {
public:
    explicit SubPartSectionInfo(SubPart* subPart) : m_subPart(subPart) {}
    MStlBase* GetStl() const override;
    MMTransformMatrix GetTransformation() const override;

private:
    SubPart* m_subPart;
};

class SubPart : public PropertyCollection,
                public ISliceable,
                public IPickable,
                public IVisible,
                public ISelectable,
                public IBoundingBox,
                public IRenderable,
                private boost::noncopyable {
public:
    // Binds to the component's change tracker (the sub-part is up to date until it fires)
    // and gives the component's mesh its wireframe data.
    SubPart(Part* owner, HvnAM::AssemblyComponent* component);
    ~SubPart() override;

    MStlSectionInfo* GetSectionInfo() override;
    MStlBase* GetPickStl() override { return GetStl(); }
    const MMTransformMatrix& GetPickTransformation() const override;
    // A change is announced (ChangeNotificationT<ISelectable>) while the owner lies in a
    // data set of a database.
    void SetSelected(bool selected) override;
    // Drawn by the sub-part renderer, not here.
    void Render(IRenderingContext*) override {}

    MStlBase* GetStl() const;
    Part* GetOwner() const { return m_owner; }
    HvnAM::AssemblyComponent* GetComponent() const { return m_component; }
    uint32_t GetChildCount() const;
    // The children are made first when they do not match the component; the index must be
    // below the count.
    SubPart* GetChild(uint32_t index);
    // A mesh with at least one triangle or point.
    bool HasGeometry() const;
    bool IsUpToDate();
    // Drops the drawing caches of this sub-part and of the children made so far (a change of
    // back-end leaves them pointing at streams of the old one).
    void DiscardRenderingData();

protected:
    // Computed at every call from the component's mesh and the owner's transformation.
    void _GetBoundingBox(IntegerBox& box, bool exact, const MMTransformMatrix& reference) override;

private:
    void RefreshChildren();

    Part* m_owner;
    HvnAM::AssemblyComponent* m_component;
    std::unique_ptr<SubPartSectionInfo> m_sectionInfo;
    std::vector<std::unique_ptr<SubPart>> m_children;
    MCacheSlot m_childrenSlot;
};

struct SubPartsQueryDefault {};

// The tree below a root sub-part (the root itself is not visited); the root may be null.
template <class Traits = SubPartsQueryDefault>
struct SubPartsQuery {
    SubPart* root = nullptr;
};

template <class Traits = SubPartsQueryDefault>
class SubPartPreorderQuery {
public:
    class iterator {
    public:
        iterator() = default;
        // Stands on the first descendant of the query's root, or at the end.
        explicit iterator(const SubPartsQuery<Traits>* query) : m_query(query)
        {
            if (query && query->root && query->root->GetChildCount() > 0) {
                m_stack.emplace_back(query->root, 0u);
                ++*this;
            }
        }
        SubPart* operator*() const { return m_current; }
        SubPart* operator++()
        {
            while (!m_stack.empty() && m_stack.back().second >= m_stack.back().first->GetChildCount())
                m_stack.pop_back();
            if (m_stack.empty()) {
                m_current = nullptr;
                return nullptr;
            }
            auto& top = m_stack.back();
            m_current = top.first->GetChild(top.second++);
            if (m_current && m_current->GetChildCount() > 0)
                m_stack.emplace_back(m_current, 0u);
            return m_current;
        }
        // Equal stacks; the current item is not compared.
        bool operator==(const iterator& other) const { return m_stack == other.m_stack; }
        bool operator!=(const iterator& other) const { return !(*this == other); }

    private:
        const SubPartsQuery<Traits>* m_query = nullptr;
        std::deque<std::pair<SubPart*, uint32_t>> m_stack;
        SubPart* m_current = nullptr;
    };

    static iterator begin(const SubPartsQuery<Traits>& query) { return iterator(&query); }
    static iterator end(const SubPartsQuery<Traits>&) { return iterator(); }
};

// Predicates over the elements of a depth walk (a data set's items, each part followed by its
// sub-parts in preorder): an element of a type, either of two predicates, the negation.
template <class Element, class T>
struct QueryDepthType {
    bool operator()(Element* element) const { return dynamic_cast<T*>(element) != nullptr; }
};

template <class Element, class A, class B>
struct QueryDepthOr {
    bool operator()(Element* element) const { return A()(element) || B()(element); }
};

template <class Element, class Q>
struct QueryDepthInvert {
    bool operator()(Element* element) const { return !Q()(element); }
};

} // namespace CorvanCore
