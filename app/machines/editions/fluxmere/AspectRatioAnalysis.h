#pragma once
// The Fluxmere edition's aspect-ratio analysis: the settings dialog (threshold, whether and
// in which colour to show the result), kept in its chapter of the dialog settings, and the
// undoable step it runs on the selected parts. The step itself measures nothing: it records
// the parts' state so that the analysis stands in the undo list as one step.
#include <cstdint>
#include <vector>

#include "guicontrols/buttons/MButtonColor.h"
#include "model/operations/undo/OperationTemplates.h"
#include "platform/win/Types.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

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
    void SetParts(std::vector<CorvanCore::Part*> parts) { m_parts = std::move(parts); }
    const std::vector<CorvanCore::Part*>& GetParts() const { return m_parts; }

    // The parts of the active data set into memory first (asking when the preferences say
    // so); false, with nothing recorded, when the person declines.
    bool _PreOperation() override;
    bool _DoOperation() override;

private:
    std::vector<CorvanCore::Part*> m_parts;
};

} // namespace Fluxmere

class CDlgFluxmereAspectRatioAnalysis : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1363;
    static constexpr UINT kUseColour = 6601, kColour = 6602, kRatio = 6603, kFoldOut = 6604;
    // Said when the threshold is not above the smallest ratio a triangle can sensibly have.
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
