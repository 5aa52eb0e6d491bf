#include "ui/toolpages/smallpages/ToolPageGrid.h"

#include "model/scene/database/DataSet.h"
#include "model/scene/database/GridParameters.h"
#include "platform/win/window/Input.h"
#include "ui/toolpages/sections/SectionPageState.h"

namespace {

CorvanCore::GridParameters* ActiveGrid()
{
    CorvanCore::DataSet* set = SectionPage::ActiveDataSet();
    return set ? CorvanCore::GetOrCreateGridParameters(*set) : nullptr;
}

CString GridLengthText(int32_t value)
{
    const MUserUnit& unit = MUserUnit::GetInstance();
    CString text;
    text.Format(unit.GetUnit() == MUserUnit::UNIT_MM ? L"%.3f" : L"%.4f", FixedToUnitValue(unit, value));
    return text;
}

} // namespace

CToolPageGrid::CToolPageGrid() : CDockToolPage(kToolSheetId, kTemplate) {}

void CToolPageGrid::DoDataExchange(CDataExchange* dx)
{
    CDockToolPage::DoDataExchange(dx);
    if (!dx->m_bSaveAndValidate) {
        // Subclassing happens once, on the first exchange.
        if (!m_size.GetSafeHwnd()) {
            DDX_Control(dx, int(kSize), m_size);
            DDX_Control(dx, int(kExtent), m_extent);
            DDX_Control(dx, int(kHeight), m_height);
            DDX_Control(dx, int(kSizeUnit), m_sizeUnit);
            DDX_Control(dx, int(kExtentUnit), m_extentUnit);
            DDX_Control(dx, int(kHeightUnit), m_heightUnit);
        }
        return;
    }
    CorvanCore::GridParameters* grid = m_reading;
    if (!grid)
        return;
    grid->visible = IsDlgButtonChecked(int(kVisible)) == BST_CHECKED;
    grid->axisVisible = IsDlgButtonChecked(int(kAxisVisible)) == BST_CHECKED;
    grid->autoExtend = IsDlgButtonChecked(int(kAutoExtend)) == BST_CHECKED;
    ReadLength(dx, m_size, kSize, grid->size, true);
    int thick = 0;
    DDX_Text(dx, int(kThickLines), thick);
    DDV_MinMaxInt(dx, thick, 0, kMaxThickLines);
    grid->thickLines = thick;
    ReadLength(dx, m_extent, kExtent, grid->defaultExtent, true);
    ReadLength(dx, m_height, kHeight, grid->height, false);
}

void CToolPageGrid::ReadLength(CDataExchange* dx, MEditUnit& edit, UINT id, int32_t& target, bool ranged)
{
    const MUserUnit& unit = MUserUnit::GetInstance();
    double value = 0;
    // The edit knows the locale's separator; its refusal gets the framework's own message.
    if (!edit.GetValue(value))
        DDX_Text(dx, int(id), value);
    else
        dx->PrepareEditCtrl(int(id));
    if (ranged)
        DDV_MinMaxDouble(dx, value, 0.0, FixedToUnitValue(unit, 1000000000));
    target = UnitValueToFixed(unit, value);
}

bool CToolPageGrid::ReadControls()
{
    m_reading = ActiveGrid();
    if (!m_reading || !m_hWnd)
        return false;
    const BOOL ok = UpdateData(TRUE);
    m_reading = nullptr;
    return ok != FALSE;
}

bool CToolPageGrid::WriteControls()
{
    CorvanCore::GridParameters* grid = ActiveGrid();
    if (!grid || !m_hWnd)
        return false;
    CheckDlgButton(int(kVisible), grid->visible ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(kAxisVisible), grid->axisVisible ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(kAutoExtend), grid->autoExtend ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(int(kThickLines), UINT(grid->thickLines), TRUE);
    SetDlgItemText(int(kSize), GridLengthText(grid->size));
    SetDlgItemText(int(kExtent), GridLengthText(grid->defaultExtent));
    SetDlgItemText(int(kHeight), GridLengthText(grid->height));
    return true;
}

void CToolPageGrid::ApplyEnableRule()
{
    auto enable = [this](UINT id, bool on) {
        if (CWnd* control = GetDlgItem(int(id)))
            control->EnableWindow(on ? TRUE : FALSE);
    };
    for (UINT id : {kVisible, kSize, kThickLines, kAutoExtend, kHeight})
        enable(id, true);
    enable(kExtent, IsDlgButtonChecked(int(kAutoExtend)) != BST_CHECKED);
    enable(kAxisVisible, IsDlgButtonChecked(int(kVisible)) == BST_CHECKED);
}

void CToolPageGrid::Commit()
{
    // A refused value's message takes the focus, which must not read the page again.
    if (m_committing)
        return;
    m_committing = true;
    const bool read = ReadControls();
    m_committing = false;
    if (!read)
        return;
    ApplyEnableRule();
    CorvanCore::RedrawAllViews();
}

BOOL CToolPageGrid::OnInitDialog()
{
    CDockToolPage::OnInitDialog();
    ApplyEnableRule();
    m_notifications.Start();
    return TRUE;
}

BOOL CToolPageGrid::OnSetActive()
{
    if (WriteControls())
        ApplyEnableRule();
    return TRUE;
}

void CToolPageGrid::OnNotify(INotification* notification)
{
    using namespace CorvanCore::Notifications;
    const auto* completed = dynamic_cast<OperationCompleted*>(notification);
    if (!dynamic_cast<DataSetActivated*>(notification) && !(completed && (completed->GetChanges() & 0x400)))
        return;
    if (WriteControls())
        ApplyEnableRule();
}

BOOL CToolPageGrid::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_hWnd &&
        (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
        Commit();
        return TRUE;
    }
    return CDockToolPage::PreTranslateMessage(msg);
}

LRESULT CToolPageGrid::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        const bool box = code == BN_CLICKED && (id == kVisible || id == kAxisVisible || id == kAutoExtend);
        const bool edit = code == EN_KILLFOCUS && (id == kSize || id == kThickLines || id == kExtent || id == kHeight);
        if (box || edit) {
            Commit();
            return 0;
        }
    } else if (message == WM_DESTROY) {
        m_notifications.Stop();
    }
    return CDockToolPage::WindowProc(message, wParam, lParam);
}
