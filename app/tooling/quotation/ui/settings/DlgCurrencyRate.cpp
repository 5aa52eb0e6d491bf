#include "tooling/quotation/ui/settings/DlgCurrencyRate.h"

#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"

using namespace quotation::settings;

BEGIN_MESSAGE_MAP(CDlgCurrencyRate, CDialogCorvan)
ON_BN_CLICKED(CDlgCurrencyRate::kAdd, OnAdd)
ON_BN_CLICKED(CDlgCurrencyRate::kHelp, OnHelpButton)
ON_CONTROL_RANGE(BN_CLICKED, CDlgCurrencyRate::kRemove, CDlgCurrencyRate::kRemove + kMaxCurrencies - 1, OnRemove)
ON_CONTROL_RANGE(BN_CLICKED, CDlgCurrencyRate::kRadio, CDlgCurrencyRate::kRadio + kMaxCurrencies - 1, OnBaseChosen)
ON_CONTROL_RANGE(EN_KILLFOCUS, CDlgCurrencyRate::kCode, CDlgCurrencyRate::kRate + kMaxCurrencies - 1, OnRowEditLeft)
END_MESSAGE_MAP()

CDlgCurrencyRate::CDlgCurrencyRate(const CPricoraCalc* calc, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_calc(calc)
{
}

BOOL CDlgCurrencyRate::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    // The rows live in one container; it is collected while every row still shows, so each
    // row's later showing and hiding goes through the container's record of it.
    AddDropContainer(nullptr, kGroup, false, true, true);
    InitDropContainers();
    CRect first, second;
    if (CWnd* a = GetDlgItem(kCode))
        a->GetWindowRect(&first);
    if (CWnd* b = GetDlgItem(kCode + 1))
        b->GetWindowRect(&second);
    m_pitch = second.top - first.top;
    if (table.items.size() > size_t(kMaxCurrencies))
        table.items.resize(size_t(kMaxCurrencies));
    if (table.baseIndex < 0 || size_t(table.baseIndex) >= table.items.size())
        table.baseIndex = 0;
    const int count = int(table.items.size());
    for (int row = 0; row < kMaxCurrencies; ++row) {
        if (row < count) {
            FillRow(row);
            continue;
        }
        m_filling = true;
        SetDlgItemText(kCode + row, L"ABB");
        SetDlgItemText(kName + row, quotation::ResourceText(33840).c_str());
        SetDlgItemText(kRate + row, L"1.0");
        CheckDlgButton(kRadio + row, BST_UNCHECKED);
        m_filling = false;
        ShowRow(row, false);
    }
    Grow(count - kMaxCurrencies);
    if (CWnd* add = GetDlgItem(kAdd))
        add->ShowWindow(count < kMaxCurrencies ? SW_SHOW : SW_HIDE);
    MarkBase();
    return TRUE;
}

void CDlgCurrencyRate::FillRow(int row)
{
    if (row < 0 || size_t(row) >= table.items.size())
        return;
    const MCurrency& c = table.items[size_t(row)];
    m_filling = true;
    SetDlgItemText(kCode + row, c.Code().c_str());
    SetDlgItemText(kName + row, c.name.c_str());
    SetDlgItemText(kRate + row, RateText(c.rate).c_str());
    m_filling = false;
}

void CDlgCurrencyRate::ShowRow(int row, bool show)
{
    auto showOne = [&](UINT id) {
        if (GetDropOwner(id) >= 0)
            SetControlVisible(kGroup, id, show);
        else if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(show ? SW_SHOW : SW_HIDE);
    };
    for (UINT base : {kRadio, kCode, kName, kRate})
        showOne(base + row);
    if (row >= kFixedCurrencies)
        showOne(kRemove + row);
}

void CDlgCurrencyRate::MarkBase()
{
    for (int row = 0; row < int(table.items.size()); ++row) {
        const bool base = row == table.baseIndex;
        CheckDlgButton(kRadio + row, base ? BST_CHECKED : BST_UNCHECKED);
        if (CWnd* rate = GetDlgItem(kRate + row))
            rate->EnableWindow(!base);
        if (CWnd* remove = row >= kFixedCurrencies ? GetDlgItem(kRemove + row) : nullptr)
            remove->EnableWindow(!base);
    }
}

void CDlgCurrencyRate::Grow(int rows)
{
    if (rows == 0 || m_pitch <= 0)
        return;
    const int by = rows * m_pitch;
    for (UINT id : {UINT(IDOK), UINT(IDCANCEL), kHelp, kAdd})
        if (CWnd* w = GetDlgItem(id)) {
            CRect r;
            w->GetWindowRect(&r);
            ScreenToClient(&r);
            w->SetWindowPos(nullptr, r.left, r.top + by, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
    if (CWnd* group = GetDlgItem(kGroup)) {
        CRect r;
        group->GetWindowRect(&r);
        ScreenToClient(&r);
        group->SetWindowPos(nullptr, 0, 0, r.Width(), r.Height() + by, SWP_NOMOVE | SWP_NOZORDER);
    }
    CRect frame;
    GetWindowRect(&frame);
    SetWindowPos(nullptr, 0, 0, frame.Width(), frame.Height() + by, SWP_NOMOVE | SWP_NOZORDER);
    m_shownRows += rows;
}

bool CDlgCurrencyRate::CommitRow(int row)
{
    if (row < 0 || size_t(row) >= table.items.size())
        return false;
    CString code;
    GetDlgItemText(kCode + row, code);
    std::wstring typed = static_cast<LPCWSTR>(code);
    if (typed.size() > 4)
        typed.resize(4);
    if (!SetCode(table, row, typed)) {
        quotation::Prompts().ShowMessage(quotation::ResourceText(43254));
        FillRow(row);
        if (CWnd* edit = GetDlgItem(kCode + row))
            edit->SetFocus();
        return false;
    }
    MCurrency& c = table.items[size_t(row)];
    m_filling = true;
    SetDlgItemText(kCode + row, c.Code().c_str());
    CString name;
    GetDlgItemText(kName + row, name);
    c.name = static_cast<LPCWSTR>(name);
    CString rate;
    GetDlgItemText(kRate + row, rate);
    bool accepted = true;
    if (!SetRate(table, row, static_cast<LPCWSTR>(rate))) {
        quotation::Prompts().ShowMessage(quotation::ResourceText(43255));
        accepted = false;
    }
    SetDlgItemText(kRate + row, RateText(c.rate).c_str());
    m_filling = false;
    return accepted;
}

void CDlgCurrencyRate::OnRowEditLeft(UINT id)
{
    if (m_filling)
        return;
    CommitRow(int((id - kCode) % 30));
}

void CDlgCurrencyRate::OnAdd()
{
    const int row = int(table.items.size());
    if (AddDefaultCurrency(table)) {
        Grow(1);
        ShowRow(row, true);
        FillRow(row);
        MarkBase();
    }
    if (table.items.size() >= size_t(kMaxCurrencies))
        if (CWnd* add = GetDlgItem(kAdd))
            add->ShowWindow(SW_HIDE);
}

void CDlgCurrencyRate::OnRemove(UINT id)
{
    const int row = int(id - kRemove);
    if (row < kFixedCurrencies || size_t(row) >= table.items.size() || row == table.baseIndex)
        return;
    // The row as typed counts: a code changed but not yet committed names another currency.
    CString code;
    GetDlgItemText(kCode + row, code);
    const CurrencyUse use = FindCurrencyUse(m_calc, static_cast<LPCWSTR>(code));
    if (use != CurrencyUse::None) {
        quotation::Prompts().ShowMessage(quotation::ResourceText(43260) + quotation::ResourceText(CurrencyUseText(use)));
        return;
    }
    RemoveCurrency(table, row, nullptr);
    if (CWnd* add = GetDlgItem(kAdd))
        add->ShowWindow(SW_SHOW);
    for (int r = 0; r < int(table.items.size()); ++r)
        FillRow(r);
    ShowRow(int(table.items.size()), false);
    Grow(-1);
    MarkBase();
}

void CDlgCurrencyRate::OnBaseChosen(UINT id)
{
    const int row = int(id - kRadio);
    if (size_t(row) >= table.items.size())
        return;
    // The rate as typed is the one the others are divided by.
    CommitRow(row);
    if (!ChooseBase(table, row)) {
        quotation::Prompts().ShowMessage(quotation::ResourceText(43255));
        MarkBase();
        return;
    }
    for (int r = 0; r < int(table.items.size()); ++r)
        FillRow(r);
    MarkBase();
}

void CDlgCurrencyRate::OnOK()
{
    for (int row = 0; row < int(table.items.size()); ++row)
        if (!CommitRow(row))
            return;
    savedToRegistry = quotation::SaveToRegistry(table);
    EndDialog(IDOK);
}

void CDlgCurrencyRate::OnHelpButton()
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(kTemplate);
}
