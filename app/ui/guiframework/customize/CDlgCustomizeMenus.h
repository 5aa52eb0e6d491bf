#pragma once
// The menu editor: the current mode's menu bar as a tree under "Menu", the commands by the
// group in front of the first full stop of their names, and buttons that add menus (named
// "Custom." and the user's name), commands and separators to the menu of the selected node
// and remove them. It edits a copy of the menus; the opener stores it on OK.
#include <memory>
#include <vector>

#include "guicontrols/input/ComboBoxes.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CDialog.h"
#include "ui/guiframework/customize/MListCtrlAlpha.h"

class IGuiProfileMenuSubItem;
class MCommandInfoManager;
class MGuiManaged;
class MGuiProfileMenu;

class CDlgCustomizeMenus : public CDialog {
public:
    static constexpr UINT IDD = 2012;
    static constexpr UINT kCommands = 2001;
    static constexpr UINT kCategory = 2003;
    static constexpr UINT kTree = 2027;
    static constexpr UINT kNewMenu = 2029;
    static constexpr UINT kDeleteMenu = 2031;
    static constexpr UINT kAddCommand = 5;
    static constexpr UINT kAddSeparator = 9;
    static constexpr UINT kRemoveItem = 6;
    static constexpr UINT kReset = 2035;
    static constexpr UINT kNewMenuTitle = 2008;
    static constexpr UINT kNewMenuPrompt = 2011;
    static constexpr UINT kAllCommandsText = 2014;

    using Menus = std::vector<std::unique_ptr<MGuiProfileMenu>>;

    CDlgCustomizeMenus(MCommandInfoManager* registry, MGuiManaged* gui, CWnd* parent = nullptr);
    ~CDlgCustomizeMenus() override;

    // The current mode's menus as the working list; the mode is added empty when missing.
    void LoadWorkingList();
    const Menus& GetWorkingList() const { return m_working; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnNewMenu();
    void OnDeleteMenu();
    void OnAddCommand();
    void OnAddSeparator();
    void OnRemoveItem();
    void OnReset();
    void OnApply();

private:
    void FillCategories();
    void FillCommands();
    void FillTree();
    void FillBranch(HTREEITEM parent, const MGuiProfileMenu& menu);
    // The menu of the selected node, or its parent's for an item; null for the root.
    MGuiProfileMenu* TargetMenu() const;
    IGuiProfileMenuSubItem* Record(HTREEITEM item) const;
    HTREEITEM FindNode(HTREEITEM start, const IGuiProfileMenuSubItem* record) const;
    // The tree rebuilt and the record's node (the root for null) selected and shown.
    void ShowNode(const IGuiProfileMenuSubItem* record, bool expand);
    void AppendToTarget(std::unique_ptr<IGuiProfileMenuSubItem> item);
    void EnableApply(bool enable);

    MCommandInfoManager* m_registry;
    MGuiManaged* m_gui;
    Menus m_working;
    std::unique_ptr<MSeparatorComboBox> m_category;
    MListCtrlAlpha m_commands;
    CTreeCtrl m_tree;
    HTREEITEM m_root = nullptr;
};
