#pragma once
// Fonts and text for the GDI stand-in. Every face maps to the shipped family through
// FreeType: DejaVu Sans (bold, oblique), fixed pitch and the usual fixed faces DejaVu Sans
// Mono. The face "Corvan Fixed Metrics" is ours and exact on every system: each character
// is a cell of half the em height in width, ascent four fifths of the em, its ink a solid
// box inset by one pixel; tests use it for pinned layouts. Heights: a negative lfHeight is
// the em in pixels, a positive one the cell (ascent + descent), 0 the default (-12).
// Text is drawn anti-aliased in the text colour; OPAQUE mode fills the cell box with the
// background colour first. lfEscapement turns the baseline (tenths of a degree,
// counter-clockwise).
#include "platform/win/LogFont.h"
#include "platform/win/gdi/Gdi.h"

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0

#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    wchar_t tmFirstChar;
    wchar_t tmLastChar;
    wchar_t tmDefaultChar;
    wchar_t tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

extern "C" {
HVN_PLATFORM_API HFONT CreateFontIndirectW(const LOGFONTW* font);
HVN_PLATFORM_API HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                                   DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                                   DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const wchar_t* face);
HVN_PLATFORM_API BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
HVN_PLATFORM_API BOOL GetTextExtentPoint32W(HDC dc, const wchar_t* text, int count, LPSIZE size);
HVN_PLATFORM_API UINT SetTextAlign(HDC dc, UINT align);
HVN_PLATFORM_API UINT GetTextAlign(HDC dc);
HVN_PLATFORM_API BOOL TextOutW(HDC dc, int x, int y, const wchar_t* text, int count);
HVN_PLATFORM_API BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const wchar_t* text,
                                  UINT count, const INT* dx);
// count -1: up to the terminating zero. Answers the text's height (with DT_VCENTER or
// DT_BOTTOM the offset from the top of the rectangle to the bottom of the text), 0 on
// failure. DT_CALCRECT sets the rectangle's right and bottom without drawing.
HVN_PLATFORM_API int DrawTextW(HDC dc, const wchar_t* text, int count, LPRECT rect, UINT format);
// DrawTextW; with DT_MODIFYSTRING a single line shortened by an ellipsis flag is written back
// into the text (at most 4 characters longer than it was, then a terminator: the buffer must
// hold the text's length plus 5). The parameters are not used.
HVN_PLATFORM_API int DrawTextExW(HDC dc, wchar_t* text, int count, LPRECT rect, UINT format, void* params);

#define TRUETYPE_FONTTYPE 0x0004
using FONTENUMPROCW = int (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM lParam);
// The installed families (the process's font table), one call each, for any context: with an
// empty face in the record every family, else the family of that face compared without
// regard to case. The character set and flags are not looked at. Answers what the last call
// answered (a call answering 0 ends the walk), 1 when there was none, 0 for a null context,
// record or procedure.
HVN_PLATFORM_API int EnumFontFamiliesExW(HDC dc, LOGFONTW* font, FONTENUMPROCW proc, LPARAM lParam, DWORD flags);
}

#include <cstddef>
#include <cstdint>

namespace hvn::win {
// The Windows layout of a LOGFONTW, field by field: 28 bytes of numbers (little-endian)
// and the face in 32 UTF-16 units, zero-terminated; 92 bytes in all. In memory the face is
// wchar_t like all our text.
constexpr std::size_t kLogFontBytes = 92;
HVN_PLATFORM_API void PackLogFont(const LOGFONTW& font, uint8_t out[kLogFontBytes]);
// False (and out untouched) when fewer than 92 bytes are given.
HVN_PLATFORM_API bool UnpackLogFont(const uint8_t* data, std::size_t size, LOGFONTW& out);
// The font table as the system would have it: the usual faces of a Windows installation,
// the shipped DejaVu faces and "Corvan Fixed Metrics". Tests take faces out and put the
// whole table back.
HVN_PLATFORM_API void RemoveFontFaceForTesting(const std::wstring& face);
HVN_PLATFORM_API void RestoreFontFacesForTesting();
} // namespace hvn::win
