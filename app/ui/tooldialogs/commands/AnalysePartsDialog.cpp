/*
 * Checks the parts of the active data set one by one and reports how many need attention.
 * RunCommand opens the dialog, whose OnInitDialog runs the whole check and then words the report
 * from two counters, parts checked and parts needing attention. The verdict on a part comes from
 * callbacks in one shared services object, which start-up code fills before the command is used.
 * During the check a progress window stays hidden until its timer fires, which relies on the loop
 * pumping messages. A second, independent dialog asks for two positive lengths in the current
 * unit.
 */
#include "ui/tooldialogs/commands/AnalysePartsDialog.h"

#include <cmath>
#include <string>
#include <vector>

#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "document/DocumentHooks.h"
#include "document/parts/PartHelpers.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/dialogs/Dialog.h"

namespace {

CString AnalyseText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

// The object is made on the first call and shared by later ones, so code that fills the slots at
// start-up does not depend on the order in which static objects are set up.
AnalysePartsServices& GetAnalysePartsServices()
{
    static AnalysePartsServices services;
    return services;
}

// ---------------------------------------------------------------- delayed progress

BEGIN_MESSAGE_MAP(CDlgProgressWithDelayShow, CDlgProgress)
ON_WM_TIMER()
END_MESSAGE_MAP()

CDlgProgressWithDelayShow::CDlgProgressWithDelayShow(int32_t delaySeconds, CWnd* parent)
    : CDlgProgress(false, false, true, parent, false), m_delay(delaySeconds > 0 ? delaySeconds : 0)
{
}

CDlgProgressWithDelayShow::~CDlgProgressWithDelayShow()
{
    // KillTimer needs a live window. When the window was destroyed earlier, as AnalyseAllParts
    // does, its timer went with it and only the field is cleared.
    if (m_timer && m_hWnd)
        KillTimer(m_timer);
    m_timer = 0;
}

bool CDlgProgressWithDelayShow::Open(const wchar_t* text, CWnd* parent)
{
    if (!CDlgProgress::Create(text, parent, m_delay == 0))
        return false;
    // Seconds become milliseconds, so a delay of 3 sets a 3000 ms timer. With no callback given,
    // the tick arrives as WM_TIMER in OnTimer.
    if (m_delay > 0)
        m_timer = SetTimer(kTimer, UINT(m_delay) * 1000u, nullptr);
    return true;
}

// WM_TIMER is delivered only when messages are pumped, so during a check the window appears at the
// first pump after the delay, not in the middle of a part.
void CDlgProgressWithDelayShow::OnTimer(UINT_PTR id)
{
    if (id != kTimer) {
        CDlgProgress::OnTimer(id);
        return;
    }
    ShowWindow(SW_SHOW);
    // The timer repeats, and it is stopped only once the window really is visible. A tick that
    // leaves it hidden is followed by another attempt one delay later.
    if (IsWindowVisible() && m_timer) {
        KillTimer(m_timer);
        m_timer = 0;
    }
}

// ---------------------------------------------------------------- fonts

HFONT MakeBoldFont(CWnd& window, int pointSize)
{
    // Zeroed first, so a window without a font of its own yields a bold font with GDI's default
    // face and height.
    LOGFONTW font{};
    if (CFont* current = window.GetFont())
        ::GetObjectW(HFONT(*current), sizeof(font), &font);
    font.lfWeight = FW_BOLD;
    if (pointSize > 0) {
        HDC screen = ::GetDC(nullptr);
        const int perInch = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen)
            ::ReleaseDC(nullptr, screen);
        // A negative lfHeight asks for a character height instead of a cell height. 9 points at 96
        // dots per inch give -MulDiv(9, 96, 72) = -12.
        font.lfHeight = -MulDiv(pointSize, perInch, 72);
    }
    // The caller owns the handle and must delete it; the dialog below hands it to a CFont member
    // through Attach.
    return ::CreateFontIndirectW(&font);
}

void FitWindowToText(CWnd& window, CWnd* follower)
{
    CString text;
    window.GetWindowText(text);
    HDC dc = ::GetDC(window.m_hWnd);
    SIZE extent{};
    if (dc) {
        // A fresh DC has the system font selected, so the window's font must be selected to get
        // the right width, and the previous one put back before the DC is released.
        CFont* font = window.GetFont();
        HGDIOBJ previous = font ? ::SelectObject(dc, HFONT(*font)) : nullptr;
        ::GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &extent);
        if (previous)
            ::SelectObject(dc, previous);
        ::ReleaseDC(window.m_hWnd, dc);
    }
    CRect rect;
    window.GetWindowRect(&rect);
    // GetWindowRect answers in screen coordinates, while SetWindowPos places a child in its
    // parent's client coordinates.
    if (CWnd* parent = window.GetParent())
        parent->ScreenToClient(&rect);
    window.SetWindowPos(nullptr, 0, 0, extent.cx, rect.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!follower)
        return;
    CRect next;
    follower->GetWindowRect(&next);
    if (CWnd* parent = follower->GetParent())
        parent->ScreenToClient(&next);
    // Uses the left edge and top read before the resize, which the resize leaves alone. A left
    // edge of 20 and a text 50 wide put the follower at 70.
    follower->SetWindowPos(nullptr, rect.left + extent.cx, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------- analyse parts

BEGIN_MESSAGE_MAP(CDlgAnalyseParts, CDialogCorvan)
ON_BN_CLICKED(CDlgAnalyseParts::kHelp, OnHelpButton)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CDlgAnalyseParts::CDlgAnalyseParts(CWnd* parent) : CDialogCorvan(kTemplate, parent) {}

CDlgAnalyseParts::~CDlgAnalyseParts() = default;

void CDlgAnalyseParts::RunCommand()
{
    CDlgAnalyseParts dialog(nullptr);
    dialog.DoModal();
}

bool CDlgAnalyseParts::IsCommandEnabled()
{
    return CorvanCore::DataSet::CountParts(GetActiveDataSet(), false) > 0;
}

BOOL CDlgAnalyseParts::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    if (GetDlgItem(int(kDropContainer))) {
        AddDropContainer(nullptr, kDropContainer, true, true, false);
        InitDropContainers();
    }
    if (CWnd* picture = GetDlgItem(int(kPicture)))
        m_picture.GetControl().SubclassWindow(picture->m_hWnd);
    m_picture.ShowBitmap(kFinePicture);
    // The count and the rest of its sentence show only for several parts of which some need attention.
    ShowDialogControl(*this, kCountText, false);
    ShowDialogControl(*this, kRestText, false);
    LOGFONTW font{};
    if (CFont* current = GetFont())
        ::GetObjectW(HFONT(*current), sizeof(font), &font);
    HDC screen = ::GetDC(nullptr);
    // A character height is stored as a negative lfHeight, so the subtraction below adds the
    // point. At 96 dots per inch a height of -11 gives MulDiv = -8 and therefore 9 points.
    const int perInch = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    // One point above the dialog font.
    const int points = 1 - MulDiv(font.lfHeight, 72, perInch);
    // SetFont does not copy the font, so both fonts are members and live as long as the controls
    // that draw with them.
    m_largeFont.Attach(MakeBoldFont(*this, points));
    m_boldFont.Attach(MakeBoldFont(*this, 0));
    if (CWnd* headline = GetDlgItem(int(kHeadline)))
        headline->SetFont(&m_largeFont);
    if (CWnd* count = GetDlgItem(int(kCountText)))
        count->SetFont(&m_boldFont);
    // Runs to its end before OnInitDialog returns, so the report is already in place by then.
    AnalyseAllParts();
    return TRUE;
}

void CDlgAnalyseParts::AnalyseAllParts()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, GetActiveDataSet());
    if (parts.empty())
        return;
    CDlgProgressWithDelayShow progress(kProgressDelay, this);
    progress.SetTitle(AnalyseText(kProgressTitle).GetString());
    const bool shown = progress.Open(AnalyseText(kProgressText).GetString(), this);
    // If the window could not be made, the check still runs, only without progress display or
    // message pumping.
    if (shown) {
        MProgressManager::ResetUITargets();
        MProgressManager::AttachUITarget(progress.GetSafeHwnd());
        m_progress = &progress;
    }
    {
        // The inner block ends the wait cursor and the progress steps before the progress window
        // is detached and destroyed below.
        CWaitCursorScope wait(*this);
        const auto& needsAttention = GetAnalysePartsServices().needsAttention;
        MProgress steps(0.0, double(parts.size()));
        const CString format = AnalyseText(kPartProgress);
        const int32_t count = int32_t(parts.size());
        for (int32_t i = 0; i < count; ++i) {
            CString line;
            line.Format(format.GetString(), int(i + 1), int(count));
            const std::wstring text = std::wstring(line.GetString()) + L" " + parts[size_t(i)]->GetName();
            steps.SetText(text.c_str());
            if (needsAttention && needsAttention(parts[size_t(i)]))
                ++m_needing;
            // Counted per part finished, so after an abort the report covers only those. Stopping
            // during the fourth of ten parts gives a total of 4, not 10.
            ++m_checked;
            steps.Increment();
            // Pumping lets the delay timer fire and the progress window react to the user while
            // this loop holds the thread.
            if (shown)
                progress.ProcessQueuedMessages();
            if (MProgressManager::GetAbortFlag())
                break;
        }
        steps.End();
    }
    // The flag is shared by all progress users; left set, it would stop the next operation at its
    // first test.
    MProgressManager::ResetAbortFlag();
    m_progress = nullptr;
    if (shown) {
        // The target is detached while its window handle is still valid, then the window goes.
        MProgressManager::ResetUITargets();
        progress.DestroyWindow();
    }
    ShowResult();
}

// Picks the wording from n checked and k needing attention. One part gets a sentence of its own,
// several fine parts a sentence with n, and 2 of 5 the separate count and rest controls.
void CDlgAnalyseParts::ShowResult()
{
    const int32_t n = m_checked, k = m_needing;
    if (n == 1) {
        SetDlgItemText(int(kHeadline), AnalyseText(k == 0 ? kOnePartFine : kOnePartNeedsAttention));
    } else if (k == 0) {
        CString text;
        text.Format(AnalyseText(kAllPartsFine).GetString(), int(n));
        SetDlgItemText(int(kHeadline), text);
    } else {
        ShowDialogControl(*this, kCountText, true);
        ShowDialogControl(*this, kRestText, true);
        CString format, text;
        // The count control's own text is the format string. It is overwritten with the result, so
        // this branch can run only once per dialog.
        GetDlgItemText(int(kCountText), format);
        // The trailing space becomes part of the measured width and so keeps a gap between the
        // count and the text moved up against it.
        format += L" ";
        text.Format(format.GetString(), int(k), int(n));
        SetDlgItemText(int(kCountText), text);
        if (k == 1)
            SetDlgItemText(int(kRestText), AnalyseText(kOneOfManyNeedsAttention));
        if (CWnd* count = GetDlgItem(int(kCountText)))
            FitWindowToText(*count, GetDlgItem(int(kRestText)));
    }
    if (k == 0) {
        ShowDialogControl(*this, kHelp, false);
        m_picture.ShowBitmap(kFinePicture);
        return;
    }
    if (k == 1)
        SetDlgItemText(int(kHelp), AnalyseText(kReadAboutFixing));
    m_picture.ShowBitmap(kAttentionPicture);
}

void CDlgAnalyseParts::OnHelpButton()
{
    if (const auto& show = GetAnalysePartsServices().showFixInformationPage)
        show();
    EndDialog(IDOK);
}

void CDlgAnalyseParts::OnShowWindow(BOOL show, UINT status)
{
    CDialogCorvan::OnShowWindow(show, status);
    if (!show)
        return;
    if (const auto& activate = GetAnalysePartsServices().activatePartInformationPage)
        activate();
}

void RegisterAnalysePartsCommand()
{
    DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(CDlgAnalyseParts::kCommand);
    command.run = [] { CDlgAnalyseParts::RunCommand(); };
    command.enabled = [] { return CDlgAnalyseParts::IsCommandEnabled(); };
}

// ---------------------------------------------------------------- lightweight parameters

DlgLightweightParameters::DlgLightweightParameters(CWnd* parent) : CDialogCorvan(kTemplate, parent)
{
    for (MEdit& edit : m_edits) {
        edit.SetMode(MEdit::eDecimal | MEdit::eSigned);
        edit.SetFailOnIncorrectNumber(true);
    }
}

DlgLightweightParameters::~DlgLightweightParameters() = default;

void DlgLightweightParameters::LoadSettings()
{
    // The chapter answers the current unit's half of each pair.
    const bool inches = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
    // Only a negative value counts as unset, so a value the caller assigned before opening the
    // dialog is kept.
    if (edgeThickness < 0.0)
        edgeThickness = CorvanCore::GetPreference<double>(kChapter, L"edge_thickness", inches ? 0.08 : 2.0);
    if (accuracy < 0.0)
        accuracy = CorvanCore::GetPreference<double>(kChapter, L"accuracy", inches ? 0.002 : 0.05);
}

BOOL DlgLightweightParameters::OnInitDialog()
{
    // Comes before the base call so that the fields hold real values, not -1, when the controls
    // are first filled.
    LoadSettings();
    CDialogCorvan::OnInitDialog();
    const CString unit = MUserUnit::GetInstance().GetAbbreviation();
    for (UINT id : {kEdgeThicknessUnit, kAccuracyUnit})
        if (CWnd* label = GetDlgItem(int(id)))
            label->SetWindowText(unit);
    return TRUE;
}

void DlgLightweightParameters::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    // The controls are attached once; the exchange runs again for every later UpdateData.
    if (!m_attached) {
        DDX_Control(dx, int(kEdgeThickness), m_edits[0]);
        DDX_Control(dx, int(kAccuracy), m_edits[1]);
        m_attached = true;
    }
    const LONG decimals = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 4 : 3;
    DDX(dx, int(kEdgeThickness), edgeThickness, decimals);
    DDX(dx, int(kAccuracy), accuracy, decimals);
    // A structure with no edge or no accuracy cannot be built.
    for (double* value : {&edgeThickness, &accuracy})
        if (dx->m_bSaveAndValidate && !(*value > 0.0)) {
            // The negated test also refuses a NaN. Fail leaves the exchange by an exception, so
            // UpdateData returns FALSE, OnOK keeps the dialog open and a second bad value is
            // reported only on the next try.
            AfxMessageBox(kNotPositive, MB_OK | MB_ICONERROR);
            dx->Fail();
        }
}

void DlgLightweightParameters::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}
