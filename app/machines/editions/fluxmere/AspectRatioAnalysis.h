#pragma once
// The Fluxmere edition's aspect-ratio analysis: the settings dialog (threshold, whether and
// in which colour to show the result), kept in its chapter of the dialog settings, and the
// undoable step that marks, on the selected parts, every triangle whose longest edge is more
// than the threshold times its shortest height, and colours them when asked. An equilateral
// triangle has the smallest such ratio, 2/sqrt(3).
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
    // Red in the lowest byte.
    uint32_t colour = 0;
};

class OperationAspectRatioAnalysis
    : public CorvanCore::OperationUndoFile<OperationAspectRatioAnalysisParameters> {
public:
    static constexpr int32_t kKind = 604;

    OperationAspectRatioAnalysis() : OperationUndoFile(kKind) {}
    // The parts analysed, and what the step records for its undo.
    void SetParts(std::vector<CorvanCore::Part*> parts);
    const std::vector<CorvanCore::Part*>& GetParts() const { return m_parts; }
    // Triangles the last run found above the threshold, over distinct meshes.
    uint64_t FoundTriangles() const { return m_found; }

    // The parts of the active data set into memory first (asking when the preferences say
    // so); false, with nothing recorded, when the person declines.
    bool _PreOperation() override;
    bool _DoOperation() override;

private:
    std::vector<CorvanCore::Part*> m_parts;
    uint64_t m_found = 0;
};

// The longest edge over the shortest height; infinite for a triangle of no area.
double TriangleAspectRatio(const MStlTriangle& t);

} // namespace Fluxmere

class CDlgFluxmereAspectRatioAnalysis : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1363;
    static constexpr UINT kUseColour = 6601, kColour = 6602, kRatio = 6603, kFoldOut = 6604;
    // Shown when the threshold is not above the ratio of an equilateral triangle (2/sqrt(3),
    // rounded): no triangle could be found below it.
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
// The document's command: the dialog, then the analysis over the selected parts of the active
// data set as one undo step. False when cancelled or refused.
bool RunAspectRatioAnalysisCommand(CWnd* parent);
// Fills the document's slots of the analysis and the design-link import.
void RegisterFluxmereCommands();
} // namespace Fluxmere
