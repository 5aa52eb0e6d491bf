#pragma once
// How the profile records read and write their element texts: numbers in decimal that must
// fit their field (a text that does not leaves the field alone), booleans "true"/"false"
// (read: "true", "1", "yes" in any case), lists joined by "|".
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace guiprofile {

// The whole decimal number of the text (blanks around it allowed); false for an empty text,
// one that is no number or one beyond 64 bits.
bool ParseNumber(const std::wstring& text, int64_t& value);

template <typename T>
bool ReadNumber(MSAXReader& reader, T& field)
{
    std::wstring text;
    reader.ReadValue(text);
    int64_t value = 0;
    if (!ParseNumber(text, value))
        return false;
    if (value < int64_t(std::numeric_limits<T>::min()) || value > int64_t(std::numeric_limits<T>::max()))
        return false;
    field = T(value);
    return true;
}

// An empty text leaves the field; true for the texts above, false for any other.
bool ReadBool(MSAXReader& reader, bool& field);
bool ReadText(MSAXReader& reader, std::wstring& field);

void WriteNumber(MSAXWriter& writer, const wchar_t* tag, int64_t value);
void WriteBool(MSAXWriter& writer, const wchar_t* tag, bool value);
void WriteText(MSAXWriter& writer, const wchar_t* tag, const std::wstring& value);

// The pieces between bars; runs of bars count as one, bars at the ends are ignored.
std::vector<std::wstring> SplitAtBars(const std::wstring& text);

} // namespace guiprofile
