#pragma once
// Printers: the device-names block (DEVNAMES: offsets in UTF-16 units from the block's
// start to the driver, device and port names, stored as UTF-16) and the device-mode block
// (DEVMODEW, the printer's settings, 220 bytes), both in global memory, and CreateDCW, which
// makes a printer context for a printer a test has installed by name, turned by the device
// mode's orientation.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/system/GlobalMemory.h"

struct DEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};
static_assert(sizeof(DEVNAMES) == 8);

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2
#define DMPAPER_LETTER 1
#define DMPAPER_A4 9
#define DM_ORIENTATION 0x00000001
#define DM_PAPERSIZE 0x00000002
#define DM_COLOR 0x00000800

// The Windows layout with the printer's side of its unions; names are UTF-16.
struct DEVMODEW {
    char16_t dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength;
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    char16_t dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
static_assert(sizeof(DEVMODEW) == 220);

// A print job on a printer context: StartDocW opens it, each StartPage/EndPage pair hands the
// page drawn in between on, EndDoc delivers the pages (to the page sink, then to the
// printer's output) and AbortDoc drops them. A document with an output file name goes to
// that file instead: PostScript when the name ends in ".ps", PDF otherwise.
struct DOCINFOW {
    int cbSize;
    LPCWSTR lpszDocName;
    LPCWSTR lpszOutput;
    LPCWSTR lpszDatatype;
    DWORD fwType;
};
#define SP_ERROR (-1)

extern "C" {
// The job's number (> 0), or SP_ERROR for a context that is no printer's or already prints.
HVN_PLATFORM_API int StartDocW(HDC dc, const DOCINFOW* info);
// The page starts white.
HVN_PLATFORM_API int StartPage(HDC dc);
HVN_PLATFORM_API int EndPage(HDC dc);
// SP_ERROR when the output could not be written or handed to the print queue.
HVN_PLATFORM_API int EndDoc(HDC dc);
HVN_PLATFORM_API int AbortDoc(HDC dc);

// A printer context for an installed printer's device name (the driver and port are not
// looked at); null for any other name. With a device mode of DMORIENT_LANDSCAPE the page is
// turned. "DISPLAY" as the device, or as the driver with no device, gives a screen context.
HVN_PLATFORM_API HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* mode);
}

namespace hvn::win {

// A printer whose portrait page is width x height pixels at dpi; installed for the process.
HVN_PLATFORM_API void InstallPrinterForTesting(const std::wstring& device, int width, int height, int dpi,
                                               PrinterTraits traits = {});
HVN_PLATFORM_API void RemovePrintersForTesting();
// A DEVNAMES block of the three names (GMEM_MOVEABLE; the caller frees it); null when the
// names do not fit 16-bit offsets.
HVN_PLATFORM_API HGLOBAL CreateDevNames(const std::wstring& driver, const std::wstring& device,
                                        const std::wstring& output);
// The name at an offset of a DEVNAMES block (UTF-16 units from its start), read up to its
// terminator and never past the block's size.
HVN_PLATFORM_API std::wstring DevNamesString(const DEVNAMES* names, size_t blockBytes, WORD offset);
// A DEVMODEW block for the device (GMEM_MOVEABLE; the caller frees it).
HVN_PLATFORM_API HGLOBAL CreateDevMode(const std::wstring& device, short orientation, short paperSize, short colour);

// A printer of the user's configuration ("printers.ini" in the configuration folder): a
// section per printer, "[name]", with "dpi" (300), "width" and "height" in pixels (A4 at the
// resolution), "colour" (1), "default" (1 marks the default printer) and "output": "pdf
// <file>", "ps <file>", "png <folder>" (a picture per page) or "lp <queue>" (the CUPS
// command, started with an argument vector).
struct ConfiguredPrinter {
    std::wstring name;
    int dpi = 300;
    int width = 0;
    int height = 0;
    bool colour = true;
    bool isDefault = false;
    std::wstring outputKind; // "pdf", "ps", "png", "lp"
    std::wstring target;
};
HVN_PLATFORM_API std::vector<ConfiguredPrinter> ConfiguredPrinters();
// The configured printers, then those installed for testing, by name.
HVN_PLATFORM_API std::vector<std::wstring> PrinterNames();
// The configured printer marked default, else the first configured one, else the first one
// installed for testing; empty when there is no printer.
HVN_PLATFORM_API std::wstring DefaultPrinterName();

namespace detail {
// The names of the printers installed for testing, in name order.
HVN_PLATFORM_API std::vector<std::wstring> InstalledTestPrinters();
} // namespace detail

// A page as EndDoc hands it on: pixels 0x00RRGGBB, top row first.
struct PrintedPage {
    std::wstring device;
    std::wstring document;
    int width = 0;
    int height = 0;
    int dpi = 0;
    std::vector<uint32_t> pixels;
};
using PageSink = std::function<void(const PrintedPage&)>;
// Every delivered page goes to the sink first (tests read pages there); returns the former.
HVN_PLATFORM_API PageSink SetPageSink(PageSink sink);
// Writes the pages as PDF, PostScript ("ps") or one PNG per page into a folder ("png",
// "page-1.png", ...); false when it cannot. A file is written beside its name and moved over
// it at the end.
HVN_PLATFORM_API bool WritePrintedPages(const std::vector<PrintedPage>& pages, const std::wstring& kind,
                                        const std::wstring& target);

} // namespace hvn::win
