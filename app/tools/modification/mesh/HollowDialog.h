#pragma once
// The hollow tool's modal dialog: wall thickness, detail size, direction, an optional
// reduction and smoothing of the core and the algorithm, with the memory and triangles the
// largest selected part would need. Its values stay in "Hollow_Part".
#include <cstdint>
#include <string>
#include <vector>

#include "document/DocumentHooks.h"
#include "tools/modification/mesh/Hollow.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"

namespace CorvanCore {
class Part;
}

class CDlgHollowPart : public CDialogCorvan, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 314;
    static constexpr UINT kWall = 1374, kDetail = 1375, kTolerance = 1410, kAngle = 1401, kIterations = 1400;
    static constexpr UINT kFirstDirection = 1063, kSecondDirection = 1415, kReduce = 1379, kKeepCore = 1397,
                          kSmoothCore = 1398, kAlgorithm = 38671, kSlider = 1016, kPercent = 5996, kEstimate = 1411;
    static constexpr UINT kWallLabel = 1418, kDetailLabel = 6350, kDirectionLabel = 5915, kToleranceLabel = 3322,
                          kIterationsLabel = 3323, kAngleLabel = 3324, kAngleUnit = 1409, kAlgorithmLabel = 6154;
    static constexpr UINT kUnitLabels[3] = {1406, 1407, 1408};
    static constexpr UINT kInwardsPicture = 5291, kOutwardsPicture = 5292;
    static constexpr UINT kAlgorithmTexts[2] = {37309, 37310};
    static constexpr UINT kEstimateFormat = 40225, kNoEstimate = 36590, kSmoothingLabel = 2261;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Hollow_Part";

    CDlgHollowPart(const std::vector<CorvanCore::Part*>& parts, CWnd* parent = nullptr);
    ~CDlgHollowPart() override;

    const HollowReference& GetReference() const { return m_reference; }
    // The values after OK, the log text with them.
    DocumentHooks::HollowValues GetValues();

    // In the user unit.
    float wallThickness = 2.0f;
    float detailSize = 2.0f;
    float tolerance = 0.05f;
    float angle = 5.0f;
    int iterations = 3;
    int reduceCore = 0;
    int keepCoreOnly = 0;
    int smoothCore = 0;
    int algorithm = 1;
    int direction = 0;
    float smoothing = 0.5f;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void WriteLog() override;
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    DECLARE_MESSAGE_MAP()

private:
    struct Snapshot {
        float wall, detail, tolerance, angle;
        int iterations;
    };
    Snapshot Take() const { return {wallThickness, detailSize, tolerance, angle, iterations}; }
    void Put(const Snapshot& s);
    // The values from the controls with range checks; on failure the earlier ones return.
    bool Validate();
    // The estimate from the current values into 1411; `failedText` shows 36590 when none.
    void UpdateEstimate(bool failedText);
    // The estimate of what is being typed; every value is as before afterwards.
    void EstimateTyped();
    bool ReadTypedLength(UINT id, float& value) const;
    void UpdateEnabling();
    void WriteEdits();

    HollowReference m_reference;
    bool m_cancelling = false;
    bool m_busy = false;
};

// The document's command dialog over the selected parts; true on OK.
bool RunHollowDialog(DocumentHooks::HollowValues& values);
// One undoable hollowing of the parts; the wall in internal units. False when it did not run.
bool RunHollow(const std::vector<CorvanCore::Part*>& parts, const DocumentHooks::HollowValues& values,
               int32_t wallThickness);
// The block the operation runs with.
HollowParameters MakeHollowParameters(const DocumentHooks::HollowValues& values, int32_t wallThickness);
