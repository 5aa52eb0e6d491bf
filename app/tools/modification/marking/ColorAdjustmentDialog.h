#pragma once
// Brightness, contrast and gamma of the selected parts' colours, each by a slider and a
// number: Apply runs the adjustment and starts again from the neutral values, OK runs it and
// closes. Cancel takes back the dialog's last adjustment, but only while it is still the
// last step of the undo list: a step that came after it (another command's) stays.
#include <cstdint>
#include <cmath>
#include <memory>

#include "ui/controlkit/controls/TransparentControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace CorvanCore {
class DataSet;
}

class CDlgColorAdjustment : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 649, kBrightness = 3942, kContrast = 1375, kGamma = 1400;
    static constexpr UINT kBrightnessSlider = 1373, kContrastSlider = 1016, kGammaSlider = 1017, kApply = 1026;
    static constexpr UINT kEditUndo = 57643;

    CDlgColorAdjustment(CorvanCore::DataSet* set, CWnd* parent);

    int brightness = 0; // -100 to 100
    int contrast = 0;   // -45 to 45
    double gamma = 1.0; // 0.2 to 5
    bool applied = false;

    // The slider position of a gamma (ten per unit) and back.
    static int GammaPosition(double gamma) { return int(std::lround(gamma * 10.0)); }
    static double GammaOfPosition(int position) { return position / 10.0; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    void OnEditChanged(UINT id);
    void OnApply();
    DECLARE_MESSAGE_MAP()

private:
    void Adjust();
    void SetSliders();
    CorvanCore::DataSet* m_set;
    CTransparentSliderCtrl m_sliders[3];
    // The undo entry of the last adjustment (compared, never followed).
    std::weak_ptr<void> m_lastStep;
    bool m_writing = false;
};
