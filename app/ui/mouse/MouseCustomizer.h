#pragma once
// What the mouse-button preference page edits: its own copy of the binding table, the
// selected command and the message line. Chords of the left button are refused (the left
// button belongs to the active mode), and so is a chord another command already has.
#include <string>
#include <vector>

#include "ui/mouse/MouseBindings.h"

class MMouseManager;

class MouseCustomizer {
public:
    // Reloads the copy from the preferences and selects no command.
    void Load();

    // The commands in ascending mode index.
    std::vector<const MouseBindingEntry*> Commands() const;
    // A position in Commands(), or -1 for none.
    void Select(int position);
    int GetSelection() const { return m_selection; }
    // The selected command's chords in set order; empty without a selection.
    std::vector<MouseChord> Chords() const;

    // Whether the chord field's chord may be assigned now; sets the message line.
    bool CanAssign(MouseChord chord);
    // Free: not a left click and no command has it. Sets the message line.
    bool IsFree(MouseChord chord);
    bool Assign(MouseChord chord);
    // The chord at the position of Chords().
    bool Remove(int position);

    // Writes the copy into the preferences and lets the manager read them.
    void Apply(MMouseManager* manager);
    // The preferences' defaults, read by the manager and into the copy.
    void Reset(MMouseManager* manager);

    const std::wstring& GetMessage() const { return m_message; }
    const MouseBindingMap& GetTable() const { return m_table; }
    // Modifier key names, each followed by " + ", then the button's name.
    static std::wstring ChordText(MouseChord chord);

private:
    MouseBindingEntry* Selected();

    MouseBindingMap m_table;
    int m_selection = -1;
    std::wstring m_message;
};
