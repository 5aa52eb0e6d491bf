#pragma once
// The report shown before the platform is exported when a pre-export check found parts: one
// row per check (collided parts, parts out of the build envelope, parts in no-build zones),
// greyed when the check could not run; and the same findings as one log line.
#include <cstdint>
#include <string>

#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CDlgBuildAnalysis : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1441, kStrip = 1007;
    static constexpr UINT kCollidedIcon = 5274, kCollidedText = 6719, kOutOfBoundsIcon = 5275,
                          kOutOfBoundsText = 6720, kNoBuildZoneIcon = 5283, kNoBuildZoneText = 6721;

    CDlgBuildAnalysis();
    ~CDlgBuildAnalysis() override;

    // A flag says the check ran and succeeded; the count is what it found.
    bool collisionsChecked = false;
    int32_t collidedParts = 0;
    bool boundsChecked = false;
    int32_t partsOutOfBounds = 0;
    bool noBuildZonesChecked = false;
    int32_t partsInNoBuildZones = 0;

    HICON GetProblemIcon() const { return m_problemIcon; }
    HICON GetNoProblemIcon() const { return m_noProblemIcon; }

protected:
    BOOL OnInitDialog() override;

private:
    void ShowRow(UINT iconId, UINT textId, bool checked, int32_t count);

    HICON m_problemIcon = nullptr;
    HICON m_noProblemIcon = nullptr;
};

// The warning line of the findings: each check's entry ends in ";  ", the last one too.
std::wstring BuildAnalysisReportText(const CDlgBuildAnalysis& analysis);
