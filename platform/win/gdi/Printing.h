#pragma once
// Printers: the device-names block (DEVNAMES: offsets in UTF-16 units from the block's
// start to the driver, device and port names, stored as UTF-16) and the device-mode block
// (DEVMODEW, the printer's settings, 220 bytes), both in global memory, and CreateDCW, which
// makes a printer context for a printer a test has installed by name, turned by the device
// mode's orientation.
#include <string>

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

extern "C" {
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

} // namespace hvn::win
