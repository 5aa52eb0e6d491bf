#pragma once
// The editor of the controller's current texture, beside the textures page: every change of
// a field, slider or button is applied at once with the flags of what changed; OK and Apply
// keep the edit as one undo step, Cancel puts the texture back as it was.
#include <cstdint>
#include <string>

#include "model/scene/core/Notifications.h"
#include "tools/advanced/textures/TextureDialogValues.h"
#include "tools/advanced/textures/TextureParameters.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"

namespace Textures {

class TextureEditController;

class CDlgTexture : public CDialogCorvan, public MListener, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 5465;
    static constexpr UINT kName = 5950, kTileWidth = 5407, kTileHeight = 1374, kRotation = 1023, kSizeU = 5951,
                          kSizeV = 5952, kOffsetStep = 5840, kUniform = 5953, kTile = 5856, kType = 5895,
                          kSizeUSlider = 5948, kSizeVSlider = 5949, kRotationSlider = 1016, kOffsetUSlider = 1017,
                          kOffsetVSlider = 1018, kAlign = 5822, kApply = 1321, kImage = 5819, k3D = 7026,
                          kResetOffsets = 5820, kOffsetUPlus = 5815, kOffsetUMinus = 5816, kOffsetVPlus = 5817,
                          kOffsetVMinus = 5818, kRotationInTurn = 5837, kStepSpin = 5910;
    // The fold-out groups: size, rotation and offset always open, projection folding.
    static constexpr UINT kSizeGroup = 5805, kRotationGroup = 5808, kOffsetGroup = 4633, kProjectionGroup = 5806;
    static constexpr UINT kPlanarText = 37435, kCylindricalText = 37437;
    static constexpr int kAlignMode = 50;

    CDlgTexture(TextureEditController& controller, CWnd* parent);
    ~CDlgTexture() override;
    // Modeless, hidden until shown.
    bool CreateHidden();

    // The current texture's values into the controls (the defaults without one).
    void Reload();
    // The controls' values as parameters (only the flagged fields are applied).
    TextureParameters ReadParameters();
    const TextureSizes& Sizes() const { return m_sizes; }

    void OnNotify(INotification* notification) override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    void WriteLog() override;

private:
    void Apply(uint32_t flags);
    // After an edit left: the couplings of the sizes, then the apply.
    void FieldLeft(UINT id);
    void SliderMoved(UINT id);
    // The offset step's arrows: the step less the change, never below 0; nothing applied.
    void StepSpun(int delta);
    void SetSliders();
    void UpdateEnabled();
    void ToggleAlignMode();
    void EndAlignMode();
    void SetRotation(float degrees);
    void OpenImage();
    void Open3DProperties();
    void Close();

    float ReadFloat(UINT id, float fallback) const;
    void WriteFloat(UINT id, double value);
    void WriteFields();
    int Slider(UINT id) const;
    void SetSlider(UINT id, int position);

    TextureEditController& m_controller;
    TextureSizes m_sizes;
    float m_rotation = 0, m_offsetU = 0, m_offsetV = 0, m_offsetStep = 1;
    bool m_tile = false, m_keepHeight = true;
    int m_type = 0;
    bool m_coupling = false, m_sliding = false;
    MNotifier* m_alignMode = nullptr;
};

} // namespace Textures
