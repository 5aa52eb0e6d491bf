#pragma once
// Refine and smooth: one of two treatments (the tabs) of the selected parts, with a
// geometrical error and two options, kept in "RefineAndSmoothParts". The step of kind 1053
// splits every edge longer than the error (the first treatment) or splits and moves the
// points towards their smooth positions (the second), holding creases when features are
// preserved and repairing sharp triangles first when asked; progress, cancel and undo.
// The window is modeless and exists at most once; it stays open after applying.
#include <cstdint>
#include <functional>
#include <string>

#include "guicontrols/skin/CGradientTabCtrl.h"
#include "model/operations/undo/OperationTemplates.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"

class MStlBase;

struct OperationRefineAndSmoothParameters {
    bool firstTab = true;
    bool secondTab = false;
    bool preprocessTriangles = true;
    bool preserveFeatures = true;
    double geometricalError = 0.1; // the user unit, as the edit holds it
    std::wstring logText;
};

// What one mesh's treatment is given, in internal units.
struct RefineRequest {
    double maximumEdge = 0;
    bool smooth = false;
    bool preserveFeatures = true;
    bool preprocess = true;
};

namespace RefineAndSmooth {
// The passes needed to bring every edge of the mesh within the maximum, each pass at most
// halving the edges; -1 when the mesh would pass the triangle budget on the way.
int EstimatePasses(MStlBase& mesh, double maximumEdge, uint64_t triangleBudget);
constexpr uint64_t kTriangleBudget = 40000000;
constexpr double kSmoothingFactor = 0.5, kCreaseAngle = 30.0;
// The longest edge of the mesh.
double LongestEdge(MStlBase& mesh);
// The treatment of one mesh; false when cancelled (`cancelled` asked between passes).
bool RefineMesh(MStlBase& mesh, const RefineRequest& request, const std::function<bool()>& cancelled);
} // namespace RefineAndSmooth

class OperationRefineAndSmooth : public CorvanCore::OperationUndoFile<OperationRefineAndSmoothParameters> {
public:
    static constexpr int32_t kKind = 1053, kHistoryEvent = 1053;
    static constexpr uint32_t kCaption = 38606, kNoSelection = 41969, kTooManyTriangles = 41966;
    OperationRefineAndSmooth() : OperationUndoFile(kKind) {}
    void GetName(std::wstring& name) override;
    bool _PreOperation() override;
    bool _DoOperation() override;
};

class CDlgRefineAndSmoothParts;

class CDlgRefineAndSmoothPartsTab : public CGradientTabDialog, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 1367;
    static constexpr UINT kLabel = 6154, kError = 6155, kUnit = 6156, kPreprocess = 6157, kPreserve = 6158;
    static constexpr UINT kSmoothPicture = 6179, kRefinePicture = 6180;
    explicit CDlgRefineAndSmoothPartsTab(CDlgRefineAndSmoothParts& owner);

    bool preprocess = true;
    bool preserve = true;
    double error = 0.1;
    bool fineInches = false; // five decimals in inches rather than four (the jewellery window)

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    void WriteLog() override;

private:
    CDlgRefineAndSmoothParts& m_owner;
};

class CDlgRefineAndSmoothParts : public CDialogCorvan, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 1368, kTabs = 6178, kApply = 1321, kHelp = 57670;
    static constexpr UINT kTabCaptions[2] = {41967, 41968};
    static constexpr UINT kErrorNotPositive = 38607;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/RefineAndSmoothParts";

    static constexpr UINT kPageTemplate = CDlgRefineAndSmoothPartsTab::kTemplate;

    explicit CDlgRefineAndSmoothParts(CWnd* parent = nullptr) : CDlgRefineAndSmoothParts(kTemplate, parent) {}
    ~CDlgRefineAndSmoothParts() override;
    BOOL Create(CWnd* parent);
    BOOL Create(UINT templateId, CWnd* parent) override { return CDialogCorvan::Create(templateId, parent); }
    // The live window, null when none.
    static CDlgRefineAndSmoothParts* Instance();
    // Made when missing (the jewellery window where that is chosen), then shown.
    static CDlgRefineAndSmoothParts* Open(CWnd* parent);
    // Told once the window has gone, however it was closed (a simplified front end leaves the
    // state it showed the window in); empty: nobody is told.
    static void SetEndedHandler(std::function<void()> ended);

    void LoadSettings() override;
    void SaveSettings() override;
    // Reads the values and runs the treatment on the selected parts; false when nothing ran.
    virtual bool Apply();
    OperationRefineAndSmoothParameters BuildParameters();

    int tab = 0;
    CDlgRefineAndSmoothPartsTab& GetPage() { return m_page; }
    // Framed for marking work (the jewellery window): always the second treatment.
    void BeginMarkingWork();

protected:
    CDlgRefineAndSmoothParts(UINT templateId, CWnd* parent);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;
    void OnOK() override;
    void PostNcDestroy() override;
    void WriteLog() override;
    void OnTabChanged(NMHDR* header, LRESULT* result);
    // The error edit takes the focus with its whole text, Apply the default button.
    virtual void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

private:
    void ShowTabPicture();
    // The error edit with its whole text selected, Apply the default button.
    void FocusError();
    CGradientTabCtrl m_tabs;
    CDlgRefineAndSmoothPartsTab m_page;
};

namespace RefineTool {
constexpr uint32_t kCommand = 38767;
void RegisterRefineAndSmoothCommand();
// Whether the window opened is the jewellery edition's, with its part list and marking buttons.
void UseJewelleryWindow(bool jewellery);
bool UsesJewelleryWindow();
} // namespace RefineTool
