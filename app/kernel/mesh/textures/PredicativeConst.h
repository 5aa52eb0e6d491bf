#pragma once
// A mesh handle restricted to the triangles for which a predicate holds, with the
// per-view signal lists and a property registry named uniquely within its mesh.
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "kernel/mesh/tracking/MStlDependency.h"

class MStlBase;

namespace HvnMesh::Generic::Handle {

class PropertyRegistry;

// Data that other code hangs on a registry; told when the registry goes.
class IRegistryProperty {
public:
    virtual ~IRegistryProperty() = default;
    virtual void OnRegistryDestroyed(PropertyRegistry& registry, const std::wstring& name) = 0;
};

// Per mesh: registry names to registries. Deleted with the mesh.
template <class T>
class StlConstDependencyWrapper : public IStlDependency {
public:
    explicit StlConstDependencyWrapper(MStlBase* mesh) : IStlDependency(mesh) {}
    ~StlConstDependencyWrapper() override;
    std::multimap<std::wstring, T> m_map;
};

class PropertyRegistry {
public:
    using NameMap = StlConstDependencyWrapper<PropertyRegistry*>;

    // Takes the first free name of the mesh: empty, else random lower-case letters appended
    // one at a time. Without a mesh the registry stays unnamed and unlisted.
    PropertyRegistry(MStlBase* mesh, MStlBase* handleMesh);
    PropertyRegistry(const PropertyRegistry&) = delete;
    PropertyRegistry& operator=(const PropertyRegistry&) = delete;
    // Tells and deletes the properties in order, then leaves the mesh's name map.
    ~PropertyRegistry();

    MStlBase* GetMesh() const { return m_mesh; }
    const std::wstring& GetName() const { return m_name; }
    void AddProperty(std::unique_ptr<IRegistryProperty> property) { m_properties.push_back(std::move(property)); }
    size_t CountProperties() const { return m_properties.size(); }

    // The name map of a mesh, null when it has none.
    static const NameMap* FindNameMap(MStlBase* mesh);

private:
    friend class StlConstDependencyWrapper<PropertyRegistry*>;
    MStlBase* m_mesh;
    [[maybe_unused]] MStlBase* m_handleMesh;
    std::wstring m_name;
    std::vector<std::unique_ptr<IRegistryProperty>> m_properties;
    // The map this registry is listed in; cleared when the mesh dies first.
    NameMap* m_nameMap = nullptr;
};

template <class T>
StlConstDependencyWrapper<T>::~StlConstDependencyWrapper() = default;

// Unlinks the registries still listed, so that they outlive their mesh safely.
template <>
StlConstDependencyWrapper<PropertyRegistry*>::~StlConstDependencyWrapper();

template <class H>
class PredicateBase {
public:
    // Eight signal lists of a view; destroying the record disconnects every slot.
    struct MSignals {
        static constexpr int COUNT = 8;
        std::vector<std::function<void()>> lists[COUNT];
        MSignals() = default;
        MSignals(const MSignals&) = delete;
        MSignals& operator=(const MSignals&) = delete;
        ~MSignals() { DisconnectAll(); }
        void DisconnectAll()
        {
            for (auto& list : lists)
                list.clear();
        }
    };
    virtual ~PredicateBase() = default;
};

// P: bool operator()(const typename H::Triangle*) const.
template <class H, class P>
class PredicativeConst {
public:
    using Handle = H;
    using Predicate = P;
    using PropertyRegistry = Generic::Handle::PropertyRegistry;
    using MSignals = typename PredicateBase<H>::MSignals;
    using Triangle = typename H::Triangle;

    class TriangleIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Triangle*;
        using difference_type = std::ptrdiff_t;
        using pointer = Triangle* const*;
        using reference = Triangle* const&;

        TriangleIterator() = default;
        TriangleIterator(typename H::TriangleIterator at, typename H::TriangleIterator end, const P* predicate)
            : m_at(at), m_end(end), m_predicate(predicate)
        {
            Skip();
        }
        reference operator*() const { return *m_at; }
        TriangleIterator& operator++()
        {
            ++m_at;
            Skip();
            return *this;
        }
        TriangleIterator operator++(int)
        {
            TriangleIterator t = *this;
            ++*this;
            return t;
        }
        friend bool operator==(const TriangleIterator& a, const TriangleIterator& b) { return a.m_at == b.m_at; }
        friend bool operator!=(const TriangleIterator& a, const TriangleIterator& b) { return !(a == b); }

    private:
        void Skip()
        {
            while (m_at != m_end && !(*m_predicate)(*m_at))
                ++m_at;
        }
        typename H::TriangleIterator m_at, m_end;
        const P* m_predicate = nullptr;
    };

    PredicativeConst(const H& handle, const P& predicate)
        : m_handle(handle),
          m_signals(std::make_shared<MSignals>()),
          m_predicate(predicate),
          m_registry(std::make_shared<PropertyRegistry>(handle.GetMesh(), handle.GetMesh()))
    {
    }

    const H& GetHandle() const { return m_handle; }
    const P& GetPredicate() const { return m_predicate; }
    MSignals& GetSignals() const { return *m_signals; }
    PropertyRegistry& GetRegistry() const { return *m_registry; }

    TriangleIterator TrianglesBegin() const
    {
        return TriangleIterator(m_handle.TrianglesBegin(), m_handle.TrianglesEnd(), &m_predicate);
    }
    TriangleIterator TrianglesEnd() const
    {
        return TriangleIterator(m_handle.TrianglesEnd(), m_handle.TrianglesEnd(), &m_predicate);
    }

private:
    H m_handle;
    std::shared_ptr<MSignals> m_signals;
    P m_predicate;
    std::shared_ptr<PropertyRegistry> m_registry;
};

} // namespace HvnMesh::Generic::Handle
