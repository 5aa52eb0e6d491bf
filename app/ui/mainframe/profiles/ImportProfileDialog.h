#pragma once
// The choices of a settings-profile import: which contents to import and which of the
// profile's own folder locations to adopt. The adopted folders are checked when ticked.
#include <array>

#include "platform/mfc/CDialog.h"
#include "ui/mainframe/profiles/SettingsProfileFile.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CDlgImportCorvanProfile : public CDialogCorvan {
public:
    enum : int { IDD = 5565 };
    struct Box {
        int control;
        bool adopt;
        int index; // into the import or adopt flags
        int slot;  // the folder an adopt box checks
    };
    // In the order of the record's flags: nine import boxes, then six adopt boxes.
    static const std::array<Box, 15> kBoxes;

    // `target` receives the flags on OK; `source` is what the folder-list pass read.
    CDlgImportCorvanProfile(ProfileTransferSettings& target, const ProfileTransferSettings& source,
                            CWnd* parent = nullptr);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnBoxClicked(UINT id);

    DECLARE_MESSAGE_MAP()

private:
    void _CheckFolder(const Box& box);

    ProfileTransferSettings& m_target;
    const ProfileTransferSettings& m_source;
    std::array<int, 15> m_values{};
};
