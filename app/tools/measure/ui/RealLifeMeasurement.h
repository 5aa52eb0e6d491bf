#pragma once
// The real-life measurement: the shown measurements of the active data set walked through
// one at a time in a modeless dialog (a bounding box axis by axis), each with its name, the
// value measured on the mesh and the value the user measured on the real part, and the
// deviation between them on the colour of its tolerance verdict. Tolerances are the simple
// ones of the measurement preferences or, in advanced mode, a class of the tolerance
// profile per measurement. One controller for the process; the dialog exists at most once
// and the controller listens to the model exactly while it does.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "measure/AdvancedToleranceProfile.h"
#include "model/scene/core/Notifications.h"
#include "platform/mfc/AfxControls.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/dialogs/CDialogXPStyle.h"

namespace Measure {
class RPMeasurement;
}

class CDlgRealLifeMeasurement;

class MeasurementsRealLifeController : public MListener {
public:
    // "Nothing to measure": no shown measurement in the active data set.
    static constexpr UINT kNothingToMeasure = 2142;
    // The advanced tolerance profile cannot be read.
    static constexpr UINT kProfileUnreadable = 1764;
    // The data-set activation bit of the operation-completed notification, and the
    // document's code after an undo or a redo.
    static constexpr uint32_t kActivationBit = 1024;
    static constexpr int32_t kUndoRedoCode = 5;

    static MeasurementsRealLifeController& GetInstance();
    ~MeasurementsRealLifeController() override;

    // The shown measurements of the active data set, in its order; the preferred one (else
    // the current one, else the first selected, else the first) becomes current. How many
    // there are.
    size_t Collect(Measure::RPMeasurement* preferred = nullptr);
    // Loads the profile and collects; with none message 2142 and false; otherwise the dialog
    // made when there is none, shown on the current measurement, which alone is selected.
    bool Open(Measure::RPMeasurement* selected = nullptr);
    void Next();
    void Previous();
    // Only the current measurement selected, shown in the dialog, the overlays redrawn.
    void ShowCurrent();
    Measure::RPMeasurement* GetCurrent() const;
    // A click on one of the entries while the dialog is open makes it the current one;
    // false when it was already current or is none of them.
    bool TakeClicked(Measure::RPMeasurement& clicked);
    // Two entries or more, or one bounding box (three axes).
    bool HasSeveralEntries() const;
    CDlgRealLifeMeasurement* GetDialog() const { return m_dialog; }
    // A current bounding box not yet visited starts at X.
    void EnsureBoundingBoxAxis();

    // Advanced mode: the profile the preferences name, message 1764 when it cannot be read;
    // simple mode: none. False only for an unreadable profile.
    bool LoadProfile();
    // Null in simple mode or while the profile was not loaded.
    const Measure::AdvancedToleranceProfile* GetProfile() const { return m_profile.get(); }
    // The profile's evaluation of the real value (both internal units), loading the profile
    // first in advanced mode; the empty check without one.
    Measure::AdvancedToleranceCheck EvaluateTolerance(int32_t real, int32_t nominal, const std::wstring& designation);

    // The labels show real-life values and verdicts: drawn again.
    void RefreshAllLabels();
    size_t GetLabelRefreshCount() const { return m_labelRefreshes; }
    // After the preferences changed the measurement settings: the profile again, the
    // labels, the open dialog's tolerance mode.
    void OnPreferencesApplied();

    void OnNotify(INotification* notification) override;

private:
    friend class CDlgRealLifeMeasurement;
    MeasurementsRealLifeController() = default;
    void StartListening();
    void StopListening();
    void CloseDialog();
    void Deselect();

    std::vector<Measure::RPMeasurement*> m_entries;
    size_t m_current = 0;
    std::shared_ptr<const Measure::AdvancedToleranceProfile> m_profile;
    bool m_listening = false;
    MNotifier* m_documentNotifier = nullptr;
    CDlgRealLifeMeasurement* m_dialog = nullptr;
    size_t m_labelRefreshes = 0;
};

// An edit showing a deviation on the colour of its verdict: 0 none, 1 in tolerance
// (green), 2 out of tolerance (red).
class CEditDeviation : public MEdit {
public:
    static constexpr COLORREF kInTolerance = RGB(0, 204, 0);
    static constexpr COLORREF kOutOfTolerance = RGB(238, 80, 80);

    CEditDeviation();
    // The brush is made again only when the state changes.
    void SetToleranceState(int state);
    int GetToleranceState() const { return m_state; }
    // The brush of the state; null in state 0.
    HBRUSH GetBrush() const { return static_cast<HBRUSH>(m_brush.GetSafeHandle()); }
    // The number with the locale's separator and its trailing zeros.
    void ShowNumber(double value, int decimals);

protected:
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;
    DECLARE_MESSAGE_MAP()

private:
    int m_state = 0;
    CBrush m_brush;
};

class CDlgRealLifeMeasurement : public CDialogXPStyle {
public:
    static constexpr UINT kTemplate = 2128;
    static constexpr UINT kFrame = 7159, kHeader = 5610, kName = 7160, kNominal = 7161, kReal = 7162,
                          kRelative = 7177, kAbsolute = 7176, kClasses = 7253, kPrevious = 7157, kNext = 7158;
    // Column titles.
    static constexpr UINT kNameTitle = 2129, kNominalTitle = 2130, kRealTitle = 2126, kRelativeTitle = 2140,
                          kAbsoluteTitle = 2141, kClassTitle = 34262;

    explicit CDlgRealLifeMeasurement(CWnd* parent);
    ~CDlgRealLifeMeasurement() override;

    // The item's name, value and real-life value into the fields and the controls.
    void LoadEntry(const Measure::RPMeasurement* item);
    void UpdateButtons();
    // Reads the real value and stores it (and, in advanced mode, the chosen class) into the
    // current measurement; false when the value cannot be read or lies out of bounds.
    bool Apply();
    // The class combo or the absolute deviation by the preferences' mode.
    void SwitchToleranceMode();
    // What an Enter in the real value or the class combo does.
    void OnEnter();

    double GetNominal() const { return m_nominal; }
    double GetReal() const { return m_real; }
    const std::vector<std::wstring>& GetClasses() const { return m_classes; }
    CEditDeviation& RelativeEdit() { return m_relative; }
    CEditDeviation& AbsoluteEdit() { return m_absolute; }
    CHeaderCtrl& Header() { return m_header; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* message) override;
    void OnCancel() override { DestroyWindow(); }
    // Enter lands here when no control took it.
    void OnOK() override { OnEnter(); }
    void PostNcDestroy() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    void OnPrevious();
    void OnNext();
    void OnClassChanged();
    void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

private:
    bool IsAdvanced() const;
    void SetColumnTitle(int column, const CString& title);
    void SetModeTitles();
    // Column 4's title for the selected class.
    void UpdateClassTitle();
    void FillClasses(const Measure::RPMeasurement* item);
    std::wstring SelectedClass() const;
    void ShowDeviations();
    void FocusReal();

    CHeaderCtrl m_header;
    MEditUnit m_nominalEdit{true, false};
    MEditUnitPositive m_realEdit{true, true};
    CEditDeviation m_relative;
    CEditDeviation m_absolute;
    CComboBox m_classCombo;
    CString m_name;
    double m_nominal = 0.0;
    double m_real = 0.0;
    std::vector<std::wstring> m_classes;
    bool m_attached = false;
};

namespace Measure {
// The preferences dialog's measurement hooks, filled at start-up.
void InstallRealLifeMeasurement();
} // namespace Measure
