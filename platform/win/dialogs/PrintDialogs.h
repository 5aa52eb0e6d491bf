#pragma once
// The print and page-setup dialogs ask the prompter (kinds "Print" and "PageSetup"). The
// print dialog's question shows the printers offered, one a line, and the current one last;
// an answer text names the printer chosen (empty keeps the current one, an unknown name
// fails with PDERR_PRINTERNOTFOUND). PD_RETURNDEFAULT asks nothing: it gives the default
// printer's blocks, or fails with PDERR_NODEFAULTPRN when there is no printer. The page
// setup's question and answer are the margins "left top right bottom" in the dialog's unit
// (thousandths of an inch or hundredths of a millimetre), raised to the minimum margins
// with PSD_MINMARGINS; the paper size comes back in the same unit. On the screen a person
// picks the printer from a list and types the margins.
#include "platform/win/gdi/Printing.h"

#define PD_ALLPAGES 0x00000000
#define PD_PRINTSETUP 0x00000040
#define PD_RETURNDC 0x00000100
#define PD_RETURNDEFAULT 0x00000400
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000

#define PSD_MINMARGINS 0x00000001
#define PSD_MARGINS 0x00000002
#define PSD_INTHOUSANDTHSOFINCHES 0x00000004
#define PSD_INHUNDREDTHSOFMILLIMETERS 0x00000008
#define PSD_DISABLEPRINTER 0x00000020

#define PDERR_PRINTERNOTFOUND 0x100B
#define PDERR_NODEFAULTPRN 0x1008

struct PRINTDLGW {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
};

struct PAGESETUPDLGW {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    DWORD Flags;
    POINT ptPaperSize;
    RECT rtMinMargin;
    RECT rtMargin;
};

extern "C" {
// On success the blocks are new ones (the caller frees them and the ones it passed are
// freed), and with PD_RETURNDC hDC is the chosen printer's context.
HVN_PLATFORM_API BOOL PrintDlgW(PRINTDLGW* pd);
// The device mode and names given stay the caller's; those that come back are the same.
HVN_PLATFORM_API BOOL PageSetupDlgW(PAGESETUPDLGW* psd);
}

namespace hvn::win {
// The device name of a device-names block; empty without one.
HVN_PLATFORM_API std::wstring DeviceOfDevNames(HGLOBAL names);
// A printer context for the device of the blocks; null when the printer is not there.
HVN_PLATFORM_API HDC CreatePrinterDCFromBlocks(HGLOBAL names, HGLOBAL mode);
} // namespace hvn::win
