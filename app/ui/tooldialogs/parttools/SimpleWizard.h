#pragma once
// Modeless wizards whose every step is an undoable operation. One page is shown at a time;
// Next runs the page's step and remembers where the history stood after it, Back undoes the
// step of the page it returns to (kept for redo), Skip runs nothing, Cancel rolls the whole
// wizard back and Finish joins everything the wizard did, its start action included, into
// one undo step. The history is followed by sequence numbers, never by operation pointers:
// the undo budget may drop old entries while the wizard runs, and a mark that is gone stops
// the roll-back instead of undoing work that was there before the wizard.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/Operation.h"
#include "model/scene/core/Notifications.h"
#include "ui/controlkit/PageChainer.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"

// Undo marks as the entries' sequence numbers: a mark cannot dangle when the history is
// trimmed. The newest entry's number, 0 for none.
int32_t NewestUndoSequence();
// Undoes and discards, newest first, every entry newer than `sequence`; stops where an undo
// changes nothing.
void UndoBackTo(int32_t sequence);
// Joins every entry newer than `start` into one undo step with it.
void JoinUndoEntriesAfter(int32_t start);

class ISimpleWizardPage {
public:
    virtual ~ISimpleWizardPage() = default;
    virtual bool Create(CWnd* parent) = 0;
    // True: the step ran through the operation manager and is the newest undo entry, and
    // the description holds what to log for it. False: nothing was done.
    virtual bool Execute() = 0;
    virtual bool CanExecute() = 0;
    // Change kinds of a completed operation that refresh the wizard's buttons.
    virtual uint32_t GetRefreshMask() = 0;
    virtual void Reset() = 0;
    bool IsExecuted() const { return executed; }
    virtual bool CanSkip() = 0;
    virtual CWnd* GetWindow() = 0;
    virtual CWnd* GetFirstControl() = 0;
    virtual UINT GetHelpId() = 0;
    virtual void GetTitle(std::wstring& title) = 0;
    const std::wstring& GetDescription() const { return description; }

protected:
    bool executed = false;
    std::wstring description;
};

class SimpleWizardPageBaseImpl : public CGradientTabDialog {
public:
    SimpleWizardPageBaseImpl(UINT templateId, CWnd* parent) : CGradientTabDialog(templateId, parent) {}

    // Activates or deactivates the page once per change of visibility.
    virtual void OnShowPage(bool shown);
    bool IsPageActive() const { return m_active; }
    virtual void GetPageTitle(std::wstring& title) = 0;
    virtual void OnPageReset() {}
    virtual CWnd* GetFirstPageControl() = 0;
    virtual bool CanExecutePage() { return true; }
    virtual uint32_t GetPageRefreshMask() { return 0; }
    virtual void ActivatePage() {}
    virtual void DeactivatePage() {}
    virtual void LoadPageSettings() {}
    virtual void SavePageSettings() {}
    // Escape in the page: the page stops, the wizard cancels.
    void OnCancel() override;

    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Lattrix_Wizard";

protected:
    void OnShowWindow(BOOL show, UINT status);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    bool m_active = false;
};

// Binds a page to its template, the operation of its step and whether it may be skipped.
// The step: the page reads its controls and fills the operation (Page::PrepareStep, false
// stops with nothing done), the operation manager runs it, and the page's settings are
// stored once it succeeded.
template <class Page, UINT DialogId, class Operation, int Skippable>
class ISimpleWizardPageAdapterT : public Page, public ISimpleWizardPage {
public:
    ISimpleWizardPageAdapterT() : Page(nullptr) {}

    bool Create(CWnd* parent) override { return Page::Create(DialogId, parent) != FALSE; }
    bool Execute() override
    {
        auto operation = std::make_unique<Operation>();
        std::wstring text;
        if (!Page::PrepareStep(*operation, text))
            return false;
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
        if (!ExecuteOperation(owned))
            return false;
        Page::SavePageSettings();
        executed = true;
        description = text;
        return true;
    }
    bool CanExecute() override { return Page::CanExecutePage(); }
    uint32_t GetRefreshMask() override { return Page::GetPageRefreshMask(); }
    void Reset() override
    {
        executed = false;
        description.clear();
        Page::OnPageReset();
    }
    bool CanSkip() override { return Skippable != 0; }
    CWnd* GetWindow() override { return this; }
    CWnd* GetFirstControl() override { return Page::GetFirstPageControl(); }
    UINT GetHelpId() override { return this->m_nIDHelp; }
    void GetTitle(std::wstring& title) override { Page::GetPageTitle(title); }
};

class ISimpleWizard {
public:
    virtual ~ISimpleWizard() = default;
    virtual bool Create() = 0;
};

class SimpleWizardBaseImpl : public CDialogCorvan, public MListener {
public:
    enum Button { kBack, kNext, kSkip, kCancel, kHelp, kButtonCount };
    static constexpr UINT kButtonIds[kButtonCount] = {6415, 4032, 6416, IDCANCEL, 57670};
    static constexpr UINT kCaptions[kButtonCount] = {41003, 41002, 41000, 33821, 36453};
    static constexpr UINT kFinishCaption = 41001, kFrame = 6417;
    static constexpr int32_t kStartKind = 3000;
    static constexpr uint32_t kAllButtons = 0x1F;

    explicit SimpleWizardBaseImpl(uint32_t buttonMask);
    ~SimpleWizardBaseImpl() override;

    // Places the page in the frame and appends it to the pages and the base chainer; the
    // wizard owns it from here. The answer is the page's id in every chainer (from 1).
    int AddPage(std::unique_ptr<ISimpleWizardPage> page);

    virtual void CreateButtons();
    virtual void CreatePages() {}
    virtual void LayoutButtons();
    virtual void LayoutDialog();
    virtual IPageChainer* GetPageChainer() { return &m_chainer; }
    virtual void OnBack();
    virtual void OnNext();
    virtual void OnSkip();
    virtual void RollBackWizard();
    virtual void UpdatePage();
    virtual void OnWizardEnd(bool cancelled);

    void OnNotify(INotification* notification) override;

    ISimpleWizardPage* GetCurrentPage();
    ISimpleWizardPage* PageById(int id);
    const std::vector<std::unique_ptr<ISimpleWizardPage>>& GetPages() const { return m_pages; }
    const std::vector<std::wstring>& GetDescriptions() const { return m_descriptions; }
    // The sequence number of the start action, then one per executed step.
    const std::vector<int32_t>& GetUndoMarkers() const { return m_undoMarkers; }
    bool IsButtonEnabled(int button) const { return m_buttons[size_t(button)].exists && m_buttons[size_t(button)].enabled; }
    bool WasCancelled() const { return m_cancelled; }

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Joins every entry newer than the start action to it.
    void JoinWizardEntries();
    int32_t NewestSequence() const;

    uint32_t m_buttonMask;
    int32_t m_actionKind = kStartKind;
    int32_t m_startSequence = -1;

private:
    struct ButtonRecord {
        std::unique_ptr<CButton> control;
        bool exists = false;
        bool enabled = true;
    };
    void SetButtonState(int button, bool enabled);
    // Finish on the last page, else the next page shown.
    void MoveForward(ISimpleWizardPage& page);

    std::vector<int32_t> m_undoMarkers;
    std::vector<std::unique_ptr<ISimpleWizardPage>> m_pages;
    std::array<ButtonRecord, kButtonCount> m_buttons;
    bool m_cancelled = false;
    PageChainerSequential m_chainer;
    int m_gapX = 0, m_gapY = 0, m_pageLeft = 0, m_pageTop = 0, m_buttonWidth = 0, m_buttonHeight = 0;
    std::vector<std::wstring> m_descriptions;
};

// A wizard made as a modeless window without a parent and shown; a failed creation
// deletes the object.
template <class Wizard, UINT DialogId>
class ISimpleWizardAdapterT : public Wizard, public ISimpleWizard {
public:
    using Wizard::Wizard;
    bool Create() override
    {
        if (!Wizard::Create(DialogId, nullptr)) {
            delete this;
            return false;
        }
        Wizard::ShowWindow(SW_SHOW);
        return true;
    }
};
