#include "support/editing/parameters/SupportParameterSetStore.h"

#include <utility>
#include <vector>

#include "platform/mfc/CString.h"
#include "support/editing/parameters/DlgSupportParametersLoad.h"
#include "support/editing/parameters/DlgSupportParametersName.h"

namespace {

constexpr UINT kSaveNamedCaption = 41410, kSaveNamedPrompt = 41411;

std::wstring StoreText(UINT id)
{
    CString text;
    text.LoadString(id);
    return static_cast<const wchar_t*>(text);
}

} // namespace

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

bool SupportParameterSetStore::SaveNamed(const SupportBuildParameters& set, CWnd* parent)
{
    if (SelectedType() == 0)
        return false;
    const std::wstring key = KeyOfSelectedType();
    const std::vector<std::wstring> taken = m_library->ListNames(key);
    CDlgSupportParametersName dialog(taken, StoreText(kSaveNamedCaption), StoreText(kSaveNamedPrompt), L"", parent);
    std::wstring name;
    if (dialog.Run(name) != IDOK)
        return false;
    return m_library->Save(key, name, set);
}

bool SupportParameterSetStore::LoadNamed(SupportBuildParameters* set, CWnd* parent)
{
    if (SelectedType() == 0 || !set)
        return false;
    const std::wstring key = KeyOfSelectedType();
    CDlgSupportParametersLoad dialog(*this, parent);
    std::wstring name;
    if (dialog.Run(key, name) != IDOK)
        return false;
    return m_library->Load(key, name, *set);
}
