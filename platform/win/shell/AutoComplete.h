#pragma once
// The file-system auto-completion of edits (SHAutoComplete): as the user types into the edit,
// the folders (and, unless restricted to folders, the files) below the typed path whose
// names begin with the typed rest are offered in a drop-down list under the edit, a
// top-level window of class "Auto-Suggest Dropdown" on the edit's thread. Up and Down walk
// the list and put the entry into the edit, a click takes an entry, Escape, leaving the
// edit or an empty choice hide the list. Symbolic links are never offered, and a typed folder
// that is itself a link is not listed (links further up the path, part of the system's own
// layout such as /lib, are followed).
#include <string>
#include <vector>

#include "platform/win/Export.h"
#include "platform/win/Types.h"
#include "platform/win/window/Window.h"

#define SHACF_DEFAULT 0x00000000u
#define SHACF_FILESYSTEM 0x00000001u
#define SHACF_FILESYS_ONLY 0x00000010u
#define SHACF_FILESYS_DIRS 0x00000020u

#ifndef S_OK
#define S_OK 0
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057u))
#endif

extern "C" {
// Switches the completion on for an edit of the calling thread; E_INVALIDARG for a window
// that is not an edit. A second call changes the flags.
HVN_PLATFORM_API HRESULT SHAutoComplete(HWND edit, DWORD flags);
}

namespace hvn::win {

inline constexpr wchar_t kAutoSuggestClass[] = L"Auto-Suggest Dropdown";

// What the list offers for a typed text: the entries of the folder the text names up to its
// last separator ('/' or '\'), whose names begin with what follows it (letters compared
// without case; hidden entries only when that begins with '.'), each as the typed folder
// followed by the name, sorted; at most `limit` of them. Nothing for a text without a folder.
HVN_PLATFORM_API std::vector<std::wstring> FileSystemSuggestions(const std::wstring& typed, bool foldersOnly,
                                                                 size_t limit = 200);
// The drop-down of an edit switched on, null before anything was offered.
HVN_PLATFORM_API HWND AutoSuggestList(HWND edit);

} // namespace hvn::win
