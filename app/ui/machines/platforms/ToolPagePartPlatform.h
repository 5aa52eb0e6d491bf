#pragma once
// The docked multi-platform page: every platform of the project as a tree with its parts.
// Selecting an item makes its platform the active one; parts are dragged onto another
// platform (moved, or with Ctrl copied as virtual copies); a part's check box shows or hides
// it; the buttons act on the active platform or hand a command to the main window. The page
// hears the database's notifications, and rebuilds only while it is shown.
#include <functional>
#include <memory>
#include <vector>

#include "model/scene/core/Notifications.h"
#include "platform/mfc/AfxControls.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/controlkit/trees/ColumnTree.h"

namespace CorvanCore {
class Database;
class DataSet;
class Part;
} // namespace CorvanCore

class CToolPagePartPlatform : public CDockToolPage, public MListener {
public:
    static constexpr const wchar_t* kToolSheetId = L"View.Toolsheet.MultiPlatform";
    static constexpr UINT kPageId = 1321;
    // Controls of the page's template; the tree takes the placeholder's place and id.
    static constexpr UINT kTreeId = 1342;
    static constexpr UINT kShowAllButton = 3684;
    static constexpr UINT kInvertButton = 3685;
    static constexpr UINT kHideUnselectedButton = 3686;
    static constexpr UINT kAddPartsButton = 1384;
    static constexpr UINT kNewPlatformButton = 1039;
    static constexpr UINT kExportButton = 1381;
    static constexpr UINT kColumnTitle = 37240;
    static constexpr UINT kPartMenu = 1326;
    // A platform's own entry: Paste onto that platform.
    static constexpr UINT kPlatformMenu = 50510;
    // The main window's commands the last three buttons send.
    static constexpr UINT kCmdAddParts = 38577;
    static constexpr UINT kCmdNewPlatform = 38574;
    static constexpr UINT kCmdExportPlatform = 33093;
    // The tree's pictures.
    enum Image { PlatformImage = 0, PartImage = 2, PartSelectedImage = 3, ActivePlatformImage = 4, ImageCount = 6 };

    // Whether the modeless shelling dialog is open; the shell installs the query (none:
    // never). The page is not offered, and its buttons are greyed, while it is.
    static void SetShellingDialogQuery(std::function<bool()> query);
    static bool IsShellingDialogOpen();

    CToolPagePartPlatform();
    ~CToolPagePartPlatform() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnSize() override;
    using CDockToolPage::OnSize;
    void OnUpdateCmdUI() override;
    bool IsToolpageAvailable() const override;
    void OnNotify(INotification* notification) override;

    CColumnTreeWnd* GetColumnTree() const { return m_tree.get(); }
    CColumnTreeCtrl* GetTree() const { return m_tree && m_tree->m_hWnd ? &m_tree->GetTreeCtrl() : nullptr; }
    // The item of a platform or a part; null when the tree does not show it.
    HTREEITEM FindItem(const void* object) const;
    CorvanCore::DataSet* PlatformOf(HTREEITEM item) const;
    CorvanCore::Part* PartOf(HTREEITEM item) const;
    // The middle of the item's check box in the tree's client area; (-1, -1) when it shows
    // none.
    CPoint CheckBoxPoint(HTREEITEM item) const;

    // All items made again from the database; the selected parts stay selected, else the
    // active platform's item is selected and opened.
    void BuildTree();
    // The selected parts onto the platform of the target item; with `keepOriginals` they
    // stay where they are (Ctrl held). The target becomes active and the new parts selected.
    void DropOn(HTREEITEM target, bool keepOriginals);
    // A press on an item's check box; true when it was a part's.
    bool OnCheckBoxPressed(HTREEITEM item);
    void RefreshPlatformImages();
    void RefreshCheckBoxes();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateImages();
    void OnSelectionChanged();
    LRESULT OnTreeNotify(const NMHDR& header, LPARAM lParam);
    void OnButton(UINT id);
    void ShowPartMenu(CPoint screen);
    void Listen(bool on);
    void Layout();

    std::unique_ptr<CColumnTreeWnd> m_tree;
    CImageList m_images;
    bool m_filling = false;
    bool m_listening = false;
};
