#pragma once
// The perforator (command 38760): a modeless dialog over the perforator's cone. Its edits
// shape the cone, its two buttons switch the mouse to placing or removing cones on the
// parts (mode 52), Perforate cuts the placed cones out of their parts as one undoable step
// (keeping the cut-out pieces as parts when asked, with a clearance, and warning first of
// cones that reach into other parts) and Close takes the placed cones away. Settings in "Perforator", lengths stored in
// internal units and shown in the user unit.
#include <cstdint>
#include <string>

#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"
#include "ui/controlkit/dialogs/ModelessDialogSingleton.h"
#include "ui/tooldialogs/parttools/PerforatorCone.h"

namespace Perforator {

constexpr const wchar_t* kChapter = L"Dialog_Settings/Perforator";
constexpr uint32_t kOutOfRange = 1475, kCloseQuestion = 1477, kCollisionWarning = 40007, kCutFailed = 40008;

// The value block as the settings give it, lengths in the user unit; a stored mutable
// parameter other than 0 or 1 reads as -1 (no radio).
Settings LoadPerforatorSettings();
// Lengths back in whole internal units, the radios -1 when none is set, a negative
// clearance not written.
void StorePerforatorSettings(const Settings& values);

// The perforator's one controller, made on first use.
Controller& PerforatorController();
// The mouse switched to placing (0) or removing (1) cones with mode 52.
void ChooseConeAction(int action);

// The range an edit accepts, in the user unit or degrees, and the decimals it shows.
struct EditRange {
    double minimum = 0, maximum = 0;
    int decimals = 3;
};
EditRange RangeOfEdit(UINT id, const Settings& values);

class CDlgPerforator : public ModelessDialogSingleton<CDlgPerforator, CDialogCorvan>, public DialogWithLog, public IDialogView {
public:
    static constexpr UINT kTemplate = 309;
    static constexpr UINT kOuter = 6093, kInner = 6094, kAngle = 2414, kInnerRadio = 6091, kAngleRadio = 6092,
                          kKeepParts = 6085, kCollision = 6304, kPreview = 5666, kClearanceOn = 6608, kClearance = 4132,
                          kDirection0 = 6607, kDirection1 = 5876, kDirection2 = 5877, kNotch = 6841,
                          kNotchWidth = 6843, kNotchHeight = 6846, kNotchAngle = 6849, kPlace = 6088, kRemove = 6089;

    static CDlgPerforator* Instance();
    // The open dialog, or a new one shown over the parent; null when it cannot be made.
    static CDlgPerforator* Open(CWnd* parent);

    const Settings& Values() const { return m_values; }

    // The cone's view.
    void UpdateDependentValue() override;
    void EnableOk(bool enable) override;
    bool AskQuestion() override;
    bool ConfirmWarning() override;
    void ShowWarning() override;
    using DialogWithLog::GetLogText;
    bool GetLogText(std::wstring& text) override;
    void Close() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    void WriteLog() override;

private:
    explicit CDlgPerforator(CWnd* parent);
    ~CDlgPerforator() override;
    // Reads every control; on a failure the previous values come back, sanitised.
    bool ReadAll();
    void ApplyEnables();
    void OnEditLeft(UINT id);
    void OnEditChanged(UINT id);
    // The stored value of an edit goes to the cone or the tool state.
    void PassOn(UINT id);
    double* ValueOfEdit(UINT id);

    Settings m_values;
    bool m_closing = false;
};

} // namespace Perforator
