#pragma once
// The label tags tool (command 32837): a modeless dialog with the connector's length and
// thickness, the tag shapes of the tag folder, the rotation and breakpoint choices. Place and
// Delete switch the mouse to mode 53, Apply merges every tag into its part as one undo step,
// Close drops the tags. Settings in "LabelTags", lengths stored in internal units.
#include <memory>
#include <string>
#include <vector>

#include "model/scene/core/Notifications.h"
#include "tools/advanced/labeltags/LabelTags.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"
#include "ui/controlkit/dialogs/ModelessDialogSingleton.h"

namespace LabelTags {

constexpr const wchar_t* kChapter = L"Dialog_Settings/LabelTags";
constexpr unsigned kMergeFailed = 40657;

// What the dialog shows, lengths in the user unit.
struct Settings {
    double connectorLength = 20, connectorThickness = 1, tipDiameter = 0.4, offset = 1;
    int unite = 1, collision = 1, rotate = 0, lockZ = 0, lock90 = 0, breakpoint = 1;
};
Settings LoadLabelTagsSettings();
void StoreLabelTagsSettings(const Settings& values);

// The shape files of the folder ending in the part-file extension, by name.
std::vector<std::wstring> ListShapeFiles(const std::wstring& folder);
// The full path of the named shape in the folder: empty when the file is gone or has
// another extension.
std::wstring ShapePath(const std::wstring& folder, const std::wstring& name);

class CDlgLabelTags : public ModelessDialogSingleton<CDlgLabelTags, CDialogCorvan>, public DialogWithLog, public MListener {
public:
    static constexpr UINT kTemplate = 310;
    static constexpr UINT kLength = 6348, kThickness = 6349, kLengthLabel = 6344, kThicknessLabel = 6346,
                          kShapes = 40572, kCollision = 6304, kUnite = 995, kRotate = 996, kLockZ = 998, kLock90 = 999,
                          kBreakpoint = 997, kTip = 6350, kOffset = 6351, kPlace = 6088, kDelete = 6089, kApply = 1380,
                          kClose = 6108;

    static CDlgLabelTags* Instance();
    static CDlgLabelTags* Open(CWnd* parent);

    const Settings& Values() const { return m_values; }
    LabelTagsData& Data() { return m_data; }
    // The tool's end: settings written, tags dropped, mode left, window gone.
    void Close();
    void Apply();
    void OnNotify(INotification* notification) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override {}
    void OnCancel() override { Close(); }
    void PostNcDestroy() override;
    void WriteLog() override;

private:
    explicit CDlgLabelTags(CWnd* parent);
    ~CDlgLabelTags() override;
    bool ReadAll();
    void CopyIntoData();
    void ApplyEnables();
    void FillShapes();
    void UpdateApply();
    void ChooseMode(int pickMode);

    Settings m_values;
    LabelTagsData m_data;
    std::wstring m_folder;
    std::vector<std::wstring> m_shapes;
    bool m_closing = false, m_applying = false;
};

} // namespace LabelTags
