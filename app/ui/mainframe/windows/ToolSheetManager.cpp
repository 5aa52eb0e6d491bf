#include "ui/mainframe/windows/ToolSheetManager.h"

#include <algorithm>
#include <array>
#include <map>

#include "document/commands/CommandReasons.h"
#include "model/scene/database/SectionData.h"
#include "ui/controlkit/docking/CDialogBarEx.h"
#include "ui/controlkit/docking/CDockBarEx.h"
#include "ui/controlkit/docking/CDragTabCtrl.h"
#include "ui/controlkit/docking/GroupedDockPage.h"
#include "ui/controlkit/dialogs/CDropContainer.h"
#include "ui/guiframework/FrameRelays.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CMenu.h"
#include "platform/win/controls/Menu.h"
#include "platform/mfc/CWinApp.h"
#include "base/system/CHtmlHelpWrapper.h"
#include "platform/win/files/AppProfile.h"
#include "platform/win/shell/HtmlHelp.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiManaged.h"
#include "ui/guiframework/MGuiManagedWnd.h"
#include "ui/guiframework/MGuiRegistrar.h"
#include "ui/mainframe/MainFrameHooks.h"
#include "ui/mainframe/windows/MeasurementModes.h"
#include "ui/mouse/MouseManager.h"
#include "ui/view/CorvanView.h"

namespace {

// The product definition's language values whose help has no context topics.
constexpr int32_t kGerman = 3, kJapanese = 6;

struct Sheet {
    const wchar_t* name;
    UINT command; // 0: none
};

// By kind; the support parameters' names are compared after the surface list's.
constexpr Sheet kSheets[CToolSheetManager::KindCount] = {
    {L"View.Toolsheet.View.View", 38274},
    {L"View.Toolsheet.View.Section", 38278},
    {L"View.Toolsheet.View.MultiSection", 38299},
    {L"View.Toolsheet.View.Support", 38276},
    {L"View.Toolsheet.View.Holdrex", 38300},
    {L"View.Toolsheet.View.Grid", 38277},
    {L"View.Toolsheet.View.Slices", 38263},
    {L"View.Toolsheet.Fix.Auto", 38283},
    {L"View.Toolsheet.Fix.Basic", 38279},
    {L"View.Toolsheet.Fix.Hole", 38281},
    {L"View.Toolsheet.Fix.Triangle", 38280},
    {L"View.Toolsheet.Fix.Shells", 38272},
    {L"View.Toolsheet.Fix.Overlaps", 38273},
    {L"View.Toolsheet.Fix.Point", 38282},
    {L"View.Toolsheet.Part.List", 38284},
    {L"View.Toolsheet.Part.Info", 38297},
    {L"View.Toolsheet.Part.FixInfo", 38298},
    {L"View.Toolsheet.Part.ORDRIXInfo", 38306},
    {L"View.Toolsheet.Measure.AllInOne", 38261},
    {L"View.Toolsheet.Part.QuenlyPartTags", 38305},
    {L"View.Toolsheet.Measure.Distance", 38285},
    {L"View.Toolsheet.Measure.Radius", 38286},
    {L"View.Toolsheet.Measure.Angle", 38287},
    {L"View.Toolsheet.Measure.Info", 38288},
    {L"View.Toolsheet.Measure.Real", 38308},
    {L"View.Toolsheet.Measure.Report", 38275},
    {L"View.Toolsheet.Measure.Annotation", 38301},
    {L"View.Toolsheet.Annotation.Textures", 38270},
    {L"View.Toolsheet.Annotation.Drawing", 38267},
    {L"View.Toolsheet.Annotation.Attachments", 38269},
    {L"Holdrex.View.Toolsheet.Fixtures", 0},
    {L"Holdrex.View.Toolsheet.Beams", 0},
    {L"Holdrex.View.Toolsheet.Baseplates", 0},
    {L"Support.View.Toolsheet.SurfaceInfo", 38302},
    {L"Support.View.Toolsheet.SurfaceList", 38291},
    {L"Tooling.View.Toolsheets.PartingPlanes", 38294},
    {L"Tooling.View.Toolsheets.Features", 38295},
    {L"Tooling.View.Toolsheets.Draft", 38296},
    {L"View.Toolsheet.MultiPlatform", 38271},
    {L"View.Toolsheet.Part.Assemblies", 38307},
    {L"View.Toolsheet.Company.Logo", 38309},
};

// Kinds 1 to 14.
constexpr Sheet kSupportSheets[] = {
    {L"Support.View.Toolsheet.SupportParameters.Type", 38417},
    {L"Support.View.Toolsheet.SupportParameters.Block", 38405},
    {L"Support.View.Toolsheet.SupportParameters.Line", 38407},
    {L"Support.View.Toolsheet.SupportParameters.LineSpecial", 38408},
    {L"Support.View.Toolsheet.SupportParameters.Point", 38409},
    {L"Support.View.Toolsheet.SupportParameters.Web", 38411},
    {L"Support.View.Toolsheet.SupportParameters.Contour", 38413},
    {L"Support.View.Toolsheet.SupportParameters.Gusset", 38415},
    {L"Support.View.Toolsheet.SupportParameters.Combi", 38416},
    {L"Support.View.Toolsheet.SupportParameters.Common", 38406},
    {L"Support.View.Toolsheet.SupportParameters.Advanced", 41506},
    {L"Support.View.Toolsheet.SupportParameters.Cones", 38418},
    {L"Support.View.Toolsheet.SupportParameters.PostProcessing", 38419},
    {L"Support.View.Toolsheet.SupportParameters.Volume", 38414},
};

std::array<CToolSheetManager::PageFactory, CToolSheetManager::KindCount>& Factories()
{
    static std::array<CToolSheetManager::PageFactory, CToolSheetManager::KindCount> factories;
    return factories;
}

std::array<CToolSheetManager::PageRefusal, CToolSheetManager::KindCount>& Refusals()
{
    static std::array<CToolSheetManager::PageRefusal, CToolSheetManager::KindCount> refusals;
    return refusals;
}

// The sentence that refuses the page a command toggles; empty when nothing refuses it.
std::wstring RefusalOfCommand(UINT command);

ISupportParameterPages* g_supportPages = nullptr;
// The help file a dialog set stays alive for the application's pointer.
std::wstring g_helpFile;

int32_t SupportKindOfName(const std::wstring& name)
{
    for (size_t i = 0; i < std::size(kSupportSheets); ++i)
        if (name == kSupportSheets[i].name)
            return int32_t(i) + 1;
    return 0;
}

int32_t SupportKindOfCommand(UINT command)
{
    for (size_t i = 0; i < std::size(kSupportSheets); ++i)
        if (command == kSupportSheets[i].command)
            return int32_t(i) + 1;
    return 0;
}

// The language library's menu that labels every command of the program, whichever edition
// registers it.
constexpr UINT kCommandLabels = 1601;

// The fixture pages have no sheet command of their own: their tabs read as the commands that
// show them.
constexpr Sheet kLabelledByPageCommand[] = {
    {L"Holdrex.View.Toolsheet.Fixtures", 33534},
    {L"Holdrex.View.Toolsheet.Beams", 5173},
    {L"Holdrex.View.Toolsheet.Baseplates", 161},
};

// The label of the command of a sheet name; empty when the name has no command.
std::wstring SheetCommandLabel(const std::wstring& name)
{
    UINT command = 0;
    for (const Sheet& sheet : kSheets)
        if (name == sheet.name)
            command = sheet.command;
    for (const Sheet& sheet : kLabelledByPageCommand)
        if (command == 0 && name == sheet.name)
            command = sheet.command;
    return command == 0 ? std::wstring() : CToolSheetManager::GetCommandLabel(command);
}

CorvanCore::DataSet* ActiveDataSet(CFrameWnd* frame)
{
    auto* view = frame ? dynamic_cast<CCorvanView*>(frame->GetActiveView()) : nullptr;
    return view ? view->GetDataSet() : nullptr;
}

constexpr UINT kCaptionButtonImages = 1071;
constexpr UINT kGradientStatic = 5284;
constexpr UINT kDropContainerIcon = 1253;
constexpr UINT kProhibitedCursor = 664;
constexpr UINT kDragCursor = 658;

} // namespace

CToolSheetManager::CToolSheetManager(CFrameWnd* frame) : m_frame(frame)
{
    m_boxes.reserve(10);
    m_registered.reserve(20);
    mp_this = this;
    // The kit's pictures and cursors come from the program's resources.
    CDialogBarEx::SetImageList(kCaptionButtonImages);
    CDockToolPage::SetGradientStatic(kGradientStatic);
    CDropContainer::SetDropIcon(kDropContainerIcon);
    CDragTabCtrl::SetCursorProhibited(kProhibitedCursor);
    CDragTabCtrl::SetCursorDrag(kDragCursor);
}

CToolSheetManager::~CToolSheetManager()
{
    DestroyToolPages(true);
    if (mp_this == this)
        mp_this = nullptr;
}

void CToolSheetManager::UpdateMinMaxStates()
{
    for (CDockToolBox* box : m_boxes)
        box->CalculateMinMaxState();
}

void CToolSheetManager::RegisterPageFactory(Kind kind, PageFactory factory)
{
    if (kind >= 0 && kind < KindCount)
        Factories()[kind] = std::move(factory);
}

void CToolSheetManager::RegisterPageRefusal(Kind kind, PageRefusal refusal)
{
    if (kind >= 0 && kind < KindCount)
        Refusals()[kind] = std::move(refusal);
}

void CToolSheetManager::SetSupportParameterPages(ISupportParameterPages* pages)
{
    g_supportPages = pages;
}

std::wstring CToolSheetManager::GetCommandLabel(UINT command)
{
    CMenu menu;
    if (command == 0 || !menu.LoadMenu(kCommandLabels))
        return {};
    wchar_t text[256] = {};
    GetMenuStringW(menu.GetSafeHmenu(), command, text, 256, MF_BYCOMMAND);
    menu.DestroyMenu();
    std::wstring label = text;
    std::erase(label, L'&');
    return label;
}

const wchar_t* CToolSheetManager::GetSheetName(Kind kind)
{
    return kind >= 0 && kind < KindCount ? kSheets[kind].name : L"";
}

std::wstring CToolSheetManager::GetSheetNameOfPage(const CDockToolPage* page) const
{
    for (int kind = 0; page && kind < KindCount; ++kind)
        if (m_pages[kind] == page)
            return kSheets[kind].name;
    return {};
}

void CToolSheetManager::RegisterPage(CDockToolPage* page)
{
    if (!page)
        return;
    m_registered.push_back(page);
    if (page->GetTitle().IsEmpty())
        if (const std::wstring title = GetPageTitle(page->GetCaption()); !title.empty())
            page->SetTitle(title.c_str());
}

std::wstring CToolSheetManager::GetPageTitle(const std::wstring& name)
{
    MGuiController* controller = MGuiManagement::GetController();
    const std::wstring title = controller ? controller->GetCommandCaption(name) : std::wstring();
    // An edition that registers no command for the sheet would leave the tab showing the
    // sheet's internal name.
    return title.empty() ? SheetCommandLabel(name) : title;
}

std::wstring CToolSheetManager::GetSheetCaption(const std::wstring& name, UINT command)
{
    MGuiController* controller = MGuiManagement::GetController();
    std::wstring caption = controller ? controller->GetCommandCaption(name) : std::wstring();
    if (caption.empty())
        caption = GetCommandLabel(command);
    return caption.empty() ? name : caption;
}

CDockToolBox* CToolSheetManager::GetFreeToolBox()
{
    for (CDockToolBox* box : m_boxes)
        if (box->GetNumberOfPages(false) == 0)
            return box;
    return CreateToolBox(std::wstring(), 0);
}

void CToolSheetManager::RefreshToolBox(CDockToolBox* box)
{
    if (!box || !m_frame)
        return;
    m_frame->ShowControlBar(box, FALSE, FALSE);
    box->Resize(box->GetHeight(), false);
    if (box->GetTabCount() > 0)
        m_frame->ShowControlBar(box, TRUE, FALSE);
}

void CToolSheetManager::MovePageToToolBox(CDockToolPage* page, CDockToolBox* target)
{
    if (!page || !target || page->GetParentToolBox() == target)
        return;
    CDockToolBox* old = page->GetParentToolBox();
    if (old) {
        old->RemovePage(page, false, false);
        RefreshToolBox(old);
    }
    target->InsertPage(target->GetCurSel() < 0 ? 0 : target->GetCurSel(), page, false);
    RefreshToolBox(target);
    target->Activate(page);
    if (target->IsFloating()) {
        CRect r;
        target->GetWindowRect(&r);
        if (r.right <= 0)
            if (CFrameWnd* floating = target->GetDockingFrame())
                floating->SetWindowPos(nullptr, r.left - r.right + CDockToolPage::kDefMinWidth, r.top, 0, 0,
                                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

bool CToolSheetManager::SetHelpFile(const std::wstring& path)
{
    CWinApp* app = AfxGetApp();
    if (!app || (app->m_pszHelpFilePath && path == app->m_pszHelpFilePath))
        return false;
    g_helpFile = path;
    app->m_pszHelpFilePath = g_helpFile.c_str();
    // The help wrapper reads the application's profile record.
    hvn::win::AppProfile::Instance().helpFilePath = path;
    return true;
}

int CToolSheetManager::ShowContextHelp(const HELPINFO* info)
{
    const int32_t language = MainFrameHooks::FrameHost().GetProduct().languageCode;
    if (language == kGerman || language == kJapanese) {
        CWinApp* app = AfxGetApp();
        HtmlHelpW(nullptr, app ? app->m_pszHelpFilePath : nullptr, HH_DISPLAY_TOPIC, 0);
        return TRUE;
    }
    return CHtmlHelpWrapper::Instance().ShowHelp(info);
}

bool CToolSheetManager::FrameAllowsTearOff() const
{
    const auto* managed = dynamic_cast<const MGuiManagedWnd*>(m_frame);
    return managed ? managed->AllowsTearOff() : true;
}

void CToolSheetManager::ApplyTabDragSetting()
{
    const bool drag = FrameAllowsTearOff();
    CDialogBarEx::SetAllowDragging(drag);
    for (CDockToolBox* box : m_boxes) {
        box->GetTabControl().AllowDragging(drag);
        box->OnChangeMinMaxState();
        box->Resize(box->GetHeight(), true);
        box->OnChangeMinMaxState();
        if (CDockToolPage* page = box->GetActivePage(); page && !box->IsMinimized())
            page->InitGradientFill(true);
    }
    if (const auto* managed = dynamic_cast<const MGuiManagedWnd*>(m_frame))
        if (MGuiToolbarHost* host = managed->GetToolbarHost())
            host->SetTearOffAllowed(drag);
}

void CToolSheetManager::RestoreToolPages()
{
    if (g_supportPages)
        g_supportPages->RestoreVisibility();
    for (CDockToolBox* box : m_boxes) {
        HideEmptyBox(box);
        if (box->GetTabCount() == 0)
            continue;
        // A box whose page follows its box's size comes back as tall as it was left; the
        // height stored is its chosen page's, which the record chooses again. Layouts of
        // older versions store none.
        const int stored = box->GetStoredHeight();
        box->Resize(stored > 0 && box->IsAutoResizable() ? stored : box->GetHeight(), true);
    }
    const auto standing = [](CDockToolBox* box) {
        return box->GetTabCount() > 0 && box->IsDocked() && box->IsVisible() && !box->IsMinimized() &&
               !box->IsPushpined() && box->GetDockBarEx() &&
               box->GetDockBarEx()->_CalculateBottomPosition(box) >= 0;
    };
    // Never sized (a fresh home): such a box takes the room the other boxes of its column
    // leave, and a third of the column at least, so that the part list does not start as a
    // strip of a few rows beside an open box.
    bool changed = false;
    for (CDockToolBox* box : m_boxes) {
        if (!standing(box) || box->GetStoredHeight() > 0 || !box->IsAutoResizable())
            continue;
        CDockBarEx* column = box->GetDockBarEx();
        const int limit = column->_GetSizeMax();
        const int first = std::max(box->GetHeight() + limit - column->_CalculateBottomPosition(box), limit / 3);
        if (first != box->GetHeight()) {
            box->Resize(first, true);
            changed = true;
        }
    }
    // A column fuller than its side makes room as for a box opened in it: the boxes whose
    // pages scroll give up height from the bottom up; none folds.
    for (CDockToolBox* box : m_boxes)
        if (standing(box)) {
            CDockBarEx* column = box->GetDockBarEx();
            if (column->_CalculateBottomPosition(box) > column->_GetSizeMax()) {
                column->ShrinkScrollingBars(box, nullptr);
                changed = true;
            }
        }
    if (changed && m_frame && m_frame->m_hWnd)
        m_frame->RecalcLayout();
}

CDockToolPage* CToolSheetManager::CreateToolPageByName(const std::wstring& name, bool lookUpOnly)
{
    for (int kind = 0; kind < KindCount; ++kind) {
        if (kind == PartingPlanes)
            if (const int32_t support = SupportKindOfName(name))
                return g_supportPages ? g_supportPages->GetPage(support, true) : nullptr;
        if (name != kSheets[kind].name)
            continue;
        CDockToolPage*& page = m_pages[kind];
        if (page || lookUpOnly)
            return page;
        if (const PageFactory& make = Factories()[size_t(kind)])
            page = make();
        return page;
    }
    return nullptr;
}

CDockToolPage* CToolSheetManager::GetToolPageByCommand(UINT command) const
{
    if (command == 0)
        return nullptr;
    for (int kind = 0; kind < KindCount; ++kind)
        if (kSheets[kind].command == command)
            return m_pages[kind];
    if (const int32_t support = SupportKindOfCommand(command))
        return g_supportPages ? g_supportPages->GetPage(support, false) : nullptr;
    return nullptr;
}

CDockToolBox* CToolSheetManager::CreateToolBox(const std::wstring& title, UINT id)
{
    CDialogBarEx::SetAllowDragging(FrameAllowsTearOff());
    auto box = std::make_unique<CDockToolBox>(title);
    const UINT made = id ? id : CDockToolBox::GenerateFreeId(m_frame);
    if (!m_frame || !made || !box->Create(m_frame, kBoxTemplate, kBoxStyle, made))
        return nullptr;
    box->EnableDocking(CBRS_ALIGN_ANY);
    box->SetDrawGripper(false);
    DockInTheColumn(box.get());
    m_frame->ShowControlBar(box.get(), FALSE, FALSE);
    if (id == 0)
        m_madeInMode[box.get()] = GetCurrentMode();
    m_boxes.push_back(box.release());
    return m_boxes.back();
}

bool CToolSheetManager::BelongsToMode(const CDockToolBox* box, const std::wstring& mode) const
{
    const auto found = m_madeInMode.find(box);
    return found == m_madeInMode.end() || found->second == mode;
}

void CToolSheetManager::OpenBoxesFoldedForClosedOnes()
{
    // The boxes a stacked box folded to fit were open before it came: once it has gone, they
    // open again, unless the person folded or closed them meanwhile.
    for (auto it = m_foldedFor.begin(); it != m_foldedFor.end();) {
        if (it->first->m_hWnd && it->first->IsWindowVisible()) {
            ++it;
            continue;
        }
        for (CDockToolBox* folded : it->second)
            if (folded->m_hWnd && folded->IsWindowVisible() && folded->IsMinimized() && folded->IsDocked())
                folded->SetMinimized(false);
        it = m_foldedFor.erase(it);
    }
}

bool CToolSheetManager::LeavesTheViewTooNarrow(CDockToolBox* box) const
{
    CRect client, own;
    m_frame->GetClientRect(&client);
    box->GetWindowRect(&own);
    LONG room = client.Width();
    for (UINT side : {UINT(AFX_IDW_DOCKBAR_LEFT), UINT(AFX_IDW_DOCKBAR_RIGHT)})
        if (CControlBar* bar = m_frame->GetControlBar(side); bar && bar->m_hWnd && bar->IsWindowVisible()) {
            CRect r;
            bar->GetWindowRect(&r);
            room -= r.Width();
        }
    // Its pages come after it is docked: it will be about as wide as the others.
    LONG width = std::max<LONG>(own.Width(), kMinimumBoxWidth);
    for (CDockToolBox* other : m_boxes)
        if (other != box && other->m_hWnd && other->IsWindowVisible() && !other->IsFloating()) {
            CRect r;
            other->GetWindowRect(&r);
            width = std::max<LONG>(width, r.Width());
        }
    return room - width < kMinimumViewWidth;
}

void CToolSheetManager::DockInTheColumn(CDockToolBox* box)
{
    // A box made while the program runs joins a right column that has room below the boxes
    // shown there: docked as a column of its own, every such box would take a column's width
    // from the view, and a few of them leave the view a strip. Without such room it opens a
    // column, as a box stacked past the window's bottom could not be reached. A layout's
    // dock state places its boxes afterwards.
    constexpr LONG kRoom = 200; // the layouts' box height
    CControlBar* right = m_frame->GetControlBar(AFX_IDW_DOCKBAR_RIGHT);
    CRect column;
    std::map<LONG, CRect> columns; // by their left edge: the boxes' extent
    if (right && right->m_hWnd) {
        CRect bar;
        right->GetWindowRect(&bar);
        for (CDockToolBox* other : m_boxes) {
            if (!other->m_hWnd || other->GetDockBar() != right || !other->IsWindowVisible())
                continue;
            CRect r;
            other->GetWindowRect(&r);
            auto [at, made] = columns.emplace(r.left, r);
            if (!made && r.bottom > at->second.bottom)
                at->second = r;
        }
        for (const auto& [left, lowest] : columns)
            if (bar.bottom - lowest.bottom >= kRoom && (column.IsRectEmpty() || lowest.bottom < column.top))
                column = CRect(lowest.left, lowest.bottom, lowest.right, lowest.bottom + 1);
    }
    if (column.IsRectEmpty() && !columns.empty() && LeavesTheViewTooNarrow(box)) {
        // A column of its own would leave the view narrower than a person can work in: the
        // box stacks below the shortest column instead, and when it opens the column folds
        // its other boxes from the bottom up to their tab strips to make room for it.
        auto shortest = columns.begin();
        for (auto it = columns.begin(); it != columns.end(); ++it)
            if (it->second.bottom < shortest->second.bottom)
                shortest = it;
        const CRect& lowest = shortest->second;
        column = CRect(lowest.left, lowest.bottom, lowest.right, lowest.bottom + 1);
    }
    m_frame->DockControlBar(box, AFX_IDW_DOCKBAR_RIGHT, column.IsRectEmpty() ? nullptr : &column);
}

CDockToolBox* CToolSheetManager::FindToolBoxByTitle(const std::wstring& title) const
{
    // Untitled boxes are many (a mode's layout may leave its boxes untitled, a box made for
    // a page move has none): none of them is the box of a title.
    if (title.empty())
        return nullptr;
    for (CDockToolBox* box : m_boxes) {
        CString text;
        box->GetWindowText(text);
        if (title == text.GetString())
            return box;
    }
    return nullptr;
}

bool CToolSheetManager::SendPartListCommand(UINT command) const
{
    CDockToolPage* page = m_pages[PartList];
    if (!page || !page->m_hWnd)
        return false;
    page->SendMessage(WM_COMMAND, WPARAM(command), 0);
    return true;
}

namespace {

// The measuring pages and the mouse modes they start: the distance page the plain and the
// special distance, the all-in-one page those and its inner radius and angle pages' (0: none).
struct MeasuringPage {
    CToolSheetManager::Kind kind;
    int modes[4];
};
constexpr MeasuringPage kMeasuringPages[] = {
    {CToolSheetManager::MeasureAllInOne, {33, 36, 35, 31}}, {CToolSheetManager::MeasureDistance, {33, 36}},
    {CToolSheetManager::MeasureAngle, {31}},                {CToolSheetManager::MeasureRadius, {35}},
    {CToolSheetManager::MeasureInfo, {34}},                 {CToolSheetManager::MeasureAnnotation, {32}},
};

} // namespace

bool CToolSheetManager::IsShown(const CDockToolPage* page) const
{
    const CDockToolBox* box = page ? page->GetParentToolBox() : nullptr;
    return box && box->IsVisible() && box->IsPageVisible(page) == 1;
}

bool CToolSheetManager::IsInSight(const CDockToolPage* page) const
{
    // A tab behind another one, a selected tab whose window its box left hidden, or a page
    // its column has scrolled wholly away is out of sight: its command brings it forward
    // instead of taking its tab away.
    if (!IsShown(page) || page->GetParentToolBox()->GetActivePage() != page || !page->m_hWnd ||
        (page->GetStyle() & WS_VISIBLE) == 0)
        return false;
    const CDockToolBox* box = page->GetParentToolBox();
    const CDockBarEx* column = box->IsFloating() ? nullptr : box->GetDockBarEx();
    if (!column || !column->IsScrolling())
        return true;
    RECT side{}, own{}, both{};
    ::GetClientRect(column->m_hWnd, &side);
    ::MapWindowPoints(column->m_hWnd, nullptr, reinterpret_cast<POINT*>(&side), 2);
    ::GetWindowRect(page->m_hWnd, &own);
    return ::IntersectRect(&both, &side, &own) != FALSE;
}

void CToolSheetManager::EndModesOfHiddenMeasuringPages()
{
    MMouseManager* mouse = MMouseManager::GetInstance();
    const int mode = mouse ? mouse->GetActiveModeIndex() : -1;
    std::vector<const CDockToolPage*> shown;
    bool shownRunsIt = false, hiddenRanIt = false;
    for (const MeasuringPage& measuring : kMeasuringPages) {
        const CDockToolPage* page = m_pages[measuring.kind];
        if (!page)
            continue;
        const bool runs =
            mode > 0 && std::find(std::begin(measuring.modes), std::end(measuring.modes), mode) != std::end(measuring.modes);
        if (IsShown(page)) {
            shown.push_back(page);
            shownRunsIt = shownRunsIt || runs;
        } else if (std::find(m_measuringShown.begin(), m_measuringShown.end(), page) != m_measuringShown.end()) {
            hiddenRanIt = hiddenRanIt || runs;
        }
    }
    m_measuringShown = std::move(shown);
    // Left running, the mode would go on taking the view's clicks for a page nobody sees.
    if (hiddenRanIt && !shownRunsIt)
        ToolPages::EndMeasurementMode();
}

void CToolSheetManager::HideEmptyBox(CDockToolBox* box)
{
    if (box->GetTabCount() == 0 && m_frame)
        m_frame->ShowControlBar(box, FALSE, FALSE);
}

void CToolSheetManager::ShowToolPage(CDockToolPage* page)
{
    SetToolPageVisible(true, page, true);
}

void CToolSheetManager::HideToolPage(CDockToolPage* page)
{
    SetToolPageVisible(false, page, false);
}

void CToolSheetManager::SetToolPageVisible(bool show, CDockToolPage* page, bool activate)
{
    SetToolPageShownInBox(page, show, activate, m_frame);
    if (!show)
        OpenBoxesFoldedForClosedOnes();
    // Shown now, it counts as seen even when its box closes before the next idle look.
    if (show && IsShown(page) &&
        std::any_of(std::begin(kMeasuringPages), std::end(kMeasuringPages),
                    [&](const MeasuringPage& measuring) { return m_pages[measuring.kind] == page; }) &&
        std::find(m_measuringShown.begin(), m_measuringShown.end(), page) == m_measuringShown.end())
        m_measuringShown.push_back(page);
}

namespace {

// A page the person asked for by name or by its own command must be reachable: a docked
// box left minimised shows only its caption, so it opens.
void OpenMinimisedBoxOf(CDockToolPage* page)
{
    CDockToolBox* box = page ? page->GetParentToolBox() : nullptr;
    if (box && box->IsMinimized() && box->IsDocked())
        box->SetMinimized(false);
}

} // namespace

void CToolSheetManager::ActivateToolPageByName(const std::wstring& name)
{
    CDockToolPage* page = CreateToolPageByName(name, true);
    if (!page)
        return;
    if (IsShown(page)) {
        if (page->GetParentToolBox()->GetActivePage() != page)
            page->GetParentToolBox()->Activate(page);
    } else {
        ShowToolPage(page);
    }
    OpenMinimisedBoxOf(page);
}

void CToolSheetManager::SetToolBoxesActive(bool active)
{
    for (CDockToolBox* box : m_boxes) {
        box->ActivateWindow(active);
        if (active)
            if (CWnd* top = box->GetTopLevelParent())
                top->SetActiveWindow();
        if (box->m_hWnd)
            box->SendMessage(WM_NCPAINT, 1, 0);
    }
}

void CToolSheetManager::RemoveAllToolPages()
{
    if (CDialogBarEx* last = CDialogBarEx::GetLastActiveBar()) {
        last->ActivateWindow(false);
        CDialogBarEx::SetLastActiveBar(nullptr);
    }
    for (CDockToolBox* box : m_boxes) {
        box->RemoveAllPages(true);
        if (m_frame)
            m_frame->ShowControlBar(box, FALSE, FALSE);
    }
    DestroyToolPages(false);
}

void CToolSheetManager::DestroyToolPages(bool destroyBoxes)
{
    m_measuringShown.clear();
    if (g_supportPages)
        g_supportPages->ReleasePages();
    ClearGroupedDockActivePages();
    // Boxes that go are emptied first: deleting a box's shown page would otherwise
    // activate the next one, and a page made active fills itself (the part information
    // page counts a large part's inverted normals) only to be deleted at once.
    if (destroyBoxes)
        for (CDockToolBox* box : m_boxes)
            box->RemoveAllPages(false);
    // Deleting a page takes it out of its box; pages made before this manager are not ours.
    std::vector<CDockToolPage*> pages;
    pages.swap(m_registered);
    for (CDockToolPage* page : pages)
        delete page;
    if (destroyBoxes) {
        std::vector<CDockToolBox*> boxes;
        boxes.swap(m_boxes);
        m_madeInMode.clear();
        m_foldedFor.clear();
        for (CDockToolBox* box : boxes) {
            if (box->m_hWnd)
                box->DestroyWindow();
            delete box;
        }
    }
    std::fill(std::begin(m_pages), std::end(m_pages), nullptr);
}

void CToolSheetManager::PopulateToolBox(const std::vector<bool>& visible, CDockToolBox* box,
                                        const std::vector<std::wstring>& names, int activeIndex)
{
    if (!box)
        return;
    // A page the module does not offer is no tab of its box; one that is offered but cannot
    // be used yet keeps its tab, and its command says why it is greyed.
    for (const std::wstring& name : names)
        if (CDockToolPage* page = CreateToolPageByName(name, false); page && page->IsToolpageOffered())
            box->AddPage(page);
    for (size_t i = 0; i < visible.size() && i < names.size(); ++i)
        if (CDockToolPage* page = CreateToolPageByName(names[i], true); page && !visible[i])
            box->HidePage(page);
    box->Activate(activeIndex);
}

namespace {

// The sheet kind whose page a command toggles and that has a maker (KindCount: none).
int MadeKindOfCommand(UINT command)
{
    for (int kind = 0; kind < CToolSheetManager::KindCount; ++kind)
        if (command != 0 && kSheets[kind].command == command && Factories()[size_t(kind)])
            return kind;
    return CToolSheetManager::KindCount;
}

std::wstring RefusalOfCommand(UINT command)
{
    for (int kind = 0; kind < CToolSheetManager::KindCount; ++kind)
        if (command != 0 && kSheets[kind].command == command && Refusals()[size_t(kind)])
            return Refusals()[size_t(kind)]();
    return {};
}

} // namespace

void CToolSheetManager::ToggleToolPageCommand(UINT command)
{
    if (!RefusalOfCommand(command).empty())
        return;
    CDockToolPage* page = GetToolPageByCommand(command);
    if (!page) {
        // A page no layout holds is made at its first command, in a box of its name (as a tool
        // sheet places its pages).
        const int kind = MadeKindOfCommand(command);
        if (kind == KindCount)
            return;
        page = CreateToolPageByName(kSheets[kind].name, false);
        const std::wstring title = GetSheetCaption(kSheets[kind].name, kSheets[kind].command);
        CDockToolBox* box = FindToolBoxByTitle(title);
        if (!box)
            box = CreateToolBox(title, 0);
        if (!page || !box)
            return;
        ShowToolPage(page);
        MovePageToToolBox(page, box);
        // A box stacked in a full column is opened there: the column's other boxes give up
        // height from the bottom up (their pages scroll) until it fits in the window.
        m_frame->RecalcLayout();
        if (box->IsDocked())
            if (CDockBarEx* column = box->GetDockBarEx()) {
                std::vector<CDockToolBox*> open;
                for (CDockToolBox* other : m_boxes)
                    if (other != box && other->m_hWnd && other->IsWindowVisible() && !other->IsMinimized())
                        open.push_back(other);
                column->MaximizeDialogBar(box);
                std::erase_if(open, [](CDockToolBox* other) { return !other->IsMinimized(); });
                if (!open.empty())
                    m_foldedFor[box] = std::move(open);
            }
        return;
    }
    if (IsInSight(page)) {
        HideToolPage(page);
        return;
    }
    ShowToolPage(page);
    OpenMinimisedBoxOf(page);
    // The section and the multi-section sheets exclude each other.
    CorvanCore::DataSet* set = ActiveDataSet(m_frame);
    CorvanCore::SectionData* sections = set ? CorvanCore::GetOrCreateSectionData(*set) : nullptr;
    if (command == kSheets[Section].command) {
        if (sections)
            sections->ActiveSection = -1;
        HideToolPage(m_pages[MultiSection]);
    } else if (command == kSheets[MultiSection].command) {
        if (sections) {
            for (CorvanCore::SectionParameters& section : sections->sections)
                section.Enable = false;
            sections->ActiveSection = -1;
        }
        HideToolPage(m_pages[Section]);
    }
}

void CToolSheetManager::ToggleSupportParameterPageCommand(UINT command)
{
    CDockToolPage* page = GetToolPageByCommand(command);
    const bool shown = IsInSight(page);
    if (shown)
        HideToolPage(page);
    else
        ShowToolPage(page);
    if (page && g_supportPages)
        g_supportPages->SetVisible(SupportKindOfCommand(command), !shown);
}

void CToolSheetManager::UpdateToolPageCommand(CCmdUI* ui) const
{
    if (!ui)
        return;
    if (const std::wstring refused = RefusalOfCommand(ui->m_nID); !refused.empty()) {
        GreyCommandTelling(*ui, refused);
        return;
    }
    const CDockToolPage* page = GetToolPageByCommand(ui->m_nID);
    if (!page && MadeKindOfCommand(ui->m_nID) != KindCount) {
        // Made by the command itself.
        ui->Enable(TRUE);
        ui->SetCheck(0);
        return;
    }
    if (page && !page->IsToolpageOffered()) {
        GreyCommand(*ui, L"its tool page is not offered in this module");
        return;
    }
    if (!page || !page->m_hWnd) {
        GreyCommand(*ui, L"its tool page is not made");
        return;
    }
    if (!page->IsToolpageAvailable()) {
        GreyCommand(*ui, L"its tool page cannot be used now");
        return;
    }
    ui->Enable(TRUE);
    ui->SetCheck(IsInSight(page) ? 1 : 0);
}

void CToolSheetManager::RefreshToolPagesForUnits()
{
    for (CDockToolPage* page : m_pages)
        if (auto* listener = dynamic_cast<IUnitsListener*>(page); listener && page->m_hWnd)
            listener->OnUnitsChanged();
}
