#pragma once
// Sliver finding in the Fluxmere edition. A triangle counts as a sliver when its longest edge
// exceeds the threshold times its shortest height; an equilateral triangle scores 2/sqrt(3),
// the lowest possible. Slivers on the selected parts are marked and, optionally, painted in
// the highlight colour, in one undoable step; threshold and colour persist between runs.
#include <cstdint>
#include <vector>

#include "guicontrols/buttons/MButtonColor.h"
#include "model/operations/undo/OperationTemplates.h"
#include "platform/win/Types.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/preferences/chapters/DialogSettings.h"

struct MStlTriangle;

namespace CorvanCore {
class Part;
}

namespace Fluxmere {

struct OperationSliverAnalysisParameters {
    bool useColour = true;
    float threshold = 100.0f;
    // Red in the lowest byte, as the colour button hands it over.
    uint32_t colour = 0;
};

class OperationSliverAnalysis
    : public CorvanCore::OperationUndoFile<OperationSliverAnalysisParameters> {
public:
    static constexpr int32_t kKind = 604;

    OperationSliverAnalysis() : OperationUndoFile(kKind) {}
    // The parts to analyse; they alone go into the undo step.
    void SetParts(std::vector<CorvanCore::Part*> parts);
    const std::vector<CorvanCore::Part*>& GetParts() const { return m_parts; }
    // How many triangles the last run flagged; a mesh shared by copies counts once.
    uint64_t FoundTriangles() const { return m_found; }

    // The walk needs every triangle in memory, so parts kept on disk are loaded first; a
    // refused load ends the step with nothing recorded.
    bool _PreOperation() override;
    bool _DoOperation() override;

private:
    std::vector<CorvanCore::Part*> m_parts;
    uint64_t m_found = 0;
};

// Longest edge over shortest height; infinite for a degenerate triangle, so every threshold
// catches those.
double LongestEdgeOverHeight(const MStlTriangle& t);

} // namespace Fluxmere

class CDlgFluxmereSliverAnalysis : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1363;
    static constexpr UINT kUseColour = 6601, kColour = 6602, kRatio = 6603, kFoldOut = 6604;
    // Thresholds at or under 1.15 are within a hair of the equilateral score (about 1.155) and
    // would catch almost every triangle; the dialog refuses them with this message.
    static constexpr UINT kRatioTooSmallText = 37871;
    static constexpr const wchar_t* kChapter = kSliverAnalysisChapter;
    static constexpr float kMinimumRatio = 1.15f;

    explicit CDlgFluxmereSliverAnalysis(CWnd* parent = nullptr);

    COLORREF colour = 0;
    int useColour = 1;
    float threshold = 100.0f;

    Fluxmere::OperationSliverAnalysisParameters BuildParameters() const;

protected:
    void LoadSettings() override;
    void SaveSettings() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnUseColour();
    DECLARE_MESSAGE_MAP()

private:
    MButtonColor m_colourButton;
};

namespace Fluxmere {
// Asks for threshold and colour, then analyses the selected parts in one undoable step;
// false when the dialog was cancelled or the step failed.
bool RunSliverAnalysisCommand(CWnd* parent);
// Connects the analysis and the design-link import to their document commands; called once
// when the program starts.
void RegisterFluxmereCommands();
} // namespace Fluxmere
