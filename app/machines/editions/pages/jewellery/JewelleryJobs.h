#pragma once
// The jewellery line keeps its work in job files: project files (".cjp") of the active data
// set's parts. Asking whether to save, choosing the job file and writing it serve the
// jewellery main window's new project; the names below live for the whole run.
#include <string>

class CWnd;

namespace Corvan::Editions {

inline constexpr unsigned kSaveJewelleryChangesText = 40842, kJewelleryJobFilterText = 40843,
                          kFolderNotMadeText = 40844, kJobNotWrittenText = 40845;

// "Untitled", "Untitled.cjp", and the job last saved in this run (empty until one is).
const std::wstring& DefaultSliceFileName();
const std::wstring& DefaultJobFileName();
std::wstring& CurrentJobFileName();

// IDNO without asking when no part of the active data set differs from its file; else the
// person's answer of Yes, No and Cancel.
int AskSaveJewelleryChanges();

// The job file a typed name stands for: a name ending in a dot gets "cjp", one without the
// job extension (in any case) gets ".cjp".
std::wstring WithJobExtension(const std::wstring& path);

// The folder part of a path through its last separator (either slash), empty without one.
std::wstring FolderOfPath(const std::wstring& path);

// Lets the person choose the job file, starting from path (or the default job name in the
// folder); true with folder and path replaced by the chosen ones.
bool ChooseJewelleryJobFile(std::wstring& folder, CWnd* parent, std::wstring& path);

// Makes every missing folder on the way to the file; false, after saying which folder and
// why, when one could not be made.
bool CreateFoldersOfPath(const std::wstring& path);

// Writes the active data set's parts as a project to path (a bare name goes into folder)
// and makes it the current job; false, after saying so, when it could not be written.
bool SaveJewelleryJob(std::wstring path, const std::wstring& folder);

// The jewellery line's save: unless noAsk, whether to save at all (No: true, nothing written;
// Cancel: false); then the job file chosen from the remembered job folder and the current
// job name, that folder remembered, and the job written. False when cancelled or not written.
bool SaveJewelleryJobAs(bool noAsk);

} // namespace Corvan::Editions
