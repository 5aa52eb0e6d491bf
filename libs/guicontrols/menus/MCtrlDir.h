#pragma once
// The item identifier helpers of the folder tree and the file list, and the record behind
// each of their items. Identifiers come from the shell allocator; a damaged identifier (see
// platform/win/shell/ShellNamespace.h) counts as no identifier at all.
#include "guicontrols/GuiControlsExport.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/shell/ShellFileInfo.h"
#include "platform/win/shell/ShellNamespace.h"

namespace MCtrlDir {
// The bytes of the items, terminator not counted; 0 for null or a damaged identifier.
HVN_GUI_API unsigned Pidl_GetLength(LPCITEMIDLIST list);
// A copy with its terminator; null for null, a damaged identifier or one of no items.
HVN_GUI_API LPITEMIDLIST Pidl_Copy(LPCITEMIDLIST list);
// The first's items, then the second's, then a terminator; a null side adds nothing. Null
// when either side is damaged.
HVN_GUI_API LPITEMIDLIST Pidl_Combine(LPCITEMIDLIST first, LPCITEMIDLIST second);
// The item's index in the system image list (small with SHGFI_SMALLICON in flags); -1 when
// the shell knows no icon for it.
HVN_GUI_API int Pidl_GetIcon(LPCITEMIDLIST absolute, UINT flags);
// The folder's display name of the item into buffer (cut to length - 1 units); false when
// the folder cannot give it.
HVN_GUI_API bool GetPIDLName(IShellFolder* folder, LPCITEMIDLIST relative, DWORD flags, wchar_t* buffer,
                             unsigned length);
// The item's image: the small system icon; its selected image: the small open icon.
HVN_GUI_API void GetPIDLIcons(LPCITEMIDLIST absolute, TVITEMW* item);
} // namespace MCtrlDir

class MCtrlFileListEntry;

namespace MCtrlDir {
// The order of two records' items (item data of tree or list items) as the first record's
// folder sorts them; 0 when either has no relative identifier or the folder cannot compare.
HVN_GUI_API int CompareEntries(LPARAM first, LPARAM second, LPARAM unused);
// The folder a record names, bound from its parent folder, or the desktop for the desktop's
// own record (no relative identifier); the caller releases it. Null when binding fails.
HVN_GUI_API IShellFolder* BindEntryFolder(const MCtrlFileListEntry* record);
} // namespace MCtrlDir

// One tree or list item: the folder it lies in (one reference held), its identifier relative
// to that folder (null for the desktop itself), its attributes and its identifier from the
// desktop. Copies hold references and identifiers of their own, so every record frees only
// what it owns.
class HVN_GUI_API MCtrlFileListEntry {
public:
    MCtrlFileListEntry() = default;
    ~MCtrlFileListEntry();
    MCtrlFileListEntry(const MCtrlFileListEntry& other);
    MCtrlFileListEntry& operator=(const MCtrlFileListEntry& other);

    IShellFolder* m_pFolder = nullptr;
    LPITEMIDLIST m_pRelative = nullptr;
    ULONG m_ulAttributes = 0;
    LPITEMIDLIST m_pAbsolute = nullptr;

private:
    void Clear();
};
