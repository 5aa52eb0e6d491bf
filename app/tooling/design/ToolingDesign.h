#pragma once
// The mould tooling design behind the frame's tooling steps. Installed once at start-up;
// the steps it does not take on yet answer as the frame's default does.
#include "ui/mainframe/tooling/MouldToolingDesign.h"

namespace ToolingDesign {

class CorvanMouldToolingDesign : public ToolingPages::DefaultMouldToolingDesign {
public:
    // The preprocessor's dialog; its length in millimetres, the wall choice (0 marked
    // triangles, 1 steep ones) and the rebuild choice.
    bool RunPreprocessorDialog(ToolingPages::PreprocessorChoices& choices) override;
    // Straightens the part's walls under the preprocessor's progress dialog.
    void RunPreprocessor(CorvanCore::Part& part, const ToolingPages::PreprocessorChoices& choices, int32_t length,
                         double sine) override;
    // Without the progress dialog, for callers that show their own.
    static void Preprocess(CorvanCore::Part& part, const ToolingPages::PreprocessorChoices& choices, int32_t length,
                           double sine);
};

// Installs the design into the frame's tooling steps, its mouse modes into the mode
// factory and the draft marking into the view. Once at start-up.
void InstallToolingDesign();

} // namespace ToolingDesign
