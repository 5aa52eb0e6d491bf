#pragma once
// The page on which the user picks the outside CAD converter's parameter set: the list it
// shows and the choice it stores as the text "version" of the preference chapter
// "Import/Import_HvnConvert", told to the conversion component when there is one.
#include <string>
#include <vector>

class CPreferencesRP;

namespace ImportExport {

// The CAD conversion component as far as the page needs it.
class IConversionParameterSets {
public:
    virtual ~IConversionParameterSets() = default;
    // Asks the converter for its parameter sets again.
    virtual void RefreshParameterSets() = 0;
    virtual std::vector<std::wstring> GetParameterSetNames() const = 0;
    // Stores the choice and applies its parameter set.
    virtual void SelectParameterSet(const std::wstring& name) = 0;
};

// What the page's combo box and label show.
struct ConversionChoices {
    std::vector<std::wstring> items;
    int selected = -1;
    bool enabled = true;
    std::wstring label;
};

// The stored choice ("" when there is none yet; the element is made where missing).
std::wstring GetStoredConversionVersion(CPreferencesRP& preferences);

// Without parameter sets: text 41450 as the one, selected and disabled item. Otherwise the
// names in order with the first whose beginning is the stored choice selected (the first
// item when none). Without a component: an empty list. The label is text 41449.
ConversionChoices FillConversionChoices(IConversionParameterSets* component, const std::wstring& stored);

// Stores the selected item's text (nothing without a selection) and tells the component.
void StoreConversionChoice(const ConversionChoices& choices, CPreferencesRP& preferences,
                           IConversionParameterSets* component);

} // namespace ImportExport
