#pragma once
// The modal dialog in which the user types the name a parameter set is saved under, or the
// new name of a saved set; a name the set's type already holds is refused.
#include <string>
#include <vector>

#include "guicontrols/input/MEdit.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CDlgSupportParametersName : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1400;
    static constexpr int kNameEdit = 6433;
    static constexpr int kPrompt = 6661;
    static constexpr UINT kDuplicateMessage = 41419;

    // `taken` must outlive the dialog.
    CDlgSupportParametersName(const std::vector<std::wstring>& taken, std::wstring caption, std::wstring prompt,
                              std::wstring initialName, CWnd* parent = nullptr);

    // Runs the dialog; on IDOK the typed name is put into `name`.
    INT_PTR Run(std::wstring& name);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    const std::vector<std::wstring>& m_taken;
    std::wstring m_caption;
    std::wstring m_prompt;
    CString m_name;
    MEdit m_nameEdit;
};
