/*
 * Fills holes in one of three ways, planar, ruled along a direction or freeform on a grid, and
 * starts the tools that mark holes and borders or bridge them. Activate loads the profile's hole
 * settings and Deactivate stores them, which the tools do before they start. The fill type governs
 * the display: ShowFillType shows the controls of that type, hides the rest and repeats the layout
 * when the columns change. Direction and grid size pass through the data exchange, while the check
 * boxes are read and written directly.
 */
#include "ui/fix/FixWizardPageHoles.h"

#include "common/MUserUnit.h"
#include "dyndialog/layout/GridLayout.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "ui/fix/MarkingTools.h"

using namespace Corvan::Fix;

namespace {

using Page = CDlgFixWizardPageHolesImpl;
constexpr UINT kPictureBitmap = 1053;
// These values serve as the index DDX_Radio gives, as the offset from kPlanar and as the holesType
// kept in the profile. They must stay 0, 1, 2 in the order of the radios.
constexpr int kFillPlanar = 0, kFillRuled = 1, kFillFreeform = 2;
// The columns of the parameter block by fill type: labels, edits, last.
constexpr long kRuledColumns[3] = {30, 50, 75};
// Both sets add up to 155 (30 + 50 + 75 and 40 + 80 + 35), so a change of fill type moves the
// borders inside the block but not its total width.
constexpr long kFreeformColumns[3] = {40, 80, 35};

} // namespace

BEGIN_MESSAGE_MAP(CDlgFixWizardPageHolesImpl::CStaticEx, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CDlgFixWizardPageHolesImpl::CStaticEx::OnPaint()
{
    CPaintDC dc(this);
    // The page colours the picture's background as for any static: where a group holds it,
    // the group draws its gradient under it and answers a hollow brush. Asking the page to
    // repaint under the picture instead invalidated the picture again (the page does not
    // clip its children), so each paint asked for the next one for ever.
    if (CWnd* parent = GetParent()) {
        const auto brush = reinterpret_cast<HBRUSH>(
            parent->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                reinterpret_cast<LPARAM>(m_hWnd)));
        if (brush && brush != static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH))) {
            CRect client;
            GetClientRect(&client);
            ::FillRect(dc.GetSafeHdc(), &client, brush);
        }
    }
    if (m_images.m_hImageList)
        m_images.Draw(&dc, m_image, CPoint(0, 0), ILD_TRANSPARENT);
}

// The ranges rely on consecutive ids: kEditX to kEditZ and kCustomDirection to kDirectionZ must
// have no gaps, since the loops count through them as well. The two check boxes are ranges of one
// id because their shared handler has the range signature.
BEGIN_MESSAGE_MAP(CDlgFixWizardPageHolesImpl, CDlgFixWizardRepairPage)
ON_WM_DESTROY()
ON_CONTROL_RANGE(BN_CLICKED, Page::kPlanar, Page::kFreeform, OnFillType)
ON_CONTROL_RANGE(BN_CLICKED, Page::kCustomDirection, Page::kDirectionZ, OnDirectionChoice)
ON_CONTROL_RANGE(EN_CHANGE, Page::kEditX, Page::kEditZ, OnDirectionTyped)
ON_CONTROL_RANGE(EN_KILLFOCUS, Page::kEditX, Page::kEditZ, OnDirectionLeft)
ON_CONTROL_RANGE(BN_CLICKED, Page::kMarkNewTriangles, Page::kMarkNewTriangles, OnStoreChecks)
ON_CONTROL_RANGE(BN_CLICKED, Page::kTreatAsOneHole, Page::kTreatAsOneHole, OnStoreChecks)
ON_BN_CLICKED(Page::kDirectionButton, OnDirectionButton)
ON_EN_CHANGE(Page::kGridSize, SendGridSizeToAutomaticPage)
ON_BN_CLICKED(Page::kMarkHoles, OnMarkHoles)
ON_BN_CLICKED(Page::kMarkBorders, OnMarkBorders)
ON_BN_CLICKED(Page::kBridge, OnBridge)
ON_BN_CLICKED(Page::kFill, FillWithSettings)
END_MESSAGE_MAP()

CDlgFixWizardPageHolesImpl::CDlgFixWizardPageHolesImpl(IFixWizard* wizard)
    : CDlgFixWizardRepairPage(wizard), DialogWithLog(this), m_gridEdit(true, true), m_gridUnit(L"{unit}")
{
    for (MEdit& e : m_directionEdits) {
        e.SetMode(MEdit::eDecimal | MEdit::eSigned);
        e.SetFailOnIncorrectNumber(true);
    }
    m_gridEdit.SetMode(MEdit::eDecimal);
}

CDlgFixWizardPageHolesImpl::~CDlgFixWizardPageHolesImpl()
{
    if (m_hWnd)
        DestroyWindow();
}

std::vector<CWnd*> CDlgFixWizardPageHolesImpl::OwnControls()
{
    // This list drives both the font setting in CreateControls and the cleanup in OnDestroy. A
    // control added to the page belongs here too, or it keeps the system font and is left out of
    // that cleanup.
    std::vector<CWnd*> all{&m_group};
    for (CWnd* w : {static_cast<CWnd*>(&m_pictures[0]), static_cast<CWnd*>(&m_pictures[1]),
                    static_cast<CWnd*>(&m_pictures[2]), static_cast<CWnd*>(&m_fillTypes[0]),
                    static_cast<CWnd*>(&m_fillTypes[1]), static_cast<CWnd*>(&m_fillTypes[2]),
                    static_cast<CWnd*>(&m_markNewTriangles), static_cast<CWnd*>(&m_treatAsOneHole)})
        all.push_back(w);
    for (CButton& b : m_directions)
        all.push_back(&b);
    for (CStatic& s : m_directionLabels)
        all.push_back(&s);
    for (MEdit& e : m_directionEdits)
        all.push_back(&e);
    for (CWnd* w : {static_cast<CWnd*>(&m_directionButton), static_cast<CWnd*>(&m_tangent),
                    static_cast<CWnd*>(&m_gridLabel), static_cast<CWnd*>(&m_gridEdit), static_cast<CWnd*>(&m_gridUnit),
                    static_cast<CWnd*>(&m_bridge), static_cast<CWnd*>(&m_markHoles),
                    static_cast<CWnd*>(&m_markBorders), static_cast<CWnd*>(&m_fill)})
        all.push_back(w);
    return all;
}

bool CDlgFixWizardPageHolesImpl::CreateControls()
{
    if (!CDlgFixWizardRepairPage::CreateControls())
        return false;
    const CRect none(0, 0, 0, 0);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD radio = child | WS_TABSTOP | BS_AUTORADIOBUTTON;
    const DWORD check = child | WS_TABSTOP | BS_AUTOCHECKBOX;
    const DWORD button = child | WS_TABSTOP | BS_OWNERDRAW;
    if (!m_group.Create(FixWizardText(36476), child | BS_GROUPBOX, none, this, kGroup))
        return false;
    // Picture i stands beside fill type i. Magenta (0xFF00FF) is the mask colour, so those pixels
    // let the background through when OnPaint draws with ILD_TRANSPARENT.
    for (int i = 0; i < 3; ++i) {
        if (!m_pictures[i].Create(L"", child, none, this, kPictures + i))
            return false;
        m_pictures[i].SetImage(i);
        m_pictures[i].m_images.Create(kPictureBitmap, 20, 0, 0xFF00FF);
    }
    const unsigned fillTexts[3] = {36545, 36516, 36583};
    // WS_GROUP on the first radio starts a group that runs, in creation order, until the next
    // control with that style. The fill types end at m_markNewTriangles and the directions at the
    // first direction label; without these borders a click in one set could clear the choice in
    // the other.
    for (int i = 0; i < 3; ++i)
        if (!m_fillTypes[i].Create(FixWizardText(fillTexts[i]), radio | (i == 0 ? WS_GROUP : 0), none, this,
                                   kPlanar + i))
            return false;
    if (!m_markNewTriangles.Create(FixWizardText(36512), check | WS_GROUP, none, this, kMarkNewTriangles) ||
        !m_treatAsOneHole.Create(FixWizardText(10), check, none, this, kTreatAsOneHole))
        return false;
    // Entry 0 is the custom choice and entries 1 to 3 are the axes, which is why the labels below
    // read their texts from i + 1.
    const unsigned directionTexts[4] = {36230, 33943, 33944, 33945};
    for (int i = 0; i < 4; ++i)
        if (!m_directions[i].Create(FixWizardText(directionTexts[i]), radio | (i == 0 ? WS_GROUP : 0), none, this,
                                    kCustomDirection + i))
            return false;
    for (int i = 0; i < 3; ++i)
        if (!m_directionLabels[i].Create(FixWizardText(directionTexts[i + 1]), child | SS_RIGHT | (i == 0 ? WS_GROUP : 0),
                                         none, this, kLabelX + i) ||
            !m_directionEdits[i].CreateEx(WS_EX_CLIENTEDGE, L"EDIT", L"", child | WS_TABSTOP, none, this, kEditX + i))
            return false;
    if (!m_directionButton.Create(FixWizardText(36513), button, CRect(0, 0, 75, 24), this, kDirectionButton) ||
        !m_tangent.Create(FixWizardText(36514), check, none, this, kTangent) ||
        !m_gridLabel.Create(FixWizardText(36515), child, none, this, kGridLabel) ||
        !m_gridEdit.CreateEx(WS_EX_CLIENTEDGE, L"EDIT", L"", child | WS_TABSTOP, none, this, kGridSize) ||
        !m_gridUnit.Create(L"{unit}", child, none, this, UINT(-1)))
        return false;
    const std::pair<MButtonBitmap*, std::pair<UINT, std::pair<unsigned, int>>> buttons[] = {
        {&m_bridge, {kBridge, {41010, 33}}},
        {&m_markHoles, {kMarkHoles, {36584, 13}}},
        {&m_markBorders, {kMarkBorders, {36585, 14}}},
        {&m_fill, {kFill, {36586, 15}}},
    };
    for (const auto& [b, entry] : buttons) {
        if (!b->Create(FixWizardText(entry.second.first), button, CRect(0, 0, 75, 24), this, entry.first))
            return false;
        b->INIT_PNG(L"BUTTONS_FIX_WIZARD", 20, 20, entry.second.second, 2);
    }
    m_directionButton.INIT_PNG(L"BUTTONS_FIX_WIZARD", 20, 20, 16, 2);
    m_gridUnit.OnUserUnitChanged();
    for (CWnd* w : OwnControls())
        w->SetFont(m_font.get());
    return true;
}

void CDlgFixWizardPageHolesImpl::Layout(bool apply)
{
    CDlgFixWizardRepairPage::Layout(false);
    if (CGridItem* group = AddGroupLayout(m_group)) {
        m_layout->AddRow(group, 28, 0);
        CGridItem* block = m_layout->AddRow(group, 0, 0);
        // The button is placed on the block itself and not in a column, so it lies centred at the
        // bottom whatever widths the columns have.
        block->AddControl(m_directionButton.m_hWnd, static_cast<EGridPosition>(GP_HCENTER | GP_BOTTOM));
        // Each column: its width and weight, its rows' height and their windows (cells may
        // hold two windows that are never shown together).
        struct Column {
            long width;
            float weight;
            long rowHeight;
            std::vector<std::vector<HWND>> cells;
        };
        // The fourth, fifth and last columns take their widths from m_columnWidths, and the column
        // of fill types alone has a weight, so it gets the spare width. The direction radios use
        // rows of 16: four of them need 64 and fit beside three rows of 23, which need 69.
        const Column columns[] = {
            {23, 0, 23, {{m_pictures[0].m_hWnd}, {m_pictures[1].m_hWnd}, {m_pictures[2].m_hWnd}}},
            {5, 0, 0, {}},
            {45, 100, 23, {{m_fillTypes[0].m_hWnd}, {m_fillTypes[1].m_hWnd}, {m_fillTypes[2].m_hWnd}}},
            {m_columnWidths[0], 0, 23,
             {{m_directionLabels[0].m_hWnd, m_gridLabel.m_hWnd}, {m_directionLabels[1].m_hWnd},
              {m_directionLabels[2].m_hWnd}}},
            {m_columnWidths[1], 0, 23,
             {{m_directionEdits[0].m_hWnd, m_gridEdit.m_hWnd}, {m_directionEdits[1].m_hWnd, m_tangent.m_hWnd},
              {m_directionEdits[2].m_hWnd}}},
            {50, 0, 16,
             {{m_directions[0].m_hWnd, m_gridUnit.m_hWnd}, {m_directions[1].m_hWnd}, {m_directions[2].m_hWnd},
              {m_directions[3].m_hWnd}}},
            {m_columnWidths[2], 0, 0, {}},
        };
        for (size_t c = 0; c < std::size(columns); ++c) {
            CGridItem* column = m_layout->AddColumn(block, columns[c].width, columns[c].weight);
            for (const auto& cell : columns[c].cells) {
                CGridItem* row = m_layout->AddRow(column, columns[c].rowHeight, 0);
                for (HWND w : cell)
                    row->AddControl(w);
            }
            if (c + 1 < std::size(columns))
                m_layout->AddRow(column, 0, 100);
        }
        const HWND pairs[3][2] = {{m_markNewTriangles.m_hWnd, m_treatAsOneHole.m_hWnd},
                                  {m_bridge.m_hWnd, m_markBorders.m_hWnd},
                                  {m_markHoles.m_hWnd, m_fill.m_hWnd}};
        for (int r = 0; r < 3; ++r) {
            CGridItem* line = m_layout->AddRow(group, r == 0 ? 23 : 28, 0);
            for (HWND w : pairs[r])
                m_layout->AddColumn(line, r == 0 ? 23 : 0, 50)->AddControl(w);
        }
        m_layout->AddRow(m_contentRow, 0, 100);
    }
    if (apply)
        ApplyLayout();
}

void CDlgFixWizardPageHolesImpl::DoDataExchange(CDataExchange* dx)
{
    const LoadingScope loading(*this, !dx->m_bSaveAndValidate);
    CDlgFixWizardRepairPage::DoDataExchange(dx);
    if (!m_initialised)
        return;
    DDX_Radio(dx, kCustomDirection, m_directionChoice);
    DDX_Radio(dx, kPlanar, m_fillType);
    for (int i = 0; i < 3; ++i)
        DDX(dx, kEditX + i, m_direction[i], 4);
    // An inch is larger than a millimetre, so it gets one more decimal: the last digit, 0.0001
    // inch, is 0.00254 mm.
    DDX(dx, kGridSize, m_gridSize, MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 4 : 3);
}

void CDlgFixWizardPageHolesImpl::Activate()
{
    const MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!profile || !m_initialised)
        return;
    const FixProfileHoles& h = profile->holes;
    m_fillType = h.holesType;
    for (int i = 0; i < 3; ++i)
        m_direction[i] = float(h.distance[i]);
    m_gridSize = float(FixedToUnitValue(MUserUnit::GetInstance(), h.gridSize));
    m_tangent.SetCheck(h.tangent ? BST_CHECKED : BST_UNCHECKED);
    m_markNewTriangles.SetCheck(h.markNewTriangles ? BST_CHECKED : BST_UNCHECKED);
    m_treatAsOneHole.SetCheck(h.treatAsOneHole ? BST_CHECKED : BST_UNCHECKED);
    UpdateData(FALSE);
    // This comes after UpdateData(FALSE), since ShowFillType reads the fill type back from the
    // radios and would otherwise see the old choice.
    ShowFillType();
}

void CDlgFixWizardPageHolesImpl::Deactivate()
{
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!profile || !m_initialised)
        return;
    UpdateData(TRUE);
    FixProfileHoles& h = profile->holes;
    h.holesType = m_fillType;
    h.markNewTriangles = m_markNewTriangles.GetCheck() == BST_CHECKED;
    h.treatAsOneHole = m_treatAsOneHole.GetCheck() == BST_CHECKED;
    for (int i = 0; i < 3; ++i)
        h.distance[i] = double(m_direction[i]);
    h.gridSize = UnitValueToFixed(MUserUnit::GetInstance(), double(m_gridSize));
    h.tangent = m_tangent.GetCheck() == BST_CHECKED;
}

void CDlgFixWizardPageHolesImpl::ShowFillType()
{
    // m_showing stops a nested call while windows are shown, hidden or laid out; OnDirectionTyped
    // tests it too.
    if (!m_initialised || m_showing)
        return;
    // Showing and hiding sends no data back: the display only follows the radios.
    m_showing = true;
    UpdateData(TRUE);
    const bool ruled = m_fillType == kFillRuled, freeform = m_fillType == kFillFreeform;
    std::vector<CWnd*> direction{&m_directionButton};
    for (CButton& b : m_directions)
        direction.push_back(&b);
    for (CStatic& s : m_directionLabels)
        direction.push_back(&s);
    for (MEdit& e : m_directionEdits)
        direction.push_back(&e);
    for (CWnd* w : direction)
        w->ShowWindow(ruled ? SW_SHOW : SW_HIDE);
    for (CWnd* w : {static_cast<CWnd*>(&m_tangent), static_cast<CWnd*>(&m_gridLabel),
                    static_cast<CWnd*>(&m_gridEdit), static_cast<CWnd*>(&m_gridUnit)})
        w->ShowWindow(freeform ? SW_SHOW : SW_HIDE);
    m_treatAsOneHole.ShowWindow(ruled || freeform ? SW_HIDE : SW_SHOW);
    // The planar fill shows no direction or grid controls, so it has no widths of its own and the
    // last ones stay. Going from ruled to planar and back therefore needs no new layout.
    const long* widths = ruled ? kRuledColumns : freeform ? kFreeformColumns : nullptr;
    if (widths && !std::equal(widths, widths + 3, m_columnWidths)) {
        std::copy(widths, widths + 3, m_columnWidths);
        Layout(true);
    }
    // The calls above showed windows without asking for the group's state. A group that has an
    // owner and is not dropped is therefore dropped and undropped once, which ends in the same
    // state but applies it to the windows just shown.
    if (!IsDrop(kGroup) && GetDropOwner(kGroup) >= 0) {
        Drop(kGroup);
        UnDrop(kGroup);
    }
    m_showing = false;
}

void CDlgFixWizardPageHolesImpl::OnFillType(UINT)
{
    ShowFillType();
}

void CDlgFixWizardPageHolesImpl::OnDirectionChoice(UINT)
{
    UpdateData(TRUE);
    // An axis becomes a unit vector: choice 2 gives (0, 1, 0). Choice 0 keeps the numbers, so a
    // custom direction can start from the last axis.
    if (m_directionChoice >= 1 && m_directionChoice <= 3)
        for (int i = 0; i < 3; ++i)
            m_direction[i] = i == m_directionChoice - 1 ? 1.0f : 0.0f;
    UpdateData(FALSE);
}

void CDlgFixWizardPageHolesImpl::OnDirectionTyped(UINT)
{
    if (IsLoading() || m_showing)
        return;
    // CheckDlgButton sends no click and clears no other radio, so OnDirectionChoice does not run
    // and the axes are cleared by hand. This has to precede UpdateData, which then reads choice 0.
    CheckDlgButton(kCustomDirection, BST_CHECKED);
    for (UINT id = kDirectionX; id <= kDirectionZ; ++id)
        CheckDlgButton(id, BST_UNCHECKED);
    // The text is only read here, as writing it back at each key would disturb the typing.
    // OnDirectionLeft writes it back once the edit loses the focus, rounded to the four decimals
    // of the exchange.
    UpdateData(TRUE);
}

void CDlgFixWizardPageHolesImpl::OnDirectionLeft(UINT)
{
    UpdateData(TRUE);
    UpdateData(FALSE);
}

void CDlgFixWizardPageHolesImpl::OnDirectionButton()
{
    // The page is stored first, here and in the marking tools below, so that the profile holds
    // what the page shows when the task starts.
    Deactivate();
    ToggleSelectLineMode();
}

void CDlgFixWizardPageHolesImpl::OnMarkHoles()
{
    Deactivate();
    StartMarkingTask(6);
    m_markHoles.SetFocus();
    Refresh();
}

void CDlgFixWizardPageHolesImpl::OnMarkBorders()
{
    Deactivate();
    StartMarkingTask(9);
}

void CDlgFixWizardPageHolesImpl::OnBridge()
{
    Deactivate();
    StartMarkingTask(10);
    m_bridge.SetFocus();
}

void CDlgFixWizardPageHolesImpl::SendGridSizeToAutomaticPage()
{
    if (IsLoading())
        return;
    UpdateData(TRUE);
    if (CDlgFixWizardPage* automatic = m_wizard ? m_wizard->GetPage(kPageAutomatic) : nullptr) {
        automatic->SetGridSize(m_gridSize);
        automatic->UpdateControls();
    }
}

void CDlgFixWizardPageHolesImpl::Fix()
{
    FixStep step;
    step.flags = kStepHoles;
    // This fill does not use the page's choices: it forces the planar type, conditional and with
    // the new triangles marked, and turns off the one-hole and flagged-border options.
    step.fields = [](MStlBaseOperatorFixerProfile& p) {
        FixProfileHoles& h = p.holes;
        h.holesType = 0;
        h.conditional = h.markNewTriangles = true;
        h.treatAsOneHole = h.onlyFlaggedBorders = false;
    };
    step.historyType = 9;
    step.stepName = 35132;
    // The fill overrode the page's settings: the page shows what the profile now holds.
    RunFixStep(step, [this] { Activate(); });
}

void CDlgFixWizardPageHolesImpl::FillWithSettings()
{
    FixStep step;
    step.flags = kStepHoles;
    // Unlike Fix, this sets just the border and conditional flags and leaves fill type, direction,
    // grid size and tangent to the profile's own values.
    step.fields = [](MStlBaseOperatorFixerProfile& p) {
        p.holes.fillRemainingBorders = p.holes.onlyFlaggedBorders = true;
        p.holes.conditional = false;
    };
    step.historyType = 32;
    step.stepName = 50504;
    step.historyText = [this] { return BuildLogText(); };
    RunFixStep(step, [this] {
        // The guided states of the wizard advance by the fill type the user has tried.
        const int state = GetWizardState();
        // The state is read once, so a run moves the wizard one step at most: in state 9 a planar
        // fill leads to 10, and a ruled fill is then needed for 11. A freeform fill with the
        // tangent box checked does not lead from 11 to 12.
        const bool tangent = m_tangent.GetCheck() == BST_CHECKED;
        if (state == 9 && m_fillType == kFillPlanar)
            SetWizardState(10);
        else if (state == 10 && m_fillType == kFillRuled)
            SetWizardState(11);
        else if (state == 11 && m_fillType == kFillFreeform && !tangent)
            SetWizardState(12);
        Refresh();
    });
}

void CDlgFixWizardPageHolesImpl::WriteLog()
{
    LogWriter& log = GetLogWriter(-1);
    // The log holds the fill type and then just the settings that belong to it, the same division
    // ShowFillType makes on screen, so values of another type do not appear in the history.
    log.LogValueWithLabel(L"Fill type", kPlanar);
    if (m_fillType == kFillPlanar) {
        log.LogCheckBox(kTreatAsOneHole);
    } else if (m_fillType == kFillRuled) {
        for (int i = 0; i < 3; ++i)
            log.LogLabeledValue(0, kLabelX + i, kEditX + i);
    } else if (m_fillType == kFillFreeform) {
        log.LogLabeledValue(1, kGridLabel, kGridSize);
        log.LogCheckBox(kTangent);
    }
}

void CDlgFixWizardPageHolesImpl::Update()
{
    if (RunAnalysisStep({}, [](MStlAnalyser& a) { return int(a.GetHolesCount()); }))
        Refresh();
}

void CDlgFixWizardPageHolesImpl::Refresh()
{
    // The count is shown only while the analyser holds it as valid. The flag is fixed at true, so
    // unlike on the Double-surfaces page it does not depend on how many fixes have run.
    ShowResult([](MStlAnalyser& a) { return a.IsHolesValid() ? std::optional<int>(a.holes) : std::nullopt; },
               {36698, 36534, 36534, 36481}, true);
}

void CDlgFixWizardPageHolesImpl::OnUnitChanged()
{
    UpdateData(TRUE);
    UpdateData(FALSE);
}

void CDlgFixWizardPageHolesImpl::OnDestroy()
{
    // The state is saved before the loop, because the group's window is the first one it destroys.
    StoreGroupState(kGroup, kManualGroupHoles);
    for (CWnd* w : OwnControls())
        if (w->m_hWnd)
            w->DestroyWindow();
    CDlgFixWizardRepairPage::OnDestroy();
}

CDlgFixWizardPage* Corvan::Fix::CreateHolesPage(IFixWizard* wizard)
{
    return CreateRepairPage<CDlgFixWizardPageHolesImpl>(wizard);
}
