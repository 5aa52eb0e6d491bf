#pragma once
// The duplicate tool's modal dialog: the number of parts wanted, the cells along X, Y and Z
// (completing each other as they are typed) and a gap per axis in the user unit; OK runs
// one `OperationDuplicate` with pitches of the selection's extent plus the gap. The counts,
// and the gaps while "keep the gaps" is ticked, live in "Dialog_Settings/Dublicate_Part".
#include <cstdint>

#include "tools/creation/DuplicateOperation.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CDlgDuplicate : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 272;
    static constexpr UINT kTotal = 1290, kCountX = 1297, kCountY = 1298, kCountZ = 1303, kKeepGaps = 5945;
    static constexpr UINT kGaps[3] = {1301, 1302, 1304}, kGapUnits[3] = {1294, 1295, 1296};
    static constexpr UINT kPlatformTitle = 37269;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Dublicate_Part";

    explicit CDlgDuplicate(CWnd* parent = nullptr);

    // The selection's box extents in internal units (the command sets them).
    int32_t extent[3] = {0, 0, 0};
    DuplicateTool::Grid grid;
    int keepGaps = 0;
    double gaps[3];
    // The block OK ran with (counts and pitches).
    const OperationDuplicateParameters& GetParameters() const { return m_parameters; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void OnCountChanged(UINT id);

    OperationDuplicateParameters m_parameters;
    bool m_writing = false;
};

namespace DuplicateTool {

// The document's Duplicate command over the active data set's selection.
bool RunDuplicateDialog(CWnd* parent);
// Binds commands 32891 (the main list) and 38571 (a platform) to the dialog.
void RegisterDuplicateCommands();

} // namespace DuplicateTool
