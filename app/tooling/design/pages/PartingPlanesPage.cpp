#include "tooling/design/pages/PartingPlanesPage.h"

#include <cmath>
#include <iterator>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "document/StatusMessages.h"
#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/surfaces/MtlPartingBorder.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "model/operations/undo/UndoableAction.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"
#include "tooling/design/modes/ToolingPlaneModes.h"
#include "tooling/design/render/ToolingModeRenderer.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/tooling/ToolingPageHelpers.h"
#include "tooling/model/ToolingGlobal.h"
#include "model/scene/core/Application.h"

namespace ToolingDesign {

namespace {
CToolPageMouldPartingPlanes* g_page = nullptr;
constexpr UINT kFillTypeNames = 34318; // the eleven fill types in their order
constexpr UINT kBorderDisplayNames = 34300; // three
constexpr UINT kSurfaceDisplayNames = 34303; // three
constexpr int kToolingModule = 2, kQuotationModule = 6;

// Which cell of which strip each picture button shows, and in split or join mode (-1: the
// same). Buttons with a symbol or a tip show the picture alone, the others beside their
// caption; the menu buttons' drop arrow stands after it.
struct Picture {
    int id;
    UINT strip;
    int cx, cell, modeCell;
    UINT layout; // 1 picture alone, 2 picture before the caption, 3 after it
};
using Page = CToolPageMouldPartingPlanes;
constexpr Picture kPictures[] = {
    {Page::IDC_FIRST, Page::kStrip16, 16, 0, -1, 1},
    {Page::IDC_PREVIOUS, Page::kStrip16, 16, 1, -1, 1},
    {Page::IDC_NEXT, Page::kStrip16, 16, 2, -1, 1},
    {Page::IDC_LAST, Page::kStrip16, 16, 3, -1, 1},
    {Page::IDC_PROPERTIES, Page::kStrip20, 20, 4, -1, 2},
    {Page::IDC_SURFACE_PICK, Page::kStrip16, 16, 7, -1, 2},
    {Page::IDC_PLANES_MENU, Page::kStrip16, 16, 6, -1, 3},
    {Page::IDC_DISPLAY_MENU, Page::kStrip16, 16, 6, -1, 3},
    {Page::IDC_HEIGHTS_MENU, Page::kStrip16, 16, 6, -1, 3},
    {Page::IDC_START_BACK, Page::kStrip16, 16, 4, -1, 1},
    {Page::IDC_END_BACK, Page::kStrip16, 16, 4, -1, 1},
    {Page::IDC_START_ON, Page::kStrip16, 16, 5, -1, 1},
    {Page::IDC_END_ON, Page::kStrip16, 16, 5, -1, 1},
    {Page::IDC_LINE_START, Page::kStrip20, 20, 0, 2, 2},
    {Page::IDC_LINE_END, Page::kStrip20, 20, 1, 3, 2},
    {Page::IDC_LINE_BOTH, Page::kStrip40, 40, 0, 1, 1},
    {Page::IDC_REVERSE, Page::kStrip40, 40, 2, -1, 1},
    {Page::IDC_WHOLE_CONTOUR, Page::kStrip40, 40, 3, -1, 1},
    {Page::IDC_SINGLE_POINT, Page::kStrip40, 40, 4, -1, 1},
    {Page::IDC_SPLIT_MODE, Page::kStrip40, 40, 5, 6, 1},
    {Page::IDC_SPLIT, Page::kStrip40, 40, 7, -1, 1},
    {Page::IDC_JOIN_MODE, Page::kStrip40, 40, 8, 9, 1},
    {Page::IDC_JOIN, Page::kStrip40, 40, 10, -1, 1},
    {Page::IDC_POINT_PICK, Page::kStrip20, 20, 5, -1, 2},
};
static_assert(std::size(kPictures) == 24);
constexpr COLORREF kSeeThrough = RGB(255, 0, 255);

// Which mode's pictures the buttons last showed; the idle pass brings them in step.
bool g_splitPictures = false, g_joinPictures = false;

size_t PictureIndex(int id)
{
    for (size_t i = 0; i < std::size(kPictures); ++i)
        if (kPictures[i].id == id)
            return i;
    return std::size(kPictures);
}
} // namespace

BEGIN_MESSAGE_MAP(CToolPageMouldPartingPlanes, CDockToolPage)
ON_COMMAND_RANGE(CToolPageMouldPartingPlanes::IDC_NEXT, CToolPageMouldPartingPlanes::IDC_NEXT, OnStep)
ON_COMMAND_RANGE(CToolPageMouldPartingPlanes::IDC_FIRST, CToolPageMouldPartingPlanes::IDC_PREVIOUS, OnStep)
ON_COMMAND_RANGE(CToolPageMouldPartingPlanes::IDC_LAST, CToolPageMouldPartingPlanes::IDC_LAST, OnStep)
ON_CBN_SELCHANGE(CToolPageMouldPartingPlanes::IDC_FILL_TYPE, OnFillType)
ON_CBN_SELCHANGE(CToolPageMouldPartingPlanes::IDC_SURFACE_DISPLAY, OnSurfaceDisplay)
ON_CBN_SELCHANGE(CToolPageMouldPartingPlanes::IDC_BORDER_DISPLAY, OnBorderDisplay)
ON_COMMAND_RANGE(CToolPageMouldPartingPlanes::IDC_DISPLAY_MENU, CToolPageMouldPartingPlanes::IDC_DISPLAY_MENU, OnMenuButton)
ON_COMMAND_RANGE(CToolPageMouldPartingPlanes::IDC_HEIGHTS_MENU, CToolPageMouldPartingPlanes::IDC_HEIGHTS_MENU, OnMenuButton)
ON_COMMAND_RANGE(CToolPageMouldPartingPlanes::IDC_PLANES_MENU, CToolPageMouldPartingPlanes::IDC_PLANES_MENU, OnMenuButton)
ON_BN_CLICKED(CToolPageMouldPartingPlanes::IDC_PROPERTIES, OnProperties)
ON_BN_CLICKED(CToolPageMouldPartingPlanes::IDC_SURFACE_PICK, OnSurfacePick)
ON_COMMAND_RANGE(CToolPageMouldPartingPlanes::IDC_LINE_END, CToolPageMouldPartingPlanes::IDC_LINE_BOTH, OnLineMode)
ON_BN_CLICKED(CToolPageMouldPartingPlanes::IDC_POINT_PICK, OnPointPick)
ON_BN_CLICKED(CToolPageMouldPartingPlanes::IDC_POINT_HOLD, OnPointHold)
ON_BN_CLICKED(CToolPageMouldPartingPlanes::IDC_SPLIT_MODE, OnSplitMode)
ON_BN_CLICKED(CToolPageMouldPartingPlanes::IDC_SPLIT, OnSplit)
ON_BN_CLICKED(CToolPageMouldPartingPlanes::IDC_JOIN_MODE, OnJoinMode)
ON_BN_CLICKED(CToolPageMouldPartingPlanes::IDC_JOIN, OnJoin)
ON_COMMAND_RANGE(CToolPageMouldPartingPlanes::IDC_START_BACK, CToolPageMouldPartingPlanes::IDC_END_BACK, OnRangeStep)
ON_COMMAND_RANGE(CToolPageMouldPartingPlanes::IDC_START_ON, CToolPageMouldPartingPlanes::IDC_END_ON, OnRangeStep)
ON_COMMAND_RANGE(CToolPageMouldPartingPlanes::IDC_REVERSE, CToolPageMouldPartingPlanes::IDC_REVERSE, OnRangeShape)
ON_COMMAND_RANGE(CToolPageMouldPartingPlanes::IDC_WHOLE_CONTOUR, CToolPageMouldPartingPlanes::IDC_WHOLE_CONTOUR,
                 OnRangeShape)
ON_COMMAND_RANGE(CToolPageMouldPartingPlanes::IDC_SINGLE_POINT, CToolPageMouldPartingPlanes::IDC_SINGLE_POINT,
                 OnRangeShape)
ON_CONTROL_RANGE(EN_SETFOCUS, CToolPageMouldPartingPlanes::IDC_START_HEIGHT, CToolPageMouldPartingPlanes::IDC_RANGE_HEIGHT,
                 OnEditFocus)
ON_CONTROL_RANGE(EN_SETFOCUS, CToolPageMouldPartingPlanes::IDC_NUMBER, CToolPageMouldPartingPlanes::IDC_NUMBER, OnEditFocus)
ON_CONTROL_RANGE(EN_SETFOCUS, CToolPageMouldPartingPlanes::IDC_PICK_TOLERANCE,
                 CToolPageMouldPartingPlanes::IDC_PICK_TOLERANCE, OnEditFocus)
ON_CONTROL_RANGE(EN_CHANGE, CToolPageMouldPartingPlanes::IDC_START_HEIGHT, CToolPageMouldPartingPlanes::IDC_RANGE_HEIGHT,
                 OnEditChange)
ON_CONTROL_RANGE(EN_KILLFOCUS, CToolPageMouldPartingPlanes::IDC_START_HEIGHT,
                 CToolPageMouldPartingPlanes::IDC_RANGE_HEIGHT, OnEditKillFocus)
ON_CONTROL_RANGE(EN_KILLFOCUS, CToolPageMouldPartingPlanes::IDC_PICK_TOLERANCE,
                 CToolPageMouldPartingPlanes::IDC_PICK_TOLERANCE, OnEditKillFocus)
ON_COMMAND_RANGE(33298, 33303, OnPageCommand)
ON_COMMAND_RANGE(33305, 33308, OnPageCommand)
ON_COMMAND_RANGE(33325, 33327, OnPageCommand)
ON_COMMAND_RANGE(33349, 33349, OnPageCommand)
ON_COMMAND_RANGE(33385, 33385, OnPageCommand)
ON_COMMAND_RANGE(33399, 33400, OnPageCommand)
ON_COMMAND_RANGE(33404, 33405, OnPageCommand)
ON_COMMAND_RANGE(33410, 33411, OnPageCommand)
ON_COMMAND_RANGE(33413, 33420, OnPageCommand)
ON_COMMAND_RANGE(33463, 33463, OnPageCommand)
ON_COMMAND_RANGE(33465, 33465, OnPageCommand)
ON_COMMAND_RANGE(33627, 33628, OnPageCommand)
ON_COMMAND_RANGE(33640, 33640, OnPageCommand)
ON_COMMAND_RANGE(33871, 33871, OnPageCommand)
ON_COMMAND_RANGE(33874, 33874, OnPageCommand)
ON_COMMAND_RANGE(38194, 38195, OnPageCommand)
ON_COMMAND_RANGE(38197, 38197, OnPageCommand)
ON_COMMAND_RANGE(49120, 49120, OnPageCommand)
END_MESSAGE_MAP()

CToolPageMouldPartingPlanes::CToolPageMouldPartingPlanes() : CDockToolPage(L"Tooling.View.Toolsheets.PartingPlanes", IDD)
{
    m_height = 430;
    g_page = this;
    // Each change of the tooling data is one undoable step of its kind.
    m_state.snapshot = [](int32_t kind) {
        CorvanCore::UndoableActionScope action(kind);
        // A change of the surfaces follows; choosing another one changes none.
        if (kind != PartingPlanesState::kSelectKind)
            ToolingModeRenderer::NoteToolingDataChanged();
    };
}

CToolPageMouldPartingPlanes::~CToolPageMouldPartingPlanes()
{
    if (g_page == this)
        g_page = nullptr;
}

CToolPageMouldPartingPlanes* CToolPageMouldPartingPlanes::Instance() { return g_page; }

BOOL CToolPageMouldPartingPlanes::OnInitDialog()
{
    CDockToolPage::OnInitDialog();
    const auto fill = [this](int id, UINT first, int count) {
        CComboBox& combo = Combo(id);
        if (!combo.SubclassDlgItem(id, this))
            return;
        combo.ResetContent();
        for (int i = 0; i < count; ++i) {
            CString text;
            text.LoadString(first + UINT(i));
            combo.AddString(text);
        }
    };
    fill(IDC_FILL_TYPE, kFillTypeNames, 11);
    fill(IDC_BORDER_DISPLAY, kBorderDisplayNames, 3);
    fill(IDC_SURFACE_DISPLAY, kSurfaceDisplayNames, 3);
    for (int id : {IDC_START_HEIGHT, IDC_END_HEIGHT, IDC_RANGE_HEIGHT}) {
        HeightEdit(id).SubclassDlgItem(id, this);
        HeightEdit(id).SetMode(MEdit::eDecimal | MEdit::eSigned);
    }
    if (m_toleranceEdit.SubclassDlgItem(IDC_PICK_TOLERANCE, this)) {
        m_toleranceEdit.SetMode(MEdit::eDecimal);
        m_toleranceEdit.SetValue(m_pickTolerance, 4);
    }
    // Pictures from the language library's strips; the buttons keep their captions as text.
    for (size_t i = 0; i < std::size(kPictures); ++i) {
        const Picture& picture = kPictures[i];
        MButtonBitmap& button = m_pictures[i];
        if (!button.SubclassDlgItem(picture.id, this))
            continue;
        button.ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // The disabled look is derived from the picture.
        button.INIT(picture.strip, picture.cx, kSeeThrough, picture.cell, picture.layout);
    }
    g_splitPictures = g_joinPictures = false;
    if (m_tips.Create(this)) {
        // Both ends in turn has a picture alone too, so it has its tip as well.
        for (int id : {IDC_FIRST, IDC_PREVIOUS, IDC_NEXT, IDC_LAST, IDC_PROPERTIES, IDC_SURFACE_PICK, IDC_PLANES_MENU,
                       IDC_REVERSE, IDC_WHOLE_CONTOUR, IDC_SINGLE_POINT, IDC_SPLIT_MODE, IDC_SPLIT, IDC_JOIN_MODE, IDC_JOIN,
                       IDC_LINE_BOTH})
            if (CWnd* button = GetDlgItem(id))
                m_tips.AddTool(button, UINT(id));
        m_tips.Activate(TRUE);
    }
    ShowValues();
    return TRUE;
}

MButtonBitmap* CToolPageMouldPartingPlanes::PictureButton(int id)
{
    const size_t i = PictureIndex(id);
    return i < kPictureButtons && m_pictures[i].m_hWnd ? &m_pictures[i] : nullptr;
}

void CToolPageMouldPartingPlanes::ShowModePictures()
{
    for (size_t i = 0; i < std::size(kPictures); ++i) {
        const Picture& picture = kPictures[i];
        if (picture.modeCell < 0 || !m_pictures[i].m_hWnd)
            continue;
        const bool join = picture.id == IDC_JOIN_MODE;
        const bool inMode = join ? g_joinPictures : g_splitPictures;
        m_pictures[i].SelectBitmap(inMode ? picture.modeCell : picture.cell, -1);
    }
}

void CToolPageMouldPartingPlanes::OnUpdateCmdUI()
{
    if (m_splitMode != g_splitPictures || m_joinMode != g_joinPictures) {
        g_splitPictures = m_splitMode;
        g_joinPictures = m_joinMode;
        ShowModePictures();
    }
    if (m_hWnd && m_state.IsAttached())
        SetDlgItemText(IDC_COUNT, m_state.CountText().c_str());
}

BOOL CToolPageMouldPartingPlanes::PreTranslateMessage(MSG* msg)
{
    if (m_tips.m_hWnd)
        m_tips.RelayEvent(msg);
    return CDockToolPage::PreTranslateMessage(msg);
}

CComboBox& CToolPageMouldPartingPlanes::Combo(int id)
{
    return id == IDC_FILL_TYPE ? m_fillType : id == IDC_BORDER_DISPLAY ? m_borderDisplay : m_surfaceDisplay;
}

bool CToolPageMouldPartingPlanes::IsToolpageOffered() const
{
    const CorvanCore::Application* application = CorvanCore::Application::Instance();
    const int32_t module = application ? application->GetActiveModule() : 0;
    return module == kToolingModule || module == kQuotationModule;
}

bool CToolPageMouldPartingPlanes::Available()
{
    const CorvanCore::Application* application = CorvanCore::Application::Instance();
    const int32_t module = application ? application->GetActiveModule() : 0;
    if (module == kQuotationModule)
        return true;
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
    return module == kToolingModule && tooling && (tooling->GetMode() == 1 || tooling->GetMode() == 2);
}

void CToolPageMouldPartingPlanes::AttachField(M2dField* field)
{
    if (!field)
        return;
    JoinDocument();
    m_state.Attach(field);
    ShowValues();
    Redraw();
}

// A notifier that went away took this page's entry with it (the page no longer listens to
// it) and is never touched again.
void CToolPageMouldPartingPlanes::JoinDocument()
{
    MNotifier* current = CorvanCore::GetDocumentNotifier();
    if (m_notifier != current)
        LeaveDocument();
    if (current && !IsListeningTo(current))
        current->AddListener(this);
    m_notifier = current;
    SetEnabled(true);
}

void CToolPageMouldPartingPlanes::LeaveDocument()
{
    if (m_notifier && IsListeningTo(m_notifier))
        m_notifier->RemoveListener(this);
    m_notifier = nullptr;
}

void CToolPageMouldPartingPlanes::OnNotify(INotification*)
{
    if (!m_state.IsAttached())
        return;
    if (!m_state.FieldStillHeld()) {
        DetachField();
        return;
    }
    m_state.DocumentChanged();
    ShowValues();
}

void CToolPageMouldPartingPlanes::DetachField()
{
    LeaveDocument();
    // A window left open on the field goes with it: the page is usable again.
    m_state.pendingPick = m_state.pendingHeight = 0;
    if (m_hWnd)
        EnableWindow(TRUE);
    m_state.Detach();
    ShowValues();
}

void CToolPageMouldPartingPlanes::ShowValues()
{
    if (!m_hWnd)
        return;
    const bool attached = m_state.IsAttached();
    SetDlgItemText(IDC_COUNT, attached ? m_state.CountText().c_str() : L"");
    SetDlgItemInt(IDC_NUMBER, UINT(m_state.CurrentNumber()), FALSE);
    const auto select = [this](int id, int32_t index) {
        if (Combo(id).m_hWnd)
            Combo(id).SetCurSel(index);
    };
    select(IDC_FILL_TYPE, m_state.Current() ? m_state.FillTypeIndex() : -1);
    select(IDC_BORDER_DISPLAY, m_state.BorderDisplay());
    select(IDC_SURFACE_DISPLAY, m_state.SurfaceDisplay());
    ShowHeights();
    const bool surfaces = attached && m_state.Count() > 0;
    for (int id : {IDC_FIRST, IDC_PREVIOUS, IDC_NEXT, IDC_LAST, IDC_NUMBER, IDC_FILL_TYPE, IDC_PROPERTIES, IDC_SURFACE_PICK,
                   IDC_POINT_PICK, IDC_POINT_HOLD})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(surfaces);
    // Range ends are points of a parting line: a surface whose sides are not joined has none.
    const bool line = surfaces && m_state.Current() && m_state.Current()->joined;
    if (!line)
        m_splitMode = m_joinMode = false;
    for (int id : {IDC_LINE_START, IDC_LINE_END, IDC_LINE_BOTH})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(line && !m_joinMode);
    const std::pair<int, bool> cuts[] = {{IDC_SPLIT_MODE, line},
                                         {IDC_JOIN_MODE, line},
                                         {IDC_SPLIT, line && m_splitMode},
                                         {IDC_JOIN, line && m_joinMode}};
    for (const auto& [id, enabled] : cuts)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enabled);
    // Join mode keeps the range at its start; split mode picks its two ends itself.
    for (int id : {IDC_START_BACK, IDC_START_ON, IDC_END_BACK, IDC_END_ON})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(line && !m_joinMode);
    for (int id : {IDC_REVERSE, IDC_WHOLE_CONTOUR, IDC_SINGLE_POINT})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(line && !m_joinMode && !m_splitMode);
    for (int id : {IDC_START_HEIGHT, IDC_END_HEIGHT, IDC_RANGE_HEIGHT})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(line);
    for (int id : {IDC_BORDER_DISPLAY, IDC_SURFACE_DISPLAY})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(attached);
}

void CToolPageMouldPartingPlanes::ShowHeights()
{
    // What is shown here is no typing of the user's.
    m_showing = true;
    const PartingPlanesState::RangeHeights heights = m_state.Heights();
    const int ids[3] = {IDC_START_HEIGHT, IDC_END_HEIGHT, IDC_RANGE_HEIGHT};
    const auto show = [this](int id, int32_t height) {
        // Millimetres in the user's unit, with four decimals and the user's separator.
        const double shown = MUserUnit::GetInstance().ConvertFromMmToUI(height / StdBase::MInternalUnits::Get());
        if (HeightEdit(id).m_hWnd) {
            HeightEdit(id).SetValue(shown, 4);
            return;
        }
        CString value;
        value.Format(L"%.4f", shown);
        SetDlgItemText(id, value);
    };
    if (!heights.joined) {
        for (int id : ids)
            SetDlgItemText(id, kNoHeights);
    } else if (!heights.shown) {
        for (int id : ids)
            SetDlgItemText(id, L"");
    } else {
        show(IDC_START_HEIGHT, heights.start);
        show(IDC_END_HEIGHT, heights.end);
        if (heights.flat) {
            show(IDC_RANGE_HEIGHT, heights.start);
        } else {
            CString mixed;
            mixed.LoadString(kMixedHeights);
            SetDlgItemText(IDC_RANGE_HEIGHT, mixed);
        }
    }
    m_showing = false;
}

void CToolPageMouldPartingPlanes::Redraw()
{
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->UpdateAllViews(nullptr);
}

void CToolPageMouldPartingPlanes::ShowSurfaceStatus()
{
    const MtlPartingSurface* surface = m_state.Current();
    if (!surface)
        return;
    const int32_t units = int32_t(StdBase::MInternalUnits::Get());
    const int gap = units ? surface->gap / units : 0;
    if (surface->width > 0)
        SetStatusMessage(kStatusWithWidth, m_state.CurrentNumber(), int(surface->width / units), gap);
    else
        SetStatusMessage(kStatusWithoutWidth, m_state.CurrentNumber(), gap);
}

void CToolPageMouldPartingPlanes::OnStep(UINT id)
{
    using Step = PartingPlanesState::Step;
    const Step step = id == IDC_FIRST      ? Step::First
                      : id == IDC_PREVIOUS ? Step::Previous
                      : id == IDC_NEXT     ? Step::Next
                                           : Step::Last;
    const bool changed = m_state.Go(step);
    ShowSurfaceStatus();
    if (changed) {
        ShowValues();
        Redraw();
    }
}

// Enter in the number edit selects that surface; in a height edit it applies the height.
void CToolPageMouldPartingPlanes::OnOK()
{
    CWnd* focus = GetFocus();
    const int id = focus ? focus->GetDlgCtrlID() : 0;
    if (id == IDC_PICK_TOLERANCE) {
        ReadPickTolerance();
        return;
    }
    if (!m_state.IsAttached())
        return;
    if (id == IDC_START_HEIGHT || id == IDC_END_HEIGHT || id == IDC_RANGE_HEIGHT) {
        m_editChanged = false;
        ApplyTypedHeight(id);
        return;
    }
    if (id != IDC_NUMBER)
        return;
    BOOL read = FALSE;
    const UINT number = GetDlgItemInt(IDC_NUMBER, &read, FALSE);
    m_state.SelectNumber(read ? int32_t(number) : 0);
    ShowValues();
    Redraw();
    ShowSurfaceStatus();
}

void CToolPageMouldPartingPlanes::ApplyTypedHeight(int id)
{
    double typed = 0;
    if (!HeightEdit(id).m_hWnd || !HeightEdit(id).GetValue(typed)) {
        ShowHeights();
        return;
    }
    using Typed = PartingPlanesState::Typed;
    const Typed which = id == IDC_START_HEIGHT ? Typed::Start : id == IDC_END_HEIGHT ? Typed::End : Typed::Range;
    const int32_t height = ToolingPages::LengthToInternal(MUserUnit::GetInstance().ConvertFromUIToMm(typed));
    const bool applied = m_state.SetTypedHeight(which, height);
    ShowValues();
    if (applied)
        Redraw();
}

void CToolPageMouldPartingPlanes::ReadPickTolerance()
{
    double typed = 0;
    if (m_toleranceEdit.m_hWnd && m_toleranceEdit.GetValue(typed) && typed > 0)
        m_pickTolerance = typed;
    // The edit shows the value the page keeps, in its own format.
    if (m_toleranceEdit.m_hWnd)
        m_toleranceEdit.SetValue(m_pickTolerance, 4);
}

double CToolPageMouldPartingPlanes::PickToleranceMm() const
{
    return MUserUnit::GetInstance().ConvertFromUIToMm(m_pickTolerance);
}

void CToolPageMouldPartingPlanes::OnEditFocus(UINT id)
{
    m_focusedEdit = int(id);
    m_editChanged = false;
    if (id == IDC_NUMBER) {
        ShowSurfaceStatus();
        return;
    }
    const MtlPartingSurface* current = m_state.Current();
    if ((id != IDC_START_HEIGHT && id != IDC_END_HEIGHT) || !current || !m_state.HasRange())
        return;
    const MtlPartingBorderPoint* p = id == IDC_START_HEIGHT ? current->selection.start.point : current->selection.end.point;
    const double units = StdBase::MInternalUnits::Get();
    SetStatusMessage(id == IDC_START_HEIGHT ? kStartPointStatus : kEndPointStatus, p->x / units, p->y / units,
                     p->data.height / units);
}

void CToolPageMouldPartingPlanes::OnEditChange(UINT)
{
    if (!m_showing)
        m_editChanged = true;
}

void CToolPageMouldPartingPlanes::OnEditKillFocus(UINT id)
{
    if (id == IDC_PICK_TOLERANCE)
        ReadPickTolerance();
    else if (m_editChanged && m_state.IsAttached())
        ApplyTypedHeight(int(id));
    m_focusedEdit = 0;
    m_editChanged = false;
}

void CToolPageMouldPartingPlanes::OnRangeStep(UINT id)
{
    if (m_joinMode)
        return;
    // The press takes the focus, so that a height typed but not entered is applied first.
    if (CWnd* button = GetDlgItem(int(id)))
        button->SetFocus();
    using RangeStep = PartingPlanesState::RangeStep;
    const RangeStep step = id == IDC_START_BACK ? RangeStep::StartBack
                           : id == IDC_START_ON ? RangeStep::StartForward
                           : id == IDC_END_BACK ? RangeStep::EndBack
                                                : RangeStep::EndForward;
    if (!m_state.StepRange(step))
        return;
    ShowValues();
    Redraw();
}

void CToolPageMouldPartingPlanes::OnRangeShape(UINT id)
{
    if (m_joinMode || m_splitMode)
        return;
    using RangeShape = PartingPlanesState::RangeShape;
    const RangeShape shape = id == IDC_REVERSE         ? RangeShape::Reverse
                             : id == IDC_WHOLE_CONTOUR ? RangeShape::WholeContour
                                                       : RangeShape::SinglePoint;
    if (!m_state.ShapeRange(shape))
        return;
    ShowValues();
    Redraw();
}

void CToolPageMouldPartingPlanes::OnFillType()
{
    CComboBox* combo = Combo(IDC_FILL_TYPE).m_hWnd ? &Combo(IDC_FILL_TYPE) : nullptr;
    if (!combo || !m_state.Current())
        return;
    if (OpenFillWindow(combo->GetCurSel(), false))
        return;
    CWaitCursorScope wait(*this);
    using Result = PartingPlanesState::FillResult;
    const Result result = m_state.ChooseFillType(combo->GetCurSel());
    ShowValues();
    if (result == Result::Filled)
        Redraw();
    else if (result == Result::NoWidth)
        AfxMessageBox(kNoWidth, MB_OK | MB_ICONEXCLAMATION);
    else
        SetStatusMessage(result == Result::NotHere ? kFillNotHere : kFillFailed);
}

void CToolPageMouldPartingPlanes::OnSurfaceDisplay()
{
    CComboBox* combo = Combo(IDC_SURFACE_DISPLAY).m_hWnd ? &Combo(IDC_SURFACE_DISPLAY) : nullptr;
    if (!combo)
        return;
    const int32_t before = m_state.SurfaceDisplay();
    m_state.SetSurfaceDisplay(combo->GetCurSel());
    if (before != m_state.SurfaceDisplay())
        Redraw();
}

void CToolPageMouldPartingPlanes::OnBorderDisplay()
{
    CComboBox* combo = Combo(IDC_BORDER_DISPLAY).m_hWnd ? &Combo(IDC_BORDER_DISPLAY) : nullptr;
    if (!combo)
        return;
    const int32_t before = m_state.BorderDisplay();
    m_state.SetBorderDisplay(combo->GetCurSel());
    if (before != m_state.BorderDisplay())
        Redraw();
}

// A surface is picked where both of its sides show; the same button again ends the pick.
void CToolPageMouldPartingPlanes::OnSurfacePick()
{
    if (!m_state.Current())
        return;
    if (m_state.SurfaceDisplay() != 2) {
        m_state.SetSurfaceDisplay(2);
        ShowValues();
        Redraw();
    }
    ToolingPages::ToggleInformationMode();
}

void CToolPageMouldPartingPlanes::OnLineMode(UINT id)
{
    const MtlPartingSurface* current = m_state.Current();
    CWnd* main = AfxGetMainWnd();
    auto* frame = dynamic_cast<CMainFrame*>(main);
    if (!current || !current->joined || !frame)
        return;
    ToolingPages::SetPlaneMode(*frame, LineModeFlags(id, m_splitMode));
    Redraw();
}

uint32_t CToolPageMouldPartingPlanes::LineModeFlags(UINT id, bool splitMode)
{
    if (id == IDC_LINE_START)
        return splitMode ? kSplitStartFlags : kLineStartFlags;
    if (id == IDC_LINE_END)
        return splitMode ? kSplitEndFlags : kLineEndFlags;
    return splitMode ? kSplitBothFlags : kLineBothFlags;
}

// The point under the cursor goes into the parting line; the same button again ends it.
void CToolPageMouldPartingPlanes::OnPointPick()
{
    if (m_state.Current())
        TogglePointPickMode(m_pointHold);
}

void CToolPageMouldPartingPlanes::OnPointHold()
{
    m_pointHold = IsDlgButtonChecked(IDC_POINT_HOLD) == BST_CHECKED;
    SetPointPickHold(m_pointHold);
}

} // namespace ToolingDesign
