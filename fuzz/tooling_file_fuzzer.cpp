// Tooling files: the tagged file's index, the quotation's tags of both kinds and the part
// tag with its embedded mesh, name and flags, as the document reads them; and a tooling
// work file (".mtl") read with its stored step restored through recording steps, which
// must leave one of the steps' own states or the state the load found.
#include <cstdlib>
#include <exception>
#include <memory>

#include "FuzzSupport.h"
#include "base/files/MTag.h"
#include "common/files/MFileName.h"
#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include "model/scene/parts/Part.h"

namespace {

// Counts the steps; none of them changes the state, so the reader's table alone decides.
class RecordingSteps : public IToolingFrame {
public:
    void RefreshToolingToolSheet() override { ++steps; }
    void PartingPlaneStep() override { ++steps; }
    void SetupStep() override { ++steps; }
    void DraftStep() override { ++steps; }
    void FeatureEditingStep() override { ++steps; }
    void SwitchToToolingModule() override {}
    int steps = 0;
};

constexpr int32_t kFoundState = 3;

void LoadToolingWork(const std::wstring& path)
{
    MFileTagged file;
    if (!file.OPEN_READ(MFileName(path.c_str())))
        return;
    RecordingSteps steps;
    InstallToolingFrame(&steps);
    CCorvanDoc document;
    document.GetToolingGlobal()->SetMode(kFoundState);
    document.ReadToolingWorkPart(file);
    document.ReadToolingMode(file);
    file.CLOSE();
    InstallToolingFrame(nullptr);
    const int32_t state = document.GetToolingGlobal()->GetMode();
    const bool tableState = state == 1 || state == 2 || state == 4 || state == 5 || state == 8;
    if (steps.steps > 1 || (steps.steps == 1) != tableState || (!tableState && state != kFoundState))
        std::abort();
    delete document.GetToolingGlobal()->GetMainPart();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(data, size))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::InputPath());
    try {
        MFileTagged file;
        if (!file.OPEN_READ(MFileName(path.c_str())))
            return 0;
        for (bool pe : {true, false}) {
            MPricoraData quotation;
            std::wstring error;
            quotation.Load(error, file, path, pe);
            if (MTag* tag = FindToolingTag(file, ToolingTagName(pe, "STLF"), 7)) {
                bool visible = false, selected = false;
                std::unique_ptr<CorvanCore::Part> part(ReadToolingPart(file, *tag, visible, selected));
            }
        }
        if (MTag* mode = FindToolingTag(file, "TLMODE", 2); mode && mode->GetSkip() >= 4) {
            int32_t value = 0;
            file.READ(&value, 1);
        }
        file.CLOSE();
        LoadToolingWork(path);
    } catch (const std::exception&) {
    }
    return 0;
}
