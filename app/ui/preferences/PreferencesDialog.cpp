/*
 * Builds the tree of preference pages, runs it as a modal dialog and pushes the differences into
 * the running program. The stored values live behind CPreferencesRP::GetInstance(), and a snapshot
 * taken when the dialog opens is the baseline that PreferenceChanged and PreferenceChapterChanged
 * compare with. Pages must be added before DoModal, which ShowPreferencesDialog takes care of. The
 * two reset buttons apply at once and move the snapshot on. OK applies without moving it, because
 * ShowPreferencesDialog still compares with it afterwards. Effects outside the preferences go
 * through the one shared PreferencesHooks() object, where an unset hook is skipped or replaced by
 * a built-in step.
 */
#include "ui/preferences/PreferencesDialog.h"

#include <memory>
#include <unistd.h>
#include <vector>

#include "platform/mfc/CWinApp.h"
#include "platform/win/files/Paths.h"
#include "platform/win/shell/HtmlHelp.h"
#include "platform/win/shell/ShellNotify.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/items/MachineLayer.h"
#include "ui/controlkit/toolbars/SimpleToolbar.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/GeneralChapters.h"
#include "ui/preferences/pages/ColourPages.h"
#include "ui/preferences/pages/FileAssociations.h"
#include "ui/preferences/pages/FolderPages.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/preferences/pages/PreferencesPageRPQuality.h"
#include "ui/preferences/pages/JobToolPage.h"
#include "ui/preferences/pages/TalbrookMachinesPage.h"
#include "ui/preferences/pages/UnitSnappingPages.h"
#include "ui/preferences/pages/ViewPages.h"
#include "ui/preferences/PreferencePageBase.h"

namespace {

const EGridPosition kFill = GP_HFILL | GP_VFILL;

// Both fields are string resource ids. The caption id is also the key that picks the page in
// MakePreferencePage, so changing one here means changing its case there. In kPages a parent
// stands before its children, so its item has already been added when a child names it.
struct PageEntry {
    UINT caption;
    UINT parent; // 0: a root item
};

// Insertion order; a child goes last under its parent.
const PageEntry kPages[] = {
    {36244, 0},     {36275, 36244}, {36265, 36244}, {36395, 0},     {41432, 36395}, {36251, 0},
    {36252, 36251}, {37444, 36252}, {36256, 36252}, {36258, 36252}, {37458, 36252}, {7106, 36251},  {36260, 36251}, {36280, 0},
    {36281, 36280}, {36245, 36281}, {36247, 36280}, {1656, 36244},  {1760, 36281},
    {CPreferencesPageRPTalbrookMachines::kCaption, 36280},
    {CPreferencesPageRPJobTool::kCaption, 36280},
    {CPreferencesPageRPViewColorsTooling::kCaption, 36252},
};

// A missing string gives the id in decimal, so caption 1760 without a resource shows as "1760" and
// the item can still be told apart in the tree.
CString Text(UINT id)
{
    CString text;
    if (!text.LoadString(id))
        text.Format(L"%u", id);
    return text;
}

// Calling an empty std::function throws std::bad_function_call, so a hook the program left unset
// has to be tested first.
void Run(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

// Runs on each apply, without asking whether the folder changed. The configured folder is the
// start value; a non-zero folderMode replaces it with the last used folder, provided one is known.
// With mode 1 and no last folder, the configured one still applies.
void ApplyWorkingFolder()
{
    CPreferencesRP* root = CPreferencesRP::GetInstance();
    CPreferencesRPGeneral* general = root ? root->GetGeneral() : nullptr;
    if (!general || !general->workingFolders || !general->workingFolders->applicationWorkingFolder)
        return;
    std::wstring folder = general->workingFolders->applicationWorkingFolder->GetValue();
    if (general->other && general->other->folderMode && general->other->folderMode->GetValue() != 0 &&
        !general->workingFolders->lastUsedFolder.empty())
        folder = general->workingFolders->lastUsedFolder;
    // A folder that is gone leaves the process where it is.
    if (!folder.empty())
        (void)::chdir(hvn::win::ToFsPath(folder).c_str());
}

// The platform colours are the machine's: its picture is made again.
void UpdateActiveMachine()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    // dynamic_cast turns null into null, so having no active machine and having one of another
    // class both end here without an update.
    if (auto* machine = dynamic_cast<MachineLayer::MachineBase*>(
            MachineLayer::GetActiveMachine(application ? application->GetDatabase() : nullptr)))
        machine->UpdateIfNeeded(true);
}

void ApplyRenderer(const PreferencesApplyHooks& hooks)
{
    if (!PreferenceChapterChanged(L"Visualisation/Renderer"))
        return;
    // The renderer is made again before the test below, so rendererInUse answers for the new one
    // and not for the one being replaced.
    Run(hooks.recreateRenderer);
    constexpr int32_t kDirect3D7Hardware = 7;
    // An unset rendererInUse skips the check, while an unset rendererUsable counts as "cannot run
    // here". With back-end 7 in use and no rendererUsable hook, the message is shown.
    if (hooks.rendererInUse && hooks.rendererInUse() == kDirect3D7Hardware &&
        !(hooks.rendererUsable && hooks.rendererUsable(kDirect3D7Hardware)))
        AfxMessageBox(36080, MB_OK);
}

// Runs on each apply with the stored choices, changed or not. The writer reports whether it
// altered the registry, and that result alone decides whether the shell is told.
void ApplyAssociations(const PreferencesApplyHooks& hooks)
{
    CPreferencesRP* root = CPreferencesRP::GetInstance();
    CPreferencesRPGeneral* general = root ? root->GetGeneral() : nullptr;
    if (!general || !general->fileAssociations)
        return;
    const auto set = [&hooks](const wchar_t* extension, bool associate) {
        return hooks.setAssociation ? hooks.setAssociation(extension, associate)
                                    : SetDocumentAssociation(extension, associate);
    };
    CPreferencesRPFileAssociations& associations = *general->fileAssociations;
    bool changed = false;
    // The |= matters: it evaluates its right side even when changed is already true. With || the
    // first changed extension would keep the later ones from being written.
    changed |= set(L".stl", associations.AssociateStl().GetValue());
    changed |= set(L".cvx", associations.AssociateCvx().GetValue());
    changed |= set(L".HvnAMX", associations.AssociateHvnamx().GetValue());
    if (changed)
        SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

} // namespace

// The object is made on the first call, so start-up code in another source file can fill it
// without depending on the order of static initialisation. Callers share this one instance and may
// change it through the reference.
PreferencesApplyHooks& PreferencesHooks()
{
    static PreferencesApplyHooks hooks;
    return hooks;
}

void RedrawViewsNow()
{
    if (PreferencesHooks().redrawAllViews)
        PreferencesHooks().redrawAllViews();
    else
        CorvanCore::RedrawAllViews();
}

// OnResetPage and OnResetAll are virtual, and a call through these entries still reaches an
// override in a derived dialog.
BEGIN_MESSAGE_MAP(CDlgPreferencesRP, CDlgPreferences)
ON_WM_GETMINMAXINFO()
ON_BN_CLICKED(CDlgPreferencesRP::kResetPage, OnResetPage)
ON_BN_CLICKED(CDlgPreferencesRP::kResetAll, OnResetAll)
ON_BN_CLICKED(CDlgPreferencesRP::kHelp, OnHelpButton)
END_MESSAGE_MAP()

CDlgPreferencesRP::CDlgPreferencesRP(CWnd* parent) : CDlgPreferences(Text(36268).GetString(), parent)
{
    m_singleExpand = true;
    m_expandOnInsert = false;
    // Wide enough for a chapter's name at the second level ("Measurement quality") beside the
    // scroll bar.
    m_treeWidth = 210;
}

// Makes a new page on each call and leaves it to the caller, which here passes it to AddPage.
// Captions 36278, 1468, 36279 and 36259 have a case but no entry in kPages. The kCaption constants
// must differ from the literal ids, or the switch does not compile.
IPreferencesPage* MakePreferencePage(UINT caption)
{
    switch (caption) {
    case 36275:
        return new CPreferencesPageRPUnitSize;
    case 36265:
        return new CPreferencesPageRPSnapping;
    case 36251:
        return new CPreferencesPageRPVisualisation;
    case 37444:
        return new CPreferencesPageRPViewColorsSTL;
    case 36256:
        return new CPreferencesPageRPViewColorsHoldrex;
    case 36258:
        return new CPreferencesPageRPViewColorsOther;
    case 37458:
        return new CPreferencesPageRPViewColorsKyvern;
    case 36260:
        return new CPreferencesPageRPRenderer;
    case 36245:
        return new CPreferencesPageRPWorkingFolders;
    case 36247:
        return new CPreferencesPageFileAssociations;
    case 1656:
        return new CPreferencesPageRPQuality;
    case 1760:
        return new CPreferencesPageRPAdvancedToleranceWorkingFolder;
    case 36278:
        return new CPreferencesPageRPViewColorsReset;
    case 1468:
        return new CPreferencesPageRPRulers;
    case 36279:
        return new CPreferencesPageRPWireframe;
    case 36259:
        return new CPreferencesPageRPLighting;
    case CPreferencesPageRPTalbrookMachines::kCaption:
        return new CPreferencesPageRPTalbrookMachines;
    case CPreferencesPageRPJobTool::kCaption:
        return new CPreferencesPageRPJobTool;
    case CPreferencesPageRPViewColorsTooling::kCaption:
        return new CPreferencesPageRPViewColorsTooling;
    default:
        return nullptr;
    }
}

void CDlgPreferencesRP::AddApplicationPages()
{
    const PreferencesApplyHooks& hooks = PreferencesHooks();
    for (const PageEntry& entry : kPages) {
        // The hook is asked first, so the program can also replace a page that MakePreferencePage
        // knows. A null answer falls through to the built-in pages and then to the folder page.
        IPreferencesPage* page = hooks.makePage ? hooks.makePage(entry.caption) : nullptr;
        if (!page)
            page = MakePreferencePage(entry.caption);
        if (!page) {
            // A folder: its page names the chapters under it.
            auto* folder = new CPreferencesPageRPEmpty;
            std::vector<CString> chapters;
            // For 36252, which has no case of its own, this collects the names of the five entries
            // that have it as parent. An entry without children, such as 41432 when no hook
            // supplies its page, gets an empty list.
            for (const PageEntry& child : kPages)
                if (child.parent == entry.caption)
                    chapters.push_back(Text(child.caption));
            folder->SetChapters(chapters);
            page = folder;
        }
        const CString caption = Text(entry.caption);
        // Kept in a local variable because AddPage receives a raw pointer into it. A root item
        // passes null instead of an empty text. The link to the parent is made by its loaded text,
        // not by its id.
        const CString parent = entry.parent ? Text(entry.parent) : CString();
        AddPage(caption.GetString(), page, caption.GetString(), entry.parent ? parent.GetString() : nullptr);
    }
}

namespace {

// What changed is pushed once: the snapshot moves on, so a later apply in the same dialog
// (reset, then OK) pushes only what changed after it.
void ApplyAndRetakeSnapshot()
{
    // Applying has to come first: with the snapshot already renewed, the comparisons would find no
    // difference and nothing would be pushed.
    ApplyPreferencesToApplication();
    if (CPreferencesRP* root = CPreferencesRP::GetInstance())
        root->TakeMonitorSnapshot();
}

} // namespace

BOOL CDlgPreferencesRP::OnInitDialog()
{
    // The tree's pictures (closed and open branch, page, selected page): branches, which
    // are pages without controls, show that they hold pages.
    ToolbarImages::LoadPngImageList(m_images, kTreeImages, 16, 16, 1);
    const BOOL result = CDlgPreferences::OnInitDialog();
    // The baseline for later comparisons. Taken after the base class has set the dialog up, so
    // whatever that stores does not count as the user's change.
    if (CPreferencesRP* root = CPreferencesRP::GetInstance())
        root->TakeMonitorSnapshot();
    return result;
}

CGridItem* CDlgPreferencesRP::_InitControlsCreate()
{
    // The base goes first, since the lines below relabel and resize its OK and Cancel buttons. The
    // new buttons get their final places in _InitControlsAdd.
    CGridItem* main = CDlgPreferences::_InitControlsCreate();
    m_ok.SetWindowText(Text(33852));
    m_cancel.SetWindowText(Text(33853));
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    m_resetPage.Create(Text(36273), style, CRect(0, 0, 170, 22), this, kResetPage);
    m_resetAll.Create(Text(40602), style, CRect(0, 0, 170, 22), this, kResetAll);
    m_help.Create(Text(36453), style, CRect(0, 0, 60, 22), this, kHelp);
    // A control made with Create starts with the system font and does not take over the dialog's,
    // so it is handed on here.
    for (CButton* button : {&m_resetPage, &m_resetAll, &m_help})
        button->SetFont(GetFont(), FALSE);
    for (CButton* button : {&m_ok, &m_cancel})
        button->SetWindowPos(nullptr, 0, 0, 60, 22, SWP_NOMOVE | SWP_NOZORDER);
    return main;
}

// Adds two rows of height 30 at the bottom, with the buttons in fixed columns and one stretching
// column between them. In the second row the fixed widths add up to 5 + 170 + 3 * 65 + 10 = 380,
// and the rest of the dialog's width goes to the stretching column.
void CDlgPreferencesRP::_InitControlsAdd(CGridItem*)
{
    const CSize none(0, 0);
    CSize margin = none;
    CGridItem* first = m_layout.GetRoot()->AddSibling(true, 30, 0.0f, margin, nullptr);
    m_layout.AddColumn(first, 5, 0.0f, none);
    m_layout.AddColumn(first, 170, 0.0f, none)->AddControl(m_resetAll.GetSafeHwnd(), kFill);
    m_layout.AddColumn(first, 0, 100.0f, none);
    margin = none;
    CGridItem* second = m_layout.GetRoot()->AddSibling(true, 30, 0.0f, margin, nullptr);
    m_layout.AddColumn(second, 5, 0.0f, none);
    m_layout.AddColumn(second, 170, 0.0f, none)->AddControl(m_resetPage.GetSafeHwnd(), kFill);
    m_layout.AddColumn(second, 0, 100.0f, none);
    for (CButton* button : {&m_ok, &m_cancel, &m_help})
        m_layout.AddColumn(second, 65, 0.0f, none)->AddControl(button->GetSafeHwnd(), kFill);
    m_layout.AddColumn(second, 10, 0.0f, none);
}

// Sets just the smallest size the user can drag to; the other fields keep what Windows filled in.
// The width of 682 leaves room for the 380 of fixed columns in the lower button row.
void CDlgPreferencesRP::OnGetMinMaxInfo(MINMAXINFO* info)
{
    if (info) {
        info->ptMinTrackSize.x = 682;
        info->ptMinTrackSize.y = 480;
    }
}

// kHelpContext comes to 131072 + 36268 = 167340. The constructor loads the title from the same
// 36268, so a new title id has to be changed in both places.
void CDlgPreferencesRP::OnHelpButton()
{
    // The guide answers for the dialog as a whole: its title's id names it.
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(kHelpContext, HH_HELP_CONTEXT);
}

void CDlgPreferencesRP::OnOK()
{
    // The page is remembered and what was stored applied even when the page refuses.
    CDlgPreferences::OnOK();
    // The page is remembered by its visible text, the form in which ShowPreferencesDialog takes
    // its start page. The tree is read after the base's OnOK, so its window must still exist then.
    if (CPreferencesRP* root = CPreferencesRP::GetInstance())
        if (CPreferencesRPGeneral* general = root->GetGeneral(); general && general->other)
            if (HTREEITEM item = m_tree.GetSelectedItem())
                general->other->preferencesPageLastOpened->SetValue(m_tree.GetItemText(item).GetString());
    // The snapshot is left alone here: RefreshMeasurementsIfChanged runs after the dialog has
    // closed and needs the old baseline.
    ApplyPreferencesToApplication();
}

// The defaults reach the program at once, without waiting for OK. The apply step runs even when no
// page is active.
void CDlgPreferencesRP::OnResetPage()
{
    if (AfxMessageBox(37321, MB_YESNO) != IDYES)
        return;
    if (IPreferencesPage* page = _GetActivePage()) {
        page->ResetToDefaults();
        page->Activate();
    }
    ApplyAndRetakeSnapshot();
}

void CDlgPreferencesRP::OnResetAll()
{
    if (AfxMessageBox(40603, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    for (const CPreferencesPageInfo* record : m_pages) {
        if (!record->m_page)
            continue;
        record->m_page->ResetToDefaults();
        // Only pages whose window exists are activated again to show their defaults; the others
        // have no controls to refresh yet.
        if (record->m_page->GetPageSafeHwnd())
            record->m_page->Activate();
    }
    // Tool dialogs are closed before the Dialog_Settings chapter is reset, so none of them stays
    // open over values that change underneath it.
    Run(PreferencesHooks().closeToolDialogs);
    if (CPreferencesRP* root = CPreferencesRP::GetInstance()) {
        for (const wchar_t* path : {L"Dialog_Settings", L"Import"})
            if (CPreferencesChapterRP* chapter = PreferenceChapter(path))
                chapter->ResetToDefaults();
        root->ReloadSharedPreferenceSet();
    }
    // Shown once more because the chapters and the shared set were reset after the loop. It also
    // makes the selected page the last one activated.
    if (IPreferencesPage* page = _GetActivePage())
        page->Activate();
    ApplyAndRetakeSnapshot();
}

INT_PTR ShowPreferencesDialog(const wchar_t* startPage)
{
    CWinApp* app = AfxGetApp();
    CDlgPreferencesRP dialog(app ? app->m_pMainWnd : nullptr);
    dialog.AddApplicationPages();
    dialog.SetStartPage(startPage);
    const INT_PTR result = dialog.DoModal();
    if (result == IDOK) {
        // Reached after OK alone; the program was already brought up to date inside OnOK, so the
        // views are redrawn with the new values.
        RedrawViewsNow();
        RefreshMeasurementsIfChanged();
    }
    return result;
}

void RefreshMeasurementsIfChanged()
{
    for (const wchar_t* tag : {L"xyz_distances", L"text_aligned", L"show_label", L"show_advanced_tolerance_type"})
        if (PreferenceChanged(L"Measurements", tag)) {
            // Returning at the first difference keeps this to one refresh, even when all four tags
            // have changed.
            Run(PreferencesHooks().refreshMeasurementDisplay);
            return;
        }
}

// The working folder and the file associations are applied on each call; the other steps run when
// their value or chapter differs from the snapshot. Calling it twice without a new snapshot
// therefore runs those hooks twice.
void ApplyPreferencesToApplication()
{
    const PreferencesApplyHooks& hooks = PreferencesHooks();
    ApplyWorkingFolder();
    if (PreferenceChanged(L"General/Other", L"boolean_type")) {
        // Whatever value was picked, 1 is stored and passed on: a change from 1 to 0 ends as 1
        // again.
        if (auto* type = PreferenceSimple<int32_t>(L"General/Other", L"boolean_type"))
            type->SetValue(1);
        if (hooks.setBooleanVersion)
            hooks.setBooleanVersion(1);
    }
    if (PreferenceChapterChanged(L"Visualisation/Colors"))
        Run(hooks.coloursChanged);
    if (PreferenceChanged(L"Visualisation/General", L"enable_smooth_shading"))
        Run(hooks.shadingChanged);
    ApplyRenderer(hooks);
    if (PreferenceChapterChanged(L"CAD_Operations/Plane_Selection"))
        Run(hooks.planeSelectionChanged);
    if (PreferenceChapterChanged(L"Pricora/TuningParameters"))
        Run(hooks.toolingChanged);
    if (PreferenceChanged(L"CorvanLite/Preferences_Kyvern", L"color_kyvern_platform1") ||
        PreferenceChanged(L"CorvanLite/Preferences_Kyvern", L"color_kyvern_platform2")) {
        // Unlike the hooks started through Run, this one has a fallback: when it is unset, the
        // active machine is updated directly.
        if (hooks.machineColoursChanged)
            hooks.machineColoursChanged();
        else
            UpdateActiveMachine();
    }
    if (PreferenceChanged(L"CorvanLite/Preferences_Kyvern", L"color_sq_glossy") ||
        PreferenceChanged(L"CorvanLite/Preferences_Kyvern", L"color_sq_matte"))
        Run(hooks.modelColoursChanged);
    ApplyAssociations(hooks);
    // The tolerance profiles folder is stored with the working folders, so the test on the
    // Measurements chapter would miss it and it is asked for separately.
    if (PreferenceChapterChanged(L"Measurements") ||
        PreferenceChanged(L"General/Working_Folders", L"advanced_tolerance_profiles_folder"))
        Run(hooks.measurementsChanged);
}
