#pragma once
// Where the program works and which files the shell opens with it: the working folder with
// the file dialogs' folder mode, the file associations (shown as the registry has them),
// and the folder of advanced tolerance profiles, checked when the page is left.
#include <string>

#include "guicontrols/MCtrlStaticPath.h"
#include "ui/preferences/PreferencePageBase.h"

class CPreferencesPageRPWorkingFolders : public CPreferencesPageRP {
public:
    static constexpr UINT IDD = 833;
    static constexpr UINT kBrowse = 3426;
    static constexpr UINT kFixtureFolder = 50401;
    static constexpr UINT kBrowseFixtureFolder = 50402;
    CPreferencesPageRPWorkingFolders() : CPreferencesPageRP(IDD) {}
    void ResetToDefaults() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool _UpdateValues() override;
    bool _UpdateControls() override;
    void OnRefresh();
    void OnBrowse();
    void OnBrowseFixtureFolder();
    DECLARE_MESSAGE_MAP()

private:
    MCtrlStaticPath m_path;
    std::wstring m_folder;
    CString m_fixtureFolder;
    int m_mode = 0;
};

class CPreferencesPageFileAssociations : public CPreferencesPageRP {
public:
    static constexpr UINT IDD = 836;
    CPreferencesPageFileAssociations() : CPreferencesPageRP(IDD) {}
    // Opens on the registry's state, not on the stored switches.
    BOOL OnInitDialog() override;
    void ResetToDefaults() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool _UpdateValues() override;
    bool _UpdateControls() override;

private:
    int m_stl = 0, m_cvx = 0, m_hvnamx = 0, m_askAtStartup = 0;
};

class CPreferencesPageRPAdvancedToleranceWorkingFolder : public CPreferencesPageRP {
public:
    static constexpr UINT IDD = 2264;
    static constexpr UINT kEmptyPath = 1641;
    CPreferencesPageRPAdvancedToleranceWorkingFolder() : CPreferencesPageRP(IDD) {}
    bool Deactivate() override;
    bool Apply() override { return Deactivate(); }
    void ResetToDefaults() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool _UpdateValues() override;
    bool _UpdateControls() override;
    void OnBrowse();
    DECLARE_MESSAGE_MAP()

private:
    CString m_folder;
};
