/*
 * Carries out commands of the application object: opening web pages and the preferences, switching
 * the parts' name tags, and showing the about box and the renderer advice. The tag switches change
 * the display flags shared with the measurements, then call an installed rebuild function and
 * redraw the views. The tool dialog queries read a small table of window handles that the dialogs'
 * owners fill through ToolDialogWindow. The rebuild function and the converter's version source
 * are plain pointers set from outside, and the code works without either.
 */
#include "shell/ApplicationCommands.h"

#include <algorithm>
#include <array>

#include <sys/utsname.h>

#include "base/system/SystemInfo.h"
#include "document/commands/CommandReasons.h"
#include "guicontrols/frame/Openers.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Input.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "platform/win/modules/Module.h"
#include "platform/win/files/Registry.h"
#include "platform/win/shell/Shell.h"
#include "platform/win/system/SystemFacts.h"
#include "shell/ApplicationUtilities.h"
#include "shell/startup/LanguageLibrary.h"
#include "shell/startup/MProductDefinition.h"
#include "ui/preferences/chapters/PreferenceChapters.h"
#include "ui/preferences/PreferencesDialog.h"

namespace Corvan {

const wchar_t* const kMakerHomePage = L"https://www.harrowgrove.com";
const wchar_t* const kUserCommunityPage = L"https://community.harrowgrove.com";
const wchar_t* const kRepairServicePage = L"https://www.mendora.com";

namespace {

// Set through SetPartTagRebuild. While it is null, RefreshTags only redraws and UpdateTagToggle
// greys the switches.
void (*g_tagRebuild)(bool show) = nullptr;
// Indexed by the value of ToolDialog, 0 to 3; a new dialog kind needs a larger array and a longer
// loop in ToolDialogVisible.
std::array<HWND, 4> g_toolDialogs{};

CString Text(UINT id)
{
    CString text;
    return LoadResourceString(text, id);
}

// Null when there is no application or no database yet, as well as when no data set is active.
CorvanCore::DataSet* ActiveDataSet()
{
    CorvanCore::Application* app = CorvanCore::Application::Instance();
    return app && app->GetDatabase() ? app->GetDatabase()->GetActiveDataSet() : nullptr;
}

// Rebuilds the tags (shown when any flag is on) and has the view redrawn.
void RefreshTags()
{
    // With all three switches off the rebuild hears false, so the tags go rather than being built
    // empty.
    if (g_tagRebuild)
        g_tagRebuild(GetPartTagDisplay().Any());
    // The tags are drawn over the scene: the views themselves are drawn again.
    CorvanCore::RedrawAllViews();
    if (CWnd* main = AfxGetMainWnd())
        ::InvalidateRect(main->GetSafeHwnd(), nullptr, FALSE);
}

bool Visible(ToolDialog dialog)
{
    // A slot may still hold the handle of a window that is gone, so the handle is checked before
    // its visibility is asked.
    const HWND window = ToolDialogWindow(dialog);
    return window && ::IsWindow(window) && ::IsWindowVisible(window);
}

} // namespace

void OpenTutorial()
{
    // The tutorial is the guide's first session.
    OpenGuide(L"first-session");
}

// Tries the desktop's opener, then OPEN_URL, and shows the address in a message when both refuse.
// A caller that gets false need not tell the user again.
bool OpenWebPage(const wchar_t* address)
{
    constexpr UINT kProgramTitle = 57344;
    // Nothing here opens web pages: the address, to be copied into a browser elsewhere.
    const std::wstring text = address ? address : L"";
    // The text is captured by value: the opener may call this after the function has returned,
    // when the caller's address may no longer exist.
    const auto tellAddress = [text] {
        const std::wstring message = hvn::win::FormatW(Text(1460).GetString(), text.c_str());
        // Under the program's title: a box without one is titled "Error", which this is not.
        MessageBoxW(nullptr, message.c_str(), Text(kProgramTitle).GetString(), MB_OK | MB_ICONINFORMATION);
    };
    // The desktop's opener answers later; its failure brings the message then.
    if (hvn::win::OpenWithDesktop(text, tellAddress) || OPEN_URL(address))
        return true;
    tellAddress();
    return false;
}

void OpenUserCommunityPage()
{
    OpenWebPage(kUserCommunityPage);
}

void OpenRepairServicePage()
{
    OpenWebPage(kRepairServicePage);
}

void OpenPreferences()
{
    // Empty when no page was stored yet; the dialog is opened with that empty name.
    const std::wstring page =
        CorvanCore::GetPreference<std::wstring>(L"General/Other", L"preferences_page_last_opened", std::wstring());
    ShowPreferencesDialog(page.c_str());
}

void SetMouldedPart()
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(L"Module_Settings/Tooling", L"MouldedPart", true);
}

PartTagDisplay& GetPartTagDisplay()
{
    // A reference to the measurements' own object, so a toggle changes what the tags read without
    // any copying back.
    return Measure::GetPartTagDisplay();
}

void SetPartTagRebuild(void (*rebuild)(bool show))
{
    g_tagRebuild = rebuild;
}

void ToggleTagIndex()
{
    GetPartTagDisplay().index = !GetPartTagDisplay().index;
    RefreshTags();
}

void ToggleTagNames()
{
    GetPartTagDisplay().names = !GetPartTagDisplay().names;
    RefreshTags();
}

void ToggleTagPaths()
{
    PartTagDisplay& display = GetPartTagDisplay();
    // Looked at only when paths are being turned on. The search ends at the first part without a
    // file folder, so ten such parts still give one message, and the switch goes on regardless.
    if (!display.paths)
        if (CorvanCore::DataSet* set = ActiveDataSet())
            for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set)) {
                CorvanCore::UniquePart* unique = part ? part->GetUniquePart() : nullptr;
                if (!unique || unique->GetOriginalFileInfo().folder.empty()) {
                    AfxMessageBox(40020, MB_OK | MB_ICONINFORMATION);
                    break;
                }
            }
    display.paths = !display.paths;
    RefreshTags();
}

// Greys for two different reasons, each with its own text: no rebuild installed, or no part in the
// active data set. The check mark is set in both cases and so shows the stored flag even on a
// greyed entry.
void UpdateTagToggle(CCmdUI* ui, bool on)
{
    // Without a rebuild nothing would draw the tags: the switch stays greyed.
    if (!g_tagRebuild)
        GreyCommand(*ui, CommandReason::Pending(L"part name tags"));
    else
        EnableCommand(*ui, CorvanCore::DataSet::CountParts(ActiveDataSet(), false) > 0, CommandReason::kNoPart);
    ui->SetCheck(on ? 1 : 0);
}

namespace {

// The install folder value; false when the key or the value cannot be read.
bool ReadQuillaneFolder(std::wstring& folder)
{
    // Emptied first, so a failed read leaves no old content and QuillaneSoftwareFolder then
    // returns an empty text.
    folder.clear();
    return hvn::win::ReadRegistryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quillane, Inc.\\General", L"Install Directory",
                                        folder);
}

} // namespace

std::wstring QuillaneSoftwareFolder()
{
    std::wstring folder;
    ReadQuillaneFolder(folder);
    return folder;
}

bool QuillaneSoftwareInstalled()
{
    std::wstring folder;
    // Installed means that the registry value can be read; whether the folder exists on disk is
    // not looked at.
    return ReadQuillaneFolder(folder);
}

// Returns the slot itself, so the dialog's owner stores its handle through it and sets it back to
// null on closing.
HWND& ToolDialogWindow(ToolDialog dialog)
{
    return g_toolDialogs[size_t(dialog)];
}

bool ToolDialogVisible()
{
    for (int i = 0; i < 4; ++i)
        if (Visible(ToolDialog(i)))
            return true;
    return false;
}

bool TetrahedralShellDialogVisible()
{
    return Visible(ToolDialog::TetrahedralShell);
}

bool PerforatorDialogVisible()
{
    return Visible(ToolDialog::Perforator);
}

} // namespace Corvan

// ------------------------------------------------------------------ CDlgAbout

namespace {
// Asked each time the about box opens. Null, or an empty answer, leaves the converter's lines out
// of the product text.
std::wstring (*g_converterVersion)() = nullptr;
} // namespace

BEGIN_MESSAGE_MAP(CDlgAbout, CDialog)
ON_WM_DESTROY()
ON_WM_DRAWITEM()
ON_WM_SETCURSOR()
ON_STN_CLICKED(CDlgAbout::IDC_LINK, OnLinkClicked)
END_MESSAGE_MAP()

CDlgAbout::CDlgAbout(CWnd* parent) : CDialog(IDD, parent) {}

void CDlgAbout::SetConverterVersionSource(std::wstring (*source)())
{
    g_converterVersion = source;
}

CString CDlgAbout::FormatMemory(int64_t bytes)
{
    // Whole MiB, rounded down: 1,572,864 bytes give "1 MB". Zero and negative amounts give "0 MB",
    // since a negative number made unsigned would turn into a huge one.
    const uint32_t mib = bytes > 0 ? uint32_t(uint64_t(bytes) / (1024u * 1024u)) : 0u;
    CString text;
    text.Format(L"%lu %s", mib, L"MB");
    return text;
}

namespace {

// The running kernel's name and release ("Linux 6.8.0"), as uname gives them.
std::wstring KernelName()
{
    utsname names{};
    // uname returns non-zero on failure; the names are then not used and the plain system name
    // stands in.
    if (uname(&names) != 0)
        return L"Linux";
    return hvn::win::Utf8ToWide(std::string(names.sysname) + " " + names.release);
}

} // namespace

BOOL CDlgAbout::OnInitDialog()
{
    // The base comes first: the control texts and pictures below are set on a dialog already
    // initialised.
    CDialog::OnInitDialog();
    if (HWND picture = ::GetDlgItem(m_hWnd, IDC_PICTURE)) {
        if (HBITMAP bitmap = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(467)))
            ::SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
        ::ShowWindow(picture, SW_SHOW);
    }
    SetWindowText(Corvan::Text(123).GetString());
    // The program's icon in the title bar, large and small.
    m_icons[0] = static_cast<HICON>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(128), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXICON), 0, 0));
    m_icons[1] = static_cast<HICON>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(128), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), 0, 0));
    // The dialog keeps both handles in m_icons because the window does not free icons it is given;
    // OnDestroy does that.
    SetIcon(m_icons[0], TRUE);
    SetIcon(m_icons[1], FALSE);

    const MProductDefinition& product = MProductDefinition::GetInstance();
    const int32_t* v = product.GetBuildVersion();
    CString text = CString(product.GetTitleWithVersion().c_str()) + Corvan::Text(130) + Corvan::Text(41451) +
                   Corvan::Text(135) + Corvan::Text(41533) + L" " +
                   CString(hvn::win::FormatW(L"V%d.%d.%d.%d", v[0], v[1], v[2], v[3]).c_str());
    // The source is asked only if one is set, and its text goes below the product's own lines.
    const std::wstring converter = g_converterVersion ? g_converterVersion() : std::wstring();
    if (!converter.empty())
        text += Corvan::Text(135) + Corvan::Text(135) + Corvan::Text(41432) + Corvan::Text(135) + CString(converter.c_str());
    SetDlgItemText(IDC_PRODUCT, text.GetString());

    MSystemInfo system;
    SetDlgItemText(IDC_SYSTEM, KernelName().c_str());
    // The processor's model name where the system gives one, else its architecture.
    SetDlgItemText(IDC_PROCESSOR, system.GET_PROCESSOR_STRING2().c_str());
    SetDlgItemText(IDC_TOTAL_MEMORY, FormatMemory(MSystemInfo::GET_PHYSICAL_MEMORY()).GetString());
    // Read once and used for both lines, so they agree: 6 GB of free virtual memory with 4 GB free
    // in RAM shows 2 GB of free swap. The readings are taken at different moments, so a difference
    // below zero is shown as 0.
    const int64_t freeMemory = MSystemInfo::GET_FREE_PHYSICAL_MEMORY();
    SetDlgItemText(IDC_FREE_MEMORY, FormatMemory(freeMemory).GetString());
    // The free commit is the free memory and the free swap together: the swap is what is left.
    SetDlgItemText(IDC_FREE_PAGEFILE,
                   FormatMemory(std::max<int64_t>(0, MSystemInfo::GET_FREE_VIRTUAL_MEMORY() - freeMemory)).GetString());
    return TRUE;
}

void CDlgAbout::OnDestroy()
{
    for (HICON& icon : m_icons) {
        if (icon)
            DestroyIcon(icon);
        // Nulled after freeing, so that a second pass through here would not destroy the same icon
        // twice.
        icon = nullptr;
    }
    CDialog::OnDestroy();
}

void CDlgAbout::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    // Only the link is drawn here; any other control, or a call without a drawing record, goes to
    // the base.
    if (id != IDC_LINK || !item) {
        CDialog::OnDrawItem(id, item);
        return;
    }
    // The address on the dialog's own face, in its font: nothing of the control is left
    // unpainted (it showed as a black bar).
    FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
    // Without a font of the dialog's own, the device context keeps the one it has, and there is
    // nothing to put back at the end.
    auto* dialogFont = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
    HGDIOBJ font = dialogFont ? SelectObject(item->hDC, dialogFont) : nullptr;
    const int mode = SetBkMode(item->hDC, TRANSPARENT);
    const COLORREF previous = SetTextColor(item->hDC, GetSysColor(COLOR_HOTLIGHT));
    const std::wstring address = Corvan::kMakerHomePage;
    TextOutW(item->hDC, item->rcItem.left, item->rcItem.top, address.c_str(), int(address.size()));
    // The device context is only lent for the drawing, so its colour, background mode and font are
    // restored before returning.
    SetTextColor(item->hDC, previous);
    SetBkMode(item->hDC, mode);
    if (font)
        SelectObject(item->hDC, font);
}

BOOL CDlgAbout::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (window && window->GetSafeHwnd() == ::GetDlgItem(m_hWnd, IDC_LINK)) {
        ::SetCursor(LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(673)));
        // TRUE ends the handling; passing the message on would let the default set its own cursor
        // over the link's.
        return TRUE;
    }
    return CDialog::OnSetCursor(window, hitTest, message);
}

void CDlgAbout::OnLinkClicked()
{
    Corvan::OpenWebPage(Corvan::kMakerHomePage);
}

// ------------------------------------------------------------------ CDlgHardwareAccelerationAdvise

void CDlgHardwareAccelerationAdvise::DoDataExchange(CDataExchange* pDX)
{
    // Moves the tick between the box and m_neverShowAgain, in the direction pDX asks for.
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_NEVER_AGAIN, m_neverShowAgain);
}

void CDlgHardwareAccelerationAdvise::OnCancel()
{
    // The dialog's default Cancel does not read the controls back. This does so while the window
    // still exists, so the tick reaches the caller.
    UpdateData(TRUE);
    CDialog::OnCancel();
}

namespace Corvan {

bool AdviseHardwareRenderer()
{
    constexpr const wchar_t* kChapter = L"Visualisation/Renderer";
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    if (!preferences)
        return false;
    // With no stored type the hardware renderer is assumed, which is not a software one, so a
    // fresh profile gets no advice.
    const int32_t type = CorvanCore::GetPreference<int32_t>(kChapter, L"type", kRenderDirect3D9Hardware);
    if (!CorvanCore::GetPreference<bool>(kChapter, L"show_hardware_renderer_advise", true) ||
        (type != kRenderSoftware && type != kRenderSoftwareDirectDraw))
        return false;
    // Where the Direct3D renderer OK switches to cannot run, the advice stays away: its text
    // promises that renderer, which the view would replace by OpenGL or software.
    if (!CanRunRenderBackEnd(CPreferencesRPVisualisationRenderer::DefaultType()))
        return false;
    CDlgHardwareAccelerationAdvise advice;
    // Only OK changes the renderer, while the tick is stored after either button. The preference
    // has the opposite sense of the box: ticked stores false, unticked stores true.
    if (advice.DoModal() == IDOK)
        preferences->SetValue(kChapter, L"type", CPreferencesRPVisualisationRenderer::DefaultType());
    preferences->SetValue(kChapter, L"show_hardware_renderer_advise", advice.m_neverShowAgain == 0);
    return true;
}

} // namespace Corvan
