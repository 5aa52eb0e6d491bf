#pragma once
// The rich edit control: a multi-line edit of plain text in one font that also prints
// itself into a device context through EM_FORMATRANGE and EM_DISPLAYBAND. Character
// formatting is not modelled.
#include "platform/win/Export.h"
#include "platform/win/Geometry.h"
#include "platform/win/Types.h"

struct HDC__;
using HDC = HDC__*;

#define MSFTEDIT_CLASS L"RICHEDIT50W"
#define RICHEDIT_CLASSW L"RichEdit20W"

#define EM_DISPLAYBAND (0x0400 + 51)
#define EM_EXGETSEL (0x0400 + 52)
#define EM_FORMATRANGE (0x0400 + 57)
#define EM_GETEVENTMASK (0x0400 + 59)
#define EM_SETEVENTMASK (0x0400 + 69)

#define ENM_NONE 0x00000000
#define ENM_CHANGE 0x00000001
#define ENM_UPDATE 0x00000002

struct CHARRANGE {
    LONG cpMin;
    LONG cpMax;
};

// rc and rcPage in twips (1/1440 inch) of hdc; chrg.cpMax -1 is the end of the text.
struct FORMATRANGE {
    HDC hdc;
    HDC hdcTarget;
    RECT rc;
    RECT rcPage;
    CHARRANGE chrg;
};
