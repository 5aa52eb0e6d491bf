/*
 * Builds the analysis window and keeps its results in step with the part. The constructor restores
 * the recorded analyses, loads the roughness tables and creates ten pages that all work on the one
 * AnalysisViews object held here. While the window exists it listens to the subject's notifier: a
 * moved part discards the results, an undo or redo only shows the current view again. OnDestroy
 * releases the views and ends the listening before the base class takes the window down.
 */
#include "tooling/quotation/ui/analysis/DlgPQAnalysis.h"

#include "platform/mfc/CWinApp.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/analysis/AnalysisPages.h"
#include "ui/controlkit/toolbars/SimpleToolbar.h"

using namespace quotation::analysis_ui;

namespace {

constexpr int32_t kPartsMoved = 9;
// The document's notice after an undo or a redo.
constexpr int32_t kUndoneOrRedone = 5;

CString Text(UINT id)
{
    return CString(quotation::ResourceText(id).c_str());
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgPQAnalysis, CDlgPreferences)
ON_WM_GETMINMAXINFO()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgPQAnalysis::CDlgPQAnalysis(AnalysisSubject subject, CWnd* parent)
    : CDlgPreferences(Text(kTitle), parent), m_views(std::make_unique<AnalysisViews>(std::move(subject)))
{
    // The analyses the quotation holds (from its file or an earlier window) come back.
    m_views->TakeRecord();
    // Once per window; a workbook that cannot be read is told and left out.
    const std::wstring folder = m_views->Subject().roughnessFolder.empty() ? RoughnessTableFolder()
                                                                           : m_views->Subject().roughnessFolder;
    // The callback runs inside the constructor, so its message box appears before this window
    // exists.
    m_roughnessTables = LoadRoughnessTables(folder, [](const std::wstring& path, const std::wstring& error) {
        CString text;
        text.Format(quotation::ResourceText(kRoughnessErrorText).c_str(), path.c_str(), error.c_str());
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
    });
    // The key is a text resource id that serves twice: its text goes to AddPage and its number is
    // what FindPage looks for. The pages receive raw pointers to m_views and m_roughnessTables, so
    // both must stay in place as long as the pages do.
    const std::pair<UINT, CDlgPQAnalysisPage*> pages[] = {
        {CDlgPQAnalysisPageOrientation::kTitle, new CDlgPQAnalysisPageOrientation(m_views.get())},
        {CDlgPQAnalysisPagePartingLine::kKey, new CDlgPQAnalysisPagePartingLine(m_views.get())},
        {CDlgPQAnalysisPageUndercut::kTitle, new CDlgPQAnalysisPageUndercut(m_views.get())},
        {CDlgPQAnalysisPageWallThickness::kKey, new CDlgPQAnalysisPageWallThickness(m_views.get())},
        {CDlgPQAnalysisPageDraft::kTitle, new CDlgPQAnalysisPageDraft(m_views.get())},
        {CDlgPQAnalysisPageSurfaceRoughness::kKey,
         new CDlgPQAnalysisPageSurfaceRoughness(m_views.get(), &m_roughnessTables)},
        {CDlgPQAnalysisPageCurvature::kTitle, new CDlgPQAnalysisPageCurvature(m_views.get())},
        {CDlgPQAnalysisPageDesignStudy::kTitle, new CDlgPQAnalysisPageDesignStudy(m_views.get())},
        {CDlgPQAnalysisPageMill::kTitle, new CDlgPQAnalysisPageMill(m_views.get())},
        {CDlgPQAnalysisPageSinkMark::kKey, new CDlgPQAnalysisPageSinkMark(m_views.get())},
    };
    // m_pageList and m_keys grow together; FindPage relies on the same index meaning the same page
    // in both.
    for (const auto& [key, page] : pages) {
        AddPage(page->GetPageTitle(), page, Text(key), L"");
        m_pageList.push_back(page);
        m_keys.push_back(key);
    }
}

CDlgPQAnalysis::~CDlgPQAnalysis()
{
    // Done here rather than left to the base class, because OnDestroy needs m_views and must still
    // be reached as this class's handler.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CDlgPQAnalysis::OnInitDialog()
{
    ToolbarImages::LoadPngImageList(m_images, kTreeImages, 16, 16, 1);
    const BOOL result = CDlgPreferences::OnInitDialog();
    // Keeps the selected tree entry visible when the focus moves into a page.
    m_tree.ModifyStyle(0, TVS_SHOWSELALWAYS);
    const AnalysisSubject& subject = m_views->Subject();
    // Both the callback and the notifier it returns may be null; the window then works without
    // notifications. The pointer is remembered so that OnDestroy unregisters from the very
    // notifier used here.
    if (MNotifier* notifier = subject.notifier ? subject.notifier() : nullptr) {
        notifier->AddListener(this);
        SetEnabled(true);
        m_listenedTo = notifier;
    }
    return result;
}

CGridItem* CDlgPQAnalysis::_InitControlsCreate()
{
    // A tool window has a small caption and no taskbar button.
    ModifyStyleEx(0, WS_EX_TOOLWINDOW);
    MoveWindow(0, 0, kWidth, kHeight, FALSE);
    // No button row: the tree and the page take the whole window.
    CGridItem* root = m_layout.GetRoot();
    if (root->m_children.empty())
        root->m_row = true;
    CSize margin(4, 4);
    return root->AddSibling(true, 0, 100.0f, margin, nullptr);
}

void CDlgPQAnalysis::OnDestroy()
{
    // The quoted part gets its own colours back while it is surely still there; the
    // quotation keeps the results.
    m_views->Release();
    // Without this the notifier would keep a pointer to a listener that is gone. Clearing the
    // member prevents a second removal.
    if (m_listenedTo) {
        m_listenedTo->RemoveListener(this);
        m_listenedTo = nullptr;
    }
    CDlgPreferences::OnDestroy();
}

// Notifications of another type or with another code are ignored. For a moved part the views are
// told of the change before the results are reset.
void CDlgPQAnalysis::OnNotify(INotification* notification)
{
    auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(notification);
    if (coded && coded->GetCode() == kUndoneOrRedone) {
        m_views->ShowViewAgain();
        return;
    }
    if (!coded || coded->GetCode() != kPartsMoved)
        return;
    m_views->Changed();
    ResetAnalyses();
}

void CDlgPQAnalysis::OnGetMinMaxInfo(MINMAXINFO* info)
{
    info->ptMinTrackSize.x = kMinWidth;
    info->ptMinTrackSize.y = kMinHeight;
}

// Returning TRUE marks the message as handled, so a key the frame takes is not dispatched to the
// page as well.
BOOL CDlgPQAnalysis::PreTranslateMessage(MSG* msg)
{
    // The frame's accelerators first, so its shortcuts work over the tool window.
    if (CDlgPQAnalysisPage::FrameTakes(*this, msg))
        return TRUE;
    return CDlgPreferences::PreTranslateMessage(msg);
}

CDlgPQAnalysisPage* CDlgPQAnalysis::ActivePage()
{
    return dynamic_cast<CDlgPQAnalysisPage*>(_GetActivePage());
}

// The caller must pass the constant used in the constructor's table, which is kKey for some pages
// and kTitle for others; anything else gives null.
CDlgPQAnalysisPage* CDlgPQAnalysis::FindPage(UINT keyId) const
{
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i] == keyId)
            return m_pageList[i];
    return nullptr;
}

CDlgPQAnalysisPageWallThickness* CDlgPQAnalysis::WallThicknessPage() const
{
    return dynamic_cast<CDlgPQAnalysisPageWallThickness*>(FindPage(CDlgPQAnalysisPageWallThickness::kKey));
}

// Does nothing until the page has a window of its own.
void CDlgPQAnalysis::SetWallThicknessBackEndKind(int kind)
{
    if (CDlgPQAnalysisPageWallThickness* page = WallThicknessPage(); page && page->GetSafeHwnd())
        page->SetBackEndKind(kind);
}

CString CDlgPQAnalysis::ActivePageTitle()
{
    CDlgPQAnalysisPage* page = ActivePage();
    return page ? page->GetPageTitle() : Text(CDlgPQAnalysisPageOrientation::kTitle);
}

// The tree entry is found by its label, so this depends on the page still returning the title it
// was added under. False means no tree window, no such page or no such entry.
bool CDlgPQAnalysis::SelectPage(UINT keyId)
{
    CDlgPQAnalysisPage* page = FindPage(keyId);
    if (!m_tree.GetSafeHwnd() || !page)
        return false;
    HTREEITEM item = _FindItemByTextLabel(page->GetPageTitle(), nullptr);
    return item && m_tree.SelectItem(item);
}

void CDlgPQAnalysis::RefreshActivePage()
{
    if (CDlgPQAnalysisPage* page = ActivePage())
        page->LoadFromData();
}

// The reset comes first, so that the active page loads the emptied state and not the old results.
void CDlgPQAnalysis::ResetAnalyses()
{
    m_views->Reset();
    RefreshActivePage();
}
