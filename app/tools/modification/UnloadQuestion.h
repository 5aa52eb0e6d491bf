#pragma once
// The question unloading asks about one part: save it (or its supports), do not save, do
// not save and stop asking, or cancel the unloading. The answer is that of the operation's
// `OperationUnloadPart::Answer`.
#include <cstdint>
#include <string>

#include "platform/mfc/CDialog.h"

class CDlgUnloadQuestion : public CDialog {
public:
    static constexpr UINT kTemplate = 578, kQuestion = 3424, kPath = 3423, kSave = 3421, kDoNotSave = 1378,
                          kNoToAll = 3422, kMedrixTitle = 34456;

    CDlgUnloadQuestion(uint32_t message, std::wstring path, CWnd* parent = nullptr);
    // 0 save, 1 do not save, 2 no to all, 3 cancel (also when the dialog could not show).
    int Ask();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    uint32_t m_message;
    std::wstring m_path;
    int m_answer = 3;
};
