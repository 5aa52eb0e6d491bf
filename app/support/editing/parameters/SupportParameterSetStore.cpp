#include "support/editing/parameters/SupportParameterSetStore.h"

#include <utility>

SupportParameterSetStore::SupportParameterSetStore(ISupportTypeChoice* typeChoice, std::wstring libraryFile)
    : m_typeChoice(typeChoice), m_library(std::make_unique<SupportParameterSetLibrary>(std::move(libraryFile)))
{
    // The keys are element names of the library file; they must never change, or the sets
    // saved under a type would no longer be found.
    for (int choice = 1; choice <= 9; ++choice)
        m_typeKeys.emplace(choice, L"Type" + std::to_wstring(choice));
    m_library->ReadFile();
}

int SupportParameterSetStore::SelectedType() const
{
    return m_typeChoice ? m_typeChoice->GetSelectedType() : 0;
}

std::wstring SupportParameterSetStore::KeyOfType(int choice) const
{
    const auto it = m_typeKeys.find(choice);
    return it == m_typeKeys.end() ? std::wstring() : it->second;
}

std::wstring SupportParameterSetStore::KeyOfSelectedType() const
{
    std::wstring key = KeyOfType(SelectedType());
    return key.empty() ? std::wstring(L"UNKNOWN") : key;
}
