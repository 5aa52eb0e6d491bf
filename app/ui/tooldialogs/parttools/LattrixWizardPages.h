#pragma once
// The Lattrix wizard's pages behind the wizard's page interface: the choice of the cage
// type, and the parameters of the freeform cage. The adapter turns a page dialog into a
// wizard page; neither page runs an operation of its own.
#include <cstdint>
#include <memory>
#include <string>

#include "guicontrols/input/MEdit.h"
#include "ui/controlkit/controls/TransparentControls.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"

class ISimpleWizardPage {
public:
    virtual ~ISimpleWizardPage() = default;
    virtual bool Create(CWnd* parent) = 0;
    virtual bool Apply() = 0;
    virtual bool CanProceed() = 0;
    virtual int GetPageValue() = 0;
    virtual void Reset() = 0;
    virtual bool IsApplied() = 0;
    virtual bool CanSkip() = 0;
    virtual CWnd* GetWindow() = 0;
    virtual CWnd* GetFocusControl() = 0;
    virtual int GetDialogValue() = 0;
    virtual void GetTitle(std::wstring& title) = 0;
    virtual std::wstring GetDescription() = 0;
};

class SimpleWizardPageBaseImpl : public CGradientTabDialog {
public:
    SimpleWizardPageBaseImpl(UINT templateId, CWnd* parent) : CGradientTabDialog(templateId, parent) {}

    // OnActivate or OnDeactivate once per change.
    virtual void SetPageActive(bool active);
    bool IsPageActive() const { return m_active; }
    virtual void GetTitle(std::wstring& title) = 0;
    virtual void OnReset() {}
    virtual CWnd* GetFocusControl() = 0;
    // True while the active data set has a selected part.
    virtual bool CanProceed();
    virtual bool PrepareApply() { return true; }
    virtual int GetPageValue() { return 0; }
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void LoadSettings() {}
    virtual void StoreSettings() {}
    // The int the wizard copies into its own state when the page becomes current.
    virtual int GetDialogValue() { return 0; }
    // Escape in the page: the page stops, the wizard cancels.
    void OnCancel() override;

    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Lattrix_Wizard";

private:
    bool m_active = false;
};

template <class Page, UINT TemplateId>
class ISimpleWizardPageAdapterT : public Page, public ISimpleWizardPage {
public:
    ISimpleWizardPageAdapterT() : Page(nullptr) {}

    bool Create(CWnd* parent) override { return Page::Create(TemplateId, parent) != FALSE; }
    bool Apply() override { return false; }
    bool CanProceed() override { return Page::CanProceed(); }
    int GetPageValue() override { return 60; }
    void Reset() override
    {
        m_applied = false;
        m_description.clear();
        Page::OnReset();
    }
    bool IsApplied() override { return m_applied; }
    bool CanSkip() override { return false; }
    CWnd* GetWindow() override { return this; }
    CWnd* GetFocusControl() override { return Page::GetFocusControl(); }
    int GetDialogValue() override { return Page::GetDialogValue(); }
    void GetTitle(std::wstring& title) override { Page::GetTitle(title); }
    std::wstring GetDescription() override { return m_description; }

private:
    bool m_applied = false;
    std::wstring m_description;
};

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
    void GetTitle(std::wstring& title) override;
    CWnd* GetFocusControl() override;
    void LoadSettings() override;
    void StoreSettings() override;
    int GetDialogValue() override { return type; }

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
    void GetTitle(std::wstring& title) override;
    CWnd* GetFocusControl() override;
    void LoadSettings() override;
    void StoreSettings() override;
    // The selected parts are in memory, the user asked first.
    bool PrepareApply() override;
    void OnActivate() override;
    void OnDeactivate() override;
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

using LattrixTypePage = ISimpleWizardPageAdapterT<LattrixPageSelectTypeImpl, LattrixPageSelectTypeImpl::kTemplate>;
using LattrixFreeformPage = ISimpleWizardPageAdapterT<LattrixPageFreeformImpl, LattrixPageFreeformImpl::kTemplate>;

// The wizard's creation functions: the page made as the wizard's child, or none.
struct LattrixTypePageMade {
    std::unique_ptr<ISimpleWizardPage> page;
    LattrixPageSelectType::IParametersGetter* getter = nullptr;
};
LattrixTypePageMade CreateLattrixTypePage(CWnd* wizard);
std::unique_ptr<ISimpleWizardPage> CreateLattrixFreeformPage(CWnd* wizard);
