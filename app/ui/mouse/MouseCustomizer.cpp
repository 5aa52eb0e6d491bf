/*
 * Edits a private copy of the mouse bindings, which reaches the preferences only through Apply.
 * Commands and chords are addressed by their position in the sorted containers, so a position is
 * good only until the container changes. The checks leave their reason in the message line, and a
 * successful edit clears it.
 */
#include "ui/mouse/MouseCustomizer.h"

#include <iterator>

#include "common/strings/LoadResourceText.h"
#include "guicontrols/input/HotKeyControls.h"
#include "ui/mouse/MouseManager.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

constexpr uint32_t kIdLeftButtonRefused = 41365;

} // namespace

void MouseCustomizer::Load()
{
    // The selection is a position in the table and would point at another command, or past the
    // end, once the table is refilled.
    m_selection = -1;
    LoadMouseBindings(m_table);
    m_message.clear();
}

// The pointers lead into the table itself and become invalid at the next Load.
std::vector<const MouseBindingEntry*> MouseCustomizer::Commands() const
{
    std::vector<const MouseBindingEntry*> commands;
    for (const auto& [index, entry] : m_table)
        commands.push_back(&entry);
    return commands;
}

void MouseCustomizer::Select(int position)
{
    m_selection = position >= 0 && size_t(position) < m_table.size() ? position : -1;
    m_message.clear();
}

MouseBindingEntry* MouseCustomizer::Selected()
{
    if (m_selection < 0)
        return nullptr;
    // Safe to step without a bound check: Select admits only positions inside the table, and its
    // size changes only in Load, which drops the selection.
    return &std::next(m_table.begin(), m_selection)->second;
}

std::vector<MouseChord> MouseCustomizer::Chords() const
{
    if (m_selection < 0)
        return {};
    const auto& chords = std::next(m_table.begin(), m_selection)->second.chords;
    return {chords.begin(), chords.end()};
}

// Looks through the whole table, the selected command included, so a chord it already has is
// refused too. The message is then the owning command's name.
bool MouseCustomizer::IsFree(MouseChord chord)
{
    m_message.clear();
    if (chord.Button() == MouseButtonCode::Left) {
        m_message = LoadResourceText(kIdLeftButtonRefused);
        return false;
    }
    for (const auto& [index, entry] : m_table)
        if (entry.chords.count(chord)) {
            m_message = entry.binding.name;
            return false;
        }
    return true;
}

bool MouseCustomizer::CanAssign(MouseChord chord)
{
    // Modifier keys alone, or no selected command, give a refusal without a message.
    if (chord.Button() == MouseButtonCode::None || m_selection < 0) {
        m_message.clear();
        return false;
    }
    return IsFree(chord);
}

bool MouseCustomizer::Assign(MouseChord chord)
{
    MouseBindingEntry* entry = Selected();
    if (!entry || !CanAssign(chord))
        return false;
    entry->chords.insert(chord);
    m_message.clear();
    return true;
}

bool MouseCustomizer::Remove(int position)
{
    MouseBindingEntry* entry = Selected();
    if (!entry || position < 0 || size_t(position) >= entry->chords.size())
        return false;
    // Later chords move up by one: after removing position 1 of three, the former third is at
    // position 1. A list shown from Chords has to be read again.
    entry->chords.erase(std::next(entry->chords.begin(), position));
    m_message.clear();
    return true;
}

void MouseCustomizer::Apply(MMouseManager* manager)
{
    m_message.clear();
    // Saved before the manager reloads, since it takes its bindings from the preferences and not
    // from this copy.
    SaveMouseBindings(m_table);
    if (manager)
        manager->ReloadMouseBindings();
}

void MouseCustomizer::Reset(MMouseManager* manager)
{
    CPreferencesRP* root = CPreferencesRP::GetInstance();
    if (root && root->GetGeneral() && root->GetGeneral()->mouseCommands)
        root->GetGeneral()->mouseCommands->ResetToDefault();
    if (manager)
        manager->ReloadMouseBindings();
    // Comes last so that the copy picks up the restored defaults; unsaved edits and the selection
    // are lost.
    Load();
}

std::wstring MouseCustomizer::ChordText(MouseChord chord)
{
    // The name function takes Shift before Alt, whereas MouseChord::Make takes Alt before Shift;
    // all are bool, so a swap would compile unnoticed.
    return CHvnHotMouseKeyCtrl::GetHotMouseKeyName(chord.Button(), chord.Ctrl(), chord.Shift(), chord.Alt()).GetString();
}
