#include "shell/status/LogOptionsDialogs.h"

#include <algorithm>

#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/dialogs/CommonDialogs.h"
#include "platform/win/window/Input.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Window.h"

namespace Corvan {

int32_t LevelMaskFromSliderPosition(int position)
{
    position = std::clamp(position, 0, 3);
    return (1 << (4 - position)) - 1;
}

int SliderPositionFromLevelMask(int32_t mask)
{
    for (int position = 0; position < 4; ++position)
        if (mask & (8 >> position))
            return position;
    return -1;
}

uint32_t PackLevelMasks(int32_t fileMask, int32_t windowMask, int32_t stdMask)
{
    return (uint32_t(windowMask) & 15u) | ((uint32_t(fileMask) & 15u) << 4) | ((uint32_t(stdMask) & 15u) << 8);
}

void UnpackLevelMasks(uint32_t packed, int32_t& fileMask, int32_t& windowMask, int32_t& stdMask)
{
    windowMask = int32_t(packed & 15u);
    fileMask = int32_t((packed >> 4) & 15u);
    stdMask = int32_t((packed >> 8) & 15u);
}

namespace {

CString LevelLetters(int32_t mask)
{
    static const struct {
        int32_t bit;
        const wchar_t* letter;
    } levels[] = {{8, L"T"}, {4, L"I"}, {2, L"W"}, {1, L"E"}};
    CString text;
    for (const auto& level : levels) {
        if (!(mask & level.bit))
            continue;
        if (!text.IsEmpty())
            text += L".";
        text += level.letter;
    }
    return text.IsEmpty() ? CString(L"no") : text;
}

} // namespace

CString FormatLogOutputLevels(int32_t fileMask, int32_t windowMask, int32_t stdMask)
{
    return CString(L"[") + LevelLetters(fileMask) + L"; " + LevelLetters(windowMask) + L";" + LevelLetters(stdMask) + L"]";
}

} // namespace Corvan

// ------------------------------------------------------------------ CDlgPickLogOptions

const CDlgPickLogOptions::Output CDlgPickLogOptions::kOutputs[3] = {
    {IDC_FILE_CHECK, IDC_FILE_SLIDER}, {IDC_WINDOW_CHECK, IDC_WINDOW_SLIDER}, {IDC_STD_CHECK, IDC_STD_SLIDER}};

BEGIN_MESSAGE_MAP(CDlgPickLogOptions, CDialog)
ON_NOTIFY(LVN_ITEMCHANGED, CDlgPickLogOptions::IDC_PLUGINS, OnItemChanged)
ON_CONTROL_RANGE(BN_CLICKED, CDlgPickLogOptions::IDC_FILE_CHECK, CDlgPickLogOptions::IDC_WINDOW_CHECK, OnOutputCheck)
ON_CONTROL_RANGE(BN_CLICKED, CDlgPickLogOptions::IDC_STD_CHECK, CDlgPickLogOptions::IDC_STD_CHECK, OnOutputCheck)
ON_WM_HSCROLL()
ON_BN_CLICKED(CDlgPickLogOptions::IDC_LOG_TO_FILE, OnLogToFile)
ON_BN_CLICKED(CDlgPickLogOptions::IDC_WINDOW_OPTIONS, OnWindowOptions)
ON_BN_CLICKED(CDlgPickLogOptions::IDC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CDlgPickLogOptions::CDlgPickLogOptions(CWnd* parent) : CDialog(IDD, parent) {}

void CDlgPickLogOptions::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PLUGINS, m_list);
    DDX_Check(pDX, IDC_LOG_TO_FILE, m_logToFile);
    DDX_Check(pDX, IDC_FILE_OPTION1, m_fileOption1);
    DDX_Check(pDX, IDC_FILE_OPTION2, m_fileOption2);
    DDX_Check(pDX, IDC_FILE_OPTION3, m_fileOption3);
    DDX_Text(pDX, IDC_FILE_PATH, m_filePath);
    DDX_Check(pDX, IDC_GROUP_OPTION1, m_groupOption1);
    DDX_Check(pDX, IDC_GROUP_OPTION2, m_groupOption2);
    DDX_Check(pDX, IDC_GROUP_OPTION3, m_groupOption3);
    DDX_Check(pDX, IDC_WINDOW_OPTIONS, m_windowOptions);
    DDX_Check(pDX, IDC_WINDOW_OPTION1, m_windowOption1);
    DDX_Check(pDX, IDC_WINDOW_OPTION2, m_windowOption2);
    DDX_Check(pDX, IDC_WINDOW_OPTION3, m_windowOption3);
    DDX_Text(pDX, IDC_LABEL, m_label);
}

BOOL CDlgPickLogOptions::OnInitDialog()
{
    m_label = L"No plugin selected";
    CDialog::OnInitDialog();
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_FILE_PATH), FALSE);
    for (const Output& output : kOutputs) {
        const HWND slider = ::GetDlgItem(m_hWnd, output.slider);
        ::SendMessageW(slider, TBM_SETRANGE, FALSE, MAKELPARAM(0, 3));
        ::SendMessageW(slider, TBM_SETTICFREQ, 1, 0);
        ::SendMessageW(slider, TBM_SETPAGESIZE, 0, 1);
        ::SendMessageW(slider, TBM_SETLINESIZE, 0, 1);
    }
    RECT client{};
    ::GetClientRect(m_list.GetSafeHwnd(), &client);
    m_list.InsertColumn(0, L"ID", LVCFMT_LEFT, 65);
    m_list.InsertColumn(1, L"Name", LVCFMT_LEFT, 100);
    m_list.InsertColumn(2, L"Output [file;wnd;std]", LVCFMT_LEFT, (client.right - client.left) - 165);
    for (size_t i = 0; i < m_plugIns.size(); ++i) {
        const MLogPlugIn* plugIn = m_plugIns[i];
        const int32_t file = plugIn->GetLevel(MLogPlugIn::OUTPUT_FILE);
        const int32_t window = plugIn->GetLevel(MLogPlugIn::OUTPUT_WND);
        const int32_t std = plugIn->GetLevel(MLogPlugIn::OUTPUT_STD);
        const int item = m_list.InsertItem(int(i), plugIn->GetID().c_str());
        m_list.SetItemData(item, Corvan::PackLevelMasks(file, window, std));
        m_list.SetItemText(item, 1, plugIn->GetDescription());
        m_list.SetItemText(item, 2, Corvan::FormatLogOutputLevels(file, window, std).GetString());
    }
    EnableItems({IDC_FILE_OPTION1, IDC_FILE_OPTION2, IDC_FILE_OPTION3, IDC_BROWSE}, m_logToFile != 0);
    EnableItems({IDC_GROUP_OPTION1, IDC_GROUP_OPTION2, IDC_GROUP_OPTION3}, m_groupEnabled);
    EnableItems({IDC_WINDOW_OPTION1, IDC_WINDOW_OPTION2, IDC_WINDOW_OPTION3}, m_windowOptions != 0);
    EnableOutputs(false);
    return TRUE;
}

void CDlgPickLogOptions::EnableItems(std::initializer_list<int> ids, bool enable)
{
    for (int id : ids)
        ::EnableWindow(::GetDlgItem(m_hWnd, id), enable ? TRUE : FALSE);
}

void CDlgPickLogOptions::EnableOutputs(bool enable)
{
    for (const Output& output : kOutputs) {
        EnableItems({output.check}, enable);
        EnableItems({output.slider}, enable && IsDlgButtonChecked(output.check) == BST_CHECKED);
    }
}

void CDlgPickLogOptions::LoadItem(int item)
{
    int32_t masks[3];
    Corvan::UnpackLevelMasks(uint32_t(m_list.GetItemData(item)), masks[0], masks[1], masks[2]);
    for (int i = 0; i < 3; ++i) {
        const int position = Corvan::SliderPositionFromLevelMask(masks[i]);
        CheckDlgButton(kOutputs[i].check, position >= 0 ? BST_CHECKED : BST_UNCHECKED);
        if (position >= 0)
            SendDlgItemMessage(kOutputs[i].slider, TBM_SETPOS, TRUE, position);
    }
    m_label.Format(L"Output settings for %s", m_list.GetItemText(item, 0).GetString());
    m_selected = item;
    EnableOutputs(true);
    SetDlgItemText(IDC_LABEL, m_label.GetString());
}

void CDlgPickLogOptions::StoreItem(int item)
{
    if (item < 0 || item >= m_list.GetItemCount())
        return;
    int32_t masks[3];
    for (int i = 0; i < 3; ++i) {
        const bool on = IsDlgButtonChecked(kOutputs[i].check) == BST_CHECKED;
        const int position = int(SendDlgItemMessage(kOutputs[i].slider, TBM_GETPOS));
        masks[i] = on ? Corvan::LevelMaskFromSliderPosition(position) : 0;
    }
    m_list.SetItemData(item, Corvan::PackLevelMasks(masks[0], masks[1], masks[2]));
    m_list.SetItemText(item, 2, Corvan::FormatLogOutputLevels(masks[0], masks[1], masks[2]).GetString());
}

void CDlgPickLogOptions::OnItemChanged(NMHDR* header, LRESULT* result)
{
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    const bool was = (change->uOldState & LVIS_SELECTED) != 0;
    const bool is = (change->uNewState & LVIS_SELECTED) != 0;
    if (was && !is) {
        StoreItem(change->iItem);
        if (m_selected == change->iItem)
            m_selected = -1;
    } else if (is && !was) {
        LoadItem(change->iItem);
    }
    *result = 0;
}

void CDlgPickLogOptions::OnOutputCheck(UINT id)
{
    for (const Output& output : kOutputs)
        if (UINT(output.check) == id)
            EnableItems({output.slider}, IsDlgButtonChecked(output.check) == BST_CHECKED);
    StoreItem(m_selected);
}

void CDlgPickLogOptions::OnHScroll(UINT code, UINT, CScrollBar*)
{
    if (code == TB_ENDTRACK)
        StoreItem(m_selected);
}

void CDlgPickLogOptions::OnLogToFile()
{
    EnableItems({IDC_FILE_OPTION1, IDC_FILE_OPTION2, IDC_FILE_OPTION3, IDC_BROWSE},
                IsDlgButtonChecked(IDC_LOG_TO_FILE) == BST_CHECKED);
}

void CDlgPickLogOptions::OnWindowOptions()
{
    EnableItems({IDC_WINDOW_OPTION1, IDC_WINDOW_OPTION2, IDC_WINDOW_OPTION3},
                IsDlgButtonChecked(IDC_WINDOW_OPTIONS) == BST_CHECKED);
}

void CDlgPickLogOptions::OnBrowse()
{
    UpdateData(TRUE);
    CFileDialog dialog(FALSE, L"txt", m_filePath.GetString(),
                       OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                       L"Log Files (*.txt)|*.txt|All files (*.*)|*.*||", this);
    dialog.m_ofn.lpstrTitle = L"XP Log File";
    if (dialog.DoModal() != IDOK)
        return;
    m_filePath = dialog.GetPathName();
    UpdateData(FALSE);
}

void CDlgPickLogOptions::OnOK()
{
    StoreItem(m_selected);
    const int count = std::min<int>(m_list.GetItemCount(), int(m_plugIns.size()));
    for (int i = 0; i < count; ++i) {
        int32_t file, window, std;
        Corvan::UnpackLevelMasks(uint32_t(m_list.GetItemData(i)), file, window, std);
        m_plugIns[size_t(i)]->SetLevel(MLogPlugIn::OUTPUT_FILE, file);
        m_plugIns[size_t(i)]->SetLevel(MLogPlugIn::OUTPUT_WND, window);
        m_plugIns[size_t(i)]->SetLevel(MLogPlugIn::OUTPUT_STD, std);
    }
    CDialog::OnOK();
}

// ------------------------------------------------------------------ CDlgLogging

BEGIN_MESSAGE_MAP(CDlgLogging, CDialog)
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CDlgLogging::CDlgLogging(MLogManager* manager, CWnd* parent)
    : CDialog(IDD, parent), m_view(manager, manager ? &MLogManager::GetPlugIn() : nullptr)
{
}

BOOL CDlgLogging::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The list shows every line the window output kept before the window existed.
    m_view.SubclassDlgItem(IDC_LOG_VIEW, this);
    m_view.CreateList();
    m_margins = RECT{2, 2, 2, 2};
    SetWindowText(L"Log Window");
    m_ready = true;
    Layout();
    return TRUE;
}

void CDlgLogging::Layout()
{
    if (!m_ready || !m_view.GetSafeHwnd())
        return;
    RECT client{};
    GetClientRect(&client);
    ::SetWindowPos(m_view.GetSafeHwnd(), nullptr, client.left + m_margins.left, client.top + m_margins.top,
                   std::max<LONG>(0, client.right - client.left - m_margins.left - m_margins.right),
                   std::max<LONG>(0, client.bottom - client.top - m_margins.top - m_margins.bottom),
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDlgLogging::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    Layout();
}

void CDlgLogging::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    if (!show)
        return;
    HWND parent = ::GetParent(m_hWnd);
    if (!parent)
        parent = ::GetWindow(m_hWnd, GW_OWNER);
    if (!parent)
        return;
    POINT corner{0, 0};
    ::ClientToScreen(parent, &corner);
    RECT own{};
    ::GetWindowRect(m_hWnd, &own);
    const LONG width = own.right - own.left, height = own.bottom - own.top;
    // Pulled back so that it stays within the largest size the system lets a window track.
    LONG x = std::min<LONG>(corner.x, GetSystemMetrics(SM_CXMAXTRACK) - width);
    LONG y = std::min<LONG>(corner.y, GetSystemMetrics(SM_CYMAXTRACK) - height);
    x = std::max<LONG>(x, 0);
    y = std::max<LONG>(y, 0);
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CLogWindow::CLogWindow(MLogManager& manager, CWnd* parent) : CDlgLogging(&manager, parent), m_manager(manager) {}

CLogWindow::~CLogWindow()
{
    // A manager that went first took its outputs with it: the list must not call it back.
    if (MLogManager::GetManager() != &m_manager)
        m_view.DetachManager();
    if (m_hWnd)
        DestroyWindow();
}
