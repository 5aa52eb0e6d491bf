#pragma once
// Property sheet pages as a shell extension hands them to a sheet: a page made from a
// PROPSHEETPAGEW record, which the sheet either takes (and destroys with itself) or refuses
// (the extension destroys it). Creation and destruction run the page's callback, and a
// reference parent counts the pages alive.
#include "platform/win/Export.h"
#include "platform/win/Types.h"
#include "platform/win/dialogs/Dialog.h"

#define PSP_DEFAULT 0x0000u
#define PSP_DLGINDIRECT 0x0001u
#define PSP_USEHICON 0x0002u
#define PSP_USEICONID 0x0004u
#define PSP_USETITLE 0x0008u
#define PSP_USEREFPARENT 0x0040u
#define PSP_USECALLBACK 0x0080u

#define PSPCB_ADDREF 0u
#define PSPCB_RELEASE 1u
#define PSPCB_CREATE 2u

struct _PSP;
using HPROPSHEETPAGE = _PSP*;
struct PROPSHEETPAGEW;
using LPFNPSPCALLBACKW = UINT (*)(HWND window, UINT message, PROPSHEETPAGEW* page);

// Our layout, pointer-sized members in the platform's widths.
struct PROPSHEETPAGEW {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    LPCWSTR pszTemplate;
    LPCWSTR pszIcon;
    LPCWSTR pszTitle;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKW pfnCallback;
    UINT* pcRefParent;
};
static_assert(sizeof(PROPSHEETPAGEW) == 8 + 8 * sizeof(void*));

// Null for a record that is null or smaller than its size field says a record is.
HVN_PLATFORM_API HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* page);
HVN_PLATFORM_API BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);

namespace hvn::win {
// The page's record as created (tests and the sheet read it); null for a null page.
HVN_PLATFORM_API const PROPSHEETPAGEW* PropertySheetPageRecord(HPROPSHEETPAGE page);
} // namespace hvn::win
