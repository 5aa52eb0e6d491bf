/*
 * Drives the print dialog: one settings object holds the printer, page selection and drawing
 * options, the preview shows them, and OnPrint sends the selected pages to the printer.
 * OnInitDialog finds a default printer when the settings have none, then counts and selects the
 * pages; the control handlers write each change back into the settings, and most of them redraw
 * the preview. The derived dialog adds the drawing scale, the label options and stored
 * preferences. Its OnInitDialog has to run the base's first, because it then overrides values set
 * there, and its OnOK reads the controls before the base closes the window.
 */
#include "reports/printing/DlgPrint.h"

#include <cfenv>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "common/MUserUnit.h"
#include "common/strings/ResStringHooks.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/window/Input.h"
#include "reports/printing/PrintSettings.h"
#include "reports/printing/ReportSheet.h"
#include "ui/view/CorvanView.h"

namespace {

// Texts and scales are paired by index, and the combo box is filled in the same order, so both
// arrays must change together. Index 1 (400) is the start value and also what DrawingScaleOf falls
// back to.
constexpr UINT kSizeTexts[] = {490, 491, 492};
constexpr long kSizeScales[] = {300, 400, 500};
// Paired by index like the sizes, with index 2 (0.25) as start value and fallback. The values are
// exact powers of two, so OnInitDialog can compare them with == to find the current one.
constexpr UINT kQualityTexts[] = {493, 494, 495, 496, 497};
constexpr float kQualities[] = {1.0f, 0.5f, 0.25f, 0.125f, 0.0625f};
constexpr UINT kInch = 499, kMillimetre = 498;

std::wstring Library(UINT id)
{
    std::wstring text;
    HvnResLoadStringEx(text, id);
    return text;
}

std::wstring Program(UINT id)
{
    CString text;
    text.LoadString(id);
    return text.GetString();
}

// The dialog's combo boxes by message: the template makes plain windows of them.
class Combo {
public:
    Combo(CWnd& dialog, UINT id) : m_box(::GetDlgItem(dialog.m_hWnd, int(id))) {}
    explicit operator bool() const { return m_box != nullptr; }
    void AddString(const wchar_t* text) { ::SendMessageW(m_box, CB_ADDSTRING, 0, LPARAM(text)); }
    void SetCurSel(int index) { ::SendMessageW(m_box, CB_SETCURSEL, WPARAM(index), 0); }
    int GetCurSel() const { return int(::SendMessageW(m_box, CB_GETCURSEL, 0, 0)); }
    // Searching from -1 covers the list from its first entry, and the whole text has to match,
    // ignoring case. Gives -1 when there is no such entry.
    int FindExact(const wchar_t* text) const { return int(::SendMessageW(m_box, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text))); }
    std::wstring Text(int index) const
    {
        // The length leaves out the terminator, so the buffer gets one character more; a bad index
        // gives a negative length and an empty text.
        const LRESULT length = ::SendMessageW(m_box, CB_GETLBTEXTLEN, WPARAM(index), 0);
        if (length < 0)
            return {};
        std::wstring text(size_t(length) + 1, L'\0');
        ::SendMessageW(m_box, CB_GETLBTEXT, WPARAM(index), LPARAM(text.data()));
        // Windows may report a length greater than the real one, so the text is cut at its
        // terminator.
        text.resize(std::wcslen(text.c_str()));
        return text;
    }
    void SetText(const wchar_t* text) { ::SetWindowTextW(m_box, text); }
    void Enable(bool on) { ::EnableWindow(m_box, on); }

private:
    HWND m_box;
};

// Empty when the box is missing or nothing is selected; DrawingScaleOf and QualityOf turn that
// into their defaults.
std::wstring SelectedText(CWnd& dialog, UINT id)
{
    Combo combo(dialog, id);
    // The box is tested first because a message to a null window returns 0, which would pass for
    // the first entry.
    const int at = combo ? combo.GetCurSel() : -1;
    return at < 0 ? std::wstring() : combo.Text(at);
}

bool Checked(CWnd& dialog, UINT id)
{
    return dialog.IsDlgButtonChecked(int(id)) == BST_CHECKED;
}

// A copy the common dialog may free and replace without touching the settings' own block.
HGLOBAL Copy(HGLOBAL block)
{
    if (!block)
        return nullptr;
    const SIZE_T size = GlobalSize(block);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    void* to = GlobalLock(copy);
    const void* from = GlobalLock(block);
    if (to && from)
        std::memcpy(to, from, size);
    GlobalUnlock(block);
    GlobalUnlock(copy);
    return copy;
}

// Called on both ways out, OK and cancel, so a rounding mode changed while the dialog was open
// does not carry over into later calculations.
void ResetFloatingPoint()
{
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgPrint, CDialog)
    ON_BN_CLICKED(CDlgPrint::kPrint, OnPrint)
    ON_BN_CLICKED(CDlgPrint::kPrinterSetup, OnPrinterSetup)
    ON_BN_CLICKED(CDlgPrint::kPageSetup, OnPageSetup)
    ON_CBN_SELCHANGE(CDlgPrint::kSize, OnSize)
    ON_CBN_SELCHANGE(CDlgPrint::kQuality, OnQuality)
    ON_CBN_SELCHANGE(CDlgPrint::kUnits, OnUnits)
    ON_BN_CLICKED(CDlgPrint::kHalftoning, OnHalftoning)
    ON_BN_CLICKED(CDlgPrint::kGreyscale, OnGreyscale)
END_MESSAGE_MAP()

CDlgPrint::CDlgPrint(MPrintInfo& settings, MPrint& job, UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_preview(settings, job), m_settings(settings), m_job(job),
      m_printerDialog(FALSE, PD_USEDEVMODECOPIESANDCOLLATE, nullptr),
      m_pageSetupDialog(PSD_MINMARGINS | PSD_MARGINS | PSD_DISABLEPRINTER | PSD_INHUNDREDTHSOFMILLIMETERS, nullptr)
{
    // This text becomes the window caption in OnInitDialog and the document name in the print
    // queue.
    m_settings.SetInfoString(Library(kTitleText).c_str());
}

CDlgPrint::~CDlgPrint()
{
    // The blocks the printer dialog still holds were never handed to the settings.
    GlobalFree(m_printerDialog.m_pd.hDevNames);
    GlobalFree(m_printerDialog.m_pd.hDevMode);
}

// Matches the displayed text, not an index, so the boxes must be filled from the same string ids
// as the ones compared here.
long CDlgPrint::DrawingScaleOf(const std::wstring& text)
{
    for (size_t i = 0; i < std::size(kSizeTexts); ++i)
        if (text == Library(kSizeTexts[i]))
            return kSizeScales[i];
    return 400;
}

float CDlgPrint::QualityOf(const std::wstring& text)
{
    for (size_t i = 0; i < std::size(kQualityTexts); ++i)
        if (text == Library(kQualityTexts[i]))
            return kQualities[i];
    return 0.25f;
}

// perInch is 2540 for hundredths of a millimetre and 1000 for thousandths of an inch. 1200 pixels
// at 600 dpi are 2 inches: 5080 or 2000 units. A dpi of zero gives 0 instead of a division by
// zero.
long CDlgPrint::PixelsToUnits(long pixels, int dpi, int perInch)
{
    return dpi > 0 ? std::lround(double(pixels) / (double(dpi) / perInch)) : 0;
}

// The inverse: 5080 units at 600 dpi and 2540 per inch give 1200 pixels. Pixel counts survive the
// round trip while dpi is below perInch, since the rounding error then stays under half a pixel.
long CDlgPrint::UnitsToPixels(long units, int dpi, int perInch)
{
    return std::lround(double(dpi) * units / perInch);
}

BOOL CDlgPrint::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The page count is zero until the job has counted, because the preview window is created
    // before that.
    m_settings.SetNumberOfPages(0);
    if (CWnd* placeholder = GetDlgItem(int(kPlaceholder))) {
        CRect rect;
        placeholder->GetWindowRect(&rect);
        // A child window is placed in its parent's client coordinates, while GetWindowRect gives
        // screen coordinates.
        ScreenToClient(&rect);
        placeholder->ShowWindow(SW_HIDE);
        m_preview.Create(rect, this, kPlaceholder + 1);
    }
    // Agrees with the hundredths-of-millimetres flag set in the constructor; the box below selects
    // index 1, the millimetre entry, for the same reason.
    m_unitsText = Library(kMillimetre);
    Combo sizes(*this, kSize), qualities(*this, kQuality), units(*this, kUnits);
    for (UINT id : kSizeTexts)
        sizes.AddString(Library(id).c_str());
    for (UINT id : kQualityTexts)
        qualities.AddString(Library(id).c_str());
    units.AddString(Library(kInch).c_str());
    units.AddString(Library(kMillimetre).c_str());
    units.SetCurSel(1);
    // Settings that already have a printer keep it, and the boxes move to the stored values. A
    // value found in neither table leaves its box without a selection.
    if (m_settings.GetPrinterDC()) {
        m_settings.Load();
        for (size_t i = 0; i < std::size(kSizeScales); ++i)
            if (m_settings.GetLogicalUnits() == kSizeScales[i])
                sizes.SetCurSel(int(i));
        for (size_t i = 0; i < std::size(kQualities); ++i)
            if (m_settings.GetResolution() == kQualities[i])
                qualities.SetCurSel(int(i));
    } else {
        sizes.SetCurSel(1);
        qualities.SetCurSel(2);
        if (!m_printerDialog.GetDefaults()) {
            AfxMessageBox(Library(kNoDefaultPrinter).c_str(), MB_OK | MB_ICONEXCLAMATION);
            // The derived OnInitDialog still continues after this return, so it checks the modal
            // result for IDCANCEL and stops there.
            EndDialog(IDCANCEL);
            return TRUE;
        }
        // Ownership of both blocks passes to the settings; the exchange leaves null behind, so the
        // destructor does not free them a second time.
        m_settings.SetDevNames(std::exchange(m_printerDialog.m_pd.hDevNames, nullptr));
        m_settings.SetDevMode(std::exchange(m_printerDialog.m_pd.hDevMode, nullptr));
        m_settings.Load();
        m_settings.SetPrinterDC(hvn::win::CreatePrinterDCFromBlocks(m_settings.GetDevNames(), m_settings.GetDevMode()));
        CRect margins;
        m_settings.GetMinMargins(margins);
        // The printer's smallest margins are the start value and stay in force unless the next
        // Load replaces them.
        m_settings.SetPaperMargins(margins);
        // The stored margins win over the printer's own.
        m_settings.Load();
    }
    CheckDlgButton(int(kGreyscale), m_settings.GetUseWhiteBackground() ? BST_CHECKED : BST_UNCHECKED);
    RefreshHalftoning();
    SetWindowText(m_settings.GetInfoString().c_str());
    const unsigned long pages = m_job.CalculateNumberOfPages(m_settings);
    m_settings.SetNumberOfPages(pages);
    // Every page starts out selected, since OnPrint skips those that are not.
    for (unsigned long page = 0; page < pages; ++page)
        m_settings.SelectPage(page);
    m_settings.SetCurrentPage(0);
    Redraw();
    return TRUE;
}

// Does nothing while there is no preview window. Invalidating without erasing avoids a flash of
// background before the new picture is painted.
void CDlgPrint::Redraw()
{
    if (!m_preview.m_hWnd)
        return;
    m_preview.Update();
    m_preview.Invalidate(FALSE);
}

void CDlgPrint::OnOK()
{
    ResetFloatingPoint();
    CDialog::OnOK();
}

void CDlgPrint::OnCancel()
{
    ResetFloatingPoint();
    CDialog::OnCancel();
}

void CDlgPrint::OnPrint()
{
    HDC printer = m_settings.GetPrinterDC();
    if (!printer)
        return;
    CWaitCursorScope wait(*this);
    // The job draws into the target context only while printing; each way out from here sets it
    // back to null.
    m_settings.SetTargetDC(printer);
    // The document info keeps a pointer into this string, so it has to live until StartDocW has
    // returned.
    const std::wstring title = m_settings.GetInfoString();
    DOCINFOW info{int(sizeof(DOCINFOW)), title.c_str(), nullptr, nullptr, 0};
    if (StartDocW(printer, &info) == SP_ERROR) {
        m_settings.SetTargetDC(nullptr);
        AfxMessageBox(Program(kPrintFailed).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Page coordinates count from the paper's edge.
    SetViewportOrgEx(printer, -GetDeviceCaps(printer, PHYSICALOFFSETX), -GetDeviceCaps(printer, PHYSICALOFFSETY),
                     nullptr);
    bool printed = true;
    try {
        for (unsigned long page = 0; page < m_settings.GetNumberOfPages(); ++page) {
            if (!m_settings.IsPageSelected(page))
                continue;
            // DrawPage is given no page number; the current page in the settings tells it which
            // one to draw.
            m_settings.SetCurrentPage(page);
            StartPage(printer);
            m_job.DrawPage(m_settings);
            EndPage(printer);
        }
    } catch (...) {
        // An exception while drawing drops the whole document instead of printing part of it.
        // Catching it here also lets the viewport origin and target context be reset below.
        AbortDoc(printer);
        printed = false;
    }
    // An aborted document must not be ended as well, so EndDoc is skipped once printed is false.
    printed = printed && EndDoc(printer) != SP_ERROR;
    SetViewportOrgEx(printer, 0, 0, nullptr);
    m_settings.SetTargetDC(nullptr);
    if (!printed) {
        AfxMessageBox(Program(kPrintFailed).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The settings are saved only after a successful print; after a failure the dialog stays open
    // for another try. OnOK is virtual, so the derived dialog stores its preferences here too.
    m_settings.Save();
    OnOK();
}

// Runs at the start and after each printer change. A printer without halftoning switches the
// setting off, and it stays off when the user goes back to a printer that has it.
void CDlgPrint::RefreshHalftoning()
{
    const bool halftoning = m_settings.IsHalftoningAvailable();
    if (!halftoning)
        m_settings.SetUseHalftoning(false);
    CheckDlgButton(int(kHalftoning), m_settings.GetUseHalftoning() ? BST_CHECKED : BST_UNCHECKED);
    if (CWnd* box = GetDlgItem(int(kHalftoning)))
        box->EnableWindow(halftoning);
}

void CDlgPrint::AfterPrinterChange()
{
    const unsigned long pages = m_job.CalculateNumberOfPages(m_settings);
    m_settings.SetNumberOfPages(pages);
    // Another printer can give fewer pages: on page index 4 with 3 pages left, the preview moves
    // to index 2. Zero is tested first because the unsigned subtraction would wrap around.
    if (pages && m_settings.GetCurrentPage() > pages - 1)
        m_settings.SetCurrentPage(pages - 1);
    RefreshHalftoning();
    Redraw();
}

void CDlgPrint::OnPrinterSetup()
{
    PRINTDLGW& pd = m_printerDialog.m_pd;
    // The dialog works on copies, so cancelling leaves the settings' printer as it was. Copies
    // left from an earlier call are freed here.
    GlobalFree(std::exchange(pd.hDevNames, Copy(m_settings.GetDevNames())));
    GlobalFree(std::exchange(pd.hDevMode, Copy(m_settings.GetDevMode())));
    m_printerDialog.m_pParentWnd = this;
    if (m_printerDialog.DoModal() != IDOK)
        return;
    // The context is made before anything is handed over: if that fails, the settings keep their
    // old printer, and the blocks stay with the dialog until the next call or the destructor.
    HDC made = hvn::win::CreatePrinterDCFromBlocks(pd.hDevNames, pd.hDevMode);
    if (!made)
        return;
    m_settings.SetDevNames(std::exchange(pd.hDevNames, nullptr));
    m_settings.SetDevMode(std::exchange(pd.hDevMode, nullptr));
    m_settings.SetPrinterDC(made);
    AfterPrinterChange();
}

void CDlgPrint::OnPageSetup()
{
    HDC printer = m_settings.GetPrinterDC();
    if (!printer)
        return;
    PAGESETUPDLGW& psd = m_pageSetupDialog.m_psd;
    // Follows the unit flag that OnUnits sets, so margins and paper size are converted in the unit
    // the dialog displays.
    const int perInch = (psd.Flags & PSD_INTHOUSANDTHSOFINCHES) ? 1000 : 2540;
    const int dx = GetDeviceCaps(printer, LOGPIXELSX), dy = GetDeviceCaps(printer, LOGPIXELSY);
    CRect minimum;
    m_settings.GetMinMargins(minimum);
    const CRect& margins = m_settings.GetPaperMargins();
    psd.rtMinMargin = RECT{LONG(PixelsToUnits(minimum.left, dx, perInch)), LONG(PixelsToUnits(minimum.top, dy, perInch)),
                           LONG(PixelsToUnits(minimum.right, dx, perInch)),
                           LONG(PixelsToUnits(minimum.bottom, dy, perInch))};
    // Margins below the minimum are raised to it, because the common dialog does not accept
    // smaller ones. At 600 dpi in hundredths of a millimetre, a margin of 50 pixels (212) with a
    // minimum of 100 pixels becomes 423.
    psd.rtMargin = RECT{std::max(LONG(PixelsToUnits(margins.left, dx, perInch)), psd.rtMinMargin.left),
                        std::max(LONG(PixelsToUnits(margins.top, dy, perInch)), psd.rtMinMargin.top),
                        std::max(LONG(PixelsToUnits(margins.right, dx, perInch)), psd.rtMinMargin.right),
                        std::max(LONG(PixelsToUnits(margins.bottom, dy, perInch)), psd.rtMinMargin.bottom)};
    psd.hDevNames = m_settings.GetDevNames();
    psd.hDevMode = m_settings.GetDevMode();
    m_pageSetupDialog.m_pParentWnd = this;
    const INT_PTR answer = m_pageSetupDialog.DoModal();
    psd.hDevNames = psd.hDevMode = nullptr;
    if (answer != IDOK)
        return;
    m_settings.SetPrinterDC(hvn::win::CreatePrinterDCFromBlocks(m_settings.GetDevNames(), m_settings.GetDevMode()));
    // The paper size comes back in the same unit as the margins: a width of 21000 hundredths of a
    // millimetre at 600 dpi becomes 4961 pixels.
    m_settings.SetPageSize(CSize(UnitsToPixels(psd.ptPaperSize.x, dx, perInch), UnitsToPixels(psd.ptPaperSize.y, dy, perInch)));
    m_settings.SetPaperMargins(CRect(UnitsToPixels(psd.rtMargin.left, dx, perInch), UnitsToPixels(psd.rtMargin.top, dy, perInch),
                                     UnitsToPixels(psd.rtMargin.right, dx, perInch),
                                     UnitsToPixels(psd.rtMargin.bottom, dy, perInch)));
    AfterPrinterChange();
    // Saved at once, unlike a change made in the printer set-up, which waits for a successful
    // print or a later page set-up.
    m_settings.Save();
}

void CDlgPrint::OnSize()
{
    m_settings.SetLogicalUnits(DrawingScaleOf(SelectedText(*this, kSize)));
    Redraw();
}

void CDlgPrint::OnQuality()
{
    m_settings.SetResolution(QualityOf(SelectedText(*this, kQuality)));
    Redraw();
}

void CDlgPrint::OnUnits()
{
    m_unitsText = SelectedText(*this, kUnits);
    DWORD& flags = m_pageSetupDialog.m_psd.Flags;
    // The two unit flags exclude each other, so both are cleared before one is set. This affects
    // the next page set-up only, so the preview needs no redraw.
    flags &= ~DWORD(PSD_INTHOUSANDTHSOFINCHES | PSD_INHUNDREDTHSOFMILLIMETERS);
    flags |= m_unitsText == Library(kInch) ? PSD_INTHOUSANDTHSOFINCHES : PSD_INHUNDREDTHSOFMILLIMETERS;
}

void CDlgPrint::OnHalftoning()
{
    m_settings.SetUseHalftoning(Checked(*this, kHalftoning));
    Redraw();
}

void CDlgPrint::OnGreyscale()
{
    m_settings.SetUseWhiteBackground(Checked(*this, kGreyscale));
    Redraw();
}

// ---- the application's print dialog ---------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgPrintRP, CDlgPrint)
    ON_CBN_SELCHANGE(CDlgPrintRP::kScale, OnScaleSelected)
    ON_CBN_EDITCHANGE(CDlgPrintRP::kScale, OnScaleEdited)
    ON_CBN_KILLFOCUS(CDlgPrintRP::kScale, OnScaleEdited)
    ON_BN_CLICKED(CDlgPrintRP::kIsScale, OnIsScale)
    ON_BN_CLICKED(CDlgPrintRP::kHighResolution, OnHighResolution)
    ON_BN_CLICKED(CDlgPrintRP::kLabelFont, OnLabelFont)
    ON_BN_CLICKED(CDlgPrintRP::kLabelSheet, OnLabelSheet)
END_MESSAGE_MAP()

CDlgPrintRP::CDlgPrintRP(MPrintView& job, LOGFONTW& labelFont, CWnd* parent)
    : CDlgPrint(ProcessPrintSettings(), job, kTemplate, parent), m_view(job), m_labelFont(labelFont)
{
}

namespace {

template <class T>
T Stored(const wchar_t* name, T fallback)
{
    return CorvanCore::GetPreference<T>(CDlgPrintRP::kChapter, name, fallback);
}

// Without a preferences instance the value is silently dropped, and the next dialog starts from
// its fallback.
template <class T>
void Store(const wchar_t* name, T value)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(CDlgPrintRP::kChapter, name, value);
}

constexpr const wchar_t* kScaleEntries[] = {L"1 : 1", L"1 : 2", L"1 : 5", L"1 : 10", L"2 : 1", L"5 : 1", L"10 : 1"};

} // namespace

// Gives the second number divided by the first: "1 : 5" is 5, "2 : 1" is 0.5, and a lone "5"
// counts as "5 : 1", 0.2. Spaces around the colon are optional. Empty text, text that does not
// start with a number, and a first number of zero give no scale.
std::optional<float> CDlgPrintRP::ScaleOf(const std::wstring& text)
{
    int a = 0, b = 0;
    const int read = std::swscanf(text.c_str(), L"%d : %d", &a, &b);
    if (read < 1 || a == 0)
        return std::nullopt;
    if (read == 1)
        b = 1;
    return float(b) / float(a);
}

std::wstring CDlgPrintRP::ScaleText() const
{
    CString text;
    if (CWnd* combo = GetDlgItem(int(kScale)))
        combo->GetWindowText(text);
    return text.GetString();
}

BOOL CDlgPrintRP::OnInitDialog()
{
    CDlgPrint::OnInitDialog();
    // The base ends the dialog when there is no default printer; nothing below should then run.
    if (!m_hWnd || m_nModalResult == IDCANCEL)
        return TRUE;
    const bool isScale = Stored<bool>(L"is_scale", false);
    const std::wstring scaleText = Stored<std::wstring>(L"scale", L"1 : 1");
    const bool highResolution = Stored<bool>(L"is_high_resolution", false);
    const bool greyscale = Stored<bool>(L"is_greyscale", false);
    // Replaces the value the base dialog loaded, so the check box is set again below.
    m_settings.SetUseWhiteBackground(greyscale);
    CheckDlgButton(int(kIsScale), isScale ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(kHighResolution), highResolution ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(kGreyscale), greyscale ? BST_CHECKED : BST_UNCHECKED);
    Combo scales(*this, kScale);
    for (const wchar_t* entry : kScaleEntries)
        scales.AddString(entry);
    // A scale typed by the user may not be in the list; it then goes into the edit field as plain
    // text.
    if (const int at = scales.FindExact(scaleText.c_str()); at >= 0)
        scales.SetCurSel(at);
    else
        scales.SetText(scaleText.c_str());
    scales.Enable(isScale);
    m_view.isScale = isScale;
    m_view.scaleText = scaleText;
    // The part-tag font belongs to part tags on the printed page, which this page does not
    // draw.
    if (CWnd* button = GetDlgItem(int(kPartTagFont)))
        button->ShowWindow(SW_HIDE);
    // The page set-up speaks the user's unit.
    Combo(*this, kUnits).SetCurSel(MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 0 : 1);
    // Selecting an entry by message sends no change notification, so the handler is called
    // directly to bring the page set-up flags into line.
    OnUnits();
    m_settings.SetResolution(highResolution ? 1.0f : 0.25f);
    // Comes after the check boxes are set, because ApplyScaleText reads the scale box to decide
    // whether scaling is on.
    ApplyScaleText(scaleText);
    Redraw();
    return TRUE;
}

// Text that is not a scale, such as a half-typed one, is ignored and the last good scale stays in
// use.
void CDlgPrintRP::ApplyScaleText(const std::wstring& text)
{
    const std::optional<float> scale = ScaleOf(text);
    if (!scale)
        return;
    // Losing the focus after typing brings the same text a second time; the comparison saves a
    // second redraw.
    const bool changed = *scale != m_view.scale;
    m_view.scaleText = text;
    m_view.scale = *scale;
    m_view.isScale = Checked(*this, kIsScale);
    if (changed && m_view.isScale)
        Redraw();
}

// Takes the text from the list because the edit field still holds the old one while this
// notification is handled.
void CDlgPrintRP::OnScaleSelected()
{
    ApplyScaleText(SelectedText(*this, kScale));
}

// Serves both typing and leaving the box, and reads the edit field, so scales outside the list
// work too.
void CDlgPrintRP::OnScaleEdited()
{
    ApplyScaleText(ScaleText());
}

void CDlgPrintRP::OnIsScale()
{
    m_view.isScale = Checked(*this, kIsScale);
    if (CWnd* combo = GetDlgItem(int(kScale)))
        combo->EnableWindow(m_view.isScale);
    Redraw();
}

void CDlgPrintRP::OnHighResolution()
{
    m_settings.SetResolution(Checked(*this, kHighResolution) ? 1.0f : 0.25f);
}

void CDlgPrintRP::OnLabelFont()
{
    CFontDialog dialog(&m_labelFont, CF_SCREENFONTS | CF_PRINTERFONTS | CF_TTONLY | CF_INITTOLOGFONTSTRUCT, this);
    if (dialog.DoModal() != IDOK)
        return;
    dialog.GetCurrentFont(&m_labelFont);
    Redraw();
}

void CDlgPrintRP::OnLabelSheet()
{
    if (RunPrintLabelSheet(this) == IDOK)
        Redraw();
}

// The controls are read while the window still exists. The scale is stored as typed, valid or not,
// and cancelling stores none of these.
void CDlgPrintRP::OnOK()
{
    Store<bool>(L"is_scale", Checked(*this, kIsScale));
    Store<std::wstring>(L"scale", ScaleText());
    Store<bool>(L"is_high_resolution", Checked(*this, kHighResolution));
    Store<bool>(L"is_greyscale", Checked(*this, kGreyscale));
    CDlgPrint::OnOK();
}
