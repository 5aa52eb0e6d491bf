#pragma once
// The parameters of a packing-foam block around the selected parts: the box sized
// absolutely or relative to the parts, its maximum height, the support height, the
// clearance around the object, a draft angle, the two resolutions and whether the result
// is loaded afterwards. One modeless instance that follows the selection while it is open.
#include <cstdint>

#include "guicontrols/input/MEdit.h"
#include "model/exchange/FoamCreatorParameters.h"
#include "model/scene/core/Notifications.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/ModelessDialogSingleton.h"

namespace FoamCreator {

class ParametersDialog : public ModelessDialogSingleton<ParametersDialog, CDialogCorvan>, public MListener {
public:
    static constexpr UINT kTemplate = 6912;
    static constexpr UINT kMaxHeight = 6900, kWidth = 6901, kDepth = 6902, kSupportHeight = 6903, kMode = 6904,
                          kClearance = 6905, kDraftAngle = 6906, kResolutionZ = 6907, kResolutionXY = 6908,
                          kLoadFile = 6911, kCreate = 6913, kPicture = 6985;
    static constexpr UINT kRelabelled[3] = {6969, 6915, 6916};
    static constexpr UINT kAbsoluteTexts[3] = {1491, 1492, 1493}, kRelativeTexts[3] = {1494, 1495, 1496};
    static constexpr UINT kModeTexts[2] = {1497, 1498};
    static constexpr UINT kUnitLabels[7] = {6919, 6920, 6921, 6922, 6923, 6926, 6927};
    static constexpr UINT kNothingSelected = 1500;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Foam_File_Creator";
    enum Mode : int { kAbsolute = 0, kRelative = 1 };

    ParametersDialog();
    ~ParametersDialog() override;

    // The tool's command: made once, shown every time.
    static ParametersDialog* Open();

    const Parameters& GetParameters() const { return m_parameters; }
    int GetMode() const { return m_mode; }
    bool GetLoadFile() const { return m_loadFile; }
    // The controls' values into the record; false when one was refused.
    bool TakeValues();
    void OnNotify(INotification* notification) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void LoadSettings() override;
    void SaveSettings() override;
    void OnCancel() override;
    void OnModeChanged();
    void OnCreate();
    void OnShowWindow(BOOL show, UINT status);
    void OnDestroy();
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()

private:
    // Width and depth in the record's slot of the current mode.
    int32_t& WidthSlot() { return m_mode == kRelative ? m_parameters.RelativeWidth1 : m_parameters.AbsoluteWidth; }
    int32_t& DepthSlot() { return m_mode == kRelative ? m_parameters.RelativeDepth1 : m_parameters.AbsoluteDepth; }
    void ShowValues();
    void ApplyMode();
    void UpdateCreateButton();

    Parameters m_parameters;
    int m_mode = kRelative;
    bool m_loadFile = true;
    bool m_listening = false;
    // The edits' values in the user unit (the draft angle in degrees).
    double m_height = 0, m_width = 0, m_depth = 0, m_support = 0, m_clearance = 0, m_angle = 0, m_resolutionZ = 0,
           m_resolutionXY = 0;
    MEdit m_edits[8];
    bool m_attached = false;
};

} // namespace FoamCreator
