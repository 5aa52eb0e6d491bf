#include "shell/services/ModificationToolsSetup.h"

#include <memory>

#include "platform/mfc/CWinApp.h"
#include "tools/creation/CreatePartDialog.h"
#include "tools/modification/AdvancedTranslateDialog.h"
#include "tools/modification/HollowDialog.h"
#include "tools/modification/MirrorDialog.h"
#include "tools/modification/RescaleDialog.h"
#include "tools/modification/SmoothingDialog.h"
#include "tools/modification/TriangleReductionDialog.h"
#include "ui/tooldialogs/commands/ToolCommandDialogs.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/handlers/FrameServices.h"

namespace {

// The frame hands the document's settings to the window it shows.
class MirrorWindow : public CDlgMirrorParts, public IToolWindowSettingsTarget {
public:
    using CDlgMirrorParts::CDlgMirrorParts;
    void ApplySettings(const DocumentHooks::ToolWindowSettings& settings) override
    {
        SetCopyAllowed(!settings.mirrorOptionLocked);
    }
};

// Every opening starts from the unit's tolerance and the usual angle; the rest stays.
class TriangleReductionWindow : public CDlgTriangleReduction, public IToolWindowSettingsTarget {
public:
    using CDlgTriangleReduction::CDlgTriangleReduction;
    void ApplySettings(const DocumentHooks::ToolWindowSettings& settings) override
    {
        SetDetail(settings.reductionTolerance);
        SetAngle(settings.reductionAngle);
    }
};

// The document's tool dialogs with the modification tools' own.
class ToolDialogsWithModification : public ToolCommandDialogs {
public:
    bool RunRescaleDialog(const std::vector<CorvanCore::Part*>& parts, OperationRescaleParameters& values) override
    {
        return ::RunRescaleDialog(parts, values);
    }
    bool RunCreatePartDialog() override { return ::RunCreatePartDialog(AfxGetMainWnd()); }
    bool RunHollowDialog(DocumentHooks::HollowValues& values) override { return ::RunHollowDialog(values); }
    bool RunHollow(const std::vector<CorvanCore::Part*>& parts, const DocumentHooks::HollowValues& values,
                   int32_t wallThickness) override
    {
        return ::RunHollow(parts, values, wallThickness);
    }
};

} // namespace

void RegisterModificationTools()
{
    static ToolDialogsWithModification dialogs;
    DocumentHooks::InstallToolDialogs(&dialogs);
    FrameHandling::RegisterFrameAction(FrameHandling::Action::AdvancedTranslate,
                                       [](int64_t, int64_t, int64_t) { RunAdvancedTranslateDialog(AfxGetMainWnd()); });
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::Mirror, [](CMainFrame& frame) {
        auto dialog = std::make_unique<MirrorWindow>(&frame);
        dialog->Create(&frame);
        return std::unique_ptr<CWnd>(std::move(dialog));
    });
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::Smoothing, [](CMainFrame& frame) {
        auto dialog = std::make_unique<CDlgStlSmoothener>(&frame);
        dialog->Create(&frame);
        return std::unique_ptr<CWnd>(std::move(dialog));
    });
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::TriangleReduction, [](CMainFrame& frame) {
        auto dialog = std::make_unique<TriangleReductionWindow>(&frame);
        dialog->Create(&frame);
        return std::unique_ptr<CWnd>(std::move(dialog));
    });
}
