/*
 * The dialog gathers a hole's shape, sizes, depth range and position, and turns them into a
 * working template. SelectShape loads the remembered values of a shape, picks a depth range and
 * pushes both into the edits. On the way back ReadDialog collects the edits, Validate checks them
 * and ApplyPunch fills the working template. That template then goes to the insert callback
 * through InsertAtCoordinates, or stays for the caller when OnOK ends with IDOK. The depth range
 * sits in two file-wide variables in millimetres, so every instance of the dialog shares it.
 */
#include "tooling/design/editor2d/MouldPunchingDialog.h"

#include <algorithm>
#include <vector>

#include "common/MInternalUnits.h"
#include "platform/mfc/CString.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace ToolingEditor2D {

namespace {

constexpr LONG kPageDecimals = 4;
constexpr LONG kDecimals = 3;
constexpr UINT kNotANumber = 455;
constexpr UINT kWarningCaption = 34476;
constexpr UINT kOkCaption = 33852;
constexpr UINT kInsertCaption = 34296;
constexpr UINT kEditCaption = 34311;
// String ids indexed by axis number 0-2, the same numbering as h and v in OnInitDialog.
constexpr UINT kAxisNames[3] = {33943, 33944, 33945};

// Internal units per millimetre: the dialog divides by it to show a model coordinate and
// multiplies by it to store a typed one.
double Units() { return StdBase::MInternalUnits::Get(); }

// The depth range lives as long as the program: a new run offers the last one typed until
// a page is filled.
double g_depthStart = 0, g_depthEnd = 0;

void Warn(CWnd& owner, UINT text)
{
    CString caption, message;
    caption.LoadString(kWarningCaption);
    message.LoadString(text);
    ::MessageBoxW(owner.GetSafeHwnd(), message, caption, MB_OK | MB_ICONWARNING);
}

// An edit that has no window yet counts as read and leaves the value as it was. When the text is
// no number the value is also untouched, and the focus goes to the edit concerned.
bool ReadEdit(MEdit& edit, double& value)
{
    double v = 0;
    if (!edit.m_hWnd)
        return true;
    if (!edit.GetValue(v)) {
        AfxMessageBox(kNotANumber, MB_OK | MB_ICONEXCLAMATION);
        edit.SetFocus();
        return false;
    }
    value = v;
    return true;
}

} // namespace

// ---- pages ----

CDlgMouldPunchPage::CDlgMouldPunchPage(CDlgMouldPunching& owner, int shape)
    : CGradientTabDialog(kTemplates[shape], nullptr), m_owner(owner), m_shape(shape)
{
    for (MEdit& edit : m_edits)
        edit.SetMode(MEdit::eDecimal);
}

// The order must match Fields for the same shape, because Push and Pull pair edit and field by
// index alone. For a rounded box, edit 3053 comes second and so carries sizeY. A shape can have at
// most four ids, the size of m_edits.
std::vector<UINT> CDlgMouldPunchPage::EditIds() const
{
    switch (m_shape) {
    case CutBoxHole:
        return {3047, 3048, 3049, 3050};
    case RoundedBoxHole:
        return {3054, 3053, 3051, 3052};
    case CylinderHole:
        return {3055, 3056};
    case ConeHole:
        return {3354, 3059, 3355};
    default:
        return {3047, 3048};
    }
}

BOOL CDlgMouldPunchPage::OnInitDialog()
{
    CGradientTabDialog::OnInitDialog();
    const std::vector<UINT> ids = EditIds();
    for (size_t i = 0; i < ids.size(); ++i)
        m_edits[i].SubclassDlgItem(int(ids[i]), this);
    return TRUE;
}

// The page's fields in the order of its edits.
static std::vector<double*> Fields(int shape, PunchValues& v)
{
    // The pointers lead into v, so a write through them changes the caller's struct, and v must
    // outlive the returned list.
    switch (shape) {
    case CutBoxHole:
        return {&v.sizeX, &v.sizeY, &v.cutX, &v.cutY};
    case RoundedBoxHole:
        return {&v.sizeX, &v.sizeY, &v.radius, &v.tolerance};
    case CylinderHole:
        return {&v.radius, &v.tolerance};
    case ConeHole:
        return {&v.radius, &v.coneAngle, &v.tolerance};
    default:
        return {&v.sizeX, &v.sizeY};
    }
}

void CDlgMouldPunchPage::Push(const PunchValues& values)
{
    if (!m_hWnd)
        return;
    // Fields needs a struct it may write to, so the constant input is copied first.
    PunchValues copy = values;
    const auto fields = Fields(m_shape, copy);
    for (size_t i = 0; i < fields.size(); ++i)
        m_edits[i].SetValue(*fields[i], kPageDecimals);
}

bool CDlgMouldPunchPage::Pull(PunchValues& values)
{
    // Each value is stored as soon as it reads. If the third edit fails, the first two fields
    // already hold their new values.
    const auto fields = Fields(m_shape, values);
    for (size_t i = 0; i < fields.size(); ++i)
        if (!ReadEdit(m_edits[i], *fields[i]))
            return false;
    return true;
}

// The command is sent, not posted, so the owner's whole OK handling has run by the time this
// returns.
void CDlgMouldPunchPage::OnOK() { m_owner.SendMessage(WM_COMMAND, IDOK, 0); }
void CDlgMouldPunchPage::OnCancel() { m_owner.SendMessage(WM_COMMAND, IDCANCEL, 0); }

// ---- dialog ----

BEGIN_MESSAGE_MAP(CDlgMouldPunching, CDialogCorvan)
ON_NOTIFY(TCN_SELCHANGE, CDlgMouldPunching::IDC_TABS, OnTabChanged)
ON_BN_CLICKED(CDlgMouldPunching::IDC_DEPTH, OnDepthClicked)
ON_BN_CLICKED(CDlgMouldPunching::IDC_COORDINATES, OnCoordinatesClicked)
ON_BN_CLICKED(CDlgMouldPunching::IDC_INSERT, OnInsert)
END_MESSAGE_MAP()

CDlgMouldPunching::CDlgMouldPunching(CWnd* parent, HoleTemplates& templates, const MToolingGlobal* tooling,
                                     int axisCode, int32_t level,
                                     std::function<void(const MHole&, ToolingPoint3)> insert)
    : CDialogCorvan(IDD, parent), m_templates(templates), m_tooling(tooling), m_axisCode(std::clamp(axisCode, 1, 3)),
      m_level(level), m_insert(std::move(insert))
{
    // Only the page objects are made here. Their windows come in OnInitDialog, and until then Push
    // does nothing.
    for (int shape = 0; shape < kHoleShapes; ++shape)
        m_pages[size_t(shape)] = std::make_unique<CDlgMouldPunchPage>(*this, shape);
    for (MEdit& edit : m_edits)
        edit.SetMode(MEdit::eDecimal);
}

BOOL CDlgMouldPunching::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    m_tabs.SubclassDlgItem(IDC_TABS, this);
    for (int shape = 0; shape < kHoleShapes; ++shape) {
        CDlgMouldPunchPage& page = *m_pages[size_t(shape)];
        EmbedTabPage(*this, m_tabs, page, CDlgMouldPunchPage::kTemplates[shape], shape);
        page.ShowWindow(SW_HIDE);
    }
    // Start, end, first and second position: ShowValues and ReadDialog use the same order by
    // index.
    const int ids[4] = {IDC_DEPTH_START, IDC_DEPTH_END, IDC_POSITION_1, IDC_POSITION_2};
    for (size_t i = 0; i < 4; ++i)
        m_edits[i].SubclassDlgItem(ids[i], this);
    // The picture's horizontal and vertical axes.
    const int h = m_axisCode == 1 ? 1 : 0, v = m_axisCode == 3 ? 1 : 2;
    // Axis code 1 gives h = 1 and v = 2, code 2 gives 0 and 2, code 3 gives 0 and 1. The axis left
    // out is the viewing axis, axisCode - 1.
    CString name;
    if (name.LoadString(kAxisNames[h]))
        SetDlgItemText(3044, name);
    if (name.LoadString(kAxisNames[v]))
        SetDlgItemText(3045, name);
    SetDlgItemText(3018, L"mm");
    if (editedHole) {
        CString caption;
        if (caption.LoadString(kEditCaption))
            SetWindowText(caption);
        if (CWnd* check = GetDlgItem(IDC_COORDINATES))
            check->ShowWindow(SW_HIDE);
        // A negative answer from ShapeOfHole falls back to shape 0, since the shape indexes the
        // templates next.
        const int shape = std::max(0, ShapeOfHole(editedHole));
        // The edited hole's values become the shape's remembered ones.
        m_templates.stored[size_t(shape)]->AssignFrom(*editedHole);
        // The hole's values are taken before SelectShape runs, because that call overwrites both
        // the values member and the depth range.
        PunchValues held = ValuesOfHole(*editedHole, Units());
        held.shape = shape;
        PunchValues v2 = held;
        ApplyPunch(v2, m_templates, Units());
        SelectShape(shape);
        const int32_t pos[3] = {editedHole->position.x, editedHole->position.y, editedHole->position.z};
        position1 = pos[h] / Units();
        position2 = pos[v] / Units();
        // SelectShape has just set the depth range of the cavities or parts and shown it. The
        // hole's own range therefore has to be written after that call and the edits filled a
        // second time.
        g_depthStart = held.depthStart;
        g_depthEnd = held.depthEnd;
        ShowValues();
    } else {
        SelectShape(BoxHole);
    }
    EnableControls();
    return TRUE;
}

void CDlgMouldPunching::SelectShape(int shape)
{
    // The clamp also turns the -1 of a tab control without a selection into shape 0. Without a
    // window the call ends after storing the shape.
    m_shape = std::clamp(shape, 0, kHoleShapes - 1);
    if (!m_hWnd)
        return;
    // When the call comes from OnTabChanged the tab is already current. Setting it from code sends
    // no TCN_SELCHANGE, so this does not call itself again.
    if (m_tabs.GetCurSel() != m_shape)
        m_tabs.SetCurSel(m_shape);
    // The page shows the shape's remembered values; the depth range is the cavities' again.
    values = ValuesOfHole(*m_templates.stored[size_t(m_shape)], Units());
    values.shape = m_shape;
    double start = 0, end = 0;
    // Cavities come first, then the extent of the parts. If neither gives a range, the last one
    // used stays.
    if (m_tooling && CavityDepthRange(*m_tooling, m_axisCode, Units(), start, end)) {
        g_depthStart = start;
        g_depthEnd = end;
    } else if (partsLow < partsHigh) {
        // Without cavities the punch passes through the parts shown.
        g_depthStart = (double(partsHigh) + 0.5 * Units()) / Units();
        // The range reaches half a millimetre beyond the parts at both ends and runs from high to
        // low. With 1000 units per millimetre and parts from 0 to 5000, it starts at 5.5 and ends
        // at -0.5.
        g_depthEnd = (double(partsLow) - 0.5 * Units()) / Units();
    }
    m_pages[size_t(m_shape)]->Push(values);
    for (int s = 0; s < kHoleShapes; ++s)
        m_pages[size_t(s)]->ShowWindow(s == m_shape ? SW_SHOW : SW_HIDE);
    ShowValues();
}

void CDlgMouldPunching::ShowValues()
{
    const double shown[4] = {g_depthStart, g_depthEnd, position1, position2};
    for (size_t i = 0; i < 4; ++i)
        if (m_edits[i].m_hWnd)
            m_edits[i].SetValue(shown[i], kDecimals);
}

void CDlgMouldPunching::EnableControls()
{
    const bool positions = editedHole || coordinatesMode;
    for (int id : {IDC_POSITION_1, IDC_POSITION_2})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(positions);
    if (CWnd* insert = GetDlgItem(IDC_INSERT))
        insert->EnableWindow(!editedHole && coordinatesMode);
    // Disabling only stops typing: ReadDialog still reads these edits, so the range shown is the
    // one used.
    for (int id : {IDC_DEPTH_START, IDC_DEPTH_END})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(m_depthEnabled);
    CString caption;
    if (caption.LoadString(coordinatesMode && !editedHole ? kInsertCaption : kOkCaption))
        SetDlgItemText(IDOK, caption);
}

bool CDlgMouldPunching::ReadDialog()
{
    values.shape = m_shape;
    // The edits are read into a local array first, so a bad entry in one of them leaves the depth
    // range and the positions unchanged together.
    double read[4] = {g_depthStart, g_depthEnd, position1, position2};
    for (size_t i = 0; i < 4; ++i)
        if (!ReadEdit(m_edits[i], read[i]))
            return false;
    g_depthStart = read[0];
    g_depthEnd = read[1];
    position1 = read[2];
    position2 = read[3];
    values.depthStart = g_depthStart;
    values.depthEnd = g_depthEnd;
    return m_pages[size_t(m_shape)]->Pull(values);
}

bool CDlgMouldPunching::Validate()
{
    if (!ReadDialog())
        return false;
    // ValidatePunch returns 0 for values it accepts, otherwise the string id of the warning.
    if (const unsigned message = ValidatePunch(values, Units())) {
        Warn(*this, message);
        return false;
    }
    type = m_shape;
    return true;
}

bool CDlgMouldPunching::InsertAtCoordinates()
{
    // Validate must come first, as it fills values from the edits before ApplyPunch uses them.
    if (!Validate() || !ApplyPunch(values, m_templates, Units()))
        return false;
    const int h = m_axisCode == 1 ? 1 : 0, v = m_axisCode == 3 ? 1 : 2;
    std::array<int32_t, 3> at{};
    // The viewing axis takes the editor's level, the other two the typed position. With axis code
    // 2 and level 300 the point is {position1, 300, position2}, the positions converted to
    // internal units.
    at[size_t(m_axisCode - 1)] = m_level;
    at[size_t(h)] = ToolingRound(position1 * Units());
    at[size_t(v)] = ToolingRound(position2 * Units());
    if (m_insert)
        m_insert(*m_templates.working[size_t(m_shape)], ToolingPoint3{at[0], at[1], at[2]});
    return true;
}

void CDlgMouldPunching::OnOK()
{
    // An edited hole is put in at the typed position whatever coordinatesMode says. If the values
    // are refused, the dialog stays open.
    if (editedHole) {
        if (InsertAtCoordinates())
            EndDialog(IDOK);
        return;
    }
    if (!Validate())
        return;
    if (coordinatesMode) {
        // The holes went in with the insert button: no placing afterwards.
        EndDialog(IDCANCEL);
        return;
    }
    if (ApplyPunch(values, m_templates, Units()))
        EndDialog(IDOK);
}

void CDlgMouldPunching::OnTabChanged(NMHDR*, LRESULT* result)
{
    // What was typed on the page being left is not read. Coming back to it shows the stored
    // template's values again.
    SelectShape(m_tabs.GetCurSel());
    *result = 0;
}

void CDlgMouldPunching::OnDepthClicked()
{
    m_depthEnabled = IsDlgButtonChecked(IDC_DEPTH) == BST_CHECKED;
    EnableControls();
}

void CDlgMouldPunching::OnCoordinatesClicked()
{
    coordinatesMode = IsDlgButtonChecked(IDC_COORDINATES) == BST_CHECKED ? 1 : 0;
    EnableControls();
}

// The dialog stays open, so several holes can be put in one after another.
void CDlgMouldPunching::OnInsert() { InsertAtCoordinates(); }

} // namespace ToolingEditor2D
