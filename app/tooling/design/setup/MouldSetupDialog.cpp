/*
 * Runs the dialog that sizes a mould block around a part and writes the result to a field box. One
 * MouldBlock is shared by everything here: the visible shape page shows it through Push and writes
 * it back through Pull, which also sets its shape, and the advanced dialog edits a copy of it.
 * Preferences and the part's bounds must be loaded before the window opens, and a block reaches
 * the box only after its check passes. Sizes, margins and tolerances are in millimetres, walls and
 * part bounds in internal units, preference values in the user's unit.
 */
#include "tooling/design/setup/MouldSetupDialog.h"

#include <algorithm>
#include <cmath>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CString.h"
#include "tooling/model/ToolingInformation.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace ToolingDesign {

namespace {

constexpr LONG kDecimals = 4;
// Message string shown when one of the set-up's own numbers does not read or is out of range.
constexpr UINT kNotANumber = 455;

// Internal units per millimetre: dividing a wall by it gives millimetres.
double Units() { return StdBase::MInternalUnits::Get(); }

// Millimetres per user unit.
double UnitFactor() { return MUserUnit::GetInstance().ConvertFromUIToMm(1.0); }

float ToUser(float millimetres) { return float(MUserUnit::GetInstance().ConvertFromMmToUI(millimetres)); }
float FromUser(float value) { return float(MUserUnit::GetInstance().ConvertFromUIToMm(value)); }

} // namespace

// A shape with no page of its own falls back to the plain box, so the result is always a valid
// tab.
int TabOfShape(uint8_t shape)
{
    switch (shape) {
    case MOULD_CUT_BOX:
        return CDlgMouldShapePage::CutBoxTab;
    case MOULD_ROUNDED_BOX:
        return CDlgMouldShapePage::RoundedBoxTab;
    case MOULD_CYLINDER:
        return CDlgMouldShapePage::CylinderTab;
    default:
        return CDlgMouldShapePage::BoxTab;
    }
}

// ---- shape pages ----

CDlgMouldShapePage::CDlgMouldShapePage(CDlgMouldSetup& owner, Tab tab)
    : CGradientTabDialog(kTemplates[tab], nullptr), m_owner(owner), m_tab(tab)
{
}

// The order gives each control its slot in m_edits. The same id means different things on
// different pages: 3023 is the second cut on the cut box but the height on the cylinder, so Push
// and Pull must branch on the tab before using it.
std::vector<UINT> CDlgMouldShapePage::EditIds() const
{
    switch (m_tab) {
    case CutBoxTab:
        return {3019, 3020, 3021, 3025, 3023};
    case RoundedBoxTab:
        return {3019, 3020, 3021, 3022, 3024};
    case CylinderTab:
        return {3023, 3022, 3024};
    default:
        return {3019, 3020, 3021};
    }
}

// The id must be one of this page's EditIds, since its position there is the index; an id from
// another page has no slot.
MEditUnit& CDlgMouldShapePage::Edit(UINT id)
{
    const std::vector<UINT> ids = EditIds();
    return m_edits[size_t(std::find(ids.begin(), ids.end(), id) - ids.begin())];
}

BOOL CDlgMouldShapePage::OnInitDialog()
{
    CGradientTabDialog::OnInitDialog();
    for (UINT id : EditIds())
        Edit(id).SubclassDlgItem(int(id), this);
    if (m_picture.SubclassDlgItem(int(kPictureControls[m_tab]), this) && m_pictureBitmap.LoadBitmap(kPictures[m_tab]))
        m_picture.SetBitmap(Picture());
    return TRUE;
}

// Does nothing until the page has a window, so the owner may call it at any time. Values go from
// the block's millimetres to the user's unit.
void CDlgMouldShapePage::Push(const MouldBlock& block)
{
    if (!m_hWnd)
        return;
    const auto show = [this](UINT id, float millimetres) { Edit(id).SetValue(ToUser(millimetres), kDecimals); };
    if (m_tab == CylinderTab) {
        show(3023, block.size[2]);
        // The block has no radius field shown here; the longer side decides, so sides of 60 and 40
        // show a radius of 30.
        show(3022, std::max(block.size[0], block.size[1]) / 2);
        show(3024, block.cylinderTolerance);
        return;
    }
    show(3019, block.size[0]);
    show(3020, block.size[1]);
    show(3021, block.size[2]);
    if (m_tab == CutBoxTab) {
        show(3025, block.cutX);
        show(3023, block.cutY);
    } else if (m_tab == RoundedBoxTab) {
        show(3022, block.cutX);
        show(3024, block.roundedTolerance);
    }
}

// The counterpart of Push. It also stamps the page's shape on the block, so the page that is
// pulled last decides the shape.
void CDlgMouldShapePage::Pull(MouldBlock& block)
{
    if (!m_hWnd)
        return;
    // A value that does not read keeps the block's.
    const auto read = [this](UINT id, float& millimetres) {
        float v = 0;
        if (Edit(id).GetValue(v))
            millimetres = FromUser(v);
    };
    if (m_tab == CylinderTab) {
        // The radius starts from cutX, so an edit that does not read leaves the block's last
        // radius in force.
        float radius = block.cutX;
        read(3022, radius);
        read(3023, block.size[2]);
        read(3024, block.cylinderTolerance);
        // Both sides and both cuts follow the radius to keep the block consistent: a radius of 30
        // gives sides of 60 and cuts of 30.
        block.size[0] = block.size[1] = 2 * radius;
        block.cutX = block.cutY = radius;
        block.shape = MOULD_CYLINDER;
        return;
    }
    read(3019, block.size[0]);
    read(3020, block.size[1]);
    read(3021, block.size[2]);
    if (m_tab == CutBoxTab) {
        read(3025, block.cutX);
        read(3023, block.cutY);
        block.shape = MOULD_CUT_BOX;
    } else if (m_tab == RoundedBoxTab) {
        read(3022, block.cutX);
        // The rounded box has a single radius edit, so both cuts take its value.
        block.cutY = block.cutX;
        read(3024, block.roundedTolerance);
        block.shape = MOULD_ROUNDED_BOX;
    } else {
        block.shape = MOULD_BOX;
    }
}

void CDlgMouldShapePage::EnableEdits(bool enable)
{
    for (UINT id : EditIds())
        if (CWnd* edit = GetDlgItem(int(id)))
            // The rounded box's tolerance stays editable while the block is locked.
            edit->EnableWindow(enable || (m_tab == RoundedBoxTab && id == 3024));
}

// Enter and Escape on a page are the set-up's.
void CDlgMouldShapePage::OnOK() { m_owner.SendMessage(WM_COMMAND, IDOK, 0); }
void CDlgMouldShapePage::OnCancel() { m_owner.SendMessage(WM_COMMAND, IDCANCEL, 0); }

// ---- advanced dialog ----

namespace {
// Extent, block size, lower margin, upper margin per axis, then the three walls.
constexpr UINT kAdvancedIds[15] = {1374, 1376, 1375, 1377, 1378, 1380, 1379, 1381, 1382, 1384, 1383, 1385,
                                   1386, 1387, 1388};
} // namespace

// The ids run without a gap from 1374 to 1388, so one range covers all fifteen edits, though their
// order on screen differs from their numbers.
BEGIN_MESSAGE_MAP(CDlgMouldSetupAdvanced, CDialogCorvan)
ON_CONTROL_RANGE(EN_KILLFOCUS, 1374, 1388, OnEditLeft)
END_MESSAGE_MAP()

CDlgMouldSetupAdvanced::CDlgMouldSetupAdvanced(MouldBlock& block, const PartBounds& part, double units)
    : CDialogCorvan(IDD, nullptr), m_block(block), m_work(block), m_part(part), m_units(units)
{
    for (MEdit& edit : m_edits)
        edit.SetMode(MEdit::eDecimal | MEdit::eSigned);
}

BOOL CDlgMouldSetupAdvanced::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    for (size_t i = 0; i < 15; ++i) {
        m_edits[i].SubclassDlgItem(int(kAdvancedIds[i]), this);
        // In each axis' group of four, the first two (part extent and block size) are results and
        // cannot be typed in.
        if (i < 12 && i % 4 < 2)
            m_edits[i].EnableWindow(FALSE);
    }
    // This dialog works in millimetres whatever the user's unit is: Show and Take do no conversion
    // to it.
    if (CWnd* unit = GetDlgItem(1055))
        unit->SetWindowText(L"mm");
    Show();
    return TRUE;
}

// Rewrites all fifteen edits from the working copy, as a change to one wall or margin can move
// other values. Only the walls need dividing by the units, because sizes and margins are already
// in millimetres.
void CDlgMouldSetupAdvanced::Show()
{
    for (int a = 0; a < 3; ++a) {
        m_edits[size_t(a * 4)].SetValue(float(m_part.ExtentMm(a, m_units)), kDecimals);
        m_edits[size_t(a * 4 + 1)].SetValue(m_work.size[size_t(a)], kDecimals);
        m_edits[size_t(a * 4 + 2)].SetValue(m_work.margin[size_t(a)][0], kDecimals);
        m_edits[size_t(a * 4 + 3)].SetValue(m_work.margin[size_t(a)][1], kDecimals);
        m_edits[size_t(12 + a)].SetValue(float(m_work.wall[size_t(a)] / m_units), kDecimals);
    }
}

// Applies one edit to the working copy. Ids outside the table, the read-only edits, unreadable
// text and unchanged values are ignored, so leaving an edit untouched does not recompute the
// block.
void CDlgMouldSetupAdvanced::Take(UINT id)
{
    // The index tells what was edited: id 1379 is at 6, so axis 6 / 4 = 1 and side 6 % 4 - 2 = 0,
    // the lower margin of the second axis; id 1387 is at 13, the second axis' wall.
    const size_t i = size_t(std::find(std::begin(kAdvancedIds), std::end(kAdvancedIds), id) - std::begin(kAdvancedIds));
    if (i >= 15 || (i < 12 && i % 4 < 2))
        return;
    float value = 0;
    if (!m_edits[i].GetValue(value))
        return;
    if (i >= 12) {
        const int axis = int(i - 12);
        // The old wall is compared as the same float in millimetres that Show displays, not in
        // internal units.
        const float before = float(m_work.wall[size_t(axis)] / m_units);
        if (value == before)
            return;
        m_work.ChangeWall(axis, before, value, m_part, m_units);
    } else {
        const int axis = int(i / 4), side = int(i % 4 - 2);
        if (value == m_work.margin[size_t(axis)][size_t(side)])
            return;
        m_work.SetMargin(axis, side, value, m_part, m_units);
    }
    Show();
    m_edits[i].SetSel(0, -1);
}

void CDlgMouldSetupAdvanced::OnEditLeft(UINT id) { Take(id); }

void CDlgMouldSetupAdvanced::OnOK()
{
    // Enter confirms without moving the focus, so no kill-focus message has delivered the edit
    // being typed in. If the focus is on a button, its id is not in the table and Take ignores it.
    if (CWnd* focus = GetFocus())
        Take(UINT(focus->GetDlgCtrlID()));
    // The caller's block changes only here; Cancel drops the working copy.
    m_block = m_work;
    CDialogCorvan::OnOK();
}

// ---- set-up dialog ----

BEGIN_MESSAGE_MAP(CDlgMouldSetup, CDialogCorvan)
ON_NOTIFY(TCN_SELCHANGE, CDlgMouldSetup::IDC_TABS, OnTabChanged)
ON_BN_CLICKED(CDlgMouldSetup::IDC_LOWER, OnHalvesClicked)
ON_BN_CLICKED(CDlgMouldSetup::IDC_UPPER, OnHalvesClicked)
ON_BN_CLICKED(CDlgMouldSetup::IDC_MOULDED, OnMouldedClicked)
ON_BN_CLICKED(CDlgMouldSetup::IDC_OPEN_MOULDED, OnMouldedClicked)
ON_BN_CLICKED(CDlgMouldSetup::IDC_ADVANCED, OpenAdvanced)
ON_EN_CHANGE(CDlgMouldSetup::IDC_DISTANCE_FILTER, OnFilterChanged)
ON_EN_CHANGE(CDlgMouldSetup::IDC_ANGLE_FILTER, OnFilterChanged)
END_MESSAGE_MAP()

CDlgMouldSetup::CDlgMouldSetup(CWnd* parent) : CDialogCorvan(IDD, parent), mouldBox(std::make_unique<M2dFieldBox>())
{
    // The pages exist from construction but have no windows until OnInitDialog embeds them, so
    // Push and Pull on them do nothing before that.
    for (int tab = 0; tab < 4; ++tab)
        m_pages[size_t(tab)] = std::make_unique<CDlgMouldShapePage>(*this, CDlgMouldShapePage::Tab(tab));
    m_angleEdit.SetMode(MEdit::eDecimal);
    m_openingEdit.SetMode(MEdit::eDecimal);
}

void CDlgMouldSetup::LoadSettings()
{
    using CorvanCore::GetPreference;
    const double units = Units(), factor = UnitFactor();
    // The stored value is a shape, not a tab index; the clamp keeps a damaged or foreign number
    // within the four shapes.
    block.shape = uint8_t(std::clamp(GetPreference<int32_t>(kChapter, L"cur_tab", 0), 0, 3));
    upperCavity = GetPreference<bool>(kChapter, L"upper_cavity", true) ? 1 : 0;
    lowerCavity = GetPreference<bool>(kChapter, L"lower_cavity", true) ? 1 : 0;
    mouldedPart = GetPreference<bool>(kChapter, L"molded_part", false) ? 1 : 0;
    undercuts = GetPreference<bool>(kChapter, L"undercuts", false) ? 1 : 0;
    automaticProjection = GetPreference<bool>(kChapter, L"automatic_projection", false) ? 1 : 0;
    // The pairs hold the current user unit's value: the filter stays in that unit, the
    // tolerances and walls are converted once into the dialog's millimetres.
    distanceFilter = GetPreference<float>(kChapter, L"distance_filter", distanceFilter);
    angleFilter = GetPreference<float>(kChapter, L"angle_filter", angleFilter);
    const wchar_t* const walls[3] = {L"wall_thickness_x", L"wall_thickness_y", L"wall_thickness_z"};
    // Without a stored value the wall is 20 mm: with inches the factor is 25.4, the default reads
    // as about 0.787 and is multiplied back to 20 before it becomes internal units.
    for (size_t a = 0; a < 3; ++a)
        block.wall[a] = ToInternal(GetPreference<double>(kChapter, walls[a], 20.0 / factor) * factor, units);
    block.roundedTolerance =
        float(GetPreference<float>(kChapter, L"tollerance_rounded_box", float(0.1 / factor)) * factor);
    block.cylinderTolerance =
        float(GetPreference<float>(kChapter, L"tollerance_cylinder", float(0.1 / factor)) * factor);
    // This switch belongs to another chapter and is only read here; SaveSettings does not write
    // it.
    showOpening = GetPreference<bool>(L"Module_Settings/Tooling", L"MouldedPart", false);
}

// Must mirror the conversions of LoadSettings, or walls and tolerances would drift with every run.
// The filters are written as they are, being in the user's unit already.
void CDlgMouldSetup::SaveSettings()
{
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    if (!preferences)
        return;
    const double units = Units(), factor = UnitFactor();
    preferences->SetValue(kChapter, L"cur_tab", int32_t(block.shape));
    preferences->SetValue(kChapter, L"upper_cavity", upperCavity != 0);
    preferences->SetValue(kChapter, L"lower_cavity", lowerCavity != 0);
    preferences->SetValue(kChapter, L"molded_part", mouldedPart != 0);
    preferences->SetValue(kChapter, L"undercuts", undercuts != 0);
    preferences->SetValue(kChapter, L"automatic_projection", automaticProjection != 0);
    preferences->SetValue(kChapter, L"distance_filter", distanceFilter);
    preferences->SetValue(kChapter, L"angle_filter", angleFilter);
    const wchar_t* const walls[3] = {L"wall_thickness_x", L"wall_thickness_y", L"wall_thickness_z"};
    for (size_t a = 0; a < 3; ++a)
        preferences->SetValue(kChapter, walls[a], block.wall[a] / units / factor);
    preferences->SetValue(kChapter, L"tollerance_rounded_box", float(block.roundedTolerance / factor));
    preferences->SetValue(kChapter, L"tollerance_cylinder", float(block.cylinderTolerance / factor));
}

// Fills everything the window shows. The settings come first because they supply the shape, walls
// and tolerances that the block is then built with.
void CDlgMouldSetup::Prepare()
{
    LoadSettings();
    // Without a part, or with an empty box, the bounds stay as the caller set them.
    if (part) {
        CorvanCore::IntegerBox box;
        part->GetBoundingBox(box, true, MMTransformMatrix());
        if (box.IsNonEmpty())
            for (size_t a = 0; a < 3; ++a) {
                // The box alternates minimum and maximum: axis 1 takes v[2] and v[3].
                bounds.min[a] = box.v[2 * a];
                bounds.max[a] = box.v[2 * a + 1];
            }
    }
    const double units = Units();
    if (editExisting) {
        filtersChanged = false;
        *mouldBox = existingBox;
        block.FromBox(existingBox, bounds, units);
    } else {
        block.FromWalls(bounds, units);
    }
}

// Prepare has to come before DoModal, since OnInitDialog shows the block and settings without
// loading them.
INT_PTR CDlgMouldSetup::Run()
{
    Prepare();
    return DoModal();
}

BOOL CDlgMouldSetup::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    m_distanceEdit.SubclassDlgItem(IDC_DISTANCE_FILTER, this);
    m_angleEdit.SubclassDlgItem(IDC_ANGLE_FILTER, this);
    m_openingEdit.SubclassDlgItem(IDC_OPENING, this);
    m_tabs.SubclassDlgItem(IDC_TABS, this);
    for (int tab = 0; tab < 4; ++tab) {
        CString label;
        label.LoadString(kTabLabels[tab]);
        m_tabs.InsertItem(tab, label);
    }
    // All pages start hidden; SelectTab below shows the right one.
    for (auto& page : m_pages) {
        EmbedTabPage(*this, m_tabs, *page, CDlgMouldShapePage::kTemplates[page->GetTab()]);
        page->ShowWindow(SW_HIDE);
    }
    // Push derives the cylinder's radius from the sides, so they are set from cutX before the
    // first page is filled.
    if (block.shape == MOULD_CYLINDER)
        block.size[0] = block.size[1] = 2 * block.cutX;
    // Filling the edits can raise change notifications; the flag keeps OnFilterChanged from taking
    // them for the user's own.
    m_exchanging = true;
    UpdateData(FALSE);
    m_exchanging = false;
    if (editExisting)
        for (int id : {IDC_UPPER, IDC_LOWER, IDC_UNDERCUTS})
            GetDlgItem(id)->EnableWindow(FALSE);
    for (int id : {IDC_OPENING_LABEL, IDC_OPENING, IDC_OPEN_MOULDED})
        GetDlgItem(id)->ShowWindow(showOpening ? SW_SHOW : SW_HIDE);
    // Comes after the exchange, which has just set the box from the stored preference, and before
    // UpdateEnabling, which reads it.
    if (!allowMouldedPart) {
        mouldedPart = 0;
        CheckDlgButton(IDC_MOULDED, BST_UNCHECKED);
        GetDlgItem(IDC_MOULDED)->ShowWindow(SW_HIDE);
    }
    SelectTab(TabOfShape(block.shape));
    // A locked block keeps its shape and size: only the current page needs disabling because the
    // tabs cannot be changed either.
    if (editExisting && blockLocked) {
        m_tabs.EnableWindow(FALSE);
        Page(m_tab).EnableEdits(false);
        GetDlgItem(IDC_ADVANCED)->EnableWindow(FALSE);
    }
    UpdateEnabling();
    return TRUE;
}

// Runs both ways: filling the controls, and reading them with range checks. On a bad number the
// user is told, the edit gets the focus and UpdateData returns false; values read before it are
// already stored.
void CDlgMouldSetup::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Check(dx, IDC_LOWER, lowerCavity);
    DDX_Check(dx, IDC_UPPER, upperCavity);
    DDX_Check(dx, IDC_UNDERCUTS, undercuts);
    DDX_Check(dx, IDC_MOULDED, mouldedPart);
    DDX_Check(dx, IDC_OPEN_MOULDED, openMouldedPart);
    DDX_Check(dx, IDC_AUTO_PROJECTION, automaticProjection);
    // The edits show the user's decimal separator: they read and write their own numbers.
    const struct {
        // The limits are inclusive: an angle of 90 passes, 90.5 is refused. The opening edit is
        // read even while it is hidden.
        MEdit& edit;
        float& value;
        float low, high;
    } numbers[] = {{m_distanceEdit, distanceFilter, 0, 1000}, {m_angleEdit, angleFilter, 0, 90},
                   {m_openingEdit, openingDistance, 0, 100000}};
    for (const auto& n : numbers) {
        // An exchange that runs before the edits are attached must skip them.
        if (!n.edit.m_hWnd)
            continue;
        if (!dx->m_bSaveAndValidate) {
            n.edit.SetValue(n.value, kDecimals);
            continue;
        }
        float v = 0;
        if (!n.edit.GetValue(v) || v < n.low || v > n.high) {
            AfxMessageBox(kNotANumber, MB_OK | MB_ICONEXCLAMATION);
            n.edit.SetFocus();
            dx->Fail();
            return;
        }
        n.value = v;
    }
}

// Fills the chosen page from the block before showing it. Nothing is pulled from the page being
// left, so values typed there do not carry over.
void CDlgMouldSetup::SelectTab(int tab)
{
    m_tab = std::clamp(tab, 0, 3);
    if (!m_hWnd)
        return;
    // Setting the selection from code sends no TCN_SELCHANGE, so this does not call back into
    // OnTabChanged.
    if (m_tabs.GetCurSel() != m_tab)
        m_tabs.SetCurSel(m_tab);
    Page(m_tab).Push(block);
    for (int t = 0; t < 4; ++t)
        Page(t).ShowWindow(t == m_tab ? SW_SHOW : SW_HIDE);
}

void CDlgMouldSetup::OnTabChanged(NMHDR*, LRESULT* result)
{
    SelectTab(m_tabs.GetCurSel());
    *result = 0;
}

// Reads the buttons rather than the members, which are only updated by an exchange and would lag
// behind a click.
void CDlgMouldSetup::UpdateEnabling()
{
    const bool lower = IsDlgButtonChecked(IDC_LOWER) == BST_CHECKED;
    const bool upper = IsDlgButtonChecked(IDC_UPPER) == BST_CHECKED;
    const bool moulded = IsDlgButtonChecked(IDC_MOULDED) == BST_CHECKED;
    const bool open = IsDlgButtonChecked(IDC_OPEN_MOULDED) == BST_CHECKED;
    // For an existing field the undercuts box was disabled at start-up and must stay so.
    if (!editExisting)
        GetDlgItem(IDC_UNDERCUTS)->EnableWindow(lower && upper);
    GetDlgItem(IDC_OPEN_MOULDED)->EnableWindow(moulded);
    GetDlgItem(IDC_OPENING)->EnableWindow(moulded && open);
    GetDlgItem(IDC_OPENING_LABEL)->EnableWindow(moulded && open);
}

void CDlgMouldSetup::OnHalvesClicked() { UpdateEnabling(); }
void CDlgMouldSetup::OnMouldedClicked() { UpdateEnabling(); }

void CDlgMouldSetup::OnFilterChanged()
{
    if (!m_exchanging)
        filtersChanged = true;
}

// The page is pulled first so that the advanced dialog starts from what is typed now, and pushed
// again afterwards to show the sizes it produced.
void CDlgMouldSetup::OpenAdvanced()
{
    Page(m_tab).Pull(block);
    block.RebalanceMargins(bounds, Units());
    CDlgMouldSetupAdvanced advanced(block, bounds, Units());
    if (advanced.DoModal() != IDOK)
        return;
    Page(m_tab).Push(block);
    // Saved at once, so walls chosen there are kept even if the set-up is then cancelled.
    SaveSettings();
}

// Returns 0 on success, else the id of the message to show, with the box left unfilled. It also
// works without a window, on the block as it stands.
uint32_t CDlgMouldSetup::Accept()
{
    if (m_hWnd)
        Page(m_tab).Pull(block);
    // Undercuts need both halves: the check box is only disabled when one is missing and may still
    // be ticked.
    if (!lowerCavity || !upperCavity)
        undercuts = 0;
    const double units = Units();
    if (const uint32_t message = CheckBlock(block, bounds, units))
        return message;
    FillMouldBox(block, bounds, units, *mouldBox);
    return 0;
}

void CDlgMouldSetup::OnOK()
{
    m_exchanging = true;
    const bool read = UpdateData(TRUE);
    m_exchanging = false;
    if (!read)
        return;
    // A refused block leaves the dialog open and the preferences untouched.
    if (const uint32_t message = Accept()) {
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    SaveSettings();
    CDialogCorvan::OnOK();
}

} // namespace ToolingDesign
