#pragma once
// The texts a report shows for the machine of the active platform: one parameter a line,
// each line led by the path of its section captions ("Machine->Name\tvalue\r\n"), captions
// and fixed words from the language texts, lengths in the user's unit. The report generator
// fills its document-level tags with them; the support parameter text follows the same
// rules with these line builders.
#include <cstdint>
#include <initializer_list>

#include "platform/mfc/CString.h"

class MSAXMachine;
namespace CorvanCore {
class Database;
}
namespace MachineLayer {
class IMachine;
}

namespace SupportGeneration {

// The line builders both report texts share.
namespace reportlines {
CString Text(UINT id);
// The text the value picks from the table; `otherwise` (1832, "unknown") outside it.
CString Choice(int32_t value, std::initializer_list<UINT> texts, UINT otherwise = 1832);
// path + caption + TAB + value + CR LF.
void Line(CString& text, const CString& path, const CString& caption, const CString& value);
void Line(CString& text, const CString& path, UINT caption, const CString& value);
// Text `caption` extended by the prefix as a report path.
CString Section(const CString& prefix, UINT caption);
} // namespace reportlines

// caption becomes prefix + caption + "->".
void ExtendReportPath(CString& caption, const CString& prefix);
// Appends indent + caption + CR LF; caption then becomes the indent of the sections under
// this header ("\t" + indent).
void AppendSectionHeader(CString& text, const CString& indent, CString& caption);
CString FormatYesNoText(bool value);
// A value already in the user unit, with its unit text.
CString FormatUnitValueText(double value);
CString FormatAngleText(float degrees);
CString FormatIntText(int32_t value);
// An internal length in the user unit; three decimals for millimetres, four for inches.
CString FormatLengthText(int32_t length, bool withUnit);
// A length (kind 1, truncated to whole internal units) or an area (kind 2, internal units
// squared) held as a float, in the user unit with its unit text; an area has twice the
// decimals and "²" after the unit.
// Language text `id` as a printf format when it holds exactly one conversion, of a kind in
// `conversions` (flags, width and precision allowed, "%%" aside); any other text would read
// arguments that are not there, so `fallback` stands in.
CString FormatTextOrDefault(UINT id, const wchar_t* conversions, const wchar_t* fallback);
enum class MeasureKind { Length = 1, Area = 2 };
CString FormatMeasureText(MeasureKind kind, float value);

// The machine's identity, platform, positions, nesting, wall thickness, laser overlaps,
// locked areas (when the machine item keeps their manager), slice location and Z
// compensation; text 1824 alone when the active data set has no machine. Always true.
bool BuildMachinePlatZCompText(CString& text, const CorvanCore::Database* database);
bool BuildMachinePlatZCompText(CString& text, MachineLayer::IMachine* machine);
// A definition alone has no locked-area manager: its text has no locked-area section.
bool BuildMachinePlatZCompText(CString& text, const MSAXMachine* machine);
// How densely the parts inside the build envelope fill it up to the highest of them,
// "12.34%"; text 1824 without a machine. Always true.
bool BuildNestingDensityText(CString& text, const CorvanCore::Database* database);

} // namespace SupportGeneration
