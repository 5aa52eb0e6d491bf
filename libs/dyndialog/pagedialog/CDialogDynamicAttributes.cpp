#include "dyndialog/pagedialog/CDialogDynamicAttributes.h"

#include "dyndialog/topics/MTopicPage.h"
#include "platform/mfc/AfxControls.h"
#include "platform/win/gdi/Gdi.h"

namespace {

using Info = CDialogDynamicAttributesButtonInfo;

constexpr Info kEnd{nullptr, 0, false, false};
const Info kOk[] = {{L"OK", 1, true, true}, kEnd};
const Info kClose[] = {{L"Close", 1, true, true}, kEnd};
const Info kOkCancel[] = {{L"OK", 1, true, true}, {L"Cancel", 2, false, true}, kEnd};
const Info kOkCancelApply[] = {{L"OK", 1, true, true}, {L"Cancel", 2, false, true}, {L"Apply", 100, false, false}, kEnd};
const Info kYesNo[] = {{L"Yes", 6, true, true}, {L"No", 7, false, true}, kEnd};
const Info kYesNoCancel[] = {{L"Yes", 6, true, true}, {L"No", 7, false, true}, {L"Cancel", 2, false, true}, kEnd};
const Info kYesYesToAllNoNoToAll[] = {
    {L"Yes", 6, true, true}, {L"Yes to all", 101, true, true}, {L"No", 7, false, true}, {L"No to all", 103, false, true},
    kEnd};
const Info kYesYesToAllSkipCancel[] = {
    {L"Yes", 6, true, true}, {L"Yes to all", 101, true, true}, {L"Skip", 104, false, true}, {L"Cancel", 2, false, true},
    kEnd};
const Info kYesYesToAllNoNoToAllCancel[] = {{L"Yes", 6, true, true},       {L"Yes to all", 101, true, true},
                                            {L"No", 7, false, true},       {L"No to all", 103, false, true},
                                            {L"Cancel", 2, false, true},   kEnd};
const Info kOkOkToAllSkipCancel[] = {
    {L"OK", 1, true, true}, {L"Ok to all", 102, true, true}, {L"Skip", 104, false, true}, {L"Cancel", 2, false, true},
    kEnd};
const Info kApplyClose[] = {{L"Apply", 100, true, false}, {L"Close", 1, true, true}, kEnd};

const CSize kMargin(2, 2);
const EGridPosition kFill = GP_HFILL | GP_VFILL;

bool Ends(const Info& record)
{
    return !record.text || record.id == 0;
}

} // namespace

const Info* const g_button_ok = kOk;
const Info* const g_button_close = kClose;
const Info* const g_button_okcancel = kOkCancel;
const Info* const g_button_okcancelapply = kOkCancelApply;
const Info* const g_button_yesno = kYesNo;
const Info* const g_button_yesnocancel = kYesNoCancel;
const Info* const g_button_yesyestoallnonotoall = kYesYesToAllNoNoToAll;
const Info* const g_button_yesyestoallskipcancel = kYesYesToAllSkipCancel;
const Info* const g_button_yesyestoallnonotoallcancel = kYesYesToAllNoNoToAllCancel;
const Info* const g_button_okoktoallskipcancel = kOkOkToAllSkipCancel;
const Info* const g_button_applyclose = kApplyClose;

BEGIN_MESSAGE_MAP(CDialogDynamicAttributes, CDialogDynamic)
ON_WM_SIZE()
ON_CONTROL_RANGE(BN_CLICKED, CDialogDynamicAttributes::kFirstButtonId, CDialogDynamicAttributes::kLastButtonId,
                 OnButtonClicked)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CDialogDynamicAttributes::CDialogDynamicAttributes(const wchar_t* title, MTopicPage* page, CWnd* parent)
    : CDialogDynamic(title, parent), m_page(page), m_table(g_button_okcancel)
{
    SetDialogStyle(CDialogDynamicLayout::kLayoutStyle);
}

CDialogDynamicAttributes::~CDialogDynamicAttributes()
{
    _DestroyButtonAll();
}

size_t CDialogDynamicAttributes::RecordCount() const
{
    // Records past the button ids' range would get ids no click reaches: the row ends there.
    constexpr size_t kMost = kLastButtonId - kFirstButtonId + 1;
    size_t n = 0;
    while (m_table && n < kMost && !Ends(m_table[n]))
        ++n;
    return n;
}

const Info* CDialogDynamicAttributes::Record(UINT id) const
{
    const UINT control = _GetControlID(id);
    return control == 0xFFFFFFFFu ? nullptr : &m_table[control - kFirstButtonId];
}

UINT CDialogDynamicAttributes::_GetControlID(UINT id) const
{
    const size_t n = RecordCount();
    for (size_t i = 0; i < n; ++i)
        if (m_table[i].id == id)
            return kFirstButtonId + UINT(i);
    return 0xFFFFFFFFu;
}

bool CDialogDynamicAttributes::PageCommits(const Info& record)
{
    return !record.updateValues || !m_page || m_page->UpdateValues();
}

BOOL CDialogDynamicAttributes::OnInitDialog()
{
    // A second creation of the same object starts again from an empty row and layout.
    if (m_built) {
        _DestroyButtonAll();
        m_layout.Clear();
    }
    m_built = true;
    _InitDialogAndCaption();
    _InitControls();
    MoveWindow(0, 0, 530, 400, FALSE);

    CGridItem* root = m_layout.GetRoot();
    if (root->m_children.empty())
        root->m_row = true;
    CSize margin = kMargin;
    CGridItem* pageRow = root->AddSibling(true, 0, 100.0f, margin, nullptr);
    CGridItem* pageCell = m_layout.AddColumn(pageRow, 0, 100.0f, kMargin);
    if (m_page && m_page->Create(this, kPageId)) {
        m_page->ShowWindow(SW_SHOW);
        pageCell->AddControl(m_page->GetSafeHwnd(), kFill);
    }

    if (m_table && !m_table[0].text)
        m_table = nullptr;
    const size_t n = RecordCount();
    if (n == 0)
        m_table = nullptr;
    if (m_table) {
        // Whole shares, the last button taking what the division leaves.
        const long share = long(100 / n);
        CGridItem* row = m_layout.AddRow(nullptr, 30, 0.0f, kMargin);
        m_layout.AddColumn(row, 10, 0.0f, kMargin);
        for (size_t i = 0; i < n; ++i) {
            // A button that fails to appear keeps its slot (empty), so ids stay the records' own.
            CButton* button = _CreateButton(&m_table[i], kFirstButtonId + UINT(i));
            m_buttons.push_back(button);
            const long weight = i + 1 == n ? 100 - share * long(n - 1) : share;
            CGridItem* cell = m_layout.AddColumn(row, 0, float(weight), kMargin);
            if (button)
                cell->AddControl(button->GetSafeHwnd(), kFill);
        }
        m_layout.AddColumn(row, 10, 0.0f, kMargin);
    }
    m_grip.Create(this);
    _FitLayout(m_layout, 2);
    CenterWindow();
    return TRUE;
}

CButton* CDialogDynamicAttributes::_CreateButton(const Info* info, UINT id)
{
    auto* button = new CButton;
    if (!button->Create(info->text, WS_CHILD | WS_TABSTOP, CRect(0, 0, 100, 100), this, id)) {
        delete button;
        return nullptr;
    }
    button->SendMessage(WM_SETFONT, WPARAM(SendMessage(WM_GETFONT)), TRUE);
    button->ShowWindow(SW_SHOW);
    button->SetFocus();
    return button;
}

void CDialogDynamicAttributes::_DestroyButtonAll()
{
    for (CButton* button : m_buttons)
        delete button;
    m_buttons.clear();
}

void CDialogDynamicAttributes::SetButtonText(const wchar_t* text, UINT n, bool byId)
{
    size_t index = n;
    if (byId) {
        const UINT control = _GetControlID(n);
        if (control == 0xFFFFFFFFu)
            return;
        index = control - kFirstButtonId;
    }
    if (index >= m_buttons.size() || !m_buttons[index])
        return;
    m_buttons[index]->SetWindowText(text);
    m_buttons[index]->UpdateWindow();
}

void CDialogDynamicAttributes::_Resize(long width, long height, bool center)
{
    CClientDC dc(this);
    const int x = ::GetDeviceCaps(dc.m_hDC, LOGPIXELSX), y = ::GetDeviceCaps(dc.m_hDC, LOGPIXELSY);
    SetWindowPos(nullptr, 0, 0, int(width * x), int(height * y), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (center)
        CenterWindow();
}

void CDialogDynamicAttributes::OnButtonClicked(UINT id)
{
    // A command from outside the row (an id past the table's buttons) is not a click.
    const size_t index = id - kFirstButtonId;
    if (id < kFirstButtonId || index >= RecordCount() || index >= m_buttons.size())
        return;
    const Info& record = m_table[index];
    if (record.id == IDOK) {
        OnOK();
        return;
    }
    if (record.id == IDCANCEL) {
        OnCancel();
        return;
    }
    if (!PageCommits(record))
        return;
    _OnButtonClicked(record);
    if (record.endDialog)
        EndDialog(int(record.id));
}

void CDialogDynamicAttributes::OnOK()
{
    if (m_table) {
        const Info* ok = Record(IDOK);
        if (!ok || !PageCommits(*ok))
            return;
    }
    CDialog::OnOK();
}

void CDialogDynamicAttributes::OnCancel()
{
    if (m_table)
        if (const Info* cancel = Record(IDCANCEL); cancel && !PageCommits(*cancel))
            return;
    CDialog::OnCancel();
}

void CDialogDynamicAttributes::OnSize(UINT type, int cx, int cy)
{
    CDialogDynamic::OnSize(type, cx, cy);
    _FitLayout(m_layout, 2);
    m_grip.NewParentSize();
}

BOOL CDialogDynamicAttributes::OnEraseBkgnd(CDC* dc)
{
    if (m_page)
        m_page->OnParentEraseBkgnd(dc);
    return CDialogDynamic::OnEraseBkgnd(dc);
}
