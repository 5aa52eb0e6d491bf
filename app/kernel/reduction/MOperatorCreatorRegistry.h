#pragma once
// Operators made by name: a process-wide table from an operator's name to the creators that
// can build it from a parameter set. The libraries that own the operators fill it from their
// service registration (RegisterReductionServices, RegisterModellingServices) rather than
// from file-scope objects, which a static library drops when nothing else refers to them.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include "kernel/repair/MOperatorCreator.h"

class MOperatorCreatorRegistry {
public:
    MOperatorCreatorRegistry() = default;
    MOperatorCreatorRegistry(const MOperatorCreatorRegistry&) = delete;
    MOperatorCreatorRegistry& operator=(const MOperatorCreatorRegistry&) = delete;
    // Deletes every creator once, in name order.
    ~MOperatorCreatorRegistry();

    // The process's registry, empty on the first call and the same object afterwards;
    // destroyed at exit. Safe from any thread and before any other static is initialised.
    static MOperatorCreatorRegistry& Instance();

    // Takes ownership; a name already present gets one more creator after its others. A
    // null creator is ignored.
    void Register(std::wstring name, IOperatorCreator* creator);
    // Deletes every creator of the name; a library that leaves calls it for its names.
    void Unregister(const std::wstring& name);

    // The first non-null operator of the name's creators, asked in registration order; null
    // for a name nobody registered or inputs no creator serves. An operator's constructor may
    // throw (a wrong input value); the registry is unchanged then.
    IOperator* CreateOperator(std::wstring name, const IDynamicParams& params) const;
    // The default parameter set of the name's first creator; null for an unknown name.
    IDynamicParams* CreateParameters(std::wstring name) const;

    // Creators under the name, or all of them for none.
    size_t Count(const std::wstring& name) const;
    size_t Count() const;

private:
    // Recursive: a creator may ask the registry again while it builds.
    mutable std::recursive_mutex m_lock;
    std::multimap<std::wstring, std::unique_ptr<IOperatorCreator>> m_creators;
};

MOperatorCreatorRegistry& GetOperatorCreatorRegistry();

// Registers a new creator in the process's registry when constructed, for a registrant that
// wants registration as a side effect of an object.
class MOperatorCreatorRegistrar {
public:
    MOperatorCreatorRegistrar(std::wstring name, IOperatorCreator* creator);
};
