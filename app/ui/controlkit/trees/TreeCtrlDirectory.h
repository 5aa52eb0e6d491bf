#pragma once
// A tree of the folders and files below a root folder. Folder links are shown but never
// entered (a link back up would list the same folders without end), and the fill stops
// at a fixed depth; a folder that cannot be read shows one placeholder item.
#include <string>
#include <vector>

#include "platform/mfc/AfxControls.h"

class CTreeCtrlDirectory : public CTreeCtrl {
public:
    static constexpr UINT kImages = 192;         // PNG strip: 0 folder, 2 file
    static constexpr UINT kUnreadableText = 36804;
    static constexpr int kFolderImage = 0;
    static constexpr int kFileImage = 2;
    static constexpr int kMaxDepth = 32;

    void SetRootFolder(const std::wstring& folder) { m_root = folder; }
    const std::wstring& GetRootFolder() const { return m_root; }
    void SetShowExtensions(bool show) { m_showExtensions = show; }
    // Without a root item the root folder's entries are the top level.
    void SetShowRootItem(bool show) { m_showRoot = show; }

    // Empties the tree and lists the root folder again.
    void Refill();
    // Lists folder's entries under parent (TVI_ROOT for the top level), folders first
    // filled in turn, depth levels below the root.
    void Fill(const std::wstring& folder, HTREEITEM parent, int depth = 0);

    virtual bool IsExcluded(const std::wstring& name) const { return name == L"." || name == L".."; }

    CString GetSelectedText() const;
    // The root folder, then "/" and each ancestor's text from the top down, then the item's
    // entry name (with its extension where the tree does not show it).
    CString GetSelectedPath() const;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Buttons, images and the first fill, once: a window made by this class or one it
    // takes over.
    void SetUp();

    std::wstring m_root;
    bool m_showExtensions = true;
    bool m_showRoot = true;
    CImageList m_images;
    // The entry names of files shown without their extension; an item's data is its index + 1.
    std::vector<std::wstring> m_names;
    // Between PreCreateWindow and WM_CREATE: the window is taken over before it has handled
    // any message, and the set-up waits for WM_CREATE.
    bool m_creating = false;
};
