/*
 * Adjusts the colours of a data set's selected parts from three numbers, each paired with a
 * slider. A slider move goes through OnHScroll into the field and its edit; typing goes through
 * OnEditChanged to the slider alone and reaches the field at the next UpdateData(TRUE). m_writing
 * is set round each UpdateData, because filling an edit sends EN_CHANGE, which would move the
 * sliders in turn. Adjust remembers the undo entry it made, and OnCancel compares that with the
 * end of the undo list.
 */
#include "tools/modification/marking/ColorAdjustmentDialog.h"

#include <algorithm>
#include <vector>

#include "guicontrols/input/MEdit.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/ColorOperations.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"

namespace {

struct SliderRange {
    int minimum, maximum, line, page, tick, position;
};
// In the order of m_sliders: brightness, contrast, gamma. Gamma counts in tenths, so 2 to 50 means
// 0.2 to 5.0 and the start 10 means 1.0.
constexpr SliderRange kRanges[3] = {{-100, 100, 1, 10, 10, 0}, {-45, 45, 1, 10, 10, 0}, {2, 50, 10, 3, 2, 10}};

// The result points into the undo list, so it holds only until the list changes; null without a
// manager or with an empty list.
const OperationManager::EntryPointer* LastEntry()
{
    OperationManager* manager = GetGlobalOperationManager();
    return manager && !manager->GetUndoList().empty() ? &manager->GetUndoList().back() : nullptr;
}

} // namespace

// A range of one id still passes that id to the handler, which is how OnEditChanged tells the
// three edits apart.
BEGIN_MESSAGE_MAP(CDlgColorAdjustment, CDialogCorvan)
    ON_WM_HSCROLL()
    ON_CONTROL_RANGE(EN_CHANGE, 1375, 1375, OnEditChanged)
    ON_CONTROL_RANGE(EN_CHANGE, 1400, 1400, OnEditChanged)
    ON_CONTROL_RANGE(EN_CHANGE, 3942, 3942, OnEditChanged)
    ON_BN_CLICKED(CDlgColorAdjustment::kApply, OnApply)
END_MESSAGE_MAP()

CDlgColorAdjustment::CDlgColorAdjustment(CorvanCore::DataSet* set, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_set(set)
{
}

BOOL CDlgColorAdjustment::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    const UINT ids[3] = {kBrightnessSlider, kContrastSlider, kGammaSlider};
    for (int k = 0; k < 3; ++k) {
        CSliderCtrl& s = m_sliders[k];
        s.SubclassDlgItem(int(ids[k]), this);
        s.SetRange(kRanges[k].minimum, kRanges[k].maximum);
        s.SetLineSize(kRanges[k].line);
        s.SetPageSize(kRanges[k].page);
        s.SetTicFreq(kRanges[k].tick);
        s.SetPos(kRanges[k].position);
    }
    applied = false;
    m_writing = true;
    UpdateData(FALSE);
    m_writing = false;
    return TRUE;
}

void CDlgColorAdjustment::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Text(dx, int(kBrightness), brightness);
    // Each check directly follows its own exchange, since a failing DDV returns the focus to the
    // edit exchanged last.
    DDV_MinMaxInt(dx, brightness, -100, 100);
    DDX_Text(dx, int(kContrast), contrast);
    DDV_MinMaxInt(dx, contrast, -45, 45);
    DDX(dx, int(kGamma), gamma, 2);
    DDV_MinMaxDouble(dx, gamma, 0.2, 5.0);
}

void CDlgColorAdjustment::SetSliders()
{
    if (!m_sliders[0].m_hWnd)
        return;
    m_sliders[0].SetPos(brightness);
    m_sliders[1].SetPos(contrast);
    m_sliders[2].SetPos(GammaPosition(gamma));
}

void CDlgColorAdjustment::OnHScroll(UINT, UINT, CScrollBar* bar)
{
    const HWND moved = bar ? bar->m_hWnd : nullptr;
    m_writing = true;
    // Numbers typed into the edits are read first, because UpdateData(FALSE) below rewrites all
    // three from the fields.
    UpdateData(TRUE);
    if (moved == m_sliders[0].m_hWnd)
        brightness = m_sliders[0].GetPos();
    else if (moved == m_sliders[1].m_hWnd)
        contrast = m_sliders[1].GetPos();
    else if (moved == m_sliders[2].m_hWnd)
        gamma = GammaOfPosition(m_sliders[2].GetPos());
    UpdateData(FALSE);
    m_writing = false;
}

void CDlgColorAdjustment::OnEditChanged(UINT id)
{
    if (m_writing || !m_sliders[0].m_hWnd)
        return;
    // Only the changed number; a half-typed one leaves its slider.
    CString text;
    GetDlgItemText(int(id), text);
    wchar_t* end = nullptr;
    const double value = std::wcstod(text.GetString(), &end);
    // Without a number, as in an empty edit or a lone minus sign, wcstod leaves end at the start
    // of the text.
    if (!end || end == text.GetString())
        return;
    if (id == kBrightness)
        m_sliders[0].SetPos(int(std::lround(value)));
    else if (id == kContrast)
        m_sliders[1].SetPos(int(std::lround(value)));
    else if (id == kGamma)
        m_sliders[2].SetPos(GammaPosition(value));
}

void CDlgColorAdjustment::Adjust()
{
    std::vector<CorvanCore::Part*> parts;
    if (CorvanCore::CollectSelectedPartsOfDataSet(parts, m_set) == 0)
        return;
    auto operation = std::make_unique<OperationColorAdjustment>();
    operation->GetParameters() = {brightness, contrast, gamma};
    for (CorvanCore::Part* part : parts)
        operation->AddToUndoScope(part);
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    const OperationManager::EntryPointer* before = LastEntry();
    // The run can change the list that `before` points into, so the entry's own address is kept
    // for the comparison.
    const void* previous = before ? before->get() : nullptr;
    ExecuteOperation(owned);
    const OperationManager::EntryPointer* after = LastEntry();
    // A neutral adjustment or one that merged into the step before records no step of its own.
    if (after && after->get() != previous) {
        // A weak reference: once the undo list lets go of the step, it need not live on for this
        // dialog.
        m_lastStep = *after;
        applied = true;
    }
}

void CDlgColorAdjustment::OnApply()
{
    m_writing = true;
    // FALSE when a number cannot be read or is out of range; nothing is adjusted then and the
    // dialog stays open.
    const bool read = UpdateData(TRUE) != FALSE;
    m_writing = false;
    if (!read)
        return;
    Adjust();
    // Only after Adjust has copied the values. OK straight after Apply then runs a neutral
    // adjustment instead of the same one twice.
    gamma = 1.0;
    brightness = contrast = 0;
    m_writing = true;
    UpdateData(FALSE);
    m_writing = false;
    // OnEditChanged returned early while m_writing was set, so the sliders are still at their old
    // positions.
    SetSliders();
    CorvanCore::RedrawAllViews();
}

void CDlgColorAdjustment::OnOK()
{
    m_writing = true;
    const bool read = UpdateData(TRUE) != FALSE;
    m_writing = false;
    if (!read)
        return;
    Adjust();
    CorvanCore::RedrawAllViews();
    EndDialog(IDOK);
}

void CDlgColorAdjustment::OnCancel()
{
    const OperationManager::EntryPointer* last = LastEntry();
    const std::shared_ptr<void> mine = m_lastStep.lock();
    // Undo works on the end of the list, hence the comparison. SendMessage returns only when the
    // command has been handled, which is before the dialog ends.
    if (applied && mine && last && last->get() == mine.get())
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, kEditUndo, 0);
    EndDialog(IDCANCEL);
}
