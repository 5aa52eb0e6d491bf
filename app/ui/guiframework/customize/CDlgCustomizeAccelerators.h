#pragma once
// The keyboard customisation: commands by menu category, the keys of the selected command,
// a hot-key field whose combination is checked against every key of the working list, and
// Assign, Remove and Reset. The dialog edits a copy of the current mode's keys; the opener
// (standalone) or the page (in the customise dialog) stores it into the profile.
#include <memory>
#include <string>
#include <vector>

#include "guicontrols/input/ComboBoxes.h"
#include "guicontrols/input/HotKeyControls.h"
#include "platform/mfc/CDialog.h"
#include "ui/guiframework/customize/CustomizePage.h"
#include "ui/guiframework/customize/MListCtrlAlpha.h"

class MCommandInfoManager;
class MGuiManaged;
class MGuiProfileAccelerator;
class MGuiProfileMenu;
struct MCommandInfo;

class CDlgCustomizeAccelerators : public CDialog {
public:
    static constexpr UINT IDD = 2010;
    static constexpr UINT kCommands = 2001;
    static constexpr UINT kCategory = 2003;
    static constexpr UINT kKeys = 2024;
    static constexpr UINT kHotKey = 1008;
    static constexpr UINT kInUse = 1005;
    static constexpr UINT kAssign = 2018;
    static constexpr UINT kRemove = 2021;
    static constexpr UINT kReset = 2037;
    static constexpr UINT kAllCommandsText = 2014;

    using Keys = std::vector<std::unique_ptr<MGuiProfileAccelerator>>;

    CDlgCustomizeAccelerators(MCommandInfoManager* registry, MGuiManaged* gui, UINT templateId = IDD,
                              CWnd* parent = nullptr);
    ~CDlgCustomizeAccelerators() override;

    // The current mode's keys as the working list; the mode is added empty when missing.
    void LoadWorkingList();
    const Keys& GetWorkingList() const { return m_working; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // A key released in the hot-key field checks the combination before anything else.
    BOOL PreTranslateMessage(MSG* msg) override;
    // F1 opens the same help topic as the Help button.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The command selected in the list (null when none is).
    const MCommandInfo* GetSelectedCommand() const;
    void OnAssign();
    void OnRemove();
    void OnReset();

protected:
    // Pending changes: the dialog's own Apply button; the page's is its parent's.
    virtual void SetApplyEnabled(bool enable);
    virtual void OnApply();
    void FillAll();
    void FillCategories();
    void FillCommands();
    void FillKeys();
    void CheckCombination();
    bool HasControls() const { return m_commands.GetSafeHwnd() != nullptr; }

    MCommandInfoManager* m_registry;
    MGuiManaged* m_gui;
    Keys m_working;

private:
    std::wstring DisplayText(const std::wstring& commandName) const;
    // The working list's record of that combination, null when it is free.
    const MGuiProfileAccelerator* FindHolder(WORD key, WORD modifiers) const;

    std::unique_ptr<MSeparatorComboBox> m_category;
    // The category rows' menu ids, by the rows' item data: the profile's menus can be replaced.
    MListCtrlAlpha m_commands;
    CListCtrl m_keys;
    CHvnHotKeyCtrl m_hotKey;
};

class CDlgCustomizeAcceleratorsPage : public CDlgCustomizeAccelerators,
                                      public ICustomizeDialog<CDlgCustomizeAcceleratorsPage, 2020> {
public:
    static constexpr UINT IDD = 2020;
    CDlgCustomizeAcceleratorsPage(MCommandInfoManager* registry, MGuiManaged* gui);

    bool Activate() override;
    void ResetToDefaults() override;
    void SaveChanges() override;
    UINT GetHelpId() const override { return CDlgCustomizeAccelerators::IDD; }

protected:
    void SetApplyEnabled(bool enable) override { EnableApply(enable); }
};
