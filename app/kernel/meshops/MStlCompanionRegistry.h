#pragma once
// One shared companion object of a kind per mesh, made on first request and dropped with
// the mesh: the per-mesh dispatchers below hang on it.
#include <boost/shared_ptr.hpp>
#include <map>
#include <mutex>
#include <string>
#include "kernel/mesh/core/MStlHandle.h"
#include "kernel/mesh/tracking/MStlDependency.h"

namespace HvnMesh::StlBase::Handle {

template <class Pointer, class Policy>
class StlConstDependencyWrapper;

// The instances a mesh holds of one companion kind, by name.
template <class T, class Policy>
class StlConstDependencyWrapper<boost::shared_ptr<T>, Policy> : public IStlDependency {
public:
    explicit StlConstDependencyWrapper(typename Policy::Mesh* mesh) : IStlDependency(mesh) {}
    ~StlConstDependencyWrapper() override
    {
        // An instance may look itself up while it goes: let it find nothing.
        std::map<std::wstring, boost::shared_ptr<T>> doomed;
        doomed.swap(instances);
    }
    std::map<std::wstring, boost::shared_ptr<T>> instances;
};

// The companion of kind T under the empty name; T is built from the mesh's read-only view.
template <class T>
class MStlCompanionRegistry {
public:
    using Wrapper = StlConstDependencyWrapper<boost::shared_ptr<T>, StlBasePolicy>;
    using Dependency = MStlDependency<Wrapper>;

    static boost::shared_ptr<T> Get(MStlBase* mesh)
    {
        if (!mesh)
            return {};
        if (boost::shared_ptr<T> found = Lookup(mesh))
            return found;
        // Built outside the lock: a companion asks for others of its mesh while it is made,
        // and a mesh going on another thread may drop companions while it holds the lock of
        // another kind; holding ours here could close that circle. Two threads that build at
        // once keep the first one stored.
        boost::shared_ptr<T> made(new T(StlConstHandle(mesh)));
        std::lock_guard<std::recursive_mutex> guard(Lock());
        auto& slot = Dependency::GetOrCreate(mesh)->data->instances[std::wstring()];
        if (!slot)
            slot = made;
        return slot;
    }

    // Null when the mesh has none; never makes one.
    static T* Find(MStlBase* mesh) { return Lookup(mesh).get(); }

    // Forgets the mesh's instance; it goes once its last holder lets go.
    static void Drop(MStlBase* mesh)
    {
        boost::shared_ptr<T> last;
        {
            std::lock_guard<std::recursive_mutex> guard(Lock());
            Wrapper* w = Dependency::FindData(mesh);
            if (!w)
                return;
            auto it = w->instances.find(std::wstring());
            if (it == w->instances.end())
                return;
            last.swap(it->second);
            w->instances.erase(it);
        }
    }

private:
    static boost::shared_ptr<T> Lookup(MStlBase* mesh)
    {
        std::lock_guard<std::recursive_mutex> guard(Lock());
        Wrapper* w = Dependency::FindData(mesh);
        if (!w)
            return {};
        auto it = w->instances.find(std::wstring());
        return it == w->instances.end() ? boost::shared_ptr<T>() : it->second;
    }
    static std::recursive_mutex& Lock()
    {
        static std::recursive_mutex* lock = new std::recursive_mutex;
        return *lock;
    }
};

} // namespace HvnMesh::StlBase::Handle
