#pragma once
// The logical font record and the font handle, shared by the font calls, the font dialog
// and the system's non-client metrics. The face name is wchar_t here; files and messages
// take the record field by field (PackLogFont in GdiText.h).
#include "platform/win/Types.h"

struct HFONT__;
using HFONT = HFONT__*;

#ifndef HVN_LOGFONTW_DEFINED
#define HVN_LOGFONTW_DEFINED
struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    wchar_t lfFaceName[32];
};
#endif
