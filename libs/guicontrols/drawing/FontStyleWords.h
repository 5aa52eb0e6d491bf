#pragma once
// How font choices are described to the user after the face and size: ", Bold" (heavier
// than 500), ", Italic", ", UnderLine", ", StrikeOut", in that order.
#include <string>

#include "platform/win/LogFont.h"

inline std::wstring FontStyleWords(const LOGFONTW& font)
{
    std::wstring words;
    if (font.lfWeight > 500)
        words += L", Bold";
    if (font.lfItalic)
        words += L", Italic";
    if (font.lfUnderline)
        words += L", UnderLine";
    if (font.lfStrikeOut)
        words += L", StrikeOut";
    return words;
}
