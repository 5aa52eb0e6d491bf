/*
 * Tests the logic behind the conversion page without opening a window. FillConversionChoices turns
 * the converter's names and the stored text into a list with a selection, and
 * StoreConversionChoice writes the selected item to the preferences and passes it on to the
 * converter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "document/dialogs/ConversionParameters.h"
#include "ui/preferences/CPreferencesRP.h"

using namespace ImportExport;

namespace {

// Counts the refreshes, because filling the list has to ask the converter to refresh exactly once.
struct Converter : IConversionParameterSets {
    void RefreshParameterSets() override { ++refreshed; }
    std::vector<std::wstring> GetParameterSetNames() const override { return names; }
    void SelectParameterSet(const std::wstring& name) override { selected = name; }
    std::vector<std::wstring> names;
    int refreshed = 0;
    std::wstring selected;
};

} // namespace

TEST(ConversionParameters, WithoutSetsTheOneDisabledItemIsStoredAsChosen)
{
    doctest_support::EnglishResources english;
    CPreferencesRP preferences;
    Converter converter;
    const ConversionChoices choices = FillConversionChoices(&converter, GetStoredConversionVersion(preferences));
    EXPECT_EQ(converter.refreshed, 1);
    ASSERT_EQ(choices.items.size(), 1u);
    EXPECT_EQ(choices.items[0], L"No parameter sets available");
    EXPECT_FALSE(choices.enabled);
    EXPECT_EQ(choices.selected, 0);
    StoreConversionChoice(choices, preferences, &converter);
    EXPECT_EQ(GetStoredConversionVersion(preferences), choices.items[0]);
    EXPECT_EQ(converter.selected, choices.items[0]);
}

// The stored text must be a prefix of the item, ignoring case. "fine mesh" therefore picks "Fine
// mesh 2" at index 1, while "Coarse and more" is longer than "Coarse" and falls back to item 0.
TEST(ConversionParameters, TheStoredChoiceSelectsTheFirstItemItBegins)
{
    Converter converter;
    converter.names = {L"Default", L"Fine mesh 2", L"Fine mesh", L"Coarse"};
    const std::pair<const wchar_t*, int> cases[] = {
        {L"", 0}, {L"Fine", 1}, {L"fine mesh", 1}, {L"Coarse", 3}, {L"Nothing like it", 0}, {L"Coarse and more", 0},
    };
    for (const auto& [stored, selected] : cases) {
        SCOPED_TRACE(stored);
        const ConversionChoices choices = FillConversionChoices(&converter, stored);
        EXPECT_TRUE(choices.enabled);
        EXPECT_EQ(choices.items, converter.names);
        EXPECT_EQ(choices.selected, selected);
    }
    // Without a converter there isn't even the placeholder item.
    EXPECT_TRUE(FillConversionChoices(nullptr, L"Fine").items.empty());
}
