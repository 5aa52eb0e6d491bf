#pragma once
// The settings and state of one print job: the printer (its context and its device-names
// and device-mode blocks, all owned), the paper (page size in device points, margins,
// orientation), the output options of print surfaces, the kind of printer (Windows or a
// DICOM film printer) and the pages. The user's settings persist under
// HKEY_CURRENT_USER\SOFTWARE\Harrowgrove\Printing.
#include <set>
#include <string>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxTypes.h"
#include "platform/win/gdi/Printing.h"

class HVN_GUI_API MPrintInfo {
public:
    enum EPrinterKind : int32_t { ePrinterKindWindows = 0, ePrinterKindDicom = 1 };

    MPrintInfo();
    // A copy gets blocks of its own and a printer context made from them, so that every
    // handle has one owner; pages, their selection and the device name are not copied.
    MPrintInfo(const MPrintInfo& other);
    MPrintInfo& operator=(const MPrintInfo& other);
    virtual ~MPrintInfo();

    // Owned; a Windows printer's page size follows the context's physical page.
    HDC GetPrinterDC() const { return m_printerDC; }
    void SetPrinterDC(HDC dc);
    void DeletePrinterDC();
    // Not owned: the context the current page is drawn on.
    HDC GetTargetDC() const { return m_targetDC; }
    void SetTargetDC(HDC dc) { m_targetDC = dc; }

    // The blocks are owned; a block replaced by another is freed.
    HGLOBAL GetDevNames() const { return m_devNames; }
    void SetDevNames(void* block);
    void FreeDevNames();
    HGLOBAL GetDevMode() const { return m_devMode; }
    void SetDevMode(void* block);
    void FreeDevMode();

    const CRect& GetPaperMargins() const { return m_margins; }
    void SetPaperMargins(const CRect& margins) { m_margins = margins; }
    const CSize& GetPageSize() const { return m_pageSize; }
    void SetPageSize(const CSize& size) { m_pageSize = size; }
    // The printer's unprintable margins in device points.
    void GetMinMargins(CRect& margins) const;
    // The device mode's orientation; -1 without one.
    short GetPageOrientation() const;
    // Turns the margins with the paper when the orientation changes, and makes a new printer
    // context from the device blocks either way.
    void SetPageOrientation(short orientation);

    float GetResolution() const { return m_resolution; }
    void SetResolution(float resolution) { m_resolution = resolution; }
    long GetLogicalUnits() const { return m_logicalUnits; }
    void SetLogicalUnits(long units) { m_logicalUnits = int32_t(units); }
    bool GetUseHalftoning() const { return m_halftoning; }
    void SetUseHalftoning(bool on) { m_halftoning = on; }
    bool GetUseWhiteBackground() const { return m_whiteBackground; }
    void SetUseWhiteBackground(bool on) { m_whiteBackground = on; }

    bool GetIsMonochromeDevice() const;
    bool IsHalftoningAvailable() const;
    int GetNumColors() const;
    int GetBitsPixel() const;
    bool IsPrinterColored() const;
    // The forced colour is read again at the next colour test.
    void Reset() { m_forceColorRead = false; }

    EPrinterKind GetPrinterKind() const { return m_kind; }
    void SetPrinterKind(EPrinterKind kind) { m_kind = kind; }
    void SetDicomFrameSize(float mm) { m_dicomFrameSize = mm; }
    float GetDicomFrameSize() const { return m_dicomFrameSize; }
    // The page becomes n x n frame pixels.
    void SetDicomFrameResolution(int n);
    int GetDicomFrameResolution() const { return m_dicomFrameResolution; }
    void SetDicomSupportsColor(bool on) { m_dicomColor = on; }
    bool GetDicomSupportsColor() const { return m_dicomColor; }

    void SetInfoString(const wchar_t* text) { m_info = text ? text : L""; }
    const std::wstring& GetInfoString() const { return m_info; }
    void SetSinglePagePrintJobs(bool on) { m_singlePageJobs = on; }
    bool IsSinglePagePrintJobs() const { return m_singlePageJobs; }
    unsigned long GetNumberOfPages() const { return m_pages; }
    void SetNumberOfPages(unsigned long pages) { m_pages = uint32_t(pages); }
    unsigned long GetCurrentPage() const { return m_currentPage; }
    void SetCurrentPage(unsigned long page) { m_currentPage = uint32_t(page); }

    bool IsPageSelected(unsigned long page) const { return m_selected.count(uint32_t(page)) != 0; }
    void SelectPage(unsigned long page) { m_selected.insert(uint32_t(page)); }
    void SelectAllPages();
    void DeselectAllPages() { m_selected.clear(); }

    // Rounded half away from zero; a DICOM frame without size or pixels converts to 0.
    unsigned long ConvertMmToPointsInX(float mm) const;
    unsigned long ConvertMmToPointsInY(float mm) const;
    float ConvertPointsToMmInX(unsigned long points) const;
    float ConvertPointsToMmInY(unsigned long points) const;

    virtual bool Save();
    // The paper size goes only into a device mode that is set: load after the blocks.
    virtual bool Load();

    const std::wstring& GetDeviceName() const { return m_deviceName; }

protected:
    bool _ForceColor() const;

private:
    unsigned long MmToPoints(float mm, int perInch) const;
    float PointsToMm(unsigned long points, int perInch) const;
    int Caps(int index) const;
    void CopySettings(const MPrintInfo& other);

    mutable bool m_forceColorRead = false;
    mutable bool m_forceColor = false;
    CSize m_pageSize{0, 0};
    CRect m_margins{0, 0, 0, 0};
    HDC m_printerDC = nullptr;
    HDC m_targetDC = nullptr;
    HGLOBAL m_devNames = nullptr;
    HGLOBAL m_devMode = nullptr;
    float m_resolution = 0.5f;
    int32_t m_logicalUnits = 400;
    bool m_halftoning = true;
    bool m_whiteBackground = true;
    EPrinterKind m_kind = ePrinterKindWindows;
    float m_dicomFrameSize = 0.0f;
    int32_t m_dicomFrameResolution = 0;
    bool m_dicomColor = false;
    std::wstring m_info;
    uint32_t m_pages = 0;
    uint32_t m_currentPage = 0;
    bool m_singlePageJobs = false;
    std::set<uint32_t> m_selected;
    std::wstring m_deviceName;
};
