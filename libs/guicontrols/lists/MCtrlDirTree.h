#pragma once
// The folder tree over the shell namespace: the file-system folders from the desktop's
// children (or from the desktop itself) downwards, each level filled when it is first
// expanded. It follows its selection with the folder's file-system path and fills a
// connected file list with the selected folder's files. Made on a dialog template and
// subclassed; the dialog calls INIT.
#include <string>

#include "guicontrols/GuiControlsExport.h"
#include "guicontrols/menus/MCtrlDir.h"
#include "platform/mfc/AfxControls.h"

class MCtrlFileList;

class HVN_GUI_API MCtrlDirTree : public CTreeCtrl {
    DECLARE_DYNAMIC(MCtrlDirTree)
public:
    MCtrlDirTree() = default;
    ~MCtrlDirTree() override;
    MCtrlDirTree(const MCtrlDirTree&) = delete;
    MCtrlDirTree& operator=(const MCtrlDirTree&) = delete;

    // Clears the tree and fills its root level; with desktopRoot the single root is the
    // desktop. False when the shell gives no desktop folder.
    bool INIT(bool desktopRoot);
    // Whether levels filled from now on hold hidden folders too.
    void SET_HIDDEN(bool show) { m_showHidden = show; }
    // The list filled with the selected folder's files (not owned).
    bool CONNECT(MCtrlFileList* list)
    {
        m_fileList = list;
        return true;
    }
    // The file-system path of the selected folder; empty when it has none.
    const std::wstring& GET_DIRECTORY() const { return m_directory; }
    // Opens the tree down to the folder of path and selects it. A path the shell does not
    // know, or of MAX_PATH characters or more, answers false with the selection kept; a walk
    // that does not reach the folder puts the selection back (or on the first root) and
    // answers false. The target ends collapsed unless keepExpanded, or restoreState and it
    // was expanded before.
    bool GOTO(const wchar_t* path, bool keepExpanded, bool restoreState);
    // GOTO of the selected folder; false when nothing is selected.
    bool REFRESH();

protected:
    void PreSubclassWindow() override;
    void _FillSystemTree(IShellFolder* folder, LPCITEMIDLIST parentAbsolute, HTREEITEM parentItem);
    bool _AddTreeItem(IShellFolder* folder, LPCITEMIDLIST parentAbsolute, LPCITEMIDLIST child,
                      HTREEITEM parentItem);
    void OnExpanding(NMHDR* header, LRESULT* result);
    BOOL OnSelChanged(NMHDR* header, LRESULT* result);
    void OnDeleteItem(NMHDR* header, LRESULT* result);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

    std::wstring m_directory;
    MCtrlFileList* m_fileList = nullptr;
    bool m_showHidden = false;
    bool m_desktopRoot = false;

private:
    MCtrlFileListEntry* Record(HTREEITEM item) const;
    void SortLevel(HTREEITEM parent);
    // Deletes every item's record without asking the window (its notifications may no longer
    // reach this object while it goes).
    void FreeRecords(HTREEITEM first);
};
