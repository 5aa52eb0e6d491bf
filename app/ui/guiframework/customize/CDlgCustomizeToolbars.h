#pragma once
// The toolbar editor: commands with an image by menu category, the mode's toolbars in a
// combo, the selected toolbar's items, and New, Copy, Rename and Delete of toolbars with
// Add, Separator, Remove, Up and Down of items. Toolbars the user makes are "Custom." ones.
// The dialog edits a copy of the current mode's toolbars; opening it stores that copy and
// rebuilds the GUI once, so that what the user sees matches what is edited.
#include <memory>
#include <string>
#include <vector>

#include "guicontrols/input/ComboBoxes.h"
#include "platform/mfc/CDialog.h"
#include "ui/guiframework/customize/CustomizePage.h"
#include "ui/guiframework/customize/MListCtrlAlpha.h"

class MCommandInfoManager;
class MGuiManaged;
class MGuiProfileMenu;
class MGuiProfileToolbar;

class CDlgCustomizeToolbars : public CDialog {
public:
    static constexpr UINT IDD = 2002;
    static constexpr UINT kToolbars = 2000;
    static constexpr UINT kCommands = 2001;
    static constexpr UINT kCategory = 2003;
    static constexpr UINT kItems = 1001;
    static constexpr UINT kNew = 4;
    static constexpr UINT kCopy = 12;
    static constexpr UINT kRename = 11;
    static constexpr UINT kDelete = 10;
    static constexpr UINT kAdd = 5;
    static constexpr UINT kSeparator = 9;
    static constexpr UINT kRemove = 6;
    static constexpr UINT kUp = 7;
    static constexpr UINT kDown = 8;
    static constexpr UINT kReset = 2033;
    static constexpr UINT kPromptTitle = 2005;
    static constexpr UINT kNewPrompt = 2009;
    static constexpr UINT kUnnamedText = 2016;
    static constexpr UINT kRenamePrompt = 2036;

    using Toolbars = std::vector<std::unique_ptr<MGuiProfileToolbar>>;

    CDlgCustomizeToolbars(MCommandInfoManager* registry, MGuiManaged* gui, UINT templateId = IDD,
                          CWnd* parent = nullptr);
    ~CDlgCustomizeToolbars() override;

    // The current mode's toolbars as the working list; the mode is added empty when missing.
    void LoadWorkingList();
    const Toolbars& GetWorkingList() const { return m_working; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // F1 opens the same help topic as the Help button.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The toolbar the combo's entry stands for (null when none is selected).
    MGuiProfileToolbar* GetSelectedToolbar() const;
    void OnNewToolbar() { MakeToolbar(false); }
    void OnCopyToolbar() { MakeToolbar(true); }
    void OnRenameToolbar();
    void OnDeleteToolbar();
    void OnAddCommand();
    void OnInsertSeparator();
    void OnRemoveItem();
    void OnMoveUp();
    void OnMoveDown();
    void OnReset();

protected:
    // Pending changes: the dialog's own Apply button; the page's is its parent's.
    virtual void SetApplyEnabled(bool enable);
    // Rename follows the selected toolbar only on the page.
    virtual bool IsPage() const { return false; }
    // The working list into the mode, the layout saved unless the toolbar host keeps it, a
    // rebuild, and Apply off.
    void StoreAll();
    void FillAll();
    void FillCategories();
    void FillCommands();
    void FillToolbars();
    // `edited`: keep the list's scroll position and do not redraw in between.
    void FillItems(bool edited);
    bool HasControls() const { return m_items.GetSafeHwnd() != nullptr; }

    MCommandInfoManager* m_registry;
    MGuiManaged* m_gui;
    Toolbars m_working;

private:
    void OnApply();
    void MakeToolbar(bool copy);
    // The working toolbar of that display name; text 2016 also stands for an unnamed one.
    MGuiProfileToolbar* FindByEntry(const std::wstring& entry) const;
    bool IsNameTaken(const std::wstring& name) const;
    void SelectToolbarEntry(const std::wstring& entry);
    std::wstring SelectedEntry() const;
    int SelectedRow() const;
    // The toolbar's item shown in the row, or npos.
    size_t ItemOfRow(const MGuiProfileToolbar& toolbar, int row) const;
    bool IsShown(const std::wstring& commandName) const;
    void AfterEdit(int row);
    void SwapRows(int row, int other);
    void InsertBelowSelection(const std::wstring& commandName);

    std::unique_ptr<MSeparatorComboBox> m_category;
    std::unique_ptr<MSeparatorComboBox> m_toolbars;
    MListCtrlAlpha m_commands;
    MListCtrlAlpha m_items;
};

class CDlgCustomizeToolbarsPage : public CDlgCustomizeToolbars,
                                  public ICustomizeDialog<CDlgCustomizeToolbarsPage, 2017> {
public:
    static constexpr UINT IDD = 2017;
    CDlgCustomizeToolbarsPage(MCommandInfoManager* registry, MGuiManaged* gui);

    void ResetToDefaults() override;
    void SaveChanges() override { StoreAll(); }
    UINT GetHelpId() const override { return CDlgCustomizeToolbars::IDD; }

protected:
    void SetApplyEnabled(bool enable) override { EnableApply(enable); }
    bool IsPage() const override { return true; }
};

// The toolbars stored into the current mode, the layout saved unless the toolbar host keeps
// its own, and the GUI rebuilt: what ending the editor with OK does.
void StoreToolbarsAndRebuild(MGuiManaged& gui, const std::vector<std::unique_ptr<MGuiProfileToolbar>>& toolbars);
