/*
 * Loads a line-based text configuration into an MSAXMachine. The entry point checks the size, the
 * first line's key and the version before it touches the machine, then one Reader walks the rest
 * from top to bottom. Values are recognised by their place and not by their key, so the Read
 * functions must consume exactly the lines that the file's version holds, in file order. Version
 * tests decide which lines exist, and some groups get defaults where an older version has no line.
 * The closing self-learning records are read word by word instead of line by line.
 */
#include "machines/import/MachineConfigFile.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "common/MInternalUnits.h"
#include "machines/MSAXMachine.h"
#include "platform/mfc/CString.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/window/Prompter.h"

namespace {

// String resource ids for Warn; each call pairs one with an English text for when the resource
// gives nothing.
constexpr unsigned kMissingOrEmpty = 35563;
constexpr unsigned kCannotOpen = 35564;
constexpr unsigned kNotAConfigFile = 35565;
constexpr unsigned kUnknownVersion = 35566;

// The version is matched here as text, so "5.0" is refused although "5.00" is listed. Later tests
// compare it as a decimal number: 9.0509 comes before 9.1000, and 4.33 after 4.2.
constexpr const char* kVersions[] = {
    "4.0",    "4.2",    "4.33",   "4.34",   "4.40",   "4.41",   "5.00",   "5.20",   "5.30",   "5.40",
    "6.00",   "7.00",   "7.01",   "7.02",   "8.00",   "8.01",   "9.00",   "9.0503", "9.0504", "9.0505",
    "9.0506", "9.0507", "9.0508", "9.0509", "9.1000", "9.1001", "9.1002", "9.1003", "9.1004", "9.1005",
    "9.1006", "9.1100", "9.1400", "9.2000", "9.5000", "9.5100", "9.5400", "9.6000", "9.6001"};

// Shows the resource string for the id, or the fallback when the string cannot be loaded or is
// empty.
void Warn(unsigned id, const wchar_t* fallback)
{
    CString text;
    const std::wstring shown = text.LoadString(id) && !text.IsEmpty() ? std::wstring(text.GetString()) : fallback;
    MessageBoxW(nullptr, shown.c_str(), nullptr, MB_OK | MB_ICONWARNING);
}

// Numbers as the C library's atol and atof read them in the C locale: the leading number
// of the text (0 without one); integers beyond 32 bits saturate.
locale_t CLocale()
{
    // Created on the first call and kept for the life of the process. The language guarantees a
    // single initialisation even when threads arrive together.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

int32_t ParseLong(const std::string& text)
{
    // strtoll already stops at the 64-bit limits, and the clamp then narrows to 32 bits:
    // "99999999999" gives 2147483647, "12abc" gives 12.
    const long long v = strtoll_l(text.c_str(), nullptr, 10, CLocale());
    return int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

double ParseReal(const std::string& text)
{
    return strtod_l(text.c_str(), nullptr, CLocale());
}

// Narrows without leaving the float range. strtod accepts "nan" and returns infinity for a text
// such as "1e999"; the first becomes 0 and the second FLT_MAX. NaN needs its own test because a
// clamp does not remove it.
float ToFloat(double v)
{
    if (std::isnan(v))
        return 0.0f;
    return float(std::clamp<double>(v, -double(FLT_MAX), double(FLT_MAX)));
}

// Converts a default given in millimetres to internal units and drops the fraction: a product of
// 199.99 gives 199.
int32_t Millimetres(double mm)
{
    return int32_t(mm * StdBase::MInternalUnits::Get());
}

// As Millimetres, but to the nearest unit: a product of 199.99 gives 200. Swapping the two can
// shift a default by one unit.
int32_t RoundedMillimetres(double mm)
{
    return int32_t(std::lround(mm * StdBase::MInternalUnits::Get()));
}

// One row of a table for Reader::Keyword: the word as spelled in the file and the value it stands
// for.
template <class T>
struct Word {
    const char* text;
    T value;
};

// A cursor over the file's text with the version that its line tests use. It holds only a view, so
// the text must outlive the reader and stay unchanged. The typed reads leave their target alone
// when the line cannot be read; Flag is the exception.
class Reader {
public:
    Reader(std::string_view text, std::string version) : m_text(text), m_versionText(std::move(version))
    {
        m_version = ParseReal(m_versionText);
    }

    // Equality counts as reached. It holds because strtod and the compiler turn the same decimal
    // digits into the same double, so a file marked 9.0503 passes From(9.0503).
    bool From(double version) const { return m_version >= version; }
    bool Below(double version) const { return !From(version); }
    // Compares the text, for a layout that belongs to a single version and not to all later ones.
    bool Exactly(const char* version) const { return m_versionText == version; }
    bool AtEnd() const { return m_pos >= m_text.size(); }
    size_t Position() const { return m_pos; }
    void SetPosition(size_t pos) { m_pos = pos; }

    // One line: white space, the key, blanks or tabs, the value up to the line end. An
    // over-long key, value or white-space run fails the read, which goes on after that line.
    bool Entry(std::string& key, std::string& value)
    {
        // This run also swallows empty lines and indentation before the key, so empty lines never
        // count as entries.
        size_t blanks = 0;
        while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) {
            ++m_pos;
            ++blanks;
        }
        // Nothing but white space is left: key and value keep what they held.
        if (m_pos >= m_text.size())
            return false;
        bool ok = blanks < 256;
        const size_t keyStart = m_pos;
        while (m_pos < m_text.size() && !IsSpace(m_text[m_pos]))
            ++m_pos;
        key.assign(m_text.substr(keyStart, m_pos - keyStart));
        // Only blanks and tabs are passed here. A key with nothing behind it therefore gets an
        // empty value instead of taking the next line as its value.
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
        const size_t valueStart = m_pos;
        while (m_pos < m_text.size() && !IsLineEnd(m_text[m_pos]))
            ++m_pos;
        // Trailing blanks stay in the value, so "box " does not match the keyword "box".
        value.assign(m_text.substr(valueStart, m_pos - valueStart));
        // Accepts CR, LF and CR LF as line ends.
        if (m_pos < m_text.size() && m_text[m_pos] == '\r')
            ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == '\n')
            ++m_pos;
        // The limits are tested only now, with the cursor already past the line. A refused line
        // thus costs its own value and does not shift the ones after it.
        return ok && key.size() <= 255 && value.size() <= 255;
    }

    // Drops the key: a misspelled key does no harm, while a missing or additional line shifts
    // every later value.
    bool Value(std::string& value)
    {
        std::string key;
        return Entry(key, value);
    }

    // Consumes a line whose value is not kept, so that the following reads stay aligned.
    void Skip()
    {
        std::string value;
        Value(value);
    }

    void Text(std::wstring& target)
    {
        std::string value;
        if (Value(value))
            target = hvn::win::AnsiToWide(value);
    }

    // An unreadable line keeps the target, but a line whose value has no leading number sets it to
    // 0.
    void Int(int32_t& target)
    {
        std::string value;
        if (Value(value))
            target = ParseLong(value);
    }

    template <class T>
    void Short(T& target)
    {
        // Saturates to 32 bits first, then keeps the low 16 bits: "70000" becomes 4464.
        std::string value;
        if (Value(value))
            target = T(int16_t(ParseLong(value)));
    }

    void Float(float& target)
    {
        std::string value;
        if (Value(value))
            target = ToFloat(ParseReal(value));
    }

    // A flag comes from the last short read, so a failed read repeats the flag before it.
    void Flag(bool& target, bool nonzero = false)
    {
        // By default only the value 1 is true, so 2 and -1 are false; with nonzero set, both are
        // true.
        std::string value;
        if (Value(value))
            m_flag = int16_t(ParseLong(value));
        target = nonzero ? m_flag != 0 : m_flag == 1;
    }

    // Matches the whole value, case included. An unknown word leaves the target as it was and
    // returns false, but its line is consumed either way.
    template <class T, size_t N>
    bool Keyword(T& target, const Word<T> (&words)[N])
    {
        std::string value;
        if (!Value(value))
            return false;
        for (const Word<T>& w : words)
            if (value == w.text) {
                target = w.value;
                return true;
            }
        return false;
    }

    // The next word after white space, for the self-learning records.
    std::string NextWord()
    {
        // Stops right behind the word and not at the next line, unlike Entry. At the end of the
        // text the word is empty.
        SkipSpace();
        const size_t start = m_pos;
        while (m_pos < m_text.size() && !IsSpace(m_text[m_pos]))
            ++m_pos;
        return std::string(m_text.substr(start, m_pos - start));
    }

    // Characters up to a tab or line end after white space; empty when there are none.
    std::string Field()
    {
        // Blanks inside the field are kept, so a file name may contain them. The closing tab stays
        // unread; strtod skips it as leading white space of the next number.
        SkipSpace();
        const size_t start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != '\t' && !IsLineEnd(m_text[m_pos]))
            ++m_pos;
        return std::string(m_text.substr(start, m_pos - start));
    }

    // The text ends in a terminator (it is a whole string's view), so the C library may
    // read up to it.
    bool Real(double& target)
    {
        if (m_pos >= m_text.size())
            return false;
        // strtod skips white space by itself, line ends included, so the numbers of a record may
        // be spread over several lines.
        const char* begin = m_text.data() + m_pos;
        char* end = nullptr;
        const double v = strtod_l(begin, &end, CLocale());
        // No number here: the cursor stays where it was.
        if (end == begin)
            return false;
        target = v;
        m_pos += size_t(end - begin);
        return true;
    }

private:
    static bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || IsLineEnd(c); }
    void SkipSpace()
    {
        while (m_pos < m_text.size() && IsSpace(m_text[m_pos]))
            ++m_pos;
    }

    // The view is not a copy; m_pos is an index into it and never passes its end.
    std::string_view m_text;
    std::string m_versionText;
    double m_version = 0;
    size_t m_pos = 0;
    // The last number read by Flag. Short does not write it, and it starts at 0, so a first flag
    // that cannot be read is false.
    int16_t m_flag = 0;
};

using Tooth = SupportToothParameters;
using Perforation = SupportPerforationParameters;

// What the group's last line means: taken into Position, present but passed over, or not in the
// file at all. Choosing between the last two wrongly moves every following read by one line.
enum class ToothPosition { Read, Ignored, Absent };

constexpr Word<int16_t> kToothPositions[] = {
    {"free", Tooth::Free}, {"cross", Tooth::Cross}, {"middle", Tooth::Middle}};

// The tooth group; `afterLine11` runs between its lines 11 and 12.
template <class After>
void ReadTooth(Reader& r, Tooth& t, bool waists, ToothPosition position, After afterLine11)
{
    // Eleven lines are common to all versions. With waists four more follow, which makes the
    // position line number 16; without them it is number 12.
    r.Flag(t.LowerOn);
    r.Int(t.LowerHeight);
    r.Int(t.LowerBaseLength);
    r.Int(t.LowerBaseInterval);
    r.Int(t.LowerTopLength);
    r.Flag(t.UpperOn);
    r.Flag(t.SameAsUpper);
    r.Int(t.UpperHeight);
    r.Int(t.UpperBaseLength);
    r.Int(t.UpperBaseInterval);
    r.Int(t.UpperTopLength);
    // Here the first eleven values are in place, while the waist values and the position are still
    // those from before this read.
    afterLine11();
    if (waists) {
        r.Int(t.UpperWaistOffset);
        r.Int(t.LowerWaistOffset);
        r.Int(t.UpperZShift);
        r.Int(t.LowerZShift);
    }
    if (position == ToothPosition::Read)
        r.Keyword(t.Position, kToothPositions);
    else if (position == ToothPosition::Ignored)
        r.Skip();
}

void ReadTooth(Reader& r, Tooth& t, bool waists, ToothPosition position)
{
    ReadTooth(r, t, waists, position, [] {});
}

// Always consumes twelve lines: the file carries the values of both shapes, whichever one is
// chosen.
void ReadPerforation(Reader& r, Perforation& p)
{
    r.Flag(p.On);
    std::string shape;
    // Unlike a Keyword read, an unknown word does not keep the old shape but selects Diamond.
    if (r.Value(shape))
        p.Shape = shape == "rectangular" ? Perforation::Rectangular : Perforation::Diamond;
    r.Int(p.SolidHeight);
    r.Int(p.diamond.BeamThickness);
    r.Int(p.diamond.BeamHeight);
    r.Float(p.diamond.Angle);
    r.Int(p.rectangular.Width);
    r.Int(p.rectangular.Height);
    r.Int(p.rectangular.Interval);
    r.Int(p.rectangular.FullOrNumber);
    r.Short(p.rectangular.Number);
    r.Flag(p.rectangular.ExtendHatching);
}

// The rectangular perforation of files before 8.00.
void ReadOlderPerforation(Reader& r, Perforation& p)
{
    r.Flag(p.On);
    // There is no shape line in this layout. ReadTeijinSeiki sets the shape again later, from its
    // own flag.
    p.Shape = Perforation::Rectangular;
    r.Int(p.rectangular.Width);
    r.Int(p.rectangular.Height);
    r.Int(p.rectangular.Interval);
    // Only 1 gives 1; other numbers and an unreadable line give 0.
    int16_t full = 0;
    r.Short(full);
    p.rectangular.FullOrNumber = full == 1 ? 1 : 0;
    r.Short(p.rectangular.Number);
    r.Flag(p.rectangular.ExtendHatching);
}

void ReadIdentity(Reader& r, MSAXMachine& m)
{
    // The unit line stands before the name but depends on it, so it is held until the name is
    // known.
    std::string unit;
    if (r.From(4.33))
        r.Value(unit);
    // Starting from the machine's own name keeps that name when the line cannot be read. The
    // material and the comments below work the same way.
    std::wstring name = m.GetName();
    r.Text(name);
    m.SetName(name);
    // A machine named "_none" keeps the unit it has. For the others, whatever is not exactly "mm"
    // means inches.
    if (r.From(4.33) && name != L"_none")
        m.SetUnit(unit == "mm" ? MSAXMachine::Millimetre : MSAXMachine::Inch);
    std::wstring material = m.GetMaterialName(), comments = m.GetComments();
    r.Text(material);
    r.Text(comments);
    m.SetMaterialName(material);
    m.SetComments(comments);
    MSAXMachinePlatform& p = m.GetPlatform();
    static constexpr Word<int32_t> shapes[] = {{"box", MSAXMachinePlatform::Box}, {"circle", MSAXMachinePlatform::Circle}};
    r.Keyword(p.shape, shapes);
    r.Int(p.envelope.Dx);
    p.envelope.D = p.envelope.Dx;
    r.Int(p.envelope.Dy);
    r.Int(p.envelope.Dz);
    // The Dy line exists for a circle too and must be consumed, but its value gives way to Dx: 250
    // and 100 end as 250 and 250.
    if (p.shape == MSAXMachinePlatform::Circle)
        p.envelope.Dy = p.envelope.Dx;
    for (int32_t& v : p.position)
        r.Int(v);
    for (int32_t& v : p.defaultPartPosition)
        r.Int(v);
}

void ReadSlicer(Reader& r, MSAXMachine& m)
{
    MSlicer& s = m.GetSlicer();
    r.Int(s.fix.MaximumGapFill);
    r.Short(s.fix.Iterations);
    r.Int(s.fix.MinimumLengthOpenContour);
    r.Int(s.fix.MinimumLengthClosedContour);
    static constexpr Word<uint16_t> smoothing[] = {
        {"none", MFixParameters::None}, {"normal", MFixParameters::Normal}, {"heavy", MFixParameters::Heavy}};
    r.Keyword(s.fix.SmoothingType, smoothing);
    std::string format;
    if (r.Value(format)) {
        static constexpr Word<int16_t> formats[] = {{"sli_3d", 3}, {"cli", 0}, {"slc_3d", 4}, {"fs", 6}, {"ssl", 5}};
        for (const auto& w : formats)
            if (format == w.text)
                s.format.Format = w.value;
        // These three words share one format code and differ in the version field: 0 for the 1_8
        // word, 1 for the other two.
        if (format == "teijin_seiki" || format == "teijin_seiki_1_7" || format == "teijin_seiki_1_8") {
            s.format.Format = 17;
            s.format.TeijinSeikiVersion = format == "teijin_seiki_1_8" ? 0 : 1;
        }
    }
    r.Short(s.format.Units);
    r.Int(s.slice.Thickness);
    r.Int(s.slice.ToolCompensation);
    // The flag is kept in two places, the slicer's and the part export's, which must agree. Files
    // before 9.0509 have no line for it and get true.
    if (r.From(9.0509)) {
        r.Flag(s.misc.ExportPlatformSlicingDefault);
        m.GetExportPart().Slice = s.misc.ExportPlatformSlicingDefault;
    } else {
        s.misc.ExportPlatformSlicingDefault = true;
        m.GetExportPart().Slice = true;
    }
    // The hatch values are stored with the post-processing parameters, but their lines belong to
    // this group. Files from 4.2 on have them, earlier than ReadPostProcessing applies (4.41).
    MHatchParameters& h = m.GetPostParameters().hatch;
    r.Flag(h.EnableHatchings);
    r.Flag(h.LayerAlternated);
    r.Int(h.XHatching);
    r.Int(h.YHatching);
    r.Int(h.Offset);
    r.Int(h.Filter);
    r.Flag(h.style.Alternated);
    r.Flag(h.style.Retracted);
    r.Int(h.style.RetractedValue);
    r.Flag(h.style.Staggered);
}

void ReadPostProcessing(Reader& r, MPostParameters& p)
{
    r.Flag(p.EnablePostProcessing);
    r.Flag(p.BordersFirst);
    r.Flag(p.skinFill.EnableSkinFill);
    r.Float(p.skinFill.Angle);
    r.Int(p.skinFill.NumberUp);
    r.Int(p.skinFill.NumberDown);
    r.Int(p.skinFill.HatchingUp);
    r.Int(p.skinFill.HatchingDown);
    r.Flag(p.merge.Parts);
    r.Text(p.merge.PartsName);
    r.Flag(p.merge.Supports);
    r.Text(p.merge.SupportsName);
    r.Flag(p.merge.FirstHatch);
    r.Flag(p.merge.KeepOriginal);
    static constexpr Word<int16_t> formats[] = {
        {"sli_3d", 3}, {"scdb_dp", 13}, {"sli_vod", 14}, {"dxf_2d", 15}, {"bitmap_export", 12}};
    r.Keyword(p.format.Format, formats);
    r.Short(p.format.Units);
    // The bitmap lines do not follow the version order: 9.1400 has them, 9.2000 and 9.5000 do not,
    // and they return with 9.5100. Hence the text comparison next to the numeric one.
    if (r.Exactly("9.1400") || r.From(9.5100)) {
        MBitmapExportParameters& b = p.bitmap;
        r.Int(b.Columns);
        r.Int(b.Rows);
        r.Int(b.Dpi);
        // This line sits in the middle of the group, so 9.6000, which lacks it, must go straight
        // on to BitmapX.
        if (r.From(9.6001))
            r.Float(b.MicronPerPixel);
        r.Int(b.BitmapX);
        r.Int(b.BitmapY);
        // These two flags take any number other than 0 as true.
        r.Flag(b.BoundingBox, true);
        r.Flag(b.Empty, true);
        r.Int(b.Overlap);
        r.Int(b.DpiOrSize);
    }
}

// The block group has two layouts, split at 8.00. The shifts come early in the newer one, while in
// the older one they follow the perforation values.
void ReadBlock(Reader& r, SupportBlockParameters& b)
{
    r.Flag(b.Border);
    r.Int(b.XHatching);
    r.Int(b.YHatching);
    r.Int(b.Offset);
    if (r.From(8.00)) {
        r.Int(b.XShift);
        r.Int(b.YShift);
        r.Flag(b.Fragment);
        r.Int(b.FragmentX);
        r.Int(b.FragmentY);
        if (r.From(9.0504))
            r.Int(b.FragmentSize);
        else
            b.FragmentSize = Millimetres(0.2);
        r.Int(b.UnperforatedOffset);
        if (r.From(9.0503)) {
            r.Float(b.HatchOrientation);
            r.Flag(b.BorderClearance);
            r.Int(b.BorderClearanceOffset);
            r.Flag(b.BorderUseHatchDistance);
            r.Float(b.BorderTresholdAngle);
        }
        ReadPerforation(r, b.perforation);
    } else {
        // Eight lines of the older layout, three of which are only passed over.
        r.Flag(b.perforation.On);
        r.Int(b.perforation.diamond.BeamThickness);
        r.Skip();
        // The height has no usable line here. It is one fifth of the MaximumWidth that the machine
        // already holds, fraction dropped: 500 gives 100.
        b.perforation.diamond.BeamHeight = int32_t(0.2 * double(b.perforation.diamond.MaximumWidth));
        r.Float(b.perforation.diamond.Angle);
        r.Int(b.XShift);
        r.Int(b.YShift);
        r.Skip();
        r.Skip();
    }
    ReadTooth(r, b.tooth, r.From(9.0503), r.From(8.00) ? ToothPosition::Read : ToothPosition::Absent);
    // 8.00 itself has no border teeth; they start with 8.01.
    if (r.From(8.01))
        ReadTooth(r, b.toothBorder, r.From(9.0503), ToothPosition::Read);
    // Of the accepted versions this means 7.01 and 7.02. The lines come after the teeth, and their
    // On flag replaces the one read above.
    if (r.From(7.01) && r.Below(8.00))
        ReadOlderPerforation(r, b.perforation);
}

// Takes the whole build set and not just the line part, because the cross-line teeth also supply
// the teeth of the point supports.
void ReadLine(Reader& r, SupportBuildParameters& build)
{
    SupportLineParameters& l = build.line;
    r.Short(l.Sensitivity);
    if (r.From(9.5000)) {
        r.Flag(l.PointArrayEnabled);
        r.Int(l.PointArrayInterval);
    } else {
        l.PointArrayEnabled = false;
        l.PointArrayInterval = Millimetres(10);
    }
    if (r.From(9.1000)) {
        r.Flag(l.SensitivityForced);
        r.Flag(l.CrossLineSunkenEnabled);
        r.Int(l.CrossLineSunkenDistance);
    } else {
        l.SensitivityForced = false;
        l.CrossLineSunkenEnabled = false;
        l.CrossLineSunkenDistance = 0;
    }
    // Of the accepted versions only 9.1002 has these two lines; they are consumed and dropped.
    if (r.From(9.1002) && r.Below(9.1003)) {
        r.Skip();
        r.Skip();
    }
    static constexpr Word<int16_t> syncs[] = {
        {"off", SupportLineParameters::Off}, {"on", SupportLineParameters::On}, {"between", SupportLineParameters::Between}};
    if (r.From(9.1004))
        r.Keyword(l.Sync, syncs);
    else
        l.Sync = SupportLineParameters::Off;
    r.Flag(l.Automatic);
    r.Int(l.Interval);
    r.Int(l.Length);
    // The file has no rib length. It follows Length, so it must be copied after that line is read.
    l.RibLength = l.Length;
    r.Int(l.Offset);
    r.Flag(l.Reinforced);
    r.Flag(l.CrossLineTeeth);
    if (r.From(8.00))
        ReadPerforation(r, l.perforation);
    const bool waists = r.From(9.0503);
    ReadTooth(r, l.tooth, waists, r.From(8.00) ? ToothPosition::Read : ToothPosition::Absent);
    // The point teeth take the cross-line group as it stands after its line 11.
    ReadTooth(r, l.crossLineTooth, waists, r.From(8.00) ? ToothPosition::Ignored : ToothPosition::Absent,
              [&] { build.point.tooth = l.crossLineTooth; });
    // Only 7.02 qualifies: the lines got this block one version later than the block supports did
    // in ReadBlock.
    if (r.From(7.02) && r.Below(8.00))
        ReadOlderPerforation(r, l.perforation);
}

// Walks the support types in file order. The point group must come after ReadLine, which has
// already filled the point teeth.
void ReadSupportBuild(Reader& r, SupportBuildParameters& b)
{
    const bool waists = r.From(9.0503);
    ReadBlock(r, b.block);
    r.Int(b.contour.Offset);
    r.Int(b.contour.HatchOffset);
    ReadTooth(r, b.contour.tooth, waists, r.From(8.00) ? ToothPosition::Ignored : ToothPosition::Absent);
    ReadLine(r, b);

    r.Short(b.web.NumberOfRibs);
    r.Flag(b.web.Automatic);
    r.Int(b.web.Radius);
    r.Int(b.web.Offset);
    r.Int(b.web.Hatching);
    // Web and gusset teeth have a position line in all versions read here, whereas the contour
    // teeth above have one only from 8.00.
    ReadTooth(r, b.web.tooth, waists, ToothPosition::Ignored);

    SupportPointParameters& p = b.point;
    r.Short(p.NumberOfRibs);
    r.Flag(p.Automatic);
    r.Int(p.Length);
    r.Int(p.Offset);
    r.Flag(p.Reinforced);
    if (r.From(5.00)) {
        r.Flag(p.FullContact);
        r.Int(p.ContactLength);
        // With full contact the length in the file is overruled: Length 500 and a contact length
        // of 200 give 500.
        if (p.FullContact)
            p.ContactLength = p.Length;
    }
    if (r.From(7.00)) {
        r.Float(p.ContactAngle);
        if (r.From(9.1000)) {
            r.Flag(p.ContactAngleEnabled);
            r.Int(p.ContactEdge);
        } else {
            p.ContactAngleEnabled = true;
            p.ContactEdge = 0;
        }
        r.Int(p.NumberOfSunkenRibs);
        r.Int(p.SunkenDistance);
    }
    // One line that is consumed but not stored.
    if (r.From(9.1005))
        r.Skip();

    SupportGussetParameters& g = b.gusset;
    r.Int(g.Interval);
    r.Flag(g.Automatic);
    r.Int(g.MaxLength);
    r.Int(g.NotchDistance);
    r.Int(g.Offset);
    r.Float(g.Angle);
    if (r.From(9.1006))
        r.Flag(g.RemoteWalls);
    else
        g.RemoteWalls = false;
    ReadTooth(r, g.tooth, waists, ToothPosition::Ignored);

    r.Flag(b.combined.GussetOn);
    r.Flag(b.combined.LineOn);
    r.Flag(b.combined.BlockOn);

    r.Int(b.surfaceOffset.LowerOffset);
    r.Int(b.surfaceOffset.UpperOffset);
    r.Int(b.surfaceOffset.WallOffset);
    if (r.From(7.02))
        r.Int(b.surfaceOffset.NoSupportOffsetTreshold);
    if (r.From(9.1001))
        r.Int(b.surfaceOffset.VerticalWallOffset);
    else
        b.surfaceOffset.VerticalWallOffset = 0;
}

// Before 9.1000 the file holds only the enable flag; the other values are then set to fixed
// defaults, so that nothing is left over from the machine's earlier settings.
void ReadLowestLine(Reader& r, SupportLowestLineParameters& l)
{
    r.Flag(l.Enable);
    if (r.From(9.1000)) {
        r.Int(l.Type);
        r.Int(l.Interval);
        r.Flag(l.FilterLengthEnabled);
        r.Int(l.FilterLength);
        r.Flag(l.FilterSegmentsEnabled);
        r.Int(l.FilterSegments);
    } else {
        l.Type = 0;
        l.Interval = Millimetres(10);
        l.FilterLengthEnabled = true;
        l.FilterLength = Millimetres(4);
        l.FilterSegmentsEnabled = false;
        l.FilterSegments = 1;
    }
}

void ReadGapRadiusGusset(Reader& r, SupportBuildParameters& b)
{
    SupportGapParameters& gap = b.gap;
    r.Flag(gap.Enabled);
    r.Int(gap.UpperGap);
    r.Int(gap.LowerGap);
    r.Int(gap.InnerGap);
    if (r.From(9.0507))
        r.Flag(gap.Uniform);
    else
        gap.Uniform = false;
    if (r.From(9.0508))
        r.Int(gap.Variance);
    else
        gap.Variance = 0;

    SupportRadiusParameters& rad = b.radius;
    r.Flag(rad.BorderEnabled);
    r.Int(rad.BorderReach);
    r.Int(rad.BorderHeight);
    r.Int(rad.BorderSpacing);
    r.Flag(rad.BorderIn);
    r.Flag(rad.BorderOut);
    r.Flag(rad.InternalEnabled);
    r.Int(rad.InternalReach);
    r.Int(rad.InternalHeight);
    r.Int(rad.InternalSpacing);
    // One line serves both minimum heights; without it both are set to 1 mm.
    if (r.From(9.0504)) {
        r.Int(rad.InternalMinimumHeight);
        rad.BorderMinimumHeight = rad.InternalMinimumHeight;
    } else {
        rad.InternalMinimumHeight = rad.BorderMinimumHeight = Millimetres(1);
    }

    SupportAdvancedGussetParameters& a = b.advancedGusset;
    r.Int(a.Interval);
    r.Float(a.Angle);
    r.Int(a.Notch);
    r.Int(a.Length);
    r.Flag(a.Reinforced);
    r.Int(a.ReinforcementInterval);
    r.Int(a.ReinforcementSpan);
    r.Int(a.ReinforcementZMinimum);
    r.Int(a.AngulationTop);
    r.Float(a.AngulationAngle);
    if (r.From(9.0504))
        r.Flag(a.TrimEnabled);
    else
        a.TrimEnabled = true;
    // The waist lines can be taken for granted: they exist from 9.0503, and this test already asks
    // for a later version.
    if (r.From(9.0506))
        ReadTooth(r, a.tooth, true, ToothPosition::Ignored);
}

// The point parameters are passed in because one line in the middle of this group holds the point
// support's length.
void ReadSelectionAndExport(Reader& r, MSupportGlobal& support, SupportPointParameters& point)
{
    SupportSelectionParameters& s = support.selection;
    r.Float(s.SelectionAngle);
    r.Float(s.MaximumAreaForRejection);
    r.Int(s.SharpEdgeFilter);
    r.Skip();
    r.Skip();
    r.Int(s.MaximalGussetWallDistance);
    r.Int(s.VerticalWallOffset);
    if (r.From(5.00))
        r.Flag(s.TeethAtPlatform);
    if (r.From(8.00))
        r.Int(s.SolidHeight);
    r.Float(s.MaximumAreaForPointSupport);
    r.Int(s.MinimalReinforcementHeightPoint);
    r.Float(s.MinimalSlendernessForLineSupport);
    r.Int(s.MaximalWidthLineSupport);
    r.Skip();
    r.Skip();
    r.Int(s.MinimalReinforcementHeightLine);
    if (r.From(9.5000)) {
        r.Flag(s.NoneTresholdEnabled);
        r.Int(s.NoneTreshold);
        r.Flag(s.PointTresholdEnabled);
        r.Int(s.PointTreshold);
        r.Flag(s.MaximalSupportHeightEnabled);
        r.Int(s.MaximalSupportHeight);
    } else {
        // These defaults are rounded to the nearest unit, unlike those made with Millimetres.
        s.NoneTreshold = RoundedMillimetres(0.5);
        s.PointTreshold = RoundedMillimetres(2);
        s.MaximalSupportHeightEnabled = false;
        s.MaximalSupportHeight = RoundedMillimetres(10);
    }
    if (r.From(9.5400))
        r.Flag(s.PlatformSupportOnly);
    else
        s.PlatformSupportOnly = false;
    r.Skip();
    r.Float(s.ToleranceSlendernessForWebSupport);
    std::string length;
    if (r.Value(length)) {
        // Read as a real number and cut to a whole one: "12.7" gives 12. It replaces the Length
        // from ReadSupportBuild, so this function must run after that one.
        const double v = std::trunc(ParseReal(length));
        point.Length = std::isnan(v) ? 0 : int32_t(std::clamp<double>(v, INT32_MIN, INT32_MAX));
    }
    r.Int(s.MinimalGussetSurfaceHeight);
    r.Flag(s.Block);
    r.Flag(s.Line);
    r.Flag(s.Point);
    if (r.From(9.2000)) {
        r.Flag(s.PointSpecial);
        r.Flag(s.LineSpecial);
    } else {
        s.PointSpecial = s.LineSpecial = true;
    }
    r.Flag(s.Contour);
    r.Flag(s.Web);
    r.Flag(s.Gusset);
    r.Flag(s.Combi);

    MSupportExport& e = support.exportSet;
    r.Flag(e.Slice);
    r.Flag(e.Stl);
    r.Int(e.Thickness);
    static constexpr Word<int16_t> formats[] = {
        {"sli_3d", MSupportExport::Sli3d}, {"cli_hatch", MSupportExport::CliHatch}, {"cli_poly", MSupportExport::CliPoly},
        {"slc_3d", MSupportExport::Slc3d}, {"fs", MSupportExport::FandS},         {"ssl", MSupportExport::Ssl},
        {"cli", MSupportExport::Cli}};
    r.Keyword(e.FormatCode, formats);
    r.Short(e.Units);
    std::string text;
    // An empty value selects the standard pattern, whereas an unreadable line keeps the machine's
    // current one.
    if (r.Value(text))
        e.FileTemplate = text.empty() ? L"*_s.ext" : hvn::win::AnsiToWide(text);
    // The version test must stand first: the short circuit keeps older files from losing a line
    // here.
    if (r.From(9.0503) && r.Value(text))
        e.FileTemplateExtended = text.empty() ? L"*_s_ex.ext" : hvn::win::AnsiToWide(text);
    if (r.From(9.1100)) {
        r.Flag(e.StlStitch);
        r.Flag(e.StlTriangleReduction);
    } else {
        e.StlStitch = e.StlTriangleReduction = false;
    }
}

void ReadTeijinSeiki(Reader& r, MSupportGlobal& support)
{
    MSupportTeijinSeiki& t = support.exportSet.teijinSeiki;
    r.Flag(t.EnableTeijinSeiki);
    // Files before 8.00 have no shape line, so this flag decides the shape for blocks and lines.
    // It must come after ReadSupportBuild, whose older perforation reads set the shape too.
    if (r.Below(8.00)) {
        const int16_t shape = t.EnableTeijinSeiki ? Perforation::Rectangular : Perforation::Diamond;
        support.build.block.perforation.Shape = shape;
        support.build.line.perforation.Shape = shape;
    }
    // The pointers are listed in file order; reordering them would swap the values.
    for (int32_t* v : {&t.ThicknessPoint, &t.ThicknessLine, &t.ThicknessCrossLine, &t.ThicknessWeb, &t.ThicknessBlock,
                       &t.ThicknessContour, &t.ThicknessGusset})
        r.Int(*v);
}

// Numeric codes are taken only where the dependency has a word, so that the machine can be
// written again; anything else keeps the fragment's own kind.
void ReadDependency(Reader& r, int32_t& dependency)
{
    std::string text;
    if (!r.Value(text))
        return;
    static constexpr Word<int32_t> words[] = {
        {"BTE_FIXED_TIME", DependencyFixedTime},
        {"BTE_VOLUME", DependencyVolume},
        {"BTE_SUPPORT_VOLUME", DependencySupportVolume},
        {"BTE_SURFACE", DependencySurface},
        {"BTE_DELTA_X", DependencyDeltaX},
        {"BTE_DELTA_Y", DependencyDeltaY},
        {"BTE_DELTA_Z", DependencyDeltaZ},
        {"BTE_NUM_STLS", DependencyNumberOfStls},
        {"BTE_VOLUME_OF_BOUNDING_BOX", DependencyBoundingBoxVolume},
        {"BTE_ESTIMATED_BUILD_TIME", DependencyEstimatedTime}};
    // One or two characters are taken as a numeric code: "12" is stored, while "14" leaves the
    // dependency alone. Longer texts are looked up as words, and an unknown word changes nothing.
    if (text.size() <= 2) {
        const int32_t code = ParseLong(text);
        if ((code >= 0 && code <= 8) || (code >= 11 && code <= 13) || code == 15)
            dependency = code;
        return;
    }
    for (const auto& w : words)
        if (text == w.text)
            dependency = w.value;
}

void ReadCostFragments(Reader& r, MCostFragments& c)
{
    // Emptied before reading, so the machine's earlier fragments are not mixed with those of the
    // file.
    c.fragments.clear();
    r.Text(c.Currency);
    // Stays 0 when the line cannot be read; a zero or negative count gives no fragments.
    int32_t count = 0;
    r.Int(count);
    // The count comes from the file: the fragments end with it.
    for (int32_t i = 0; i < count && !r.AtEnd(); ++i) {
        // A new fragment each time, so a line that cannot be read leaves the default and not the
        // previous fragment's value.
        MCostFragment f;
        r.Text(f.Name);
        ReadDependency(r, f.Dependency);
        r.Float(f.UnitCost);
        c.fragments.push_back(f);
    }
}

// Seven numbers in file order, used for the part and then for the support.
void ReadPartParameters(Reader& r, PART_PARAMETERS& p)
{
    for (float* v : {&p.BorderScanSpeed, &p.HatchScanSpeed, &p.BorderOC, &p.HatchOC, &p.HatchDistance,
                     &p.LayerThickness, &p.RecoatTime})
        r.Float(*v);
}

// Called for all versions; only the laser power question (5.00) and the flags at the end (5.40)
// depend on the version.
void ReadBuildTime(Reader& r, BUILD_TIME_CALCULATIE& c)
{
    static constexpr Word<int32_t> methods[] = {{"sla_parameters", BUILD_TIME_CALCULATIE::SlaParameters},
                                                {"drawing_speed", BUILD_TIME_CALCULATIE::DrawingSpeed},
                                                {"self_learning", BUILD_TIME_CALCULATIE::SelfLearning},
                                                {"none", BUILD_TIME_CALCULATIE::None}};
    r.Keyword(c.Method, methods);
    MACHINE_EN_RESIN_PARAMETERS& m = c.buildTime.machineAndResin;
    r.Float(m.Ec);
    r.Float(m.Dp);
    r.Float(m.LaserPower);
    if (r.From(5.00))
        r.Flag(m.AskLaserPowerDuringEstimation);
    r.Float(m.LaserDiameter);
    r.Float(m.RecoatTimeNoSweep);
    r.Float(m.RecoatTimeOneSweep);
    r.Float(m.RecoatTimeThreeSweeps);
    ReadPartParameters(r, c.buildTime.part);
    ReadPartParameters(r, c.buildTime.support);
    r.Float(c.buildTime.SupportHeight);
    RECOAT_PARAMETERS& rc = c.buildTime.recoat;
    r.Short(rc.NumberOfSweepsRange1);
    r.Float(rc.EndRange1);
    r.Short(rc.NumberOfSweepsRange2);
    r.Float(rc.EndRange2);
    r.Short(rc.NumberOfSweepsRange3);
    r.Float(rc.EndRange3);
    SELF_LEARNING_PARAMETERS& s = c.selfLearning;
    r.Short(s.LaserBased);
    // Ten pairs of lines, each a Use flag followed by its Laser flag.
    if (r.From(5.40))
        for (bool* f : {&s.FixedTimeUse, &s.FixedTimeLaser, &s.VolumeUse, &s.VolumeLaser, &s.ProjectAreaUse,
                        &s.ProjectAreaLaser, &s.ZProjectAreaUse, &s.ZProjectAreaLaser, &s.SurfaceUse, &s.SurfaceLaser,
                        &s.SupportVolumeUse, &s.SupportVolumeLaser, &s.ZMinimumUse, &s.ZMinimumLaser, &s.DeltaXUse,
                        &s.DeltaXLaser, &s.DeltaYUse, &s.DeltaYLaser, &s.DeltaZUse, &s.DeltaZLaser})
            r.Flag(*f);
}

void ReadSelfLearning(Reader& r, SELF_LEARNING_PARAMETERS& s)
{
    // The machine's old records go even when the file has none.
    s.plateaus.clear();
    // Another word, or the end of the text, ends the list. Each record is its tag, a file name up
    // to a tab or line end, then seven numbers, or seventeen from 5.30 on.
    while (r.NextWord() == "[self_learning]") {
        PLATEAU_DATA record;
        record.Filename = hvn::win::AnsiToWide(r.Field());
        if (record.Filename.empty())
            return;
        bool ok = true;
        for (double* v : {&record.Volume, &record.SupportVolume, &record.MantleSurface, &record.XYSurface,
                          &record.Height, &record.LaserPower, &record.RealTime})
            ok = ok && r.Real(*v);
        if (ok && r.From(5.30))
            for (double* v : {&record.DeltaX, &record.DeltaY, &record.DeltaZ, &record.NumberOfStls, &record.XMinimum,
                              &record.YMinimum, &record.ZMinimum, &record.EstimatedTime, &record.AbsoluteError,
                              &record.RelativeError})
                ok = ok && r.Real(*v);
        // An incomplete record is dropped together with whatever follows it; the complete ones
        // before it stay.
        if (!ok)
            return;
        s.plateaus.push_back(record);
    }
}

// Sets the order of the groups, which is the order of the file. A group whose test fails consumes
// nothing, so each limit here must match the version that introduced its lines.
void ReadBody(Reader& r, MSAXMachine& m)
{
    ReadIdentity(r, m);
    if (r.From(4.2))
        ReadSlicer(r, m);
    if (r.From(4.41))
        ReadPostProcessing(r, m.GetPostParameters());
    MSupportGlobal& support = m.GetSupport();
    if (r.From(4.33))
        r.Int(m.GetZCompensation().ZCompensationValue);
    if (r.From(4.34)) {
        static constexpr Word<int32_t> methods[] = {{"no_support", MSupportGlobal::NoSupport},
                                                    {"stereo_support", MSupportGlobal::StereoSupport},
                                                    {"volume_support", MSupportGlobal::VolumeSupport}};
        r.Keyword(support.SupportMethod, methods);
    }
    SupportBuildParameters& build = support.build;
    if (r.From(4.33))
        ReadSupportBuild(r, build);
    if (r.From(7.00))
        ReadLowestLine(r, build.lowestLine);
    if (r.From(9.0503)) {
        ReadGapRadiusGusset(r, build);
    } else {
        // Older files carry none of these groups, so the types' defaults replace what the machine
        // held.
        build.gap = SupportGapParameters();
        build.radius = SupportRadiusParameters();
        build.advancedGusset = SupportAdvancedGussetParameters();
    }
    if (r.From(4.34)) {
        r.Int(build.volumeOffset.XYOffset);
        r.Flag(support.volume.BasePlate);
        r.Int(support.volume.BasePlateHeight);
        r.Flag(support.volume.AllNone);
    }
    if (r.From(4.40)) {
        static constexpr Word<int32_t> sizes[] = {{"absolute", MSupportVolume::Absolute},
                                                  {"relative", MSupportVolume::Relative}};
        r.Keyword(support.volume.BasePlateauSize, sizes);
        for (int32_t* v : {&support.volume.BasePlateXMin, &support.volume.BasePlateXMax, &support.volume.BasePlateYMin,
                           &support.volume.BasePlateYMax, &support.volume.BasePlateOffset})
            r.Int(*v);
    }
    if (r.From(4.33)) {
        ReadSelectionAndExport(r, support, build.point);
        if (r.From(5.20))
            ReadTeijinSeiki(r, support);
    }
    // The special line has no lines of its own and copies the finished line settings. The copy
    // stands after ReadTeijinSeiki because that can still change the perforation shape.
    build.specialLine = build.line;
    if (r.From(6.00))
        ReadCostFragments(r, m.GetCostFragments());
    ReadBuildTime(r, m.GetBuildTimeCalculation());
    ReadSelfLearning(r, m.GetBuildTimeCalculation().selfLearning);
}

} // namespace

// A quiet test of the first line's key. The version is not looked at, so a file accepted here can
// still be refused by ReadMachineConfigFile.
bool IsMachineConfigFile(const std::wstring& path)
{
    std::FILE* file = hvn::win::OpenRegularFile(hvn::win::ToFsPath(path));
    if (!file)
        return false;
    // The first line fits in this with its longest white-space run, key and value.
    char buffer[1024];
    const size_t got = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    // The buffer has no terminator, so only reads that respect the view's length, such as Entry,
    // may be used on this reader; Real may not.
    Reader header(std::string_view(buffer, got), std::string());
    std::string key, version;
    return header.Entry(key, version) && key == "mcf_file";
}

// Returns false, after a warning, before the machine is changed. Once ReadBody starts the result
// is true: if the text ends early, values read with Int, Float or Text keep what the machine held.
bool ReadMachineConfigFile(const std::wstring& path, MSAXMachine& machine)
{
    const std::string fsPath = hvn::win::ToFsPath(path);
    struct stat info {};
    if (::stat(fsPath.c_str(), &info) != 0 || info.st_size == 0) {
        Warn(kMissingOrEmpty, L"The machine configuration file is empty or missing.");
        return false;
    }
    // These files are a few kilobytes: a large file picked by mistake is refused before it
    // is read into memory.
    if (info.st_size > (off_t(64) << 20)) {
        Warn(kNotAConfigFile, L"This is not a machine configuration file.");
        return false;
    }
    std::FILE* file = hvn::win::OpenRegularFile(fsPath);
    if (!file) {
        Warn(kCannotOpen, L"The machine configuration file cannot be opened.");
        return false;
    }
    std::string text;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    // fread returns 0 both at the end and on an error, so the loop cannot tell them apart. The
    // error state must be fetched before fclose ends the stream.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        Warn(kCannotOpen, L"The machine configuration file cannot be opened.");
        return false;
    }

    Reader header(text, std::string());
    std::string key, version;
    if (!header.Entry(key, version) || key != "mcf_file") {
        Warn(kNotAConfigFile, L"This is not a machine configuration file.");
        return false;
    }
    // These three spellings must be changed before the list and the numeric tests see them: as a
    // number 9.000503 lies below 9.0503, so the tests would miss the lines that came with that
    // version.
    if (version == "9.000503")
        version = "9.0503";
    else if (version == "9.000504")
        version = "9.0504";
    else if (version == "9.010000")
        version = "9.1000";
    if (std::find(std::begin(kVersions), std::end(kVersions), std::string_view(version)) == std::end(kVersions)) {
        Warn(kUnknownVersion, L"The version of the machine configuration file is not supported.");
        return false;
    }
    // A second reader is needed because the version is known only once the header line is read. It
    // continues behind that line.
    Reader reader(text, version);
    reader.SetPosition(header.Position());
    ReadBody(reader, machine);
    return true;
}
