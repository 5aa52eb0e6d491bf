#pragma once
// Finds slivers for the Fluxmere edition: a triangle is flagged when its longest edge is more
// than the chosen threshold times its shortest height. The dialog remembers the threshold and
// the highlight colour between runs; the analysis marks what it finds on the selected parts
// and, if the user wants it, paints those triangles, all as one step Undo takes back. No
// triangle can score below an equilateral one, 2/sqrt(3).
#include <cstdint>
#include <vector>

#include "guicontrols/buttons/MButtonColor.h"
#include "model/operations/undo/OperationTemplates.h"
#include "platform/win/Types.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

struct MStlTriangle;

namespace CorvanCore {
class Part;
}

namespace Fluxmere {

struct OperationAspectRatioAnalysisParameters {
    bool useColour = true;
    float aspectRatio = 100.0f;
    // COLORREF layout: red is the lowest byte.
    uint32_t colour = 0;
};

class OperationAspectRatioAnalysis
    : public CorvanCore::OperationUndoFile<OperationAspectRatioAnalysisParameters> {
public:
    static constexpr int32_t kKind = 604;

    OperationAspectRatioAnalysis() : OperationUndoFile(kKind) {}
    // Only these parts are marked and saved for undo.
    void SetParts(std::vector<CorvanCore::Part*> parts);
    const std::vector<CorvanCore::Part*>& GetParts() const { return m_parts; }
    // How many triangles the last run flagged; a mesh shared by copies counts once.
    uint64_t FoundTriangles() const { return m_found; }

    // Parts swapped out to disk are loaded back first, since the walk needs their triangles;
    // if the user refuses the load the step stops before anything is recorded.
    bool _PreOperation() override;
    bool _DoOperation() override;

private:
    std::vector<CorvanCore::Part*> m_parts;
    uint64_t m_found = 0;
};

// Longest edge divided by shortest height. A degenerate triangle gives infinity, so any
// threshold flags it.
double TriangleAspectRatio(const MStlTriangle& t);

} // namespace Fluxmere

class CDlgFluxmereAspectRatioAnalysis : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1363;
    static constexpr UINT kUseColour = 6601, kColour = 6602, kRatio = 6603, kFoldOut = 6604;
    // A threshold of 1.15 or less sits at the equilateral score (2/sqrt(3), about 1.155) or
    // below it and would flag nearly every triangle, so the dialog refuses it with this message.
    static constexpr UINT kRatioTooSmallText = 37871;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Aspect_Ratio_Analysis";
    static constexpr float kMinimumRatio = 1.15f;

    explicit CDlgFluxmereAspectRatioAnalysis(CWnd* parent = nullptr);

    COLORREF colour = 0;
    int useColour = 1;
    float aspectRatio = 100.0f;

    Fluxmere::OperationAspectRatioAnalysisParameters BuildParameters() const;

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
// What the menu command runs: ask for the settings, then analyse the selected parts as one
// undo step. Returns false if the user cancelled or the step did not run.
bool RunAspectRatioAnalysisCommand(CWnd* parent);
// Hooks this edition's two commands (the analysis and the design-link import) into the
// document at start-up.
void RegisterFluxmereCommands();
} // namespace Fluxmere
