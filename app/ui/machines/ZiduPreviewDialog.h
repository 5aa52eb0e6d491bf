#pragma once
// The ZIDU preview: the user steps through the active data set's parts, sets the up-facing
// and down-facing angles and applies them to the preview, which the main window draws (it
// is told by 1780 to preview again and by 1779 to end the preview and destroy this window).
// OK, after a Yes, stores both angles in the active machine and writes its file into the
// user's machine folder; a machine name that would leave that folder is refused. Activating
// another data set ends the preview.
#include <string>
#include <vector>

#include "model/scene/core/Notifications.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace CorvanCore {
class Part;
}

class CDlgZIDUPreview : public CDialogCorvan, public MListener {
public:
    static constexpr UINT kTemplate = 5545;
    static constexpr UINT kPrevious = 191, kNext = 192, kParts = 193, kAngleA = 6042, kAngleB = 6044, kApply = 6046;
    static constexpr UINT kPreviewAgain = 1780, kPreviewEnd = 1779;
    static constexpr UINT kStoreQuestion = 40003, kStoreCaption = 40004, kBadMachineName = 41970,
                          kNotWritten = 41971;

    explicit CDlgZIDUPreview(CWnd* parent = nullptr);
    ~CDlgZIDUPreview() override;
    BOOL Create(CWnd* parent);
    // The live window, null when none.
    static CDlgZIDUPreview* Instance();

    // The combo's texts: a name's first part keeps it, the n-th further one reads
    // "<name> Copy<n>".
    static std::vector<std::wstring> EntryNames(const std::vector<std::wstring>& names);

    std::vector<CorvanCore::Part*> parts;
    double angleA = 0, angleB = 0;
    CorvanCore::Part* chosen = nullptr;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    // Another data set activated: the preview ends (the window hides at once, the main
    // window destroys it on 1779).
    void OnNotify(INotification* notification) override;

private:
    void Select(int index);
    void Update();
    void Tell(UINT message);
    // The active machine takes the angles and is written; false (told) when it could not be.
    bool StoreInMachine();
};
