#include "document/dialogs/ConversionParameters.h"

#include <cwctype>

#include "platform/mfc/CString.h"
#include "ui/preferences/CPreferencesRP.h"

namespace ImportExport {
namespace {

const wchar_t kChapter[] = L"Import/Import_HvnConvert";
const wchar_t kVersion[] = L"version";

std::wstring Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text.GetString();
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(text[i]) != std::towlower(prefix[i]))
            return false;
    return true;
}

} // namespace

std::wstring GetStoredConversionVersion(CPreferencesRP& preferences)
{
    const auto value = preferences.FindValue(kChapter, kVersion);
    const std::wstring* text = value ? std::get_if<std::wstring>(&*value) : nullptr;
    return text ? *text : std::wstring();
}

ConversionChoices FillConversionChoices(IConversionParameterSets* component, const std::wstring& stored)
{
    ConversionChoices choices;
    choices.label = Text(41449);
    if (!component)
        return choices;
    component->RefreshParameterSets();
    choices.items = component->GetParameterSetNames();
    if (choices.items.empty()) {
        choices.items.push_back(Text(41450));
        choices.selected = 0;
        choices.enabled = false;
        return choices;
    }
    // The combo box's prefix search ignores case.
    choices.selected = 0;
    for (size_t i = 0; i < choices.items.size(); ++i)
        if (StartsWithNoCase(choices.items[i], stored)) {
            choices.selected = int(i);
            break;
        }
    return choices;
}

void StoreConversionChoice(const ConversionChoices& choices, CPreferencesRP& preferences,
                           IConversionParameterSets* component)
{
    if (choices.selected < 0 || size_t(choices.selected) >= choices.items.size())
        return;
    const std::wstring& text = choices.items[size_t(choices.selected)];
    preferences.SetValue(kChapter, kVersion, text);
    if (component)
        component->SelectParameterSet(text);
}

} // namespace ImportExport
