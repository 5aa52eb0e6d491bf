#pragma once
// The customise dialog: the page tree of the preferences dialog with the general page, the
// toolbar and keyboard pages and the pages the GUI's owner adds, and the buttons Reset all,
// Reset page, OK, Cancel, Apply and Help. Every page writes its changes into the profile
// when it is left, applied or reset, so Cancel undoes nothing already written.
#include "dyndialog/preferences/CDlgPreferences.h"
#include "ui/guiframework/customize/CustomizePage.h"

class MGuiManaged;

class CDlgCustomizeAll : public CDlgPreferences {
public:
    static constexpr UINT kTitleText = 2025;
    static constexpr UINT kOkText = 2019;
    static constexpr UINT kCancelText = 2022;
    static constexpr UINT kResetPageText = 805;
    static constexpr UINT kResetAllText = 806;
    static constexpr UINT kApplyText = 397;
    static constexpr UINT kHelpText = 2028;
    static constexpr UINT kResetPageQuestion = 804;
    static constexpr UINT kResetAllQuestion = 807;
    static constexpr UINT kTreeImages = 2026;
    static constexpr UINT kResetPage = 5;
    static constexpr UINT kResetAll = 4935;

    explicit CDlgCustomizeAll(CWnd* parent);

    void SetShowApply(bool show) { m_showApply = show; }
    bool GetShowApply() const { return m_showApply; }
    void SetSingleExpand(bool single) { m_singleExpand = single; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    CGridItem* _InitControlsCreate() override;
    void _InitControlsAdd(CGridItem* main) override;
    bool _ActivatePage(CPreferencesPageInfo* record) override;

    void OnApply();
    void OnHelp();
    void OnResetPage();
    void OnResetAll();

private:
    bool Ask(UINT questionId);

    bool m_showApply = true;
    CButton m_help;
    CButton m_apply;
    CButton m_resetPage;
    CButton m_resetAll;
};

// The general page: the path of the loaded GUI profile, its export, import and reset.
class CDlgCustomizeGeneralPage : public CDialog, public ICustomizeDialog<CDlgCustomizeGeneralPage, 2023> {
public:
    static constexpr UINT IDD = 2023;
    static constexpr UINT kPath = 4874;
    static constexpr UINT kExport = 4876;
    static constexpr UINT kImport = 4933;
    static constexpr UINT kReset = 1382;
    static constexpr UINT kFilterText = 2034;
    static constexpr UINT kExportFailedText = 2035;
    static constexpr UINT kImportFailedText = 2038;

    explicit CDlgCustomizeGeneralPage(MGuiManaged* gui);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The whole profile back to the registrars' defaults, the GUI rebuilt.
    void ResetToDefaults() override;
    void SaveChanges() override {}

    void OnExport();
    void OnImport();

private:
    void ShowProfilePath();
    // The file the user picks in the open or save dialog; empty when cancelled.
    CString AskForPath(bool open);

    MGuiManaged* m_gui;
};
