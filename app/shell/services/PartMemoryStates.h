#pragma once
// Making sure the parts a command works on hold their meshes in the storage state it needs
// (0 standard, 1 compact, 2 on disk), asking first when the user wants to be asked
// (preference "Import/STL" "ask_mem_state_conversions"), and converting as one undoable
// operation.
#include <cstdint>
#include <string>
#include <vector>

namespace CorvanCore {
class Part;
}

namespace Corvan {

// Prepares the process's store of meshes swapped to temporary files on first use (files of
// programs that no longer run are deleted then) and returns its folder.
const std::string& GetStlOnDiskStore();

// The yes/no question (caption 36800) with a never-ask-again box: the box's state goes into
// the preference (ticked: off), whatever the answer. True for Yes. Through the prompter it
// is kind "YesNoNeverAskAgain"; a text answer "1" ticks the box.
bool AskMemoryStateConversion(const std::wstring& message);
// Makes the question above the one the model asks before every conversion.
void InstallMemoryStateQuestion();

// True when every part of the active data set (only the selected ones with the flag) is in
// the state; also with no parts.
bool ActivePartsHaveMemoryState(int32_t state, bool selectedOnly);
// True when the parts are (now) in the state; false when the user declined or the
// conversion failed. Message 37058 (selected) or 37054 (all).
bool EnsureActivePartsInMemory(bool selectedOnly, int32_t state, bool ask);
// Target state standard; message 37059 with the name for one part, else 37058.
bool EnsurePartsInMemory(const std::vector<CorvanCore::Part*>& parts, bool ask);
// Message 37059 with the part's name for every target state.
bool EnsurePartMemoryState(CorvanCore::Part* part, int32_t state, bool ask);

} // namespace Corvan
