#pragma once
// The parameters of the two collision checks of the platform: collision detection (touching
// or intersecting parts, optionally also parts closer than a clearance) and clearance
// detection. Each check keeps its own values in a chapter of its own.
#include <cstdint>
#include <vector>

#include "guicontrols/buttons/MButtonColor.h"
#include "common/MColor.h"
#include "guicontrols/input/MEdit.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace CorvanCore {
class Part;
}

class CDlgCollisionDetection : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1418;
    static constexpr UINT kUseClearance = 6676, kClearance = 4132, kClearanceUnit = 6606, kAllParts = 6681,
                          kHideUnconflicted = 6683, kColourTriangles = 2944, kColour = 6685, kWithoutClearance = 6965,
                          kWithClearance = 6966, kClearanceLabel = 6614, kContainer = 5610;
    enum Kind : int { kCollision = 0, kClearanceCheck = 1 };

    CDlgCollisionDetection(int kind, CWnd* parent);
    ~CDlgCollisionDetection() override;

    const wchar_t* Chapter() const;
    void GetInputParts(std::vector<CorvanCore::Part*>& parts) const;
    // Internal units; 0 for a collision check without clearance.
    int32_t GetClearance() const;
    void UpdateControls();
    MButtonColor& GetColourButton() { return m_colourButton; }

    int useClearance = 0;
    double clearance = 1.0; // user unit
    int operateOnParts = 0;
    int hidePartsWithNoConflicts = 0;
    int colourTriangles = 0;
    MColor colour{1, 0, 0, 1};

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void OnUseClearanceClicked();
    void OnColourTrianglesClicked();
    DECLARE_MESSAGE_MAP()

private:
    int m_kind;
    MButtonColor m_colourButton;
    MEdit m_clearanceEdit{MEdit::eDecimal};
};

// The collision check's report of how many parts collided.
class CDlgCollisionDetectionResults : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1472, kIcon = 5274, kText = 6838, kStrip = 1007, kFormat = 1469;

    explicit CDlgCollisionDetectionResults(int32_t collidedParts, CWnd* parent = nullptr);
    ~CDlgCollisionDetectionResults() override;
    // Image 1 of the strip with collisions, image 2 without.
    int GetImageIndex() const { return m_collided != 0 ? 1 : 2; }
    HICON GetShownIcon() const { return m_icon; }

protected:
    BOOL OnInitDialog() override;

private:
    int32_t m_collided;
    HICON m_icon = nullptr;
};

// The view's collision (32895) and clearance (38842) commands: the dialog of their kind, then
// the check with its choices. Called at start-up.
constexpr UINT kCollisionCommand = 32895, kClearanceCommand = 38842;
void RegisterCollisionToolDialogs();
