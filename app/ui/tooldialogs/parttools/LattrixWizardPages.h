#pragma once
// The Lattrix wizard's pages that the tool dialogs hold: the choice of the cage type, and
// the parameters of the freeform cage.
#include <cstdint>
#include <memory>
#include <string>

#include "guicontrols/input/MEdit.h"
#include "model/operations/undo/OperationTemplates.h"
#include "ui/controlkit/controls/TransparentControls.h"
#include "ui/tooldialogs/parttools/SimpleWizard.h"

// The choice of the cage: one undoable step, so that Back from the next page undoes it like
// any other step. It records the choice in the settings.
class OperationChooseType : public CorvanCore::OperationUndoFile<int32_t> {
public:
    static constexpr int32_t kKind = 3000;
    OperationChooseType() : OperationUndoFile(kKind) {}
    bool _DoOperation() override;
};

namespace Operations {
// The kernel has no offset of a closed surface, so the freeform cage cannot be built: the
// step says so and leaves no entry.
class OperationCreateFreeform : public CorvanCore::OperationUndoFile<int32_t> {
public:
    static constexpr int32_t kKind = 3000;
    static constexpr UINT kNotAvailable = 41020;
    OperationCreateFreeform() : OperationUndoFile(kKind) {}
    bool CanExecute(bool reportToUser) override;
};
} // namespace Operations

namespace LattrixPageSelectType {
class IParametersGetter {
public:
    virtual ~IParametersGetter() = default;
    virtual int GetSelectedType() = 0;
};
} // namespace LattrixPageSelectType

class LattrixPageSelectTypeImpl : public SimpleWizardPageBaseImpl, public LattrixPageSelectType::IParametersGetter {
public:
    static constexpr UINT kTemplate = 1413;
    static constexpr UINT kBox = 5875, kFreeform = 5876, kBoxPicture = 5274, kFreeformPicture = 5275, kTitle = 1445;

    explicit LattrixPageSelectTypeImpl(CWnd* parent);
    int GetSelectedType() override;
    void GetPageTitle(std::wstring& title) override;
    CWnd* GetFirstPageControl() override;
    // True while the active data set has a selected part.
    bool CanExecutePage() override;
    uint32_t GetPageRefreshMask() override { return kRefreshMask; }
    void LoadPageSettings() override;
    void SavePageSettings() override;
    bool PrepareStep(OperationChooseType& operation, std::wstring& description);
    static constexpr uint32_t kRefreshMask = 0x3C;

    int type = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

class LattrixPageFreeformImpl : public SimpleWizardPageBaseImpl {
public:
    static constexpr UINT kTemplate = 1437;
    static constexpr UINT kMargin = 6709, kThickness = 6710, kPerforated = 6711, kClosed = 6712, kPoreSize = 6713,
                          kPoreUnit = 6715, kMarginUnit = 6716, kThicknessUnit = 6717, kSmoothing = 6840,
                          kPoreLabel = 5610, kPerforatedPicture = 5274, kClosedPicture = 5275, kTitle = 1438;
    static constexpr int kSelectionMode = 11;

    explicit LattrixPageFreeformImpl(CWnd* parent);
    void GetPageTitle(std::wstring& title) override;
    CWnd* GetFirstPageControl() override;
    bool CanExecutePage() override;
    uint32_t GetPageRefreshMask() override { return LattrixPageSelectTypeImpl::kRefreshMask; }
    void LoadPageSettings() override;
    void SavePageSettings() override;
    // The values read and the selected parts in memory (the user asked first).
    bool PrepareStep(Operations::OperationCreateFreeform& operation, std::wstring& description);
    void ActivatePage() override;
    void DeactivatePage() override;
    void UpdateControls();

    // In the user unit.
    double margin = 0, thickness = 0, poreSize = 0;
    // 0 perforated, 1 closed.
    int perforation = 1;
    int smoothing = 1;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnPerforationClicked();
    DECLARE_MESSAGE_MAP()

private:
    MEdit m_edits[3];
    bool m_attached = false;
};

using LattrixTypePage =
    ISimpleWizardPageAdapterT<LattrixPageSelectTypeImpl, LattrixPageSelectTypeImpl::kTemplate, OperationChooseType, 0>;
using LattrixFreeformPage = ISimpleWizardPageAdapterT<LattrixPageFreeformImpl, LattrixPageFreeformImpl::kTemplate,
                                                      Operations::OperationCreateFreeform, 0>;

// The wizard's creation functions: the page made as the wizard's child, or none.
struct LattrixTypePageMade {
    std::unique_ptr<ISimpleWizardPage> page;
    LattrixPageSelectType::IParametersGetter* getter = nullptr;
};
LattrixTypePageMade CreateLattrixTypePage(CWnd* wizard);
std::unique_ptr<ISimpleWizardPage> CreateLattrixFreeformPage(CWnd* wizard);
