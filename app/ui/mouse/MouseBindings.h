#pragma once
// The user's mouse bindings: chords of a button (or the wheel) and Ctrl, Alt and Shift that
// switch to a camera mode while the button is held. The table is read from and written to the
// "Mouse_Commands" collection of the preferences.
#include <cstdint>
#include <map>
#include <set>

class CPreferencesRPCustomMouseCommandArr;

// Button codes of a chord.
namespace MouseButtonCode {
constexpr uint8_t None = 0; // the modifier keys alone, looked up while the pointer moves
constexpr uint8_t Left = 1;
constexpr uint8_t LeftDouble = 2;
constexpr uint8_t Right = 3;
constexpr uint8_t RightDouble = 4;
constexpr uint8_t Middle = 5;
constexpr uint8_t MiddleDouble = 6;
constexpr uint8_t Wheel = 7;
} // namespace MouseButtonCode

// One byte each from the low end: button code, Ctrl, Alt, Shift (each 0 or 1).
struct MouseChord {
    uint32_t value = 0;

    static MouseChord Make(uint8_t button, bool ctrl, bool alt, bool shift)
    {
        return MouseChord{uint32_t(button) | uint32_t(ctrl) << 8 | uint32_t(alt) << 16 | uint32_t(shift) << 24};
    }
    uint8_t Button() const { return uint8_t(value); }
    bool Ctrl() const { return uint8_t(value >> 8) != 0; }
    bool Alt() const { return uint8_t(value >> 16) != 0; }
    bool Shift() const { return uint8_t(value >> 24) != 0; }
    bool operator==(const MouseChord& other) const { return value == other.value; }
    // Bytewise from the low end: the button first, then Ctrl, Alt, Shift.
    bool operator<(const MouseChord& other) const
    {
        for (int shift = 0; shift < 32; shift += 8) {
            const uint8_t a = uint8_t(value >> shift);
            const uint8_t b = uint8_t(other.value >> shift);
            if (a != b)
                return a < b;
        }
        return false;
    }
};

struct MouseBinding {
    static constexpr int kNameLength = 256;
    int modeIndex = 0;
    int imageIndex = 0;
    wchar_t name[kNameLength] = {};
};

struct MouseBindingEntry {
    MouseBinding binding;
    std::set<MouseChord> chords;
};

// By mode index.
using MouseBindingMap = std::map<int, MouseBindingEntry>;

// Empties the table and fills it from the collection, one entry per command in list order; a
// command whose mode index is already listed replaces that entry's chords.
void LoadMouseBindings(MouseBindingMap& bindings, const CPreferencesRPCustomMouseCommandArr& commands);
// Replaces the collection's commands by the table's, in ascending mode index.
void SaveMouseBindings(const MouseBindingMap& bindings, CPreferencesRPCustomMouseCommandArr& commands);
// Over the application's preferences.
void LoadMouseBindings(MouseBindingMap& bindings);
void SaveMouseBindings(const MouseBindingMap& bindings);
