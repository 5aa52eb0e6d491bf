#include "dyndialog/progress/CDlgProgress.h"

#include "common/progress/MProgress.h"
#include "common/strings/ResStringHooks.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/window/Window.h"

namespace {

constexpr unsigned kTextProcessing = 1131;
constexpr unsigned kTextCaption = 1132;
constexpr unsigned kTextElapsed = 1133;
constexpr unsigned kTextCancel = 1134;
constexpr unsigned kTextRemaining = 1135;
constexpr unsigned kTextCancelling = 11597;

const CSize kMargin(2, 2);

CString Text(unsigned id)
{
    CString text;
    HvnResLoadStringEx(text, id);
    return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgProgress, CDialogDynamic)
ON_MESSAGE(MProgressManager::WM_PROGRESS_POSITION, OnProgressUpdate)
ON_MESSAGE(MProgressManager::WM_PROGRESS_TEXT, OnProgressText)
ON_MESSAGE(MProgressManager::WM_PROGRESS_ABORT_BUTTON, OnProgressAbortEnable)
ON_BN_CLICKED(CDlgProgress::kCancel, OnCancel)
END_MESSAGE_MAP()

CDlgProgress::CDlgProgress(bool twoBars, bool remainingTime, bool abort, CWnd* parent, bool foreground)
    : CDialogDynamic(L"", parent), m_twoBars(twoBars), m_remainingTime(remainingTime), m_abort(abort),
      m_foreground(foreground)
{
    m_title = Text(kTextCaption);
}

CDlgProgress::~CDlgProgress() = default;

BOOL CDlgProgress::Create(const wchar_t* header, CWnd* parent, bool show)
{
    if (!CDialogDynamic::Create(parent))
        return FALSE;
    const long height = (m_twoBars ? 150 : 105) + (m_abort ? 30 : 0);

    m_layout.Clear();
    CGridItem* root = m_layout.GetRoot();
    root->m_row = false;
    CSize margin = kMargin;
    CGridItem* main = root->AddSibling(false, 0, 100.0f, margin, nullptr);
    m_header = header ? header : L"";

    const DWORD plain = WS_CHILD | WS_VISIBLE;
    _LayoutRowText(main, 20, kWidth, m_headerText, plain, CString());
    _LayoutRowProgress(main, 25, m_firstBar, plain | PBS_SMOOTH, kFirstBar, m_firstPercentage, plain | SS_CENTERIMAGE);
    if (m_twoBars) {
        _LayoutRowText(main, 20, kWidth, m_secondLabel, plain, Text(kTextProcessing));
        _LayoutRowProgress(main, 25, m_secondBar, plain | PBS_SMOOTH, kSecondBar, m_secondPercentage,
                           plain | SS_CENTERIMAGE);
    }
    m_layout.AddRow(main, 0, 100.0f, kMargin);
    CGridItem* times = m_layout.AddRow(main, 20, 0.0f, kMargin);
    _LayoutColumnText(times, 20, 215, m_elapsed, plain);
    if (m_remainingTime)
        _LayoutColumnText(times, 20, 215, m_remaining, plain);
    if (m_abort) {
        CGridItem* buttons = m_layout.AddRow(main, 30, 0.0f, kMargin);
        m_layout.AddColumn(buttons, 0, 36.0f, kMargin);
        CGridItem* middle = m_layout.AddColumn(buttons, 0, 28.0f, kMargin);
        m_layout.AddColumn(buttons, 0, 36.0f, kMargin);
        m_cancel.Create(Text(kTextCancel), plain, CRect(0, 0, 80, 24), this, kCancel);
        m_cancel.SetFont(GetFont(), FALSE);
        m_cancel.EnableWindow(TRUE);
        middle->AddControl(m_cancel.GetSafeHwnd());
    } else {
        m_layout.AddRow(main, 0, 0.0f, kMargin);
    }

    CRect place(200, 100, 200 + kWidth, 100 + height);
    if (HWND owner = ::GetParent(m_hWnd)) {
        CRect around;
        ::GetWindowRect(owner, &around);
        const long left = around.left + (around.Width() - kWidth) / 2;
        const long top = around.top + (around.Height() - height) / 2;
        place = CRect(left, top, left + kWidth, top + height);
    }
    MoveWindow(&place, TRUE);

    m_clock.Reset();
    _Update();
    if (show) {
        ShowWindow(SW_SHOW);
        if (m_foreground)
            SetForegroundWindow();
        UpdateWindow();
    }
    return TRUE;
}

void CDlgProgress::_LayoutRowText(CGridItem* parent, long height, long width, CStatic& control, DWORD style,
                                  const CString& text)
{
    CGridItem* row = m_layout.AddRow(parent, height, 0.0f, kMargin);
    control.Create(text, style, CRect(0, 0, width, height), this);
    control.SetFont(GetFont(), FALSE);
    if (row)
        row->AddControl(control.GetSafeHwnd());
}

void CDlgProgress::_LayoutRowProgress(CGridItem* parent, long height, CProgressCtrl& bar, DWORD barStyle, UINT id,
                                      CStatic& percentage, DWORD percentageStyle)
{
    CGridItem* row = m_layout.AddRow(parent, height, 0.0f, kMargin);
    m_layout.AddColumn(row, 0, 5.0f, kMargin);
    CGridItem* barCell = m_layout.AddColumn(row, 0, 85.0f, kMargin);
    CGridItem* percentCell = m_layout.AddColumn(row, 0, 10.0f, kMargin);
    bar.Create(barStyle, CRect(0, 0, 100, height), this, id);
    bar.SetRange(0, 100);
    percentage.Create(L"", percentageStyle, CRect(0, 0, 40, height), this);
    percentage.SetFont(GetFont(), FALSE);
    if (barCell)
        barCell->AddControl(bar.GetSafeHwnd());
    if (percentCell)
        percentCell->AddControl(percentage.GetSafeHwnd());
}

void CDlgProgress::_LayoutColumnText(CGridItem* parent, long height, long width, CStatic& control, DWORD style)
{
    CGridItem* column = m_layout.AddColumn(parent, width, 0.0f, kMargin);
    control.Create(L"", style, CRect(0, 0, width, height), this);
    control.SetFont(GetFont(), FALSE);
    if (column)
        column->AddControl(control.GetSafeHwnd());
}

CString CDlgProgress::FormatTime(const CString& label, float milliseconds)
{
    const long long s = static_cast<long long>(milliseconds / 1000.0f);
    CString text;
    if (s >= 3600)
        text.Format(L"%s %lldh %lldm %llds", label.GetString(), s / 3600, s / 60 - 60 * (s / 3600), s - 60 * (s / 60));
    else
        text.Format(L"%s %lldm %llds", label.GetString(), s / 60, s - 60 * (s / 60));
    if (MProgressManager::GetAbortFlag())
        text += L" - " + Text(kTextCancelling);
    return text;
}

void CDlgProgress::_UpdateTime(CStatic& control, const CString& label, float milliseconds)
{
    control.SetWindowText(FormatTime(label, milliseconds));
}

void CDlgProgress::_UpdateTextPrimary()
{
    CString text = m_header;
    if (!m_subText.IsEmpty())
        text += L": " + m_subText;
    m_headerText.SetWindowText(text);
}

void CDlgProgress::_UpdatePercentage(CStatic& control, CProgressCtrl& bar)
{
    CString text;
    text.Format(L"%d%%", static_cast<int>(bar.SendMessage(PBM_GETPOS)));
    control.SetWindowText(text);
}

void CDlgProgress::_Update()
{
    if (!m_hWnd)
        return;
    _UpdateTextPrimary();
    _UpdatePercentage(m_firstPercentage, m_firstBar);
    if (m_twoBars)
        _UpdatePercentage(m_secondPercentage, m_secondBar);
    const float elapsed = m_clock.Poll();
    _UpdateTime(m_elapsed, Text(kTextElapsed), elapsed);
    if (m_remainingTime) {
        const int position = static_cast<int>(m_firstBar.SendMessage(PBM_GETPOS));
        if (position > 0) {
            _UpdateTime(m_remaining, Text(kTextRemaining), elapsed * 100.0f / static_cast<float>(position) - elapsed);
        } else {
            // No estimate before the first progress: the label alone.
            CString text = Text(kTextRemaining);
            if (MProgressManager::GetAbortFlag())
                text += L" - " + Text(kTextCancelling);
            m_remaining.SetWindowText(text);
        }
    }
    CRect client;
    GetClientRect(&client);
    m_layout.GetRoot()->m_rect = client;
    m_layout.Resize();
}

void CDlgProgress::_Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The operation's loop pumps here, not the program's: Escape on this window has to be
        // turned into its Cancel by the window itself.
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST && ::IsDialogMessageW(m_hWnd, &msg))
            continue;
        // The other windows' keys keep their meaning meanwhile: the thread's filters (the
        // modeless windows' dialog keys among them) see each message as the program's loop
        // would show it to them.
        if (hvn::win::PreTranslate(msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

void CDlgProgress::ProcessQueuedMessages()
{
    _Pump();
    _Update();
}

LRESULT CDlgProgress::OnProgressUpdate(WPARAM bar, LPARAM position)
{
    CProgressCtrl* target = bar == 0 ? &m_firstBar : (bar == 1 && m_twoBars ? &m_secondBar : nullptr);
    const int value = static_cast<int>(position);
    if (target && target->SendMessage(PBM_GETPOS) != value) {
        // Past the value and back, so that the bar shows it at once instead of gliding there.
        target->SendMessage(PBM_SETPOS, static_cast<WPARAM>(value + 1));
        target->SendMessage(PBM_SETPOS, static_cast<WPARAM>(value));
    }
    ProcessQueuedMessages();
    return 0;
}

LRESULT CDlgProgress::OnProgressText(WPARAM bar, LPARAM text)
{
    const auto* chars = reinterpret_cast<const wchar_t*>(text);
    if (bar == 0) {
        m_subText = chars ? chars : L"";
        _UpdateTextPrimary();
    } else if (bar == 1 && m_twoBars) {
        m_secondLabel.SetWindowText(chars ? chars : L"");
    }
    return 0;
}

LRESULT CDlgProgress::OnProgressAbortEnable(WPARAM, LPARAM state)
{
    if (m_abort && m_cancel.GetSafeHwnd() && (state == 0 || state == 1))
        m_cancel.EnableWindow(state == 1);
    return 0;
}

void CDlgProgress::OnCancel()
{
    MProgressManager::SetAbortFlag(true);
}
