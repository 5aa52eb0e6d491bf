#pragma once
// The print dialog: a live preview of the page, printer and page set-up, the picture's size
// and quality, the page-setup unit, halftoning and greyscale; its application form adds
// printing to scale, the high-resolution switch and the label font. Printing draws every
// selected page of the job on the printer, saves the settings to the registry and closes
// with OK; a document the printer refuses leaves the dialog open with a message.
#include <memory>
#include <optional>
#include <string>

#include "guicontrols/printing/MCtrlPrintPreview.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CommonDialogs.h"
#include "reports/printing/MPrintView.h"

class CDlgPrint : public CDialog {
public:
    static constexpr UINT kTemplate = 211;
    static constexpr UINT kPrint = 1121, kPrinterSetup = 1122, kPageSetup = 1125, kSize = 1126, kUnits = 1164,
                          kQuality = 1403, kHalftoning = 1123, kGreyscale = 1128, kPlaceholder = 7022;
    static constexpr UINT kTitleText = 487, kNoDefaultPrinter = 489;
    static constexpr UINT kPrintFailed = 38954;

    CDlgPrint(MPrintInfo& settings, MPrint& job, UINT templateId = kTemplate, CWnd* parent = nullptr);
    ~CDlgPrint() override;

    // The drawing scale of a size text and the quality of a quality text (the library's
    // texts, compared exactly); 400 and 0.25 for any other text.
    static long DrawingScaleOf(const std::wstring& sizeText);
    static float QualityOf(const std::wstring& qualityText);
    // Pixels to the page-setup unit (thousandths of an inch: 1000 a inch, hundredths of a
    // millimetre: 2540) and back, rounded.
    static long PixelsToUnits(long pixels, int dpi, int perInch);
    static long UnitsToPixels(long units, int dpi, int perInch);

    MCtrlPrintPreview& GetPreview() { return m_preview; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void Redraw();
    void OnPrint();
    void OnPrinterSetup();
    void OnPageSetup();
    void OnSize();
    void OnQuality();
    void OnUnits();
    void OnHalftoning();
    void OnGreyscale();
    // Halftoning only where the printer offers it; the check box follows.
    void RefreshHalftoning();
    void AfterPrinterChange();
    DECLARE_MESSAGE_MAP()

    MCtrlPrintPreview m_preview;
    MPrintInfo& m_settings;
    MPrint& m_job;
    CPrintDialog m_printerDialog;
    CPageSetupDialog m_pageSetupDialog;
    std::wstring m_unitsText;
};

class CDlgPrintRP : public CDlgPrint {
public:
    static constexpr UINT kTemplate = 611;
    static constexpr UINT kScale = 1404, kIsScale = 1129, kHighResolution = 5855, kLabelSheet = 1367,
                          kLabelFont = 1368, kPartTagFont = 1369;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/PrintRP";

    // The font is the print command's label font, changed in place.
    CDlgPrintRP(MPrintView& job, LOGFONTW& labelFont, CWnd* parent = nullptr);

    // "a : b" gives b / a; a text of one number n gives 1 / n; nothing for a text that does
    // not read or whose first number is 0.
    static std::optional<float> ScaleOf(const std::wstring& text);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void ApplyScaleText(const std::wstring& text);
    void OnScaleSelected();
    void OnScaleEdited();
    void OnIsScale();
    void OnHighResolution();
    void OnLabelFont();
    void OnLabelSheet();
    DECLARE_MESSAGE_MAP()

private:
    std::wstring ScaleText() const;

    MPrintView& m_view;
    LOGFONTW& m_labelFont;
};
