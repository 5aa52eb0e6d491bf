#include "kernel/reduction/MOperatorCreatorRegistry.h"
#include <utility>

MOperatorCreatorRegistry::~MOperatorCreatorRegistry()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_creators.clear();
}

MOperatorCreatorRegistry& MOperatorCreatorRegistry::Instance()
{
    // A function-local static: created once under the compiler's own guard, whichever
    // thread or static initialiser asks first, and destroyed at exit.
    static MOperatorCreatorRegistry instance;
    return instance;
}

void MOperatorCreatorRegistry::Register(std::wstring name, IOperatorCreator* creator)
{
    std::unique_ptr<IOperatorCreator> owned(creator);
    if (!owned)
        return;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // A multimap insert places the new entry after those of equal key.
    m_creators.emplace(std::move(name), std::move(owned));
}

void MOperatorCreatorRegistry::Unregister(const std::wstring& name)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_creators.erase(name);
}

IOperator* MOperatorCreatorRegistry::CreateOperator(std::wstring name, const IDynamicParams& params) const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    const auto [first, last] = m_creators.equal_range(name);
    for (auto it = first; it != last; ++it)
        if (IOperator* made = it->second->CreateOperator(params))
            return made;
    return nullptr;
}

IDynamicParams* MOperatorCreatorRegistry::CreateParameters(std::wstring name) const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // find may answer any entry of the name; the first registered is the lower bound.
    const auto it = m_creators.lower_bound(name);
    return it == m_creators.end() || it->first != name ? nullptr : it->second->CreateParameters();
}

size_t MOperatorCreatorRegistry::Count(const std::wstring& name) const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_creators.count(name);
}

size_t MOperatorCreatorRegistry::Count() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_creators.size();
}

MOperatorCreatorRegistry& GetOperatorCreatorRegistry()
{
    return MOperatorCreatorRegistry::Instance();
}

MOperatorCreatorRegistrar::MOperatorCreatorRegistrar(std::wstring name, IOperatorCreator* creator)
{
    MOperatorCreatorRegistry::Instance().Register(std::move(name), creator);
}
