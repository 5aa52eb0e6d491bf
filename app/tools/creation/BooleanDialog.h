#pragma once
// The boolean tool's modal dialog over the selected parts: one operation (single mode) or up
// to four at once (multiple mode), each with its result target (a new part or one of the
// parts) and its result name; the two differences only for exactly two parts, which show
// red and green while the dialog is open. OK builds the parameter block; the command runs
// it as one `OperationBoolean`. The last choices live in "Dialog_Settings/Boolean".
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/creation/BooleanOperation.h"
#include "ui/controlkit/controls/TransparentControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"

class CDlgBoolean : public CDialogCorvan, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 249;
    // By operation number 0 to 3.
    static constexpr UINT kOperationChecks[4] = {1063, 1064, 1066, 1065};
    static constexpr UINT kMultiple = 1174, kUnloadOriginals = 1172;
    static constexpr UINT kSingleTarget = 4966, kFirstTarget = 4967, kSingleName = 1173, kFirstName = 1175;
    static constexpr UINT kClearanceOption = 6608, kClearance = 4132, kClearanceUnit = 6606, kPicture = 5307;
    static constexpr UINT kSingleTargetLabel = 5304, kTargetLabel = 5305, kSingleNameLabel = 1417, kNameLabel = 6062;
    // By operation number, the picture single mode shows.
    static constexpr UINT kOperationPictures[4] = {1129, 1130, 1131, 1132};
    static constexpr UINT kNewPartItem = 37541, kNameInUse = 37542, kDefaultName = 34852, kBadClearance = 37549;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Boolean";

    explicit CDlgBoolean(CWnd* parent = nullptr);
    ~CDlgBoolean() override;

    // The selected parts of the active data set; with two, they show red and green (and the
    // field overlaps and selection are put aside) until the loop ends.
    INT_PTR DoModal() override;
    // The parts the dialog offers; DoModal sets them, a modeless test may too.
    void SetParts(const std::vector<CorvanCore::Part*>& parts) { m_parts = parts; }
    // After IDOK: the block to run (the dialog gives it up).
    std::unique_ptr<OperationBooleanParameters> TakeResult() { return std::move(m_result); }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void WriteLog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    bool Checked(UINT id) const;
    void Check(UINT id, bool on);
    void Enable(UINT id, bool on);
    void Show(UINT id, bool on);
    bool Multiple() const { return Checked(kMultiple); }
    bool ClearanceAvailable() const;
    UINT TargetCombo(int k) const { return Multiple() ? kFirstTarget + UINT(k) : kSingleTarget; }
    UINT NameEdit(int k) const { return Multiple() ? kFirstName + UINT(k) : kSingleName; }
    CorvanCore::Part* SelectedTarget(UINT combo) const;
    bool ShowsNewPart(UINT combo) const { return SelectedTarget(combo) == nullptr; }
    std::wstring FieldText(UINT id) const;
    void FillTargets(UINT combo, int operation);
    bool NameInUse(const std::wstring& name, int except) const;
    void FixNames();
    void RefreshMode();
    void OnOperationClicked(int k);
    void OnTargetChanged(UINT combo);
    // The clearance in the user unit; false (and the edit reset) when it is no number in range.
    bool ReadClearance();
    void WriteClearance();

    std::vector<CorvanCore::Part*> m_parts;
    std::unique_ptr<OperationBooleanParameters> m_result;
    CTransparentImage m_picture{RGB(255, 0, 255)};
    std::array<CBitmap, 4> m_pictures;
    int m_currentOperation = 0;
    bool m_unload = true, m_multiple = false, m_clearanceOption = false;
    double m_clearance = 0; // user unit
};

namespace BooleanTool {

// The document's Boolean command: the dialog over the selection, then the operation.
bool RunBooleanDialog(CWnd* parent);
// Binds command 32852 to the dialog, enabled by the document's rule.
void RegisterBooleanCommand();

} // namespace BooleanTool
