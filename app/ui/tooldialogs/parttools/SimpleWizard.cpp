#include "ui/tooldialogs/parttools/SimpleWizard.h"

#include <algorithm>
#include <bit>

#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CWinApp.h"

namespace {

CorvanCore::Database::NotificationProxy* WizardProxy()
{
    CorvanCore::Application* app = CorvanCore::Application::Instance();
    CorvanCore::Database* db = app ? app->GetDatabase() : nullptr;
    return db ? db->GetNotificationProxy() : nullptr;
}

std::wstring WizardText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text.GetString();
}

} // namespace

// ---------------------------------------------------------------- page base

BEGIN_MESSAGE_MAP(SimpleWizardPageBaseImpl, CGradientTabDialog)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

void SimpleWizardPageBaseImpl::OnShowWindow(BOOL show, UINT status)
{
    CGradientTabDialog::OnShowWindow(show, status);
    OnShowPage(show != FALSE);
}

void SimpleWizardPageBaseImpl::OnShowPage(bool shown)
{
    if (shown && !m_active) {
        m_active = true;
        ActivatePage();
    } else if (!shown && m_active) {
        m_active = false;
        DeactivatePage();
    }
}

void SimpleWizardPageBaseImpl::OnCancel()
{
    if (m_active) {
        m_active = false;
        DeactivatePage();
    }
    if (CWnd* wizard = GetParent())
        wizard->SendMessage(WM_COMMAND, IDCANCEL, 0);
}

void SimpleWizardPageBaseImpl::PostNcDestroy()
{
    // The wizard owns the page object; only the page's state ends with its window.
    if (m_active) {
        m_active = false;
        DeactivatePage();
    }
}

// ---------------------------------------------------------------- wizard base

SimpleWizardBaseImpl::SimpleWizardBaseImpl(uint32_t buttonMask) : m_buttonMask(buttonMask & kAllButtons)
{
    for (int i = 0; i < kButtonCount; ++i)
        m_buttons[size_t(i)].exists = (m_buttonMask & (1u << i)) != 0;
    SetEnabled(true);
    if (auto* proxy = WizardProxy())
        proxy->AddListener(this);
}

SimpleWizardBaseImpl::~SimpleWizardBaseImpl()
{
    if (auto* proxy = WizardProxy())
        proxy->RemoveListener(this);
    // The pages' windows go before the objects that subclass them.
    for (auto& page : m_pages)
        if (CWnd* window = page->GetWindow(); window && window->m_hWnd)
            window->DestroyWindow();
    m_pages.clear();
    for (ButtonRecord& button : m_buttons)
        if (button.control && button.control->m_hWnd)
            button.control->UnsubclassWindow();
}

ISimpleWizardPage* SimpleWizardBaseImpl::PageById(int id)
{
    if (id < 1 || size_t(id) > m_pages.size())
        return nullptr;
    return m_pages[size_t(id - 1)].get();
}

ISimpleWizardPage* SimpleWizardBaseImpl::GetCurrentPage()
{
    IPageChainer* chainer = GetPageChainer();
    if (!chainer || m_pages.empty())
        return nullptr;
    return PageById(chainer->GetCurrentPage());
}

int32_t NewestUndoSequence()
{
    OperationManager* manager = GetGlobalOperationManager();
    if (!manager || manager->GetUndoList().empty())
        return 0;
    return manager->GetUndoList().back()->GetSequenceNumber();
}

void UndoBackTo(int32_t sequence)
{
    OperationManager* manager = GetGlobalOperationManager();
    if (!manager)
        return;
    while (!manager->GetUndoList().empty() && NewestUndoSequence() > sequence) {
        const size_t before = manager->GetUndoList().size();
        if (!manager->UndoAndDiscard() || manager->GetUndoList().size() == before)
            break;
    }
}

void JoinUndoEntriesAfter(int32_t start)
{
    OperationManager* manager = GetGlobalOperationManager();
    if (!manager || start <= 0)
        return;
    const auto& entries = manager->GetUndoList();
    bool startFound = false;
    for (const auto& entry : entries)
        startFound = startFound || entry->GetSequenceNumber() == start;
    bool first = true;
    for (const auto& entry : entries) {
        if (entry->GetSequenceNumber() <= start)
            continue;
        // Without the start entry the oldest newer one heads the group, so nothing is joined
        // to work that came before.
        if (startFound || !first)
            entry->SetGroupedWithPrevious(true);
        first = false;
    }
}

int32_t SimpleWizardBaseImpl::NewestSequence() const
{
    return NewestUndoSequence();
}

int SimpleWizardBaseImpl::AddPage(std::unique_ptr<ISimpleWizardPage> page)
{
    if (!page)
        return 0;
    if (CWnd* window = page->GetWindow(); window && window->m_hWnd) {
        CRect frame(0, 0, 0, 0);
        if (CWnd* frameControl = GetDlgItem(int(kFrame))) {
            frameControl->GetWindowRect(&frame);
            ScreenToClient(&frame);
        }
        CRect rect;
        window->GetWindowRect(&rect);
        window->MoveWindow(frame.left + m_pageLeft, frame.top + m_pageTop, rect.Width(), rect.Height(), FALSE);
    }
    m_pages.push_back(std::move(page));
    const int id = int(m_pages.size());
    m_chainer.m_pages.push_back(id);
    return id;
}

BOOL SimpleWizardBaseImpl::OnInitDialog()
{
    if (!CDialogXPStyle::OnInitDialog())
        return FALSE;
    if (CWnd* cancel = GetDlgItem(IDCANCEL)) {
        CRect rect;
        cancel->GetWindowRect(&rect);
        m_buttonWidth = rect.Width();
        m_buttonHeight = rect.Height();
        m_gapX = m_buttonWidth / 10;
        m_gapY = m_buttonHeight / 4;
        m_pageLeft = m_buttonWidth / 8;
        m_pageTop = m_buttonHeight / 3;
    }
    CreatePages();
    CreateButtons();
    LayoutDialog();
    AddDropContainer(nullptr, kFrame, false, true, true);
    InitDropContainers();
    UpdatePage();
    {
        CorvanCore::UndoableActionScope start(m_actionKind);
    }
    m_startSequence = NewestSequence();
    m_undoMarkers.assign(1, m_startSequence);
    return TRUE;
}

void SimpleWizardBaseImpl::CreateButtons()
{
    for (int i = 0; i < kButtonCount; ++i) {
        ButtonRecord& record = m_buttons[size_t(i)];
        if (!record.exists)
            continue;
        record.control = std::make_unique<CButton>();
        record.control->SubclassDlgItem(kButtonIds[i], this);
        record.control->SetWindowText(WizardText(kCaptions[i]).c_str());
    }
}

void SimpleWizardBaseImpl::LayoutDialog()
{
    CRect pages(0, 0, 0, 0);
    bool first = true;
    for (auto& page : m_pages) {
        CWnd* window = page->GetWindow();
        if (!window || !window->m_hWnd)
            continue;
        CRect rect;
        window->GetWindowRect(&rect);
        ScreenToClient(&rect);
        if (first)
            pages = rect;
        else
            pages.UnionRect(&pages, &rect);
        first = false;
    }
    const int n = std::max(1, std::popcount(m_buttonMask));
    const int rowWidth = (n + 1) * m_gapX + n * m_buttonWidth;
    const int pageWidth = pages.Width() + 2 * m_pageLeft + 2 * m_gapX;
    const int width = std::max(rowWidth, pageWidth);
    const int frameBottom = pages.Height() + 2 * m_pageTop + m_gapY;
    const int clientHeight = frameBottom + m_buttonHeight + 2 * m_gapY;
    if (CWnd* frame = GetDlgItem(int(kFrame)))
        frame->MoveWindow(m_gapX, m_gapY, width - 2 * m_gapX, frameBottom - m_gapY, FALSE);
    const int right = width - m_gapX - m_pageLeft;
    for (auto& page : m_pages)
        if (CWnd* window = page->GetWindow(); window && window->m_hWnd)
            window->MoveWindow(pages.left, pages.top, right - pages.left, pages.Height(), FALSE);
    CRect windowRect, clientRect;
    GetWindowRect(&windowRect);
    GetClientRect(&clientRect);
    const int extraX = windowRect.Width() - clientRect.Width();
    const int extraY = windowRect.Height() - clientRect.Height();
    SetWindowPos(nullptr, 0, 0, width + extraX, clientHeight + extraY, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SimpleWizardBaseImpl::LayoutButtons()
{
    CRect client;
    GetClientRect(&client);
    int right = client.right - m_gapX;
    const int bottom = client.bottom - m_gapY;
    for (int i = kButtonCount - 1; i >= 0; --i) {
        if (!m_buttons[size_t(i)].exists)
            continue;
        CWnd* button = GetDlgItem(int(kButtonIds[i]));
        if (!button)
            continue;
        CRect rect;
        button->GetWindowRect(&rect);
        button->MoveWindow(right - rect.Width(), bottom - rect.Height(), rect.Width(), rect.Height(), FALSE);
        right -= rect.Width() + m_gapX;
    }
}

void SimpleWizardBaseImpl::SetButtonState(int button, bool enabled)
{
    ButtonRecord& record = m_buttons[size_t(button)];
    if (!record.exists || record.enabled == enabled)
        return;
    if (CWnd* control = GetDlgItem(int(kButtonIds[button]))) {
        if (enabled)
            control->ShowWindow(SW_SHOW);
        control->EnableWindow(enabled);
    }
    record.enabled = enabled;
}

void SimpleWizardBaseImpl::UpdatePage()
{
    IPageChainer* chainer = GetPageChainer();
    ISimpleWizardPage* page = GetCurrentPage();
    if (!chainer || !page)
        return;
    OperationManager* manager = GetGlobalOperationManager();
    SetButtonState(kBack, chainer->HasPreviousPage() && manager && manager->IsUndoEnabled());
    SetButtonState(kNext, page->CanExecute());
    SetButtonState(kSkip, page->CanSkip());
    LayoutButtons();
    if (m_buttons[kNext].exists)
        SetDlgItemText(int(kButtonIds[kNext]), WizardText(chainer->HasNextPage() ? kCaptions[kNext] : kFinishCaption).c_str());
    std::wstring title;
    page->GetTitle(title);
    SetWindowText(title.c_str());
    m_nIDHelp = page->GetHelpId();
    if (CWnd* window = page->GetWindow())
        window->ShowWindow(SW_SHOW);
    CWnd* first = page->GetFirstControl();
    PostMessage(WM_NEXTDLGCTL, WPARAM(first ? first->m_hWnd : nullptr), TRUE);
    SendMessage(DM_SETDEFID, IsButtonEnabled(kNext) ? kButtonIds[kNext] : IDCANCEL, 0);
}

void SimpleWizardBaseImpl::OnNext()
{
    ISimpleWizardPage* page = GetCurrentPage();
    if (!page || !page->Execute())
        return;
    m_undoMarkers.push_back(NewestSequence());
    m_descriptions.push_back(page->GetDescription());
    MoveForward(*page);
}

void SimpleWizardBaseImpl::MoveForward(ISimpleWizardPage& page)
{
    IPageChainer* chainer = GetPageChainer();
    if (!chainer->HasNextPage()) {
        DestroyWindow();
        return;
    }
    if (CWnd* window = page.GetWindow())
        window->ShowWindow(SW_HIDE);
    chainer->NextPage();
    UpdatePage();
}

void SimpleWizardBaseImpl::OnBack()
{
    IPageChainer* chainer = GetPageChainer();
    ISimpleWizardPage* page = GetCurrentPage();
    if (!page || !chainer->HasPreviousPage())
        return;
    page->Reset();
    if (CWnd* window = page->GetWindow())
        window->ShowWindow(SW_HIDE);
    ISimpleWizardPage* previous = PageById(chainer->PreviousPage());
    if (previous && previous->IsExecuted()) {
        if (!m_descriptions.empty())
            m_descriptions.pop_back();
        if (m_undoMarkers.size() > 1) {
            const int32_t mark = m_undoMarkers.back();
            m_undoMarkers.pop_back();
            // Only the step's own entry is undone: a step that left no entry, or one the
            // budget already dropped, leaves older work alone.
            OperationManager* manager = GetGlobalOperationManager();
            if (manager && mark > m_undoMarkers.back() && NewestSequence() == mark)
                manager->Undo();
        }
        previous->Reset();
    }
    UpdatePage();
}

void SimpleWizardBaseImpl::OnSkip()
{
    ISimpleWizardPage* page = GetCurrentPage();
    if (!page)
        return;
    page->Reset();
    MoveForward(*page);
}

void SimpleWizardBaseImpl::RollBackWizard()
{
    m_cancelled = true;
    if (ISimpleWizardPage* page = GetCurrentPage())
        page->Reset();
    IPageChainer* chainer = GetPageChainer();
    if (chainer && chainer->HasPreviousPage())
        chainer->PreviousPage();
    // Newest first, one user step at a time, down to the start action; each undo takes one
    // step of the wizard (they are joined only at Finish).
    UndoBackTo(m_startSequence);
}

void SimpleWizardBaseImpl::OnCancel()
{
    RollBackWizard();
    DestroyWindow();
}

void SimpleWizardBaseImpl::JoinWizardEntries()
{
    JoinUndoEntriesAfter(m_startSequence);
}

void SimpleWizardBaseImpl::OnWizardEnd(bool cancelled)
{
    OperationManager* manager = GetGlobalOperationManager();
    if (!manager)
        return;
    if (cancelled) {
        // Only the wizard's own start action, and only while it is the newest entry.
        if (m_startSequence > 0 && NewestSequence() == m_startSequence)
            manager->UndoAndDiscard();
        return;
    }
    JoinWizardEntries();
}

void SimpleWizardBaseImpl::PostNcDestroy()
{
    OnWizardEnd(m_cancelled);
    CDialogCorvan::PostNcDestroy();
    delete this;
}

BOOL SimpleWizardBaseImpl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case 6415:
            OnBack();
            return TRUE;
        case 4032:
            OnNext();
            return TRUE;
        case 6416:
            OnSkip();
            return TRUE;
        case 57670:
            if (CWnd* main = AfxGetMainWnd())
                main->SendMessage(WM_COMMAND, 57670, 0);
            return TRUE;
        default:
            break;
        }
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

void SimpleWizardBaseImpl::OnNotify(INotification* notification)
{
    auto* completed = dynamic_cast<CorvanCore::Notifications::OperationCompleted*>(notification);
    if (!completed || !m_hWnd)
        return;
    ISimpleWizardPage* page = GetCurrentPage();
    if (!page)
        return;
    if ((completed->GetChanges() & page->GetRefreshMask() & 0x7FFu) != 0)
        UpdatePage();
}
