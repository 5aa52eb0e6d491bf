/*
 * Runs the window that lists sub-pages beside a placeholder and shows the chosen one, and the
 * state object that creates and hides that window. The dialog forwards list selections, Apply,
 * Cancel, showing and activation to its SubPageContainer, which holds the pages; for the Kyvern
 * kind a listener also refreshes them when the document changes. Pages are built once in
 * OnInitDialog, in list order, so an item's index is also its page's index. Both the dialog and
 * its state object live on the heap and delete themselves when the window is gone, so code that
 * may close the window checks the handle before touching members again.
 */
#include "machines/editions/pages/subpages/ContainerDialogs.h"

#include "common/strings/LoadResourceText.h"
#include "document/CorvanDoc.h"
#include "machines/MSAXMachine.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "machines/editions/pages/kyvern/KyvernModule.h"
#include "machines/editions/pages/platform/PlacementPages.h"
#include "platform/mfc/CDialog.h"

namespace Corvan::Editions {

namespace {

constexpr unsigned kLeavingUnloadsQuestion = 37296;
constexpr int kIconSize = 24;

// A borrowed pointer, shared by all containers: only PublishColourPage writes it, so
// CurrentColourPage returns whatever was published last.
ISubPagePreparePlatform* g_colourPage = nullptr;

COLORREF ToColorref(std::uint32_t rgb)
{
    // COLORREF keeps red in the lowest byte, the reverse of the 0xRRGGBB input: 0x102030 becomes
    // 0x302010.
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Where a page of the list is not in this program: a text over the placeholder says so.
class UnavailableSubPage final : public ISubPagePreparePlatform {
public:
    UnavailableSubPage(CWnd& container, const RECT& placeholder)
    {
        // Created without WS_VISIBLE, so the text stays hidden until Show(true) is called for its
        // page.
        m_text.Create(L"STATIC", LoadResourceText(kPageUnavailableText).c_str(), WS_CHILD | SS_CENTER | WS_DISABLED,
            placeholder, &container, 0xFFFF);
        if (CWnd* font = container.GetDlgItem(kSubPagePlaceholderId))
            m_text.SetFont(font->GetFont());
    }
    void Enter() override {}
    void Leave() override {}
    void Show(bool visible) override
    {
        if (m_text.m_hWnd)
            m_text.ShowWindow(visible ? SW_SHOW : SW_HIDE);
    }
    void Apply() override {}
    void Close() override
    {
        if (m_text.m_hWnd)
            m_text.DestroyWindow();
    }
    int GetPlaceholderId() const override { return kSubPagePlaceholderId; }

private:
    CWnd m_text;
};

// The document's codes after which the tray pages show the model again: parts added or
// removed, the data set changed.
bool RefreshesTrayPages(int32_t code)
{
    return code == 1 || code == 2 || code == 33;
}

constexpr uint32_t kSelectionOrVisibility = CorvanCore::Notifications::SelectionChanged
    | CorvanCore::Notifications::VisibilityChanged;

} // namespace

// Keeps the tray container in step with the model. It listens to the current document and to the
// database's notification proxy, and remembers the machine last seen so that a change of machine
// can be told from a change of parts or selection. The dialog creates it at the end of
// OnInitDialog and drops it first in WM_DESTROY, so the references it holds to the dialog and
// container stay valid for its whole life.
class SubPageContainerDialog::TrayListener final : public MListener {
public:
    explicit TrayListener(SubPageContainerDialog& dialog) : m_dialog(dialog), m_container(dialog.m_container)
    {
        // The starting machine is recorded before listening begins, or the first notification
        // would be taken for a change of machine.
        NoteMachine();
        if ((m_document = CCorvanDoc::GetCurrent()))
            m_document->AddListener(this);
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
        if ((m_proxy = database ? database->GetNotificationProxy() : nullptr))
            m_proxy->AddListener(this);
        SetEnabled(true);
    }
    ~TrayListener() override
    {
        // Switched off before detaching. RemoveListener is then called only on a notifier this
        // object is still attached to, so the raw pointers are not used for one it has already
        // been detached from.
        SetEnabled(false);
        if (m_document && IsListeningTo(m_document))
            m_document->RemoveListener(this);
        if (m_proxy && IsListeningTo(m_proxy))
            m_proxy->RemoveListener(this);
    }

    void OnNotify(INotification* notification) override
    {
        // A page filling itself may be heard again: that changes nothing more.
        if (m_refreshing || !IsKyvernMachine(ActiveMachineDefinition()))
            return;
        bool refresh = false, partsChanged = false;
        if (auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(notification))
            refresh = partsChanged = RefreshesTrayPages(coded->GetCode());
        else if (auto* done = dynamic_cast<CorvanCore::Notifications::OperationCompleted*>(notification))
            refresh = (done->GetChanges() & kSelectionOrVisibility) != 0;
        // The machine is compared on each notification that gets this far, even one that asks for
        // no refresh. FollowMachine refreshes the pages itself when the machine changed, so a
        // second refresh is skipped.
        if (FollowMachine(partsChanged) || !refresh)
            return;
        m_refreshing = true;
        RefreshPages(partsChanged);
        m_refreshing = false;
    }

private:
    static MachineLayer::IMachine* ActiveMachine()
    {
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
        return database ? MachineLayer::GetActiveMachine(database) : nullptr;
    }
    static const MSAXMachine* ActiveMachineDefinition()
    {
        MachineLayer::IMachine* machine = ActiveMachine();
        return machine ? &machine->GetMachineDefinition() : nullptr;
    }

    // Returns whether the machine changed since the title was made.
    bool NoteMachine()
    {
        MachineLayer::IMachine* machine = ActiveMachine();
        std::wstring name = machine ? machine->GetMachineDefinition().GetName() : std::wstring();
        // The name is compared too, because the same machine object can be given another
        // definition. The new values are stored at once, so a change is reported a single time.
        if (machine == m_machine && name == m_machineName)
            return false;
        m_machine = machine;
        m_machineName = std::move(name);
        return true;
    }

    // Another Kyvern machine (or the same one set up anew): the module takes the job
    // manager's material for it, the title names it and the page shows it.
    void RefreshPages(bool partsChanged)
    {
        // Changed parts concern the container's pages as a whole, while a change of selection or
        // visibility goes only to the current one.
        if (partsChanged)
            m_container.PartsChanged();
        else
            m_container.RefreshCurrent();
    }

    bool FollowMachine(bool partsChanged)
    {
        if (!NoteMachine())
            return false;
        // Set before the module is called, so that notifications caused by the correction or the
        // refresh are ignored by OnNotify.
        m_refreshing = true;
        KyvernModule::Instance().CorrectMachine();
        if (m_dialog.m_hWnd)
            m_dialog.SetWindowText(
                (LoadResourceText(ContainerTitle(m_container.Kind(), m_dialog.m_facts)) + L" - " + m_machineName).c_str());
        RefreshPages(partsChanged);
        m_refreshing = false;
        return true;
    }

    SubPageContainerDialog& m_dialog;
    SubPageContainer& m_container;
    MachineLayer::IMachine* m_machine = nullptr;
    std::wstring m_machineName;
    MNotifier* m_document = nullptr;
    MNotifier* m_proxy = nullptr;
    bool m_refreshing = false;
};

SubPageFactory& SubPages()
{
    // Built on first use, so it can be assigned from another file's static initialisation. It
    // stays empty until someone assigns a factory, and OnInitDialog tests for that.
    static SubPageFactory factory;
    return factory;
}

SubPageContainerDialog::SubPageContainerDialog(ContainerKind kind, EditionFacts facts, CWnd* parent,
    ContainerStateDialog* side)
    : CDialogCorvan(ContainerTemplate(kind), parent), m_container(kind, facts, *this), m_facts(std::move(facts)), m_side(side)
{
}

// Defined here, where TrayListener is a complete type, as destroying the listener requires.
SubPageContainerDialog::~SubPageContainerDialog() = default;

ISubPagePreparePlatform* SubPageContainerDialog::CurrentColourPage()
{
    return g_colourPage;
}

void SubPageContainerDialog::SetItemSelected(std::size_t item, bool selected)
{
    // Setting the state sends LVN_ITEMCHANGED back to the dialog before the call returns;
    // m_selecting keeps WindowProc from treating that as a click.
    if (m_list.m_hWnd)
        m_list.SetItemState(int(item), selected ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
}

void SubPageContainerDialog::ShowApplyButton(bool visible)
{
    if (CWnd* apply = GetDlgItem(kContainerApplyId))
        apply->ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

bool SubPageContainerDialog::AskLeavingUnloads()
{
    return AfxMessageBox(UINT(kLeavingUnloadsQuestion), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void SubPageContainerDialog::PublishColourPage(ISubPagePreparePlatform* page)
{
    g_colourPage = page;
}

BOOL SubPageContainerDialog::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    const ContainerKind kind = m_container.Kind();
    m_images.Create(kIconSize, kIconSize, ILC_COLOR8 | ILC_MASK, 0, ContainerImageGrowth(kind));
    for (const IconBitmap& icons : ContainerIcons(kind, m_facts)) {
        CBitmap strip;
        // A strip the resources lack leaves its items without icons.
        if (strip.LoadBitmap(icons.bitmap))
            m_images.Add(&strip, ToColorref(icons.transparent));
    }
    m_list.SubclassDlgItem(kContainerListId, this);
    m_list.SetImageList(&m_images, LVSIL_SMALL);
    CRect listRect;
    m_list.GetClientRect(&listRect);
    m_list.InsertColumn(0, L"", LVCFMT_LEFT, listRect.Width());
    const std::vector<SubPageEntry>& entries = m_container.Entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        m_list.InsertItem(int(i), LoadResourceText(entries[i].text).c_str(), entries[i].icon);
    CRect placeholder;
    if (CWnd* area = GetDlgItem(kSubPagePlaceholderId)) {
        area->GetWindowRect(&placeholder);
        ScreenToClient(&placeholder);
    }
    // Runs parallel to the entries: one flag and one page for each, even when the page is just the
    // fallback text.
    m_unavailable.assign(entries.size(), false);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The pages built in this library come first, then those of the registered factory, and
        // last the text that stands in for a page.
        std::unique_ptr<ISubPagePreparePlatform> page = MakeEditionPage(entries[i], *this, placeholder, m_facts);
        if (!page && SubPages())
            page = SubPages()(entries[i], *this, placeholder);
        if (!page) {
            page = std::make_unique<UnavailableSubPage>(*this, placeholder);
            m_unavailable[i] = true;
        }
        // The page that knows which parts are new also answers for leaving with Cancel.
        if (auto* guard = dynamic_cast<IUnloadGuard*>(page.get()))
            m_container.SetUnloadGuard(guard);
        // Moving the pointer hands over ownership but leaves the page where it is, so the guard
        // registered above stays valid as long as the container keeps the page.
        m_container.AddPage(std::move(page));
    }
    // The Kyvern module selects the tray container's page right after.
    if (kind != ContainerKind::Kyvern)
        SelectPage(0);
    else
        m_trayListener = std::make_unique<TrayListener>(*this);
    return TRUE;
}

void SubPageContainerDialog::SelectPage(std::size_t index)
{
    m_selecting = true;
    m_container.SelectPage(index);
    m_selecting = false;
    EnableApplyForCurrent();
}

void SubPageContainerDialog::EnableApplyForCurrent()
{
    const std::size_t current = m_container.Current();
    // The index is tested first, since both the flag and the page are looked up with it; an index
    // outside the list leaves the button disabled.
    if (CWnd* apply = GetDlgItem(kContainerApplyId))
        apply->EnableWindow(current < m_unavailable.size() && !m_unavailable[current]
            && m_container.Page(current)->ApplyAvailable());
}

void SubPageContainerDialog::OnCancel()
{
    // Escape reaches this method too, so disabling the Cancel button during Apply would not be
    // enough.
    if (m_applying)
        return;
    if (!m_container.Cancel())
        return;
    if (m_container.Kind() != ContainerKind::Tools || m_facts.edition != Edition::Kyvern) {
        DestroyWindow();
        return;
    }
    // The Kyvern tools window ends through the module: it gives the parts their colours
    // back, closes the tray container and brings the main state, whose change closes this
    // window. Without a front end to change state nothing else would, so it closes itself.
    const HWND self = m_hWnd;
    KyvernModule::Instance().Close();
    // Close may already have destroyed the window, and PostNcDestroy then deleted this object. The
    // handle is therefore taken from the local copy, and the map lookup confirms that it still
    // belongs to this dialog and was not reused, without reading a member.
    if (::IsWindow(self) && CWnd::FromHandlePermanent(self) == this)
        DestroyWindow();
}

void SubPageContainerDialog::ApplyCurrent()
{
    if (m_applying)
        return;
    // Copied to the stack because the page's Apply can end the window and delete this object;
    // after that even m_hWnd must not be read.
    const HWND self = m_hWnd;
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->EnableWindow(FALSE);
    m_applying = true;
    m_container.Apply();
    // A page that ends its container (a state switch it caused) leaves nothing to restore.
    if (!::IsWindow(self))
        return;
    m_applying = false;
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->EnableWindow(TRUE);
}

LRESULT SubPageContainerDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == UINT_PTR(kContainerListId) && header->code == LVN_ITEMCHANGED) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            // Only a fresh selection picks a page; the container's own marking does not.
            if (!m_selecting && change->iItem >= 0 && (change->uNewState & LVIS_SELECTED)) {
                m_selecting = true;
                // An old state of 0 means the item was neither selected nor focused before, as
                // when another row is clicked. An item that kept the focus and is selected again
                // passes false here, and the Kyvern module is not told of a page kind.
                m_container.OnItemChanged(std::size_t(change->iItem), change->uOldState == 0);
                m_selecting = false;
                if (m_container.Kind() == ContainerKind::Kyvern && change->uOldState == 0)
                    KyvernModule::Instance().NotePageKind(KyvernPageKindAt(std::size_t(change->iItem), m_facts));
                EnableApplyForCurrent();
            }
            return 0;
        }
        break;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kContainerApplyId && HIWORD(wParam) == BN_CLICKED) {
            ApplyCurrent();
            return 0;
        }
        break;
    case WM_SHOWWINDOW:
        m_container.OnShowWindow(wParam != 0);
        break;
    case WM_ACTIVATE: {
        // The base class handles the message first, so the container hears of the activation after
        // the default handling is done.
        const LRESULT result = CDialogCorvan::WindowProc(message, wParam, lParam);
        m_container.OnActivate(LOWORD(wParam) != WA_INACTIVE);
        return result;
    }
    case WM_DESTROY:
        // The listener goes first, so that closing the pages cannot trigger a refresh of them. The
        // child windows still exist during WM_DESTROY, which lets the pages close in order before
        // the state object is told.
        m_trayListener.reset();
        m_images.DeleteImageList();
        m_container.Destroy();
        if (m_side)
            m_side->WindowDestroying();
        break;
    default:
        break;
    }
    return CDialogCorvan::WindowProc(message, wParam, lParam);
}

void SubPageContainerDialog::PostNcDestroy()
{
    // The last call for a window. WindowGone deletes the state object, so m_side must not be used
    // after it, and the dialog deletes itself next; it therefore has to be created with new.
    if (m_side)
        m_side->WindowGone();
    delete this;
}

ContainerStateDialog::ContainerStateDialog(ContainerKind kind, EditionFacts facts, CWnd* parent,
    std::function<void(ContainerStateDialog*)> closed)
    : m_kind(kind), m_facts(std::move(facts)), m_parent(parent), m_closed(std::move(closed))
{
}

ContainerStateDialog::~ContainerStateDialog()
{
    // Deleted with no window (the state never showed it): the dialog object goes too.
    if (m_dialog && !m_dialog->m_hWnd)
        delete m_dialog;
}

bool ContainerStateDialog::HasWindow() const
{
    return m_dialog && m_dialog->m_hWnd;
}

void ContainerStateDialog::CreateWindowModeless()
{
    // A second call while the window exists changes nothing, and the title is not set again.
    if (HasWindow())
        return;
    if (!m_dialog) {
        if (m_kind == ContainerKind::Kyvern)
            m_dialog = new CDlgKyvernPreparePlatform(m_facts, m_parent, this);
        else if (m_kind == ContainerKind::PreparePlatform)
            m_dialog = new CDlgPreparePlatform(m_facts, m_parent, this);
        else
            m_dialog = new CDlgRepairPart(m_facts, m_parent, this);
    }
    if (!m_dialog->Create(ContainerTemplate(m_kind), m_parent)) {
        delete m_dialog;
        m_dialog = nullptr;
        return;
    }
    std::wstring title = LoadResourceText(ContainerTitle(m_kind, m_facts));
    if (m_kind == ContainerKind::Kyvern)
        title += L" - " + KyvernMachineName();
    m_dialog->SetWindowText(title.c_str());
}

void ContainerStateDialog::ShowWindow()
{
    if (HasWindow())
        m_dialog->ShowWindow(SW_SHOW);
}

void ContainerStateDialog::HideWindow()
{
    if (HasWindow())
        m_dialog->ShowWindow(SW_HIDE);
}

void ContainerStateDialog::DestroyWindow()
{
    // Destroying the window runs through WindowDestroying and WindowGone before it returns, so
    // this object is deleted by then and nothing may follow the call.
    if (HasWindow())
        m_dialog->DestroyWindow();
}

void ContainerStateDialog::WindowDestroying()
{
    // The callback receives the pointer while this object is still alive. It is deleted soon after
    // in WindowGone, so a holder has to drop its pointer here.
    if (m_closed)
        m_closed(this);
}

void ContainerStateDialog::WindowGone()
{
    m_dialog = nullptr;
    delete this;
}

} // namespace Corvan::Editions
