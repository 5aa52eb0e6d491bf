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
#include "tools/advanced/wizards/LattrixBox.h"
#include "ui/view/ICommandBlocker.h"
#include "ui/tooldialogs/parttools/LattrixWizardPages.h"

namespace CorvanCore {
class Part;
} // namespace CorvanCore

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

// One opening per cell through every wall of the Lattrix part; a closed box changes nothing.
class OperationPerforate : public CorvanCore::OperationUndoFileToAddParts<PerforateParameters> {
public:
    static constexpr uint32_t kFailed = 41022, kStatus = 41006;
    OperationPerforate() : OperationUndoFileToAddParts(kStepKind) {}
    bool _PreOperation() override;
    bool _DoOperation() override;
};

// The label step has no engraving to run yet: it says so and leaves no entry.
class OperationLabelUnavailable : public CorvanCore::OperationUndoFile<int32_t> {
public:
    OperationLabelUnavailable() : OperationUndoFile(kStepKind) {}
    bool CanExecute(bool reportToUser) override;
};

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

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class LattrixPage3Impl : public SimpleWizardPageBaseImpl {
public:
    static constexpr UINT kTemplate = 1404, kTitle = 41011;
    explicit LattrixPage3Impl(CWnd* parent) : SimpleWizardPageBaseImpl(kTemplate, parent) {}
    void GetPageTitle(std::wstring& title) override;
    CWnd* GetFirstPageControl() override { return nullptr; }
    // The label cannot be engraved yet: only Skip goes on.
    bool CanExecutePage() override { return false; }
    bool PrepareStep(Lattrix::OperationLabelUnavailable&, std::wstring&) { return false; }
    void ActivatePage() override;
    void DeactivatePage() override { m_blocker.reset(); }

private:
    std::unique_ptr<Lattrix::ScopedCommandBlocker> m_blocker;
};

using LattrixPage1 = ISimpleWizardPageAdapterT<LattrixPage1Impl, 1398, Lattrix::OperationCreate, 0>;
using LattrixPage2 = ISimpleWizardPageAdapterT<LattrixPage2Impl, 1399, Lattrix::OperationPerforate, 0>;
using LattrixPage3 = ISimpleWizardPageAdapterT<LattrixPage3Impl, 1404, Lattrix::OperationLabelUnavailable, 1>;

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
};

namespace Lattrix {
constexpr uint32_t kCommand = 38794, kReservedDataSet = 41029, kNoSelection = 41030;
// The open wizard, or null.
ISimpleWizard* GetOpenWizard();
// Nothing while one is open.
void OpenLattrixWizard();
void RegisterLattrixWizardCommand();
} // namespace Lattrix
