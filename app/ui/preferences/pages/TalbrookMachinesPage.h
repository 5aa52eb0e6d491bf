#pragma once
// The connector machines the site owns, edited in the preferences: a list by name with the
// selected machine's build envelope, network name and folders beside it. The page works on
// its own copy of the list and writes it into the chapter when it is left or confirmed, so
// a machine half typed never reaches an export.
#include <vector>

#include "platform/mfc/AfxControls.h"
#include "ui/preferences/PreferencePageBase.h"

class CPreferencesPageRPTalbrookMachines : public CPreferencesPageRP, public CPreferencesToCustomizeHelp {
public:
    static constexpr UINT IDD = 45344;
    // The page's caption in the tree; the export's "no matching machine" dialog opens it.
    static constexpr UINT kCaption = 45343;
    enum : UINT {
        kList = 1001,
        kAdd = 1002,
        kRemove = 1003,
        kName = 1004,
        kSizeX = 1005,
        kSizeY = 1006,
        kSizeZ = 1007,
        kNetworkId = 1008,
        kFolderJobs = 1009,
        kFolderProfiles = 1010,
    };
    // The name a machine gets when it is added, and the message for a machine without one.
    static constexpr UINT kNewMachineName = 45345;
    static constexpr UINT kNameMissing = 45346;

    struct Row {
        CString name;
        double sizeX = 0, sizeY = 0, sizeZ = 0;
        CString networkId, folderJobs, folderProfiles;
    };

    CPreferencesPageRPTalbrookMachines() : CPreferencesPageRP(IDD), CPreferencesToCustomizeHelp(IDD) {}
    BOOL OnInitDialog() override;
    void ResetToDefaults() override;

    const std::vector<Row>& Rows() const { return m_rows; }
    int Current() const { return m_current; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool _UpdateValues() override;
    bool _UpdateControls() override;
    void OnSelectionChanged();
    void OnAdd();
    void OnRemove();
    void OnNameChanged();
    DECLARE_MESSAGE_MAP()

private:
    // The fields into the selected row; false (the user told) when they do not hold one.
    bool StoreCurrent();
    void ShowRow(int index);
    void FillList();

    CListBox m_list;
    std::vector<Row> m_rows;
    int m_current = -1;
    Row m_edit;
};
