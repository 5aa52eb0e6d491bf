#include "shell/services/ModificationToolsSetup.h"

#include <algorithm>
#include <cwctype>
#include <memory>
#include <optional>

#include "document/CorvanDoc.h"
#include "document/parts/PartSaving.h"
#include "document/tooling/ToolingFiles.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/parts/OperationShadingMode.h"
#include "model/operations/parts/OperationUnloadPart.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "tools/creation/BooleanDialog.h"
#include "tools/advanced/AdvancedTools.h"
#include "shell/startup/MProductDefinition.h"
#include "tools/advanced/parttools/RefineAndSmooth.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/Format.h"
#include "support/MSupport.h"
#include "support/archive/SupportArchive.h"
#include "tools/modification/ToolSupport.h"
#include "tools/modification/UnloadQuestion.h"
#include "tools/modification/transform/ZCompensationDialog.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/PreferenceChapters.h"
#include "tools/creation/CreatePartDialog.h"
#include "tools/creation/DuplicateDialog.h"
#include "tools/creation/cut/CutDialog.h"
#include "tools/creation/export/ExportPlatform.h"
#include "tools/creation/export/ExportTestDialog.h"
#include "tools/modification/transform/AdvancedTranslateDialog.h"
#include "tools/modification/marking/ColorAdjustmentDialog.h"
#include "tools/modification/repair/DoubleSurfacesDialog.h"
#include "tools/modification/mesh/ExtrudeDialog.h"
#include "tools/modification/repair/FillHoleOptionsDialog.h"
#include "tools/modification/mesh/HollowDialog.h"
#include "tools/modification/JpegImageDialog.h"
#include "tools/modification/marking/LabelDialog.h"
#include "ui/tooldialogs/parttools/BottomPlaneDialog.h"
#include "ui/view/CorvanView.h"
#include "tools/modification/mesh/OffsetDialog.h"
#include "tools/modification/marking/PaintPartDialog.h"
#include "tools/modification/transform/MirrorDialog.h"
#include "tools/modification/transform/RescaleDialog.h"
#include "tools/modification/mesh/Smoothing.h"
#include "tools/modification/mesh/SmoothingDialog.h"
#include "tools/modification/marking/MarkingHost.h"
#include "tools/modification/mesh/TriangleReductionDialog.h"
#include "shell/services/SimplifiedFrontEnd.h"
#include "ui/tooldialogs/commands/ToolCommandDialogs.h"
#include "ui/mainframe/MainFrame.h"
#include "tools/advanced/labeltags/LabelTagsDialog.h"
#include "tools/advanced/perforator/PerforatorDialog.h"
#include "tools/advanced/tetrashell/TetraShellDialog.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "ui/mainframe/toolwindows/FrameToolWindows.h"
#include "model/scene/database/DataSet.h"
#include "model/operations/commands/OperationShells.h"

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

// The picking modes hand their direction to the frame, which hands it here: it becomes the
// reference and the direction shown.
class ExtrudeWindow : public CDlgExtrude, public FrameTools::IExtrudeWindow {
public:
    using CDlgExtrude::CDlgExtrude;
    void SetDirection(float x, float y, float z) override
    {
        reference[0] = x;
        reference[1] = y;
        reference[2] = z;
        std::copy(reference, reference + 3, direction);
    }
    bool HasOwnDirection() const override { return direction[0] != 0 || direction[1] != 0 || direction[2] != 0; }
    void UseDefaultDirection() override
    {
        direction[0] = 1;
        direction[1] = direction[2] = 0;
    }
    // Only the direction fields: an offset being typed stays as it is.
    void RefreshControls() override
    {
        if (!m_hWnd)
            return;
        for (int k = 0; k < 3; ++k)
            SetDlgItemText(int(kDirection[k]), hvn::win::FormatW(L"%.4f", double(direction[k])).c_str());
    }
};

// The command tells whether a selected part has marks; OK counts again.
class OffsetWindow : public CDlgOffsetPart, public IToolWindowSettingsTarget {
public:
    using CDlgOffsetPart::CDlgOffsetPart;
    void ApplySettings(const DocumentHooks::ToolWindowSettings& settings) override
    {
        hasMarked = settings.offsetMarkedTriangles;
        if (m_hWnd)
            LayOut();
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
    // A quotation prices the part by its measures: a reduction run while it is open has it
    // measure the part again (the window outlives the command that opened it).
    bool Apply() override
    {
        if (!CDlgTriangleReduction::Apply())
            return false;
        CCorvanDoc* document = CCorvanDoc::GetCurrent();
        if (MPricoraData* quotation =
                document && document->HasQuotationData() ? document->GetQuotationData() : nullptr) {
            quotation->RefreshPartData();
            FrameHandling::Services().Run(FrameHandling::Action::RefreshPricingPage);
        }
        return true;
    }
};

// A simplified front end's reduction: the marking panel. Shown by whatever road, it puts the
// front end into its reduction state first, so that hiding it returns to where it came from.
class TriangleReductionMarkingWindow : public CDlgTriangleReductionMarking, public IToolWindowSettingsTarget {
public:
    using CDlgTriangleReductionMarking::CDlgTriangleReductionMarking;
    void ApplySettings(const DocumentHooks::ToolWindowSettings& settings) override
    {
        SetDetail(settings.reductionTolerance);
        SetAngle(settings.reductionAngle);
    }
    void OnShowWindow(BOOL show, UINT status) override
    {
        if (show)
            Corvan::EnterFrontEndReductionState();
        CDlgTriangleReductionMarking::OnShowWindow(show, status);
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
    bool RunZCompensationDialog(ZCompensation::ZCompensationParameters& values) override
    {
        return ::RunZCompensationDialog(values);
    }
    bool RunZCompensation(const std::vector<CorvanCore::Part*>& parts,
                          const ZCompensation::ZCompensationParameters& values) override
    {
        return ::RunZCompensation(parts, values);
    }
};

bool SameExtension(std::wstring a, std::wstring b)
{
    for (std::wstring* s : {&a, &b})
        for (wchar_t& c : *s)
            c = wchar_t(std::towlower(c));
    return a == b;
}

// Unloading's questions and savings: the question dialog, the document's part saving to the
// file the part came from, the supports' files and what an empty scene puts away.
void InstallUnloadServices()
{
    UnloadServices& s = GetUnloadServices();
    s.ask = [](uint32_t message, const std::wstring& path) {
        return CDlgUnloadQuestion(message, path, AfxGetMainWnd()).Ask();
    };
    s.tell = [](uint32_t message, const std::wstring& path) {
        CString text;
        text.LoadString(message);
        AfxMessageBox((std::wstring(static_cast<const wchar_t*>(text)) + L"\n" + path).c_str(), MB_OK | MB_ICONERROR);
    };
    s.savePart = [](CorvanCore::Part* part, const std::wstring& path) {
        const size_t dot = path.find_last_of(L'.');
        if (!part || path.empty() || dot == std::wstring::npos)
            return false;
        const std::vector<PartSaveType> types = PartSaveTypes();
        for (size_t i = 0; i < types.size(); ++i)
            if (SameExtension(types[i].extension, path.substr(dot)))
                return WritePartToChosenFile(*part, path, int(i + 1), types);
        return false;
    };
    s.hasUnsavedSupport = [](CorvanCore::Part* part) {
        for (MSupport* support : SupportsOf(part ? part->GetStl() : nullptr))
            if (support && !support->fromFile)
                return true;
        return false;
    };
    s.saveSupport = [](CorvanCore::Part* part, const std::wstring& path, uint32_t& error) {
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        return mesh && WriteSupportFile(path, *mesh, &error);
    };
    s.chooseSupportPath = [](CorvanCore::Part* part) {
        const std::wstring name = part ? part->GetName() + L".sup" : L"";
        CFileDialog dialog(FALSE, L"sup", name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           L"Support files (*.sup)|*.sup||");
        return dialog.DoModal() == IDOK ? std::wstring(dialog.GetPathName().GetString()) : std::wstring();
    };
    s.sceneEmptied = [] {
        if (CPreferencesRP* preferences = CPreferencesRP::GetInstance())
            if (CPreferencesRPMaterials* materials = preferences->GetMaterials())
                materials->ResetCounter();
        DocumentHooks::GetApplicationHost().CloseModelessToolWindows();
        DocumentHooks::GetApplicationUtilities().DeleteAllMeasurements(true);
    };
    s.documentModified = [] {
        if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
            document->SetModifiedAndRefresh();
    };
}

// The shading step's texts on the status bar; the idle text ends the shown one.
void InstallShadingStatus()
{
    GetShadingModeServices().showStatus = [](uint32_t id) {
        static DocumentHooks::ScopedStatusMessage shown;
        shown.End();
        if (id != ShadingModeStatusText(0))
            shown.Begin(id);
    };
}

} // namespace

void RegisterModificationTools()
{
    InstallUnloadServices();
    InstallShadingStatus();
    ModificationTools::InstallSmoothing();
    static ToolDialogsWithModification dialogs;
    DocumentHooks::InstallToolDialogs(&dialogs);
    BooleanTool::RegisterBooleanCommand();
    DuplicateTool::RegisterDuplicateCommands();
    ExportPlatform::RegisterExportCommands();
    ExportPlatform::RegisterExportTestCommand();
    AdvancedTools::RegisterPartToolCommands();
    AdvancedTools::InstallTextures();
    // The jewellery edition refines in its own window, with the part list and marking.
    RefineTool::UseJewelleryWindow(MProductDefinition::GetInstance().IsJewelleryLine());
    CDlgRescale::SetJapanesePictures(MProductDefinition::GetInstance().GetLanguageCode() == 6);
    // The refine window is the advanced mesh tools' one modeless window so far.
    FrameHandling::RegisterFrameWindow(FrameHandling::Window::RefineSmooth, [](bool show) -> CWnd* {
        return show ? CDlgRefineAndSmoothParts::Open(AfxGetMainWnd()) : CDlgRefineAndSmoothParts::Instance();
    });
    // Tools.TetraShell: the shell over the one selected part; the command toggles it.
    FrameHandling::RegisterFrameWindow(FrameHandling::Window::TetraShell, [](bool show) -> CWnd* {
        return show ? TetraShell::CDlgTetraShell::Open(AfxGetMainWnd()) : TetraShell::CDlgTetraShell::Instance();
    });
    // Tools.Perforator: one perforator; the command only opens it.
    FrameHandling::RegisterFrameWindow(FrameHandling::Window::Perforator, [](bool show) -> CWnd* {
        return show ? Perforator::CDlgPerforator::Open(AfxGetMainWnd()) : Perforator::CDlgPerforator::Instance();
    });
    // Tools.LabelTags: made anew at every use by the command.
    FrameHandling::RegisterFrameWindow(FrameHandling::Window::LabelTags, [](bool show) -> CWnd* {
        return show ? LabelTags::CDlgLabelTags::Open(AfxGetMainWnd()) : LabelTags::CDlgLabelTags::Instance();
    });
    FrameHandling::RegisterFrameFact(FrameHandling::Fact::TetraShellCanStart,
                                     [] { return int64_t(TetraShell::CDlgTetraShell::CanStart() ? 1 : 0); });
    FrameHandling::RegisterFrameWindow(FrameHandling::Window::AdvancedMeshTools,
                                       [](bool) -> CWnd* { return CDlgRefineAndSmoothParts::Instance(); });
    FrameHandling::RegisterFrameAction(FrameHandling::Action::AdvancedTranslate,
                                       [](int64_t, int64_t, int64_t) { RunAdvancedTranslateDialog(AfxGetMainWnd()); });
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::Mirror, [](CMainFrame& frame) {
        auto dialog = std::make_unique<MirrorWindow>(&frame);
        dialog->Create(&frame);
        return std::unique_ptr<CWnd>(std::move(dialog));
    });
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::Cut, [](CMainFrame& frame) {
        auto dialog = std::make_unique<CDlgCutContainer>(&frame);
        dialog->Create(&frame);
        return std::unique_ptr<CWnd>(std::move(dialog));
    });
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::BottomPlane, [](CMainFrame& frame) {
        auto dialog = std::make_unique<CDlgBottomPlane>(&frame);
        dialog->Create(CDlgBottomPlane::kTemplate, &frame);
        return std::unique_ptr<CWnd>(std::move(dialog));
    });
    // Tools.BottomPlane toggles the window; it is made at its first showing and kept.
    FrameHandling::RegisterFrameWindow(FrameHandling::Window::BottomPlane, [](bool show) -> CWnd* {
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        if (!frame)
            return nullptr;
        if (!show)
            return frame->GetToolWindow(FrameToolWindow::BottomPlane);
        CWnd* window = frame->EnsureToolWindow(FrameToolWindow::BottomPlane);
        if (window && window->m_hWnd)
            window->ShowWindow(SW_SHOW);
        return window;
    });
    // Tools.Cut toggles the window; it is made at its first showing and kept.
    FrameHandling::RegisterFrameWindow(FrameHandling::Window::Cut, [](bool show) -> CWnd* {
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        if (!frame)
            return nullptr;
        if (!show)
            return frame->GetToolWindow(FrameToolWindow::Cut);
        CWnd* window = frame->EnsureToolWindow(FrameToolWindow::Cut);
        if (window && window->m_hWnd)
            window->ShowWindow(SW_SHOW);
        return window;
    });
    // The view's cut commands reach the cut window's data: whether its preview shows, the
    // reset (33346 also hides the window) and the clearing of the drawn line (32942).
    static const auto cutWindow = []() -> CDlgCutContainer* {
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        auto* window = frame ? dynamic_cast<CDlgCutContainer*>(frame->GetToolWindow(FrameToolWindow::Cut)) : nullptr;
        return window && window->m_hWnd ? window : nullptr;
    };
    CCorvanView::Hooks().cutPreviewShown = [] {
        CDlgCutContainer* window = cutWindow();
        return window && window->GetCutData().previewShown;
    };
    CCorvanView::Hooks().resetCutTool = [] {
        if (CDlgCutContainer* window = cutWindow())
            window->OnCancel();
    };
    auto beforeCut = CCorvanView::Hooks().delegatedCommand;
    CCorvanView::Hooks().delegatedCommand = [beforeCut](UINT id) {
        if (id == 32942) {
            if (CDlgCutContainer* window = cutWindow())
                window->ClearCuttingLine();
        } else if (beforeCut) {
            beforeCut(id);
        }
    };
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::Extrude, [](CMainFrame& frame) {
        auto dialog = std::make_unique<ExtrudeWindow>(&frame);
        dialog->Create(&frame);
        return std::unique_ptr<CWnd>(std::move(dialog));
    });
    // Tools.Extrude shows the extrude window while the active data set has parts.
    DocumentHooks::GetToolPageCommand(32893) = {
        [] {
            auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
            CWnd* window = frame ? frame->EnsureToolWindow(FrameToolWindow::Extrude) : nullptr;
            if (!window || !window->m_hWnd)
                return;
            window->ShowWindow(SW_SHOW);
            window->GetDlgItem(int(CDlgExtrude::kOffset))->SetFocus();
        },
        [] { return CorvanCore::DataSet::CountParts(ModificationTools::ActiveDataSet(), false) > 0; },
        {}};
    // Tools.PaintPart's window: one at a time, gone on Cancel or a module switch.
    FrameHandling::RegisterFrameWindow(FrameHandling::Window::PaintPart, [](bool show) -> CWnd* {
        if (!show)
            return CDlgPaintPart::Instance();
        return CDlgPaintPart::Open(AfxGetMainWnd());
    });
    // Tools.Label: the label window over the selected parts; one at a time.
    FrameHandling::RegisterFrameAction(FrameHandling::Action::StartLabelTool,
                                       [](int64_t, int64_t, int64_t) { CDlgLabelTool::Start(AfxGetMainWnd()); });
    FrameHandling::RegisterFrameFact(FrameHandling::Fact::LabelToolCanStart, [] {
        return int64_t(!ModificationTools::SelectedParts().empty());
    });
    FrameHandling::RegisterFrameWindow(FrameHandling::Window::LabelDialog, [](bool show) -> CWnd* {
        return show ? CDlgLabelTool::Start(AfxGetMainWnd()) : CDlgLabelTool::Instance();
    });
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::FillHoleOptions, [](CMainFrame& frame) {
        auto dialog = std::make_unique<CDlgFillHoleOptions>(&frame);
        dialog->Create(&frame);
        return std::unique_ptr<CWnd>(std::move(dialog));
    });
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::Offset, [](CMainFrame& frame) {
        auto dialog = std::make_unique<OffsetWindow>(&frame);
        dialog->Create(&frame);
        return std::unique_ptr<CWnd>(std::move(dialog));
    });
    // Tools.DoubleSurfaceDetection: the fix profile's double-surface settings, then the search.
    DocumentHooks::GetToolPageCommand(33524) = {
        [] { RunDoubleSurfaceDetection(AfxGetMainWnd()); },
        [] {
            return DocumentHooks::GetFixUtilities().GetCurrentFixProfile() &&
                   CorvanCore::DataSet::CountParts(ModificationTools::ActiveDataSet(), true) > 0;
        },
        {}};
    // The view's colour adjustment (33563) of the active data set's selected parts.
    auto previous = CCorvanView::Hooks().delegatedCommand;
    CCorvanView::Hooks().delegatedCommand = [previous](UINT id) {
        if (id == 33563)
            CDlgColorAdjustment(ModificationTools::ActiveDataSet(), AfxGetMainWnd()).DoModal();
        else if (previous)
            previous(id);
    };
    // The view's JPEG command asks for the file and background here, then writes the picture.
    CCorvanView::Hooks().askJpegExport = []() -> std::optional<ViewImageChoice> {
        CDlgCreateJPEGViewImage dialog(AfxGetMainWnd());
        if (dialog.DoModal() != IDOK)
            return std::nullopt;
        return ViewImageChoice{dialog.path, dialog.background};
    };
    GetOperationShellServices().confirmTexturesDisappear = [] {
        return CDlgWarningTexturesDisappear::Confirm(AfxGetMainWnd());
    };
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::Smoothing, [](CMainFrame& frame) {
        auto dialog = std::make_unique<CDlgStlSmoothener>(&frame);
        dialog->Create(&frame);
        return std::unique_ptr<CWnd>(std::move(dialog));
    });
    UseTriangleReductionMarkingPanel(false);
}

void UseTriangleReductionMarkingPanel(bool marking)
{
    if (!marking) {
        CMainFrame::RegisterToolWindowFactory(FrameToolWindow::TriangleReduction, [](CMainFrame& frame) {
            auto dialog = std::make_unique<TriangleReductionWindow>(&frame);
            dialog->Create(&frame);
            return std::unique_ptr<CWnd>(std::move(dialog));
        });
        return;
    }
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::TriangleReduction, [](CMainFrame& frame) {
        auto dialog = std::make_unique<TriangleReductionMarkingWindow>(&frame);
        dialog->Create(&frame);
        return std::unique_ptr<CWnd>(std::move(dialog));
    });
}
