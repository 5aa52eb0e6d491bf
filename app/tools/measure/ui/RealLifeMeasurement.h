#pragma once
// The real-life measurement: the shown measurements of the active data set walked through
// one at a time in a modeless dialog, each with its name, the value measured on the mesh and
// the value measured on the real part when one was entered. One controller for the process;
// the dialog exists at most once, and opening again shows the same one. Entering real-life
// values and the deviations with their tolerance colours are not offered yet: the dialog
// shows what the measurements hold.
#include <cstddef>
#include <vector>

#include "ui/controlkit/dialogs/CDialogXPStyle.h"

namespace Measure {
class RPMeasurement;
}

class CDlgRealLifeMeasurement;

class MeasurementsRealLifeController {
public:
    // "Nothing to measure": no shown measurement in the active data set.
    static constexpr UINT kNothingToMeasure = 2142;

    static MeasurementsRealLifeController& GetInstance();

    // The shown measurements of the active data set, in its order; the current one kept when
    // it is still there, else the first selected, else the first. How many there are.
    size_t Collect();
    // Collects; with none message 2142 and false; otherwise the dialog made when there is
    // none, shown on the current measurement.
    bool Open();
    void Next();
    void Previous();
    Measure::RPMeasurement* GetCurrent() const;
    bool HasSeveralEntries() const { return m_entries.size() > 1; }
    CDlgRealLifeMeasurement* GetDialog() const { return m_dialog; }

private:
    friend class CDlgRealLifeMeasurement;
    void ShowCurrent();

    std::vector<Measure::RPMeasurement*> m_entries;
    size_t m_current = 0;
    CDlgRealLifeMeasurement* m_dialog = nullptr;
};

class CDlgRealLifeMeasurement : public CDialogXPStyle {
public:
    static constexpr UINT kTemplate = 2128;
    static constexpr UINT kName = 7160, kNominal = 7161, kReal = 7162, kPrevious = 7157, kNext = 7158;

    explicit CDlgRealLifeMeasurement(CWnd* parent);
    ~CDlgRealLifeMeasurement() override;

    // The item's name, value and real-life value into the controls.
    void LoadEntry(const Measure::RPMeasurement* item);
    void UpdateButtons();

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override { DestroyWindow(); }
    void OnOK() override {}
    void OnPrevious();
    void OnNext();
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()
};
