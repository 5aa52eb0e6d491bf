/*
 * Converts the mouse bindings between the preferences' command collection and the in-memory table.
 * Loading rebuilds the table from nothing and saving rebuilds the collection from nothing, so
 * neither direction merges with what was there. The overloads without a collection find the
 * application's own one and pass it to the others.
 */
#include "ui/mouse/MouseBindings.h"

#include <string>

#include "ui/preferences/CPreferencesRP.h"

namespace {

// Null when the preferences, their general section or the collection itself is absent; both
// callers test for it.
CPreferencesRPCustomMouseCommandArr* ApplicationCommands()
{
    CPreferencesRP* root = CPreferencesRP::GetInstance();
    return root && root->GetGeneral() ? root->GetGeneral()->mouseCommands : nullptr;
}

// The name field holds at most 255 UTF-16 units (the width the files that carry the record
// give it); a surrogate pair is never split.
void SetMouseBindingName(MouseBinding& binding, const std::wstring& text)
{
    wchar_t(&name)[MouseBinding::kNameLength] = binding.name;
    size_t units = 0;
    size_t length = 0;
    for (; length < text.size(); ++length) {
        const size_t width = uint32_t(text[length]) > 0xFFFF ? 2 : 1;
        if (units + width > MouseBinding::kNameLength - 1)
            break;
        units += width;
    }
    text.copy(name, length);
    // The loop stops at 255 units at the latest, so the terminator fits in the 256 places. A plain
    // text of 300 letters keeps its first 255.
    name[length] = L'\0';
}

} // namespace

void LoadMouseBindings(MouseBindingMap& bindings, const CPreferencesRPCustomMouseCommandArr& commands)
{
    bindings.clear();
    for (size_t i = 0; i < commands.GetItems().size(); ++i) {
        const CPreferencesRPCustomMouseCommand* command = commands.GetItem(i);
        MouseBindingEntry entry;
        entry.binding.modeIndex = command->id->GetValue();
        entry.binding.imageIndex = command->imageIndex->GetValue();
        SetMouseBindingName(entry.binding, command->GetName());
        // The chords go into a set, so a shortcut listed twice counts once and the list order is
        // lost.
        for (size_t k = 0; k < command->shortcuts->GetItems().size(); ++k) {
            const CPreferencesRPCustomMouseShortcut* shortcut = command->shortcuts->GetItem(k);
            // A code beyond a byte cannot name a button: it is kept as the byte it was
            // written from, which no event matches.
            entry.chords.insert(MouseChord::Make(uint8_t(shortcut->action->GetValue()), shortcut->control->GetValue(),
                                                 shortcut->alt->GetValue(), shortcut->shift->GetValue()));
        }
        // The entry is copied in, not moved, because its chords are still needed if the mode index
        // is already taken. Then the first command's name and picture stay and only the chords
        // change: index 5 listed with chord A and later with B and C ends with B and C.
        auto [at, inserted] = bindings.emplace(entry.binding.modeIndex, entry);
        if (!inserted)
            at->second.chords = std::move(entry.chords);
    }
}

void SaveMouseBindings(const MouseBindingMap& bindings, CPreferencesRPCustomMouseCommandArr& commands)
{
    // Commands whose index is not in the table are gone after this, so the table must hold the
    // full set and not just the edited entries.
    commands.Clear();
    for (const auto& [index, entry] : bindings) {
        auto* command = static_cast<CPreferencesRPCustomMouseCommand*>(commands.CreateItem());
        command->id->SetValue(index);
        // The name is not written; loading obtains it from the command's GetName.
        command->imageIndex->SetValue(entry.binding.imageIndex);
        for (const MouseChord& chord : entry.chords) {
            auto* shortcut = static_cast<CPreferencesRPCustomMouseShortcut*>(command->shortcuts->CreateItem());
            shortcut->control->SetValue(chord.Ctrl());
            shortcut->shift->SetValue(chord.Shift());
            shortcut->alt->SetValue(chord.Alt());
            shortcut->action->SetValue(chord.Button());
        }
    }
}

void LoadMouseBindings(MouseBindingMap& bindings)
{
    // Without preferences the table ends up empty, so a caller never keeps stale bindings.
    if (const CPreferencesRPCustomMouseCommandArr* commands = ApplicationCommands())
        LoadMouseBindings(bindings, *commands);
    else
        bindings.clear();
}

void SaveMouseBindings(const MouseBindingMap& bindings)
{
    // Without preferences nothing is written, and the caller is not told.
    if (CPreferencesRPCustomMouseCommandArr* commands = ApplicationCommands())
        SaveMouseBindings(bindings, *commands);
}
