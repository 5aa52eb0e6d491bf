#pragma once
// Element values of older project files: decimal integers separated by blanks, unsigned
// 16- and 32-bit numbers, bools and texts. A read that fails leaves the value unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

class MSAXReader;
class MSAXWriter;

namespace Old {

// `count` integers (all or none); false when the text holds fewer or one does not fit.
bool ReadInts(MSAXReader& reader, int32_t* values, size_t count);
bool ReadInt(MSAXReader& reader, int32_t& value);
bool ReadU16(MSAXReader& reader, uint16_t& value);
bool ReadU32(MSAXReader& reader, uint32_t& value);
bool ReadBool(MSAXReader& reader, bool& value);
bool ReadFloat(MSAXReader& reader, float& value);
// `count` doubles, at most 16 (all or none).
bool ReadDoubles(MSAXReader& reader, double* values, size_t count);
bool ReadText(MSAXReader& reader, std::wstring& text);

bool WriteInts(MSAXWriter& writer, const wchar_t* tag, const int32_t* values, size_t count);
bool WriteInt(MSAXWriter& writer, const wchar_t* tag, int64_t value);
bool WriteBool(MSAXWriter& writer, const wchar_t* tag, bool value);
bool WriteText(MSAXWriter& writer, const wchar_t* tag, const std::wstring& text);
// Doubles with 17 significant digits, separated by blanks.
bool WriteDoubles(MSAXWriter& writer, const wchar_t* tag, const double* values, size_t count);

} // namespace Old
