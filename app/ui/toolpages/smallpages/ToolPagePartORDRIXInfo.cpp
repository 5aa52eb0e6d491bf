#include "ui/toolpages/smallpages/ToolPagePartORDRIXInfo.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

namespace {

CorvanCore::Database* OrderDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

ORDRIX::UniquePartKey KeyOf(const CorvanCore::Part* part)
{
    return part ? static_cast<ORDRIX::UniquePartKey>(part->GetUniquePart()) : nullptr;
}

bool HasOrder(const CorvanCore::Part* part)
{
    const ORDRIX::UniquePartKey key = KeyOf(part);
    return key && ORDRIX::HasORDRIXOrderedPartInfo(key);
}

CString NumberText(int32_t value)
{
    CString text;
    text.Format(L"%d", value);
    return text;
}

CString ResourceText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

ORDRIX::OrdrixOrderedPartInfo EmptyRecord()
{
    return ORDRIX::OrdrixOrderedPartInfo(-1, -1);
}

} // namespace

CToolPagePartORDRIXInfo::CToolPagePartORDRIXInfo() : CDockToolPage(kToolSheetId, kTemplate)
{
    m_height = kPageHeight;
}

CToolPagePartORDRIXInfo::~CToolPagePartORDRIXInfo() = default;

BOOL CToolPagePartORDRIXInfo::OnInitDialog()
{
    CDockToolPage::OnInitDialog();
    m_combo.SubclassDlgItem(int(kCombo), this);
    m_toolTip.Create(this);
    CString parts[3];
    GetDlgItemText(6464, parts[0]);
    GetDlgItemText(6470, parts[1]);
    GetDlgItemText(6474, parts[2]);
    CString formula;
    formula.Format(L"%s - %s + %s", parts[0].GetString(), parts[1].GetString(), parts[2].GetString());
    for (UINT id : {6468u, 6469u})
        if (CWnd* control = GetDlgItem(int(id)))
            m_toolTip.AddTool(control, formula);
    m_toolTip.Activate(TRUE);

    m_notifications.Start();

    if (CWnd* notice = GetDlgItem(int(kNoticeTop))) {
        LOGFONTW font{};
        CFont* current = notice->GetFont();
        if (current && ::GetObjectW(static_cast<HFONT>(*current), sizeof(font), &font) == int(sizeof(font))) {
            font.lfHeight = LONG(font.lfHeight * 1.5);
            if (m_noticeFont.CreateFontIndirect(&font))
                notice->SetFont(&m_noticeFont);
        }
    }
    // The notices start hidden; only an order that asks for them shows them.
    for (UINT id : {kNoticeTop, kNoticeBottom})
        if (CWnd* notice = GetDlgItem(int(id)))
            notice->ShowWindow(SW_HIDE);

    if (!m_active) {
        m_active = true;
        m_current = std::make_shared<ORDRIX::OrdrixOrderedPartInfo>(EmptyRecord());
        EnableOrderControls(true);
        Refresh(false);
    }
    return TRUE;
}

void CToolPagePartORDRIXInfo::OnNotify(INotification* notification)
{
    using namespace CorvanCore::Notifications;
    bool counts = false;
    if (const auto* completed = dynamic_cast<OperationCompleted*>(notification))
        counts = (completed->GetChanges() & (0x400 | 0x40 | 0x80 | 0x4 | 0x8 | 0x10)) != 0;
    else if (const auto* coded = dynamic_cast<Old::Notification*>(notification))
        counts = coded->GetCode() == 5 || coded->GetCode() == 33;
    if (!counts)
        return;
    if (m_hWnd && IsWindowVisible())
        Refresh(false);
    else
        m_updatePending = true;
}

void CToolPagePartORDRIXInfo::Refresh(bool userChoice)
{
    if (!m_hWnd || !m_current)
        return;
    m_toolTip.DelTool(&m_combo);
    FillOrderedPartsCombo(userChoice);
    ShowOrderNotices(m_current->GetNoticeState() == 1);
    TransferToControls();
    if (m_combo.GetCount() > 0)
        m_toolTip.AddTool(&m_combo, LPSTR_TEXTCALLBACKW);
}

void CToolPagePartORDRIXInfo::FillOrderedPartsCombo(bool userChoice)
{
    CorvanCore::Database* database = OrderDatabase();
    CorvanCore::DataSet* active = database ? database->GetActiveDataSet() : nullptr;
    std::vector<CorvanCore::Part*> ordered;
    if (active)
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(active)) {
            if (!HasOrder(part))
                continue;
            CorvanCore::Part* main = CorvanCore::Database::FindMainPart(part, database);
            if (main && std::find(ordered.begin(), ordered.end(), main) == ordered.end())
                ordered.push_back(main);
        }

    CString remembered;
    m_combo.GetWindowText(remembered);
    m_combo.SetRedraw(FALSE);
    m_combo.ResetContent();

    std::vector<CorvanCore::Part*> selected;
    if (active)
        CorvanCore::CollectSelectedPartsOfDataSet(selected, active);
    const ORDRIX::OrdrixOrderedPartInfo copy = *m_current;

    CorvanCore::Part* match = nullptr;
    CorvanCore::Part* fallback = nullptr;
    for (CorvanCore::Part* part : ordered) {
        const int index = m_combo.AddString(part->GetName().c_str());
        if (match)
            continue;
        const bool isSelected = std::any_of(selected.begin(), selected.end(), [part](CorvanCore::Part* s) {
            return s->GetUniquePart() == part->GetUniquePart();
        });
        if (!userChoice && !isSelected)
            continue;
        if (copy.HasSameDataSource(ORDRIX::GetORDRIXOrderedPartInfo(KeyOf(part))) &&
            remembered == part->GetName().c_str()) {
            m_combo.SetCurSel(index);
            match = part;
            continue;
        }
        if (!userChoice && !fallback) {
            m_combo.SetCurSel(index);
            fallback = part;
        }
    }
    if (!match && (!fallback || userChoice))
        m_combo.SetCurSel(-1);

    if (CorvanCore::Part* chosen = match ? match : (userChoice ? nullptr : fallback)) {
        if (ORDRIX::OrdrixOrderedPartInfo* record = ORDRIX::GetORDRIXOrderedPartInfo(KeyOf(chosen))) {
            record->Update(KeyOf(chosen));
            *m_current = *record;
        }
    } else {
        // Nothing shown: no notices or data of a part that left.
        *m_current = EmptyRecord();
    }
    m_combo.SetRedraw(TRUE);
    m_combo.Invalidate();
}

void CToolPagePartORDRIXInfo::ShowOrderNotices(bool show)
{
    CWnd* top = GetDlgItem(int(kNoticeTop));
    CWnd* bottom = GetDlgItem(int(kNoticeBottom));
    if (!top || !bottom || (top->IsWindowVisible() != FALSE) == show)
        return;
    top->ShowWindow(show ? SW_SHOW : SW_HIDE);
    bottom->ShowWindow(show ? SW_SHOW : SW_HIDE);
    CRect comboRect, noticeRect;
    m_combo.GetWindowRect(&comboRect);
    bottom->GetWindowRect(&noticeRect);
    const int shift = (noticeRect.bottom - comboRect.bottom) * (show ? 1 : -1);
    for (int i = 0; i < kFields - 1; ++i)
        for (UINT id : {kValues[i], kLabels[i]})
            if (CWnd* control = GetDlgItem(int(id))) {
                CRect r;
                control->GetWindowRect(&r);
                ScreenToClient(&r);
                // The remarks pair keeps its bottom edge: it grows shorter instead.
                const bool shrinks = id == 6478 || id == 6480;
                control->MoveWindow(r.left, r.top + shift, r.Width(), shrinks ? r.Height() - shift : r.Height(), FALSE);
            }
    Invalidate();
}

void CToolPagePartORDRIXInfo::TransferToControls()
{
    if (!m_active || !m_hWnd)
        return;
    if (m_combo.GetCurSel() < 0) {
        for (UINT id : kValues)
            SetDlgItemText(int(id), L"");
        return;
    }
    const ORDRIX::OrdrixOrderedPartInfo& r = *m_current;
    SetDlgItemText(6459, r.GetCustomer().c_str());
    SetDlgItemText(6461, r.GetOrderNumber().c_str());
    SetDlgItemText(6463, r.IsDueDateKnown() ? CString(r.GetDueDate().c_str()) : ResourceText(kDueDateUnknownText));
    SetDlgItemText(6465, NumberText(r.GetOrderedQuantity()));
    if (r.IsSplit()) {
        SetDlgItemText(6467, ResourceText(kSplitText));
        SetDlgItemText(6469, ResourceText(kSplitText));
    } else {
        SetDlgItemText(6467, NumberText(r.GetQuantityToPrint()));
        SetDlgItemText(6469, r.GetToPrintNote().c_str());
    }
    SetDlgItemText(6471, NumberText(r.GetPrintedQuantity()));
    SetDlgItemText(6473, NumberText(r.GetInProductionQuantity()));
    SetDlgItemText(6475, NumberText(r.GetRejectedQuantity()));
    SetDlgItemText(6478, r.GetRemarks().c_str());
    SetDlgItemText(6477, r.GetUpdateTime().c_str());
}

void CToolPagePartORDRIXInfo::EnableOrderControls(bool enable)
{
    for (int i = 0; i < kFields - 1; ++i)
        for (UINT id : {kLabels[i], kValues[i]})
            if (CWnd* control = GetDlgItem(int(id)))
                control->EnableWindow(enable ? TRUE : FALSE);
    for (UINT id : {kCombo, kFrame})
        if (CWnd* control = GetDlgItem(int(id)))
            control->EnableWindow(enable ? TRUE : FALSE);
}

void CToolPagePartORDRIXInfo::OnOrderedPartSelected()
{
    *m_current = EmptyRecord();
    if (m_combo.GetCurSel() >= 0) {
        CString name;
        m_combo.GetLBText(m_combo.GetCurSel(), name);
        CorvanCore::Database* database = OrderDatabase();
        if (CorvanCore::DataSet* main = database ? database->GetMainDataSet() : nullptr)
            for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(main))
                if (name == part->GetName().c_str() && HasOrder(part)) {
                    *m_current = *ORDRIX::GetORDRIXOrderedPartInfo(KeyOf(part));
                    break;
                }
    }
    Refresh(true);
}

BOOL CToolPagePartORDRIXInfo::PreTranslateMessage(MSG* msg)
{
    if (m_toolTip.m_hWnd)
        m_toolTip.RelayEvent(msg);
    return CDockToolPage::PreTranslateMessage(msg);
}

LRESULT CToolPagePartORDRIXInfo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: {
        const LRESULT brush = CDockToolPage::WindowProc(message, wParam, lParam);
        const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        if (id == int(kNoticeTop) || id == int(kNoticeBottom))
            ::SetTextColor(reinterpret_cast<HDC>(wParam), kNoticeColour);
        return brush;
    }
    case WM_SHOWWINDOW: {
        const LRESULT result = CDockToolPage::WindowProc(message, wParam, lParam);
        if (wParam && m_updatePending) {
            m_updatePending = false;
            Refresh(false);
        }
        return result;
    }
    case WM_DESTROY:
        m_notifications.Stop();
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == kCombo && HIWORD(wParam) == CBN_SELCHANGE) {
            OnOrderedPartSelected();
            return 0;
        }
        break;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header && header->code == TTN_GETDISPINFOW && reinterpret_cast<HWND>(header->idFrom) == m_combo.m_hWnd) {
            auto* request = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            CString text;
            m_combo.GetWindowText(text);
            const size_t length = std::min<size_t>(size_t(text.GetLength()), std::size(request->szText) - 1);
            std::wmemcpy(request->szText, text.GetString(), length);
            request->szText[length] = L'\0';
            request->lpszText = request->szText;
            return TRUE;
        }
        break;
    }
    default: break;
    }
    return CDockToolPage::WindowProc(message, wParam, lParam);
}
