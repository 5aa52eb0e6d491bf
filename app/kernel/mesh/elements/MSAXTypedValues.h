#pragma once
// Element text of the program's own value types in the project XML: signed 32-bit
// integers, doubles, 3D points and 4x4 transforms. Numbers are written by a default wide
// text stream (general notation, 6 significant digits), each followed by one blank; the
// writer's trimmed character data drops the last blank.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include "common/MColor.h"
#include "kernel/geometry/MMPoint.h"

class MMTransformMatrix;
class MSAXReader;
class MSAXWriter;

// The 16 matrix values in storage order (row by row), each followed by one blank.
std::wstring FormatTransformText(const MMTransformMatrix& m);
// Exactly 16 numbers separated by white space (white space around them allowed); anything
// else leaves `m` unchanged and gives false. On success the classification and the
// inverse are recomputed.
bool ParseTransformText(const std::wstring& text, MMTransformMatrix& m);

// Stream forms of the same text; extraction sets failbit and leaves `m` as it was when
// fewer than 16 numbers can be read.
std::wostream& operator<<(std::wostream& out, const MMTransformMatrix& m);
std::wistream& operator>>(std::wistream& in, MMTransformMatrix& m);

// The current element's text as a value: false, the target unchanged, when the text is
// empty or does not hold exactly the value's numbers.
bool SaxReadValue(MSAXReader& reader, int32_t& value);
bool SaxReadValue(MSAXReader& reader, double& value);
bool SaxReadValue(MSAXReader& reader, float& value);
bool SaxReadValue(MSAXReader& reader, MMPoint3d<double>& value);
bool SaxReadValue(MSAXReader& reader, MMTransformMatrix& value);
// Colour text: with fewer than two blanks one unsigned integer, a packed colour (red in the
// low byte, each byte / 255); else four floats red, green, blue, alpha. False, `value`
// unchanged, when the text is empty or the numbers cannot be read.
bool SaxReadValue(MSAXReader& reader, MColor& value);
// Exactly `count` doubles.
bool SaxReadValues(MSAXReader& reader, double* values, int count);

bool SaxWriteValue(MSAXWriter& writer, int32_t value);
bool SaxWriteValue(MSAXWriter& writer, const MMPoint3d<double>& value);
bool SaxWriteValue(MSAXWriter& writer, const MMTransformMatrix& value);
// The four components, each followed by a blank (the last one trimmed).
bool SaxWriteValue(MSAXWriter& writer, const MColor& value);
bool SaxWriteValues(MSAXWriter& writer, const double* values, int count);
// The value as the whole content of an element named `tag`.
bool SaxWriteValue(MSAXWriter& writer, const wchar_t* tag, int32_t value);
bool SaxWriteValue(MSAXWriter& writer, const wchar_t* tag, const MMTransformMatrix& value);
bool SaxWriteValue(MSAXWriter& writer, const wchar_t* tag, const MMPoint3d<double>& value);
bool SaxWriteValue(MSAXWriter& writer, const wchar_t* tag, const MColor& value);
bool SaxWriteValues(MSAXWriter& writer, const wchar_t* tag, const double* values, int count);

// The point and colour forms of the machine definition, whose texts keep the blank after
// the last number. A point is three integers; a text without three of them (none, fewer,
// one beyond 32 bits) gives false and keeps `xyz`: whatever follows the third is ignored.
bool ReadPointValue(MSAXReader& reader, std::array<int32_t, 3>& xyz);
bool WritePointValue(MSAXWriter& writer, const std::array<int32_t, 3>& xyz);
// Read as SaxReadValue reads a colour; written as red, green, blue and alpha, each
// followed by one blank.
bool ReadColorValue(MSAXReader& reader, MColor& value);
bool WriteColorValue(MSAXWriter& writer, const MColor& value);
