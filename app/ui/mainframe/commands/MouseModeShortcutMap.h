#pragma once
// The keyboard shortcuts given to mouse modes: a map from a mode's key to its set of
// shortcuts, loaded from the preferences when the frame is made and whenever a reload is
// asked for, and stored back when the customisation page commits.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>

class CPreferencesRP;

// A mode's two identifiers and its name (255 UTF-16 units and a terminator). Keys are
// ordered by the identifiers alone: the name never takes part.
struct MMouseModeKey {
    int32_t first = 0;
    int32_t second = 0;
    std::array<char16_t, 256> name{};

    MMouseModeKey() = default;
    MMouseModeKey(int32_t a, int32_t b, const std::wstring& text);
    std::wstring Name() const;
    bool operator<(const MMouseModeKey& other) const
    {
        return first != other.first ? first < other.first : second < other.second;
    }
};

// Kept in this byte order, which is also the order of a set; flags are 0 or 1.
struct MMouseShortcut {
    uint8_t key = 0;
    uint8_t ctrl = 0;
    uint8_t alt = 0;
    uint8_t shift = 0;

    // The value of a hot-key control: the key code in the low byte, Shift bit 8, Ctrl bit 9,
    // Alt bit 10.
    static MMouseShortcut FromHotKey(uint32_t hotKey);
    auto operator<=>(const MMouseShortcut&) const = default;
};

class MMouseModeShortcutMap {
public:
    using Shortcuts = std::set<MMouseShortcut>;

    // Empties the map and fills it from the preferences' list.
    void LoadShortcutsFromPreferences(CPreferencesRP& preferences);
    // Empties the preferences' list and writes every entry back in key order.
    void StoreShortcutsToPreferences(CPreferencesRP& preferences) const;
    // The set of a mode, an empty one made under a copy of the key when the mode has none.
    Shortcuts& GetShortcuts(const MMouseModeKey& key);
    // What the mouse manager and the customisation page ask for: the preferences again.
    void Reload(CPreferencesRP& preferences) { LoadShortcutsFromPreferences(preferences); }

    const std::map<MMouseModeKey, Shortcuts>& Entries() const { return m_map; }

private:
    std::map<MMouseModeKey, Shortcuts> m_map;
};
