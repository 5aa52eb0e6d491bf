#pragma once
// The preview distances of the tooling's result parts: the two offsets alone, in the user's
// unit, and all preview settings (three offsets in millimetres and the five display
// switches, of which the cavity ones need the cavities step).
#include <array>
#include <cstdint>

#include "guicontrols/input/MEdit.h"
#include "platform/mfc/AfxControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class MToolingGlobal;

namespace ToolingDesign {

class CDlgMouldOffsets : public CDialog {
public:
    enum { IDD = 445, IDC_FIRST = 1374, IDC_SECOND = 1375, IDC_UNIT = 3040 };
    explicit CDlgMouldOffsets(CWnd* parent = nullptr);

    // In the user's length unit.
    double first = 0, second = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    // The text each edit was given: an edit left as it was keeps its value exactly.
    CString m_shown[2];
};

// The offsets dialog on millimetres: shown in the user's unit, back in millimetres; false
// unless OK.
bool EditMouldOffsets(double (&millimetres)[2]);

class CDlgMouldPreviewSettings : public CDialogCorvan {
public:
    enum {
        IDD = 502,
        IDC_OFFSET1 = 1374,
        IDC_OFFSET2 = 1375,
        IDC_OFFSET3 = 1376,
        IDC_SHOW_PART = 3353,
        IDC_SHOW_UPPER = 3350,
        IDC_SHOW_LOWER = 3351,
        IDC_CAVITIES = 3354,
        IDC_SHOW_UNDERCUTS = 3352,
        IDC_OFFSET3_LABEL = 4301,
    };
    static constexpr int32_t kCavitiesStage = 4, kDraftStage = 8;
    // The switches in the order the tooling keeps them.
    static constexpr UINT kSwitches[5] = {IDC_SHOW_PART, IDC_SHOW_UPPER, IDC_SHOW_LOWER, IDC_CAVITIES,
                                          IDC_SHOW_UNDERCUTS};

    explicit CDlgMouldPreviewSettings(MToolingGlobal* tooling, CWnd* parent = nullptr);

    MToolingGlobal* tooling = nullptr;
    uint8_t showCavityControls = 1;

    // The values the dialog took on OK (millimetres, switches), and what they changed.
    struct Values {
        std::array<double, 3> offsets{};
        std::array<uint8_t, 5> switches{};
    };
    // The tooling takes the values as OK does: offsets rounded into internal units; outside
    // the draft step the switches too, the cavities made when their switch comes on.
    static void Apply(MToolingGlobal& tooling, const Values& values);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    MEdit m_offsets[3];
};

} // namespace ToolingDesign
