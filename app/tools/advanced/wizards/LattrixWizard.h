#pragma once
// The Lattrix wizard (command 38794): the choice of the cage, then for the box cage its
// parameters, the perforation of its walls and its label; for the freeform cage its page.
// Every step is one undoable operation; Finish groups the box with the parts it holds and
// joins the wizard into one undo step. Settings in "Lattrix_Wizard", lengths stored in
// internal units and shown in the user unit.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/operations/undo/OperationTemplates.h"
#include "tools/modification/marking/Label.h"
#include "tools/advanced/wizards/LattrixBox.h"
#include "ui/view/ICommandBlocker.h"
#include "ui/view/ToolSheetLock.h"
#include "ui/tooldialogs/parttools/LattrixWizardPages.h"

namespace CorvanCore {
class Part;
class DataSet;
class ViewPoint;
} // namespace CorvanCore
namespace MachineLayer {
class IMachine;
} // namespace MachineLayer
class MLabelData;
namespace MFCA {
class StaticImage;
} // namespace MFCA

namespace Lattrix {

constexpr int32_t kStepKind = 7;

struct CreateParameters {
    std::vector<CorvanCore::Part*> parts;
    BoxValues values;
    std::wstring name;
};

// The box round the parts, a new part selected with them and carrying "lattrix".
class OperationCreate : public CorvanCore::OperationUndoFileToAddParts<CreateParameters> {
public:
    static constexpr uint32_t kFailed = 41021, kStatus = 41005;
    OperationCreate() : OperationUndoFileToAddParts(kStepKind) {}
    bool _PreOperation() override;
    bool _DoOperation() override;
    CorvanCore::Part* GetBox() const { return m_box; }

private:
    CorvanCore::Part* m_box = nullptr;
};

struct PerforateParameters {
    bool perforated = true;
    int32_t cellSize = 50000, interval = 20000;
};

// A step that changes the Lattrix part alone. The table of kinds gives the step's kind no
// scope, so the step saves the parts of its own scope, their meshes included: Back and Undo
// then bring the box back as it was.
template <class P>
class BoxStep : public CorvanCore::OperationUndoFileBase<P> {
public:
    BoxStep() : CorvanCore::OperationUndoFileBase<P>(kStepKind)
    {
        this->m_infos.Add(new CorvanCore::UndoStateInfoPart(140));
        this->m_infos.Add(new CorvanCore::UndoStateInfoUniquePart(1));
        this->m_recoveryPoint = CorvanCore::IsRecoveryPointKind(kStepKind);
        this->m_merge = false;
        CorvanCore::GetOperationKindCaption(kStepKind, this->m_name);
    }
};

// One opening per cell through every wall of the Lattrix part; a closed box changes nothing.
class OperationPerforate : public BoxStep<PerforateParameters> {
public:
    static constexpr uint32_t kFailed = 41022, kStatus = 41006;
    bool _PreOperation() override;
    bool _DoOperation() override;
};

struct LabelParameters {
    // The document's label: its lines and font; the outline is built from them.
    MLabelData* label = nullptr;
    // Internal units; the direction as the label tool counts it (0 raised, 1 cut in).
    int32_t depth = 5000, margin = 0, direction = 1;
};

// Where a label goes on the box: the box's front side (its lowest Y) when the box is at
// least as wide in X as it is deep in Y, else its left side (lowest X); the outline's lower
// left corner inset by the margin from that side's lower left corner, read as a viewer in
// front of the side reads it. The placement is the box mesh's own, moved with the box.
enum class LabelFit { Placed, NoOutline, TooLarge };
LabelFit PlaceLabelOnBox(const CorvanCore::Part& box, MLabelData& label, int32_t margin, LabelPlacement& placement);

// The active data set's machine is not drawn while the object lives, when it was drawn
// before.
class MachineHider {
public:
    MachineHider();
    ~MachineHider();
    MachineHider(const MachineHider&) = delete;
    MachineHider& operator=(const MachineHider&) = delete;

private:
    CorvanCore::DataSet* m_set = nullptr;
    MachineLayer::IMachine* m_machine = nullptr;
};

// The camera's view taken into the box's own frame: a turned box then shows the side that
// view shows of an upright one, the labelled side included. The model stays as it is, so
// no step records a turned placement.
void TurnCameraWithBox(const CorvanCore::Part& box, CorvanCore::ViewPoint& camera);

// The label's preview in the view where the step will put it, for a camera that looks at
// the labelled side.
void AnchorLabelPreview(const CorvanCore::Part& box, MLabelData& label, int32_t margin,
                        const CorvanCore::ViewPoint& camera);

// The label cut into (or raised out of) the side of the Lattrix part by the label tool's
// engraving.
class OperationLabel : public BoxStep<LabelParameters> {
public:
    static constexpr uint32_t kFailed = 41023, kTooLarge = 41024, kNoText = 41025;
    bool _PreOperation() override;
    bool _DoOperation() override;
};

// The label text the part-list button writes: one "[name]-[count]" line per name of the
// given parts, by name; the total line counts them all.
std::wstring PartListLabelText(const std::vector<std::wstring>& names);
std::wstring TotalLabelLine(size_t count);
// The text with its total line added (once) or its last total line taken out.
std::wstring LabelTextWithTotal(std::wstring text, const std::wstring& total, bool on);
// The names of the selected parts of the active data set, the Lattrix part left out.
std::vector<std::wstring> SelectedContentNames();

// The commands left free while the wizard (or one of its pages) is open; every other command
// of the active view is blocked.
class CommandBlocker : public ICommandBlocker {
public:
    enum Kind { kWizard, kPerforationPage, kLabelPage };
    explicit CommandBlocker(Kind kind) : m_kind(kind) {}
    bool IsBlocked(UINT commandId) const override;

private:
    Kind m_kind;
};

// A blocker on the active view for the scope's life; none without a view.
class ScopedCommandBlocker {
public:
    explicit ScopedCommandBlocker(CommandBlocker::Kind kind);
    ~ScopedCommandBlocker();
    ScopedCommandBlocker(const ScopedCommandBlocker&) = delete;
    ScopedCommandBlocker& operator=(const ScopedCommandBlocker&) = delete;

private:
    CommandBlocker m_blocker;
    HWND m_viewWindow = nullptr;
};

} // namespace Lattrix

class LattrixPage1Impl : public SimpleWizardPageBaseImpl {
public:
    static constexpr UINT kTemplate = 1398, kTitle = 41005;
    static constexpr UINT kMargin = 6418, kWall = 6061, kCover = 6062, kRotation = 6576, kRotX = 6420, kRotY = 6422,
                          kRotZ = 6425, kMarginUnit = 6419, kWallUnit = 6421, kCoverUnit = 6423;
    explicit LattrixPage1Impl(CWnd* parent);
    void GetPageTitle(std::wstring& title) override;
    CWnd* GetFirstPageControl() override { return GetDlgItem(int(kMargin)); }
    bool CanExecutePage() override;
    uint32_t GetPageRefreshMask() override { return 0x3C; }
    void ActivatePage() override;
    void DeactivatePage() override;
    void LoadPageSettings() override;
    void SavePageSettings() override;
    bool PrepareStep(Lattrix::OperationCreate& operation, std::wstring& description);

    // The user unit.
    double margin, wall, cover;
    int rotation = 0;
    double rotX = 0, rotY = 0, rotZ = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class LattrixPage2Impl : public SimpleWizardPageBaseImpl {
public:
    static constexpr UINT kTemplate = 1399, kTitle = 41006;
    static constexpr UINT kPerforated = 5855, kClosed = 5856, kCell = 4850, kInterval = 4851, kCellUnit = 6423,
                          kIntervalUnit = 6424;
    explicit LattrixPage2Impl(CWnd* parent);
    void GetPageTitle(std::wstring& title) override;
    CWnd* GetFirstPageControl() override { return GetDlgItem(int(kCell)); }
    void ActivatePage() override;
    void DeactivatePage() override;
    void LoadPageSettings() override;
    void SavePageSettings() override;
    bool PrepareStep(Lattrix::OperationPerforate& operation, std::wstring& description);
    void UpdateControls();

    // The user unit; the largest cell the box takes.
    double cellSize, interval, maxCellSize;
    int perforation = 0;

private:
    std::unique_ptr<Lattrix::ScopedCommandBlocker> m_blocker;
    std::unique_ptr<ToolSheetLock> m_sheetLock;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class LattrixPage3Impl : public SimpleWizardPageBaseImpl {
public:
    static constexpr UINT kTemplate = 1404, kTitle = 41011;
    static constexpr UINT kEmboss = 6586, kEngrave = 6587, kTotal = 6597, kDepth = 6588, kMargin = 6418, kText = 6590,
                          kPartList = 6591, kFont = 6593, kFontText = 6592, kHeight = 5411, kDepthUnit = 6589,
                          kMarginUnit = 6419, kHeightUnit = 6595, kDepthLabel = 6665, kMarginLabel = 6666,
                          kPicture = 6658, kHidden = 6594;
    explicit LattrixPage3Impl(CWnd* parent);
    ~LattrixPage3Impl() override;
    void GetPageTitle(std::wstring& title) override;
    CWnd* GetFirstPageControl() override { return GetDlgItem(int(kDepth)); }
    void ActivatePage() override;
    void DeactivatePage() override;
    void LoadPageSettings() override;
    void SavePageSettings() override;
    bool PrepareStep(Lattrix::OperationLabel& operation, std::wstring& description);

    // The label text from the selected parts, the total line switched by the check box.
    void FillPartList();
    void ApplyTotal();
    // The edit's lines into the label and its outline rebuilt.
    void UpdatePreview();
    MLabelData& Label();

    // The user unit; the text height in millimetres.
    double labelDepth, labelMargin, maxDepthBase, coverThickness, maxMargin, textHeight = 0;
    int labelDirection = 1, showTotal = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateFontTexts();
    void ChooseFont();

    std::unique_ptr<Lattrix::ScopedCommandBlocker> m_blocker;
    std::unique_ptr<Lattrix::MachineHider> m_machineHider;
    std::unique_ptr<ToolSheetLock> m_sheetLock;
    std::unique_ptr<MFCA::StaticImage> m_picture;
    // Without a document the page keeps a label of its own.
    std::unique_ptr<MLabelData> m_ownLabel;
};

using LattrixPage1 = ISimpleWizardPageAdapterT<LattrixPage1Impl, 1398, Lattrix::OperationCreate, 0>;
using LattrixPage2 = ISimpleWizardPageAdapterT<LattrixPage2Impl, 1399, Lattrix::OperationPerforate, 0>;
using LattrixPage3 = ISimpleWizardPageAdapterT<LattrixPage3Impl, 1404, Lattrix::OperationLabel, 1>;

class LattrixWizardImpl : public SimpleWizardBaseImpl {
public:
    static constexpr UINT kTemplate = 1397;
    static constexpr UINT kHistoryText = 41012;
    LattrixWizardImpl();
    ~LattrixWizardImpl() override;

    void CreatePages() override;
    IPageChainer* GetPageChainer() override { return m_chainIndex == 1 ? &m_freeformChain : &m_boxChain; }
    void OnNext() override;
    void OnWizardEnd(bool cancelled) override;
    int GetChainIndex() const { return m_chainIndex; }

private:
    int m_typePage = 0;
    LattrixPageSelectType::IParametersGetter* m_typeGetter = nullptr;
    PageChainerSequential m_boxChain, m_freeformChain;
    int m_chainIndex = 0;
    Lattrix::ScopedCommandBlocker m_blocker{Lattrix::CommandBlocker::kWizard};
    // The sheets a person may still need while the box is made: the view, the measurements,
    // the annotations and the part list.
    ToolSheetLock m_sheetLock{
        {L"View.Toolsheet.View", L"View.Toolsheet.Measure", L"View.Toolsheet.Annotation", L"View.Toolsheet.Part"}};
};

namespace Lattrix {
constexpr uint32_t kCommand = 38794, kReservedDataSet = 41029, kNoSelection = 41030;
// The open wizard, or null.
ISimpleWizard* GetOpenWizard();
// Nothing while one is open.
void OpenLattrixWizard();
void RegisterLattrixWizardCommand();
} // namespace Lattrix
