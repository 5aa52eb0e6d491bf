/*
 * Holds the shortcuts of the mouse modes in memory and moves them between the preferences and a
 * map. Loading and storing are mirror images, so a field added to one must be added to the other.
 * Keys carry their name in a fixed UTF-16 buffer, converted on the way in and out.
 */
#include "ui/mainframe/commands/MouseModeShortcutMap.h"

#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/MouseModeShortcutChapters.h"

namespace {

// A missing element counts as 0, and a value beyond a byte keeps its low eight bits: 300 becomes
// 44.
uint8_t Byte(const CPreferencesElementSimpleRP<int32_t>* e)
{
    return e ? static_cast<uint8_t>(e->GetValue() & 0xFF) : 0;
}

} // namespace

MMouseModeKey::MMouseModeKey(int32_t a, int32_t b, const std::wstring& text) : first(a), second(b)
{
    // As UTF-16, cut before a pair that would not fit whole.
    size_t at = 0;
    for (wchar_t c : text) {
        const auto cp = static_cast<uint32_t>(c);
        // Code points from 0x10000 up need two units: 0x1F600 leaves 0xF600 after the subtraction,
        // which gives 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            // The last of the 256 units stays zero as the terminator. With 254 units written a
            // pair no longer fits, though a single unit still would.
            if (at + 2 > name.size() - 1)
                break;
            name[at++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            name[at++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            if (at + 1 > name.size() - 1)
                break;
            name[at++] = static_cast<char16_t>(cp);
        }
    }
}

std::wstring MMouseModeKey::Name() const
{
    std::wstring out;
    for (size_t i = 0; i < name.size() && name[i]; ++i) {
        const char16_t u = name[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] < 0xE000) {
            out += static_cast<wchar_t>(0x10000 + ((uint32_t(u) - 0xD800) << 10) + (uint32_t(name[i + 1]) - 0xDC00));
            ++i;
        } else {
            out += static_cast<wchar_t>(u);
        }
    }
    return out;
}

MMouseShortcut MMouseShortcut::FromHotKey(uint32_t hotKey)
{
    MMouseShortcut s;
    // For example 0x0341 gives key 0x41 with shift and ctrl set and alt clear.
    s.key = static_cast<uint8_t>(hotKey & 0xFF);
    s.shift = (hotKey >> 8) & 1;
    s.ctrl = (hotKey >> 9) & 1;
    s.alt = (hotKey >> 10) & 1;
    return s;
}

void MMouseModeShortcutMap::LoadShortcutsFromPreferences(CPreferencesRP& preferences)
{
    // Cleared before the list is fetched, so without a list the map ends up empty instead of
    // keeping old shortcuts.
    m_map.clear();
    CPreferencesRPModeShortcutList* list = EnsureModeShortcutList(preferences);
    if (!list)
        return;
    for (size_t i = 0; i < list->GetItems().size(); ++i) {
        const CPreferencesRPModeShortcuts* mode = list->GetItem(i);
        MMouseModeKey key(mode->first->GetValue(), mode->second->GetValue(), mode->name->GetValue());
        Shortcuts set;
        for (size_t j = 0; j < mode->shortcuts->GetItems().size(); ++j) {
            const CPreferencesRPModeShortcut* s = mode->shortcuts->GetItem(j);
            // The values must follow the member order key, ctrl, alt, shift. The set drops a
            // shortcut listed twice for the same mode.
            set.insert(MMouseShortcut{Byte(s->key), Byte(s->ctrl), Byte(s->alt), Byte(s->shift)});
        }
        // An entry whose values another entry has keeps that entry's key, name included.
        m_map.insert_or_assign(key, std::move(set));
    }
}

void MMouseModeShortcutMap::StoreShortcutsToPreferences(CPreferencesRP& preferences) const
{
    CPreferencesRPModeShortcutList* list = EnsureModeShortcutList(preferences);
    if (!list)
        return;
    // Emptied first, so modes no longer in the map disappear from the preferences too.
    list->Clear();
    for (const auto& [key, set] : m_map) {
        auto* mode = static_cast<CPreferencesRPModeShortcuts*>(list->CreateItem());
        mode->first->SetValue(key.first);
        mode->second->SetValue(key.second);
        mode->name->SetValue(key.Name());
        for (const MMouseShortcut& s : set) {
            auto* entry = static_cast<CPreferencesRPModeShortcut*>(mode->shortcuts->CreateItem());
            entry->ctrl->SetValue(s.ctrl);
            entry->shift->SetValue(s.shift);
            entry->alt->SetValue(s.alt);
            entry->key->SetValue(s.key);
        }
    }
}

MMouseModeShortcutMap::Shortcuts& MMouseModeShortcutMap::GetShortcuts(const MMouseModeKey& key)
{
    // The lookup ignores the name, so an existing entry keeps the name it had. The reference ends
    // with the next load, which clears the map.
    return m_map[key];
}
