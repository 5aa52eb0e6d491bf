#pragma once
// The file list over one shell folder: its file items (never its subfolders) filtered by
// extension patterns, with the system icons and the overlays of shared and linked items,
// optionally with check boxes. Texts and images are asked when shown. Filled by a connected
// folder tree (MCtrlDirTree) or directly with FILL; made on a dialog template and subclassed.
#include <string>
#include <vector>

#include "common/strings/MString.h"
#include "guicontrols/GuiControlsExport.h"
#include "guicontrols/lists/CListCtrlPaint.h"
#include "guicontrols/menus/MCtrlDir.h"

class HVN_GUI_API MCtrlFileList : public CListCtrlForGradient {
    DECLARE_DYNAMIC(MCtrlFileList)
public:
    MCtrlFileList() : MCtrlFileList(false) {}
    explicit MCtrlFileList(bool checkBoxes);
    ~MCtrlFileList() override;
    MCtrlFileList(const MCtrlFileList&) = delete;
    MCtrlFileList& operator=(const MCtrlFileList&) = delete;

    // The name column (text 411) and the system image lists; false without them.
    bool INIT();
    // The files of folder (bound from the record when null), the record being the folder
    // (not owned: a tree item's). False before INIT, without a record (the items' identifiers
    // from the desktop cannot be formed) and when nothing names a folder.
    bool FILL(MCtrlFileListEntry* folderRecord, IShellFolder* folder);
    // Fills the current folder again; false when there is none.
    bool REFRESH();
    // Exactly these patterns from now on (".*" every file, ".stl" extensions beginning so
    // in any case, none no file); the current folder is filled again.
    void SET_FILTER(const wchar_t* pattern);
    void SET_FILTER(const std::vector<CString>& patterns);
    // The current folder's identifier from the desktop; null before a successful FILL.
    LPCITEMIDLIST GET_SHELL_FOLDER() const { return m_current ? m_current->m_pAbsolute : nullptr; }
    // An item's identifier from the desktop; null for an index without a record.
    LPCITEMIDLIST GET_SHELL_ITEM(int index) const;
    // The first item equal to an identifier relative to the current folder; -1 when none.
    int LOOKUP_ITEM(LPCITEMIDLIST relative) const;
    // The item's full path, however long; false for an index without a record.
    bool GetFileName(int index, std::wstring& name) const;
    bool GET_FILENAME(int index, MString& name) const;
    const MCtrlFileListEntry* CurrentFolder() const { return m_current; }
    bool HasCheckBoxes() const { return m_checkBoxes; }

protected:
    void PreSubclassWindow() override;
    void OnGetDispInfo(NMHDR* header, LRESULT* result);
    void OnDeleteItem(NMHDR* header, LRESULT* result);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    bool _InitFileListItems(MCtrlFileListEntry* folderRecord, IShellFolder* folder);
    void FillItem(LVITEMW& item) const;
    bool Shown(const wchar_t* name) const;
    MCtrlFileListEntry* Record(int index) const;
    void FreeRecords();

    bool m_initialised = false;
    bool m_checkBoxes = false;
    MCtrlFileListEntry* m_current = nullptr;
    std::vector<CString> m_filters{CString(L".*")};
};
