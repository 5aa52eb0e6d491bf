#pragma once
// Small modal questions other commands run and read back: what to do with a file that
// exists already, a message with a picture and one check box (mostly "do not show again"),
// and a yes/no/cancel question with an optional check box and button texts. None acts
// itself; the caller acts on the answer.
#include <memory>

#include "platform/mfc/CDialog.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace MFCA {
class StaticImage;
}

namespace questionpictures {
// The PNG resource of the current resource module shown on the placeholder control's
// place; the placeholder is replaced by the picture window under the same id. Null when
// the dialog has no such control or the resource gives no picture.
std::unique_ptr<MFCA::StaticImage> ShowPngOn(CWnd& dialog, UINT placeholder, UINT png);
// The same for a PNG resource known by its name.
std::unique_ptr<MFCA::StaticImage> ShowPngOn(CWnd& dialog, UINT placeholder, LPCWSTR png);
} // namespace questionpictures

class CDlgFileExists : public CDialog {
public:
    static constexpr UINT kTemplate = 1419, kMessage = 6712, kApplyToAll = 6711, kPicture = 6714,
                          kChooseName = 6709, kGenerateName = 6710, kPng = 1435, kMessageFormat = 1436;
    // The answers.
    enum Answer : int { kNone = 0, kOverwrite = 1, kRename = 2, kNewName = 3, kCancel = 4 };

    explicit CDlgFileExists(CWnd* parent = nullptr);
    ~CDlgFileExists() override;

    CString message;
    bool offerApplyToAll = true;
    int applyToAll = 0;
    int answer = kNone;

    // Ticked and offered: a dialog without the offer never applies to all.
    bool AppliesToAll() const { return offerApplyToAll && applyToAll != 0; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnChooseName();
    void OnGenerateName();
    DECLARE_MESSAGE_MAP()

private:
    void Answer(int value, int result);

    std::unique_ptr<MFCA::StaticImage> m_picture;
};

class CDlgMessageBoxWithCheckbox : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1489, kPicture = 6714, kMessage = 6976, kCheck = 6975, kPng = 1435,
                          kDefaultMessage = 1481, kDefaultCheckText = 1482;

    explicit CDlgMessageBoxWithCheckbox(CWnd* parent = nullptr);
    ~CDlgMessageBoxWithCheckbox() override;

    // 0: no picture; the message takes its place.
    UINT pictureId = kPng;
    CString message;
    CString checkText;
    int ticked = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    std::unique_ptr<MFCA::StaticImage> m_picture;
};

class CDlgYesNoCancel : public CDialog {
public:
    static constexpr UINT kTemplate = 1439, kMessage = 7000, kIcon = 5274, kCheck = 6718;

    explicit CDlgYesNoCancel(const CString& message, CWnd* parent = nullptr);

    CString message;
    // The exclamation icon instead of the question icon.
    bool warning = false;
    bool offerCheckBox = true;
    int ticked = 0;
    // When not empty, the captions of Yes and No.
    CString yesText;
    CString noText;

    HICON GetShownIcon() const { return m_icon; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    HICON m_icon = nullptr;
};
