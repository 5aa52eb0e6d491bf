// The mouse-mode shortcut map: loading merges modes by their two values, storing writes the
// preference form back, and a hot-key value gives its shortcut.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/tests/TempFolder.h"
#include "ui/mainframe/commands/MouseModeShortcutMap.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/MouseModeShortcutChapters.h"

namespace {

// A mode entry of the preference form with shortcuts given as (Ctrl, Shift, Alt, key).
void AddMode(CPreferencesRP& root, int32_t a, int32_t b, const wchar_t* name,
             std::initializer_list<std::array<int32_t, 4>> shortcuts)
{
    auto* mode = static_cast<CPreferencesRPModeShortcuts*>(EnsureModeShortcutList(root)->CreateItem());
    mode->first->SetValue(a);
    mode->second->SetValue(b);
    mode->name->SetValue(name);
    for (const auto& s : shortcuts) {
        auto* e = static_cast<CPreferencesRPModeShortcut*>(mode->shortcuts->CreateItem());
        e->ctrl->SetValue(s[0]);
        e->shift->SetValue(s[1]);
        e->alt->SetValue(s[2]);
        e->key->SetValue(s[3]);
    }
}

} // namespace

TEST(MouseModeShortcutMap, ModesWithTheSameValuesMergeUnderTheEarlierName)
{
    CPreferencesRP root;
    AddMode(root, 7, 1, L"Polyline", {{1, 0, 0, 'P'}});
    AddMode(root, 7, 1, L"Renamed", {{0, 1, 0, 'Q'}, {0, 0, 1, 'R'}});
    AddMode(root, 1, 2, L"Window", {});
    AddMode(root, 1, 0, L"First", {{1, 1, 1, 'A'}});
    MMouseModeShortcutMap map;
    map.GetShortcuts(MMouseModeKey(99, 9, L"stale")); // loading starts over
    map.LoadShortcutsFromPreferences(root);
    ASSERT_EQ(map.Entries().size(), 3u);
    auto it = map.Entries().begin();
    EXPECT_EQ(it->first.first, 1);
    EXPECT_EQ(it->first.second, 0); // ordered by the values
    ++it;
    EXPECT_EQ(it->first.Name(), L"Window");
    EXPECT_TRUE(it->second.empty());
    ++it;
    EXPECT_EQ(it->first.Name(), L"Polyline");
    const MMouseModeShortcutMap::Shortcuts later{{'Q', 0, 0, 1}, {'R', 0, 1, 0}};
    EXPECT_EQ(it->second, later);
    // A key missing from the map gets an empty set; the name is not compared.
    EXPECT_TRUE(map.GetShortcuts(MMouseModeKey(1, 2, L"Other name")).size() == 0);
    EXPECT_EQ(map.Entries().size(), 3u);
    map.GetShortcuts(MMouseModeKey(63, 0, L"Labels"));
    EXPECT_EQ(map.Entries().size(), 4u);
}

TEST(MouseModeShortcutMap, StoringWritesTheFormBackAndAFileRoundTrips)
{
    const testsupport::TempFolder temp("mode-shortcuts-");
    const std::filesystem::path file = temp.File("shortcuts.xml");
    {
        CPreferencesRP root;
        AddMode(root, 5, 5, L"Old", {{1, 1, 1, 1}});
        MMouseModeShortcutMap map;
        map.GetShortcuts(MMouseModeKey(8, 0, L"Polygon")).insert(MMouseShortcut{'G', 1, 0, 1});
        map.GetShortcuts(MMouseModeKey(1, 0, L"Window"));
        map.StoreShortcutsToPreferences(root);
        CPreferencesRPModeShortcutList* list = EnsureModeShortcutList(root);
        ASSERT_EQ(list->GetItems().size(), 2u); // the old entries are gone
        EXPECT_EQ(list->GetItem(0)->name->GetValue(), L"Window");
        const CPreferencesRPModeShortcuts* polygon = list->GetItem(1);
        ASSERT_EQ(polygon->shortcuts->GetItems().size(), 1u);
        const CPreferencesRPModeShortcut* s = polygon->shortcuts->GetItem(0);
        EXPECT_EQ(s->ctrl->GetValue(), 1);
        EXPECT_EQ(s->shift->GetValue(), 1);
        EXPECT_EQ(s->alt->GetValue(), 0);
        EXPECT_EQ(s->key->GetValue(), 'G');
        // Saved in the order Ctrl, Shift, Alt, key.
        std::vector<CPreferenceElement*> order;
        for (const auto& [tag, element] : s->GetElements())
            order.push_back(element);
        EXPECT_EQ(order, (std::vector<CPreferenceElement*>{s->ctrl, s->shift, s->alt, s->key}));
        ASSERT_TRUE(root.Save(file.wstring()));
    }
    CPreferencesRP again;
    ASSERT_TRUE(again.Load(file.wstring()));
    MMouseModeShortcutMap map;
    map.Reload(again);
    ASSERT_EQ(map.Entries().size(), 2u);
    EXPECT_TRUE(map.Entries().begin()->second.empty()); // a mode without shortcuts stays, empty
    EXPECT_EQ(map.GetShortcuts(MMouseModeKey(8, 0, L"")), (MMouseModeShortcutMap::Shortcuts{{'G', 1, 0, 1}}));
}

TEST(MouseModeShortcutMap, AHotKeyGivesItsKeyAndFlags)
{
    struct Case {
        uint32_t hotKey;
        MMouseShortcut shortcut;
    };
    const Case cases[] = {
        {0x0041, {0x41, 0, 0, 0}}, {0x0141, {0x41, 0, 0, 1}}, {0x0241, {0x41, 1, 0, 0}},
        {0x0441, {0x41, 0, 1, 0}}, {0x0770, {0x70, 1, 1, 1}}, {0x0800, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MMouseShortcut::FromHotKey(c.hotKey), c.shortcut) << std::hex << c.hotKey;
}

TEST(MouseModeShortcutMap, LongNamesAreCutToWholeUtf16Units)
{
    const MMouseModeKey key(1, 1, std::wstring(254, L'a') + L"\U0001F600" + L"b");
    EXPECT_EQ(key.Name(), std::wstring(254, L'a')); // the pair does not fit in the 255 units
    EXPECT_EQ(MMouseModeKey(1, 1, L"x\U0001F600").Name(), L"x\U0001F600");
}
