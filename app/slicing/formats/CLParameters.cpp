/*
 * Reads, writes, compares and snapshots the machine parameter sets from one field list per set.
 * Each Fields overload passes a set's members, in a fixed order, to a visitor: FieldWriter and
 * FieldReader handle XML, FieldCollector gathers values for comparison, and FieldSaver and
 * FieldLoader handle the untagged binary record. MCLFieldSet's methods pick the visitor, while
 * MCLParameters lists its own members by hand and routes tags to the set they belong to. While
 * reading, two pointers remember which named set is being filled, so a block's "Name" has to
 * arrive before its other elements.
 */
#include "slicing/formats/CLParameters.h"

#include <cmath>
#include <concepts>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "common/MInternalUnits.h"
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/formats/units/LengthValues.h"
#include "platform/win/CodePage.h"
#include "slicing/properties/PersistentProperties.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXError.h"

namespace {

int32_t Millimetres(double mm)
{
    return MillimetresToLength(mm);
}

// Visitor that writes each listed field as an XML element. Failures gather in ok, while stopped is
// raised only in a chained set, so an unchained set attempts each field whatever happened before.
struct FieldWriter {
    MSAXWriter& w;
    // In a chained set the first failing scalar write skips the remaining scalars.
    bool chain = false;
    bool ok = true;
    bool stopped = false;

    // With chain set, a failure at PlatformX makes PlatformY and the later scalars return without
    // writing, yet the nested sets still go out and ok stays false. Without chain, stopped remains
    // false.
    void Note(bool result)
    {
        if (!result) {
            ok = false;
            stopped = chain;
        }
    }
    void Length(const wchar_t* tag, const int32_t& v)
    {
        if (!stopped)
            Note(WriteLengthValue(v, w, tag));
    }
    void Value(const wchar_t* tag, const int32_t& v)
    {
        // The signed value goes out as decimal text, so -5 is written as "-5"; the unsigned
        // overload below passes a number instead.
        if (!stopped)
            Note(w.WriteValue(tag, std::to_wstring(v)));
    }
    void Value(const wchar_t* tag, const uint32_t& v)
    {
        if (!stopped)
            Note(w.WriteValue(tag, static_cast<unsigned int>(v)));
    }
    void Value(const wchar_t* tag, const double& v)
    {
        if (!stopped)
            Note(w.WriteValue(tag, v, 17, false));
    }
    void Value(const wchar_t* tag, const bool& v)
    {
        if (!stopped)
            Note(w.WriteValue(tag, v));
    }
    void Value(const wchar_t* tag, const std::wstring& v)
    {
        if (!stopped)
            Note(w.WriteValue(tag, v));
    }
    // Nested sets ignore stopped and never set it: a failure in here lowers ok but does not hold
    // back scalars listed after it.
    void Nested(const wchar_t* tag, const ISAXPersist& set)
    {
        // The end tag is written even when the nested set throws, so the document stays
        // balanced for whoever catches it.
        bool result = w.WriteStartTag(tag);
        try {
            // The call stands left of && so that the contents are written even if the start tag
            // reported failure.
            result = set.Write(w) && result;
        } catch (...) {
            w.WriteEndTag(tag);
            throw;
        }
        result = w.WriteEndTag(tag) && result;
        ok = ok && result;
    }
};

// Visitor that offers one incoming tag to the whole field list and lets at most one field take it.
// The tag and the reader are held by reference, so an instance should live only as long as one
// HandleTag call.
struct FieldReader {
    const std::wstring& tag;
    MSAXReader& r;
    bool found = false;
    bool result = false;

    // Claims the tag for the first field whose name matches exactly, case included. Once found is
    // set, the rest of the list is passed over, so the value is read from the reader once.
    bool Is(const wchar_t* name)
    {
        if (found || tag != name)
            return false;
        found = true;
        return true;
    }
    void Length(const wchar_t* name, int32_t& v)
    {
        if (Is(name))
            result = ReadLengthValue(r, v);
    }
    template <class T>
    void Value(const wchar_t* name, T& v)
    {
        if (Is(name))
            result = r.ReadValue(v);
    }
    // Being no template, this overload wins over the one above for uint32_t. The local starts from
    // the current value, so a read that stores nothing leaves the field unchanged.
    void Value(const wchar_t* name, uint32_t& v)
    {
        if (!Is(name))
            return;
        unsigned int read = v;
        result = r.ReadValue(read);
        v = read;
    }
    void Nested(const wchar_t* name, ISAXPersist& set)
    {
        if (!Is(name))
            return;
        // Only hands over: the elements inside go later to the nested set's own HandleTag, so true
        // means the tag was accepted, not that its contents were read. The reader gets the set's
        // address, so the set must not move or die meanwhile.
        r.PushTagHandler(&set);
        result = true;
    }
};

// The constraint strips const from S, so the same list serves a const set when writing, comparing
// or saving and a mutable one when reading or loading. Order matters: it is the element order in
// XML and the only thing that tells fields apart in the snapshot. Swapping these two lines would
// make an older record load its two thicknesses exchanged without any error.
template <class S, class V>
    requires std::same_as<std::remove_const_t<S>, MCLSliceParameters>
void Fields(S& s, V& v)
{
    v.Length(L"Thickness", s.Thickness);
    v.Length(L"ThicknessFine", s.ThicknessFine);
}

template <class S, class V>
    requires std::same_as<std::remove_const_t<S>, MCLBuildParameters>
void Fields(S& s, V& v)
{
    v.Value(L"LaserPower", s.LaserPower);
    v.Value(L"LaserFocus", s.LaserFocus);
    v.Value(L"LaserSpeed", s.LaserSpeed);
    v.Value(L"LaserExposureTime", s.LaserExposureTime);
    v.Value(L"LaserOnDelay", s.LaserOnDelay);
    v.Value(L"LaserOffDelay", s.LaserOffDelay);
    v.Value(L"LaserMarkDelay", s.LaserMarkDelay);
    v.Value(L"LaserPolygonDelay", s.LaserPolygonDelay);
    v.Value(L"LaserJumpDelay", s.LaserJumpDelay);
    v.Value(L"LaserJumpDelayMin", s.LaserJumpDelayMin);
    v.Value(L"LaserJumpDelayMax", s.LaserJumpDelayMax);
    v.Value(L"LaserSaturationTime", s.LaserSaturationTime);
}

template <class S, class V>
    requires std::same_as<std::remove_const_t<S>, MCLScanningParameters>
void Fields(S& s, V& v)
{
    v.Nested(L"BorderProcessParameters", s.BorderProcessParameters);
    v.Nested(L"HatchingProcessParameters", s.HatchingProcessParameters);
    v.Nested(L"UpHatchingProcessParameters", s.UpHatchingProcessParameters);
    v.Nested(L"DownHatchingProcessParameters", s.DownHatchingProcessParameters);
}

template <class S, class V>
    requires std::same_as<std::remove_const_t<S>, MCLHatchingParameters>
void Fields(S& s, V& v)
{
    v.Value(L"HatchingEnabled", s.HatchingEnabled);
    v.Length(L"HatchingDistance", s.HatchingDistance);
    v.Length(L"HatchingOffset", s.HatchingOffset);
    v.Length(L"HatchingRetract", s.HatchingRetract);
    v.Value(L"HatchingAlternated", s.HatchingAlternated);
}

template <class S, class V>
    requires std::same_as<std::remove_const_t<S>, MCLIslandParameters>
void Fields(S& s, V& v)
{
    v.Value(L"IslandsEnabled", s.IslandsEnabled);
    v.Length(L"IslandsSizeX", s.IslandsSizeX);
    v.Length(L"IslandsSizeY", s.IslandsSizeY);
    v.Length(L"IslandsSizeEdge", s.IslandsSizeEdge);
    v.Length(L"IslandsShiftX", s.IslandsShiftX);
    v.Length(L"IslandsShiftY", s.IslandsShiftY);
    v.Length(L"InterIslandGap", s.InterIslandGap);
    v.Value(L"IslandsOrientation", s.IslandsOrientation);
}

template <class S, class V>
    requires std::same_as<std::remove_const_t<S>, MCLQuadrantParameters>
void Fields(S& s, V& v)
{
    v.Value(L"QuadrantsEnabled", s.QuadrantsEnabled);
    v.Length(L"QuadrantSizeX", s.QuadrantSizeX);
    v.Length(L"QuadrantSizeY", s.QuadrantSizeY);
    v.Length(L"QuadrantOverlapX", s.QuadrantOverlapX);
    v.Length(L"QuadrantOverlapY", s.QuadrantOverlapY);
}

template <class S, class V>
    requires std::same_as<std::remove_const_t<S>, MCLPostProcessParameters>
void Fields(S& s, V& v)
{
    v.Length(L"SkinWidth", s.SkinWidth);
    v.Length(L"BeamCompensation", s.BeamCompensation);
    v.Value(L"Offset3DEnabled", s.Offset3DEnabled);
    v.Length(L"Offset3DValue", s.Offset3DValue);
    v.Value(L"InsideOffsetCount", s.InsideOffsetCount);
    // The tag differs from the member's name in the case of one letter, here and for the outside
    // interval. Reading compares tags exactly, so changing the spelling would leave this value
    // unread in files that carry the present tag.
    v.Length(L"InsideoffsetInterval", s.InsideOffsetInterval);
    v.Value(L"OutsideOffsetCount", s.OutsideOffsetCount);
    v.Length(L"OutsideoffsetInterval", s.OutsideOffsetInterval);
    v.Length(L"DataMinValueX", s.DataMinValueX);
    v.Length(L"DataMinValueY", s.DataMinValueY);
    v.Length(L"DataMinValueZ", s.DataMinValueZ);
    v.Length(L"DataMaxValueX", s.DataMaxValueX);
    v.Length(L"DataMaxValueY", s.DataMaxValueY);
    v.Length(L"DataMaxValueZ", s.DataMaxValueZ);
    v.Nested(L"IslandParameters", s.IslandParameters);
    v.Nested(L"HatchingParameters", s.HatchingParameters);
}

template <class S, class V>
    requires std::same_as<std::remove_const_t<S>, MCLPlatformParameters>
void Fields(S& s, V& v)
{
    v.Value(L"BuildReference", s.BuildReference);
    v.Value(L"MachineID", s.MachineID);
    v.Length(L"PlatformX", s.PlatformX);
    v.Length(L"PlatformY", s.PlatformY);
    v.Length(L"PlatformZ", s.PlatformZ);
    v.Value(L"PowderDoseFactor", s.PowderDoseFactor);
    v.Value(L"PreprocessSlices", s.PreprocessSlices);
    v.Nested(L"PlatformProcessParameters", s.PlatformProcessParameters);
    v.Nested(L"QuadrantParameters", s.QuadrantParameters);
}

template <class S, class V>
    requires std::same_as<std::remove_const_t<S>, MCLTracingParameters>
void Fields(S& s, V& v)
{
    v.Value(L"TracingEnabled", s.TracingEnabled);
    v.Value(L"TraceFileName", s.TraceFileName);
    v.Value(L"FilterUnique", s.FilterUnique);
}

// The fields in list order as values, for comparing two sets.
struct FieldCollector {
    // Both integer widths are widened to int64_t, which holds the full uint32_t range: 4294967295
    // stays itself rather than turning into -1. Doubles compare with ==, so a set holding a NaN is
    // not equal even to its own copy.
    std::vector<std::variant<int64_t, double, bool, std::wstring>> values;

    void Length(const wchar_t*, const int32_t& v) { values.emplace_back(int64_t(v)); }
    void Value(const wchar_t*, const int32_t& v) { values.emplace_back(int64_t(v)); }
    void Value(const wchar_t*, const uint32_t& v) { values.emplace_back(int64_t(v)); }
    void Value(const wchar_t*, const double& v) { values.emplace_back(v); }
    void Value(const wchar_t*, const bool& v) { values.emplace_back(v); }
    void Value(const wchar_t*, const std::wstring& v) { values.emplace_back(v); }
    // Nested fields are appended to the same flat list: a scanning set yields 4 x 12 = 48 values.
    // Two lists of one set type always line up by position.
    template <class Inner>
    void Nested(const wchar_t*, const Inner& set)
    {
        Fields(set, *this);
    }
};

template <class Set>
std::vector<std::variant<int64_t, double, bool, std::wstring>> Collect(const Set& set)
{
    FieldCollector c;
    Fields(set, c);
    // The vector is a member of the local c, not a local itself, so without the move it would be
    // copied.
    return std::move(c.values);
}

// Stores a byte count and then the UTF-8 bytes, with no terminator. "abc" takes 4 + 3 = 7 bytes,
// and a single é has the count 2, because bytes are counted and not characters. Text too long for
// the 32-bit count is refused before anything is written.
bool SaveText(MFile& f, const std::wstring& text)
{
    const std::string bytes = hvn::win::WideToUtf8(text);
    if (bytes.size() > UINT32_MAX)
        return false;
    const uint32_t size = uint32_t(bytes.size());
    // Empty text is just the count 0; the second write is left out for it.
    return f.WRITE(&size, 1) == 1 && (size == 0 || f.WRITE(bytes.data(), size) == size);
}

bool LoadText(MFile& f, std::wstring& text)
{
    uint32_t size = 0;
    // The count is checked against what remains in the file before it sizes a buffer, so a damaged
    // count of 4000000000 in a short file fails here instead of asking for that much memory.
    if (f.READ(&size, 1) != 1 || size > persistentproperties::BytesLeft(f))
        return false;
    std::string bytes(size, '\0');
    if (size && f.READ(bytes.data(), size) != size)
        return false;
    // Assigned only after all bytes have arrived, so a failed load leaves the caller's text alone.
    text = hvn::win::Utf8ToWide(bytes);
    return true;
}

// Visitor that writes the bare values one after another. No tags, lengths or version accompany
// them, so FieldLoader must walk the very same list; adding, removing or retyping a field changes
// the record. After the first failed write, ok stays false and nothing more is written.
struct FieldSaver {
    MFile& f;
    bool ok = true;

    template <class T>
    void Put(const T& v)
    {
        ok = ok && f.WRITE(&v, 1) == 1;
    }
    void Length(const wchar_t*, const int32_t& v) { Put(v); }
    void Value(const wchar_t*, const int32_t& v) { Put(v); }
    void Value(const wchar_t*, const uint32_t& v) { Put(v); }
    void Value(const wchar_t*, const double& v) { Put(v); }
    // Stored as one byte of 0 or 1, so the record does not depend on the size of bool.
    void Value(const wchar_t*, const bool& v) { Put(uint8_t(v ? 1 : 0)); }
    void Value(const wchar_t*, const std::wstring& v) { ok = ok && SaveText(f, v); }
    template <class Inner>
    void Nested(const wchar_t*, const Inner& set)
    {
        // Nested fields follow in place without a marker. A default tracing set takes 1 + (4 + 20)
        // + 1 = 26 bytes: a flag, the counted file name and a flag.
        Fields(set, *this);
    }
};

// Visitor that mirrors FieldSaver's record. After the first failed read, ok stays false and later
// fields are not read, so the target may be half filled; LoadSet therefore points it at a
// temporary set.
struct FieldLoader {
    MFile& f;
    bool ok = true;

    template <class T>
    void Get(T& v)
    {
        // Read into a local first, so a failed read cannot leave a partly overwritten value in the
        // field.
        T read{};
        ok = ok && f.READ(&read, 1) == 1;
        if (ok)
            v = read;
    }
    void Length(const wchar_t*, int32_t& v) { Get(v); }
    void Value(const wchar_t*, int32_t& v) { Get(v); }
    void Value(const wchar_t*, uint32_t& v) { Get(v); }
    void Value(const wchar_t*, double& v) { Get(v); }
    void Value(const wchar_t*, bool& v)
    {
        uint8_t b = 0;
        Get(b);
        // Any non-zero byte counts as true. After a failed read b is still 0, so the flag becomes
        // false rather than keeping its value.
        v = b != 0;
    }
    void Value(const wchar_t*, std::wstring& v) { ok = ok && LoadText(f, v); }
    template <class Inner>
    void Nested(const wchar_t*, Inner& set)
    {
        // Goes through Load and not Fields, so that an island set inside a post-process set also
        // gets its rotation rebuilt.
        Load(set);
    }
    template <class Set>
    void Load(Set& set)
    {
        Fields(set, *this);
        // The rotation matrix is not in the field list and hence not in the record, so it is
        // recomputed from the angle just loaded. Sets without UpdateOrientation skip this at
        // compile time.
        if constexpr (requires { set.UpdateOrientation(); })
            set.UpdateOrientation();
    }
};

// Returns false if any field failed; the bytes written before the failure stay in the file.
template <class Set>
bool SaveSet(MFile& f, const Set& set)
{
    FieldSaver saver{f};
    Fields(set, saver);
    return saver.ok;
}

// Into a copy first, so that a short record leaves the set as it was.
template <class Set>
bool LoadSet(MFile& f, Set& set)
{
    // Starts from the defaults, but on success each listed field has been overwritten. The
    // assignment below also carries over the rebuilt rotation.
    Set fresh;
    FieldLoader loader{f};
    loader.Load(fresh);
    if (!loader.ok)
        return false;
    set = fresh;
    return true;
}

// Layout is the number of entries, then name and set for each, in the map's key order. Equal maps
// therefore give equal records, whatever order the entries were added in.
template <class Set>
bool SaveNamedSets(MFile& f, const std::map<std::wstring, Set>& sets)
{
    const uint32_t count = uint32_t(sets.size());
    if (f.WRITE(&count, 1) != 1)
        return false;
    for (const auto& [name, set] : sets)
        if (!SaveText(f, name) || !SaveSet(f, set))
            return false;
    return true;
}

// Adds to the map entry by entry, without clearing it first and without undoing entries already
// added when a later one fails. LoadSnapshot passes the map of a temporary object, which makes
// both harmless.
template <class Set>
bool LoadNamedSets(MFile& f, std::map<std::wstring, Set>& sets)
{
    // With 40 bytes left after the count, at most 10 entries are accepted; a larger count fails
    // before the loop starts.
    uint32_t count = 0;
    // Each entry needs at least its name's count.
    if (f.READ(&count, 1) != 1 || count > persistentproperties::BytesLeft(f) / 4)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        std::wstring name;
        Set set;
        if (!LoadText(f, name) || !LoadSet(f, set))
            return false;
        // If a name occurs twice in the record, the later set replaces the earlier one.
        sets[name] = set;
    }
    return true;
}

// One named block: "Name" first, then the set's own elements.
bool WriteNamed(MSAXWriter& w, const wchar_t* tag, const std::wstring& name, const ISAXPersist& set)
{
    // The name has to come first because HandleTag chooses the target set by it. In the lines
    // below the call stands left of &&, so the block is completed and its end tag written even
    // after a reported failure.
    bool ok = w.WriteStartTag(tag);
    ok = w.WriteValue(L"Name", name) && ok;
    ok = set.Write(w) && ok;
    return w.WriteEndTag(tag) && ok;
}

} // namespace

// Runs the field list over this object, cast to the concrete set that derives from it. The result
// is false both for a tag the set does not list and for a listed one whose value could not be
// read.
template <class Set, bool Chained>
bool MCLFieldSet<Set, Chained>::HandleTag(const std::wstring& tag, MSAXReader& r)
{
    FieldReader reader{tag, r};
    Fields(static_cast<Set&>(*this), reader);
    return reader.found && reader.result;
}

template <class Set, bool Chained>
bool MCLFieldSet<Set, Chained>::Write(MSAXWriter& w) const
{
    // Chained comes from the set's base class and becomes the writer's chain flag. Nested sets
    // create their own writer in their own Write, so the flag does not spread to them.
    FieldWriter writer{w, Chained};
    Fields(static_cast<const Set&>(*this), writer);
    return writer.ok;
}

template <class Set, bool Chained>
bool MCLFieldSet<Set, Chained>::Equals(const Set& other) const
{
    return Collect(static_cast<const Set&>(*this)) == Collect(other);
}

template <class Set, bool Chained>
bool MCLFieldSet<Set, Chained>::SaveSnapshot(MFile& file) const
{
    return SaveSet(file, static_cast<const Set&>(*this));
}

template <class Set, bool Chained>
bool MCLFieldSet<Set, Chained>::LoadSnapshot(MFile& file)
{
    return LoadSet(file, static_cast<Set&>(*this));
}

// The member bodies are defined in this source file only, so each set type needs its instantiation
// here, or other sources using it fail to link. The second argument must repeat the one in the
// class's base, because MCLFieldSet<X> and MCLFieldSet<X, true> are different classes.
template class MCLFieldSet<MCLSliceParameters>;
template class MCLFieldSet<MCLBuildParameters>;
template class MCLFieldSet<MCLScanningParameters>;
template class MCLFieldSet<MCLHatchingParameters>;
template class MCLFieldSet<MCLIslandParameters>;
template class MCLFieldSet<MCLQuadrantParameters>;
template class MCLFieldSet<MCLPostProcessParameters, true>;
template class MCLFieldSet<MCLPlatformParameters, true>;
template class MCLFieldSet<MCLTracingParameters>;

MCLSliceParameters::MCLSliceParameters() : Thickness(Millimetres(0.5)), ThicknessFine(Millimetres(0.1)) {}



MCLHatchingParameters::MCLHatchingParameters() : HatchingDistance(Millimetres(0.1)), HatchingOffset(Millimetres(0.1))
{
}

MCLIslandParameters::MCLIslandParameters()
    : IslandsSizeX(Millimetres(5)), IslandsSizeY(Millimetres(5)), IslandsSizeEdge(Millimetres(3))
{
    // The member initialisers have run by now, so the angle already holds its default of 15
    // degrees and the matrix matches it from the start.
    UpdateOrientation();
}
// Must be called after any direct change of IslandsOrientation, since nothing else ties the matrix
// to the field. The factor turns degrees into radians: 15 becomes about 0.2618, 90 about 1.5708.
void MCLIslandParameters::UpdateOrientation()
{
    Orientation.SetRotationAroundAxis(MMPoint3d<double>(), MMPoint3d<double>(0, 0, 1),
                                      IslandsOrientation * 3.141592653589793 / 180.0);
}
bool MCLIslandParameters::HandleTag(const std::wstring& tag, MSAXReader& r)
{
    // The base reads the angle into the field first; the matrix can only be rebuilt afterwards.
    const bool handled = MCLFieldSet::HandleTag(tag, r);
    // A failed or non-finite read leaves the orientation as it was.
    if (tag == L"IslandsOrientation" && handled && std::isfinite(IslandsOrientation))
        UpdateOrientation();
    return handled;
}

MCLQuadrantParameters::MCLQuadrantParameters()
    : QuadrantSizeX(Millimetres(50)), QuadrantSizeY(Millimetres(50)), QuadrantOverlapX(Millimetres(1)),
      QuadrantOverlapY(Millimetres(1))
{
}

MCLPostProcessParameters::MCLPostProcessParameters()
    : SkinWidth(Millimetres(2)), BeamCompensation(Millimetres(0.25)), Offset3DValue(Millimetres(1))
{
}



// The two reading pointers are left out and start as null; copied, they would point into the other
// object's maps. A new data member has to be added by hand here and in the assignment, the
// comparison and both snapshot methods.
MCLParameters::MCLParameters(const MCLParameters& other)
    : ISAXReference(other), ISAXPersist(other), ParametersName(other.ParametersName),
      FileSizeLimit(other.FileSizeLimit), SliceParameters(other.SliceParameters),
      PlatformParameters(other.PlatformParameters), TracingParameters(other.TracingParameters),
      ParameterSets(other.ParameterSets), ComponentPostProcessParameters(other.ComponentPostProcessParameters),
      DefaultParameterSet(other.DefaultParameterSet)
{
}

MCLParameters& MCLParameters::operator=(const MCLParameters& other)
{
    // Self-assignment returns early and so keeps the current reading targets, which the end of
    // this method would otherwise reset.
    if (this == &other)
        return *this;
    ParametersName = other.ParametersName;
    FileSizeLimit = other.FileSizeLimit;
    SliceParameters = other.SliceParameters;
    PlatformParameters = other.PlatformParameters;
    TracingParameters = other.TracingParameters;
    ParameterSets = other.ParameterSets;
    ComponentPostProcessParameters = other.ComponentPostProcessParameters;
    DefaultParameterSet = other.DefaultParameterSet;
    // The maps were replaced: references into them are gone.
    m_currentSet = nullptr;
    m_currentPostProcess = nullptr;
    return *this;
}

bool MCLParameters::operator==(const MCLParameters& other) const
{
    return ParametersName == other.ParametersName && FileSizeLimit == other.FileSizeLimit &&
           SliceParameters == other.SliceParameters && PlatformParameters == other.PlatformParameters &&
           TracingParameters == other.TracingParameters && ParameterSets == other.ParameterSets &&
           ComponentPostProcessParameters == other.ComponentPostProcessParameters &&
           DefaultParameterSet == other.DefaultParameterSet;
}

// The && chain stops at the first failure. Its order is the record layout, and LoadSnapshot must
// read in exactly the same order.
bool MCLParameters::SaveSnapshot(MFile& f) const
{
    return SaveText(f, ParametersName) && f.WRITE(&FileSizeLimit, 1) == 1 && SaveSet(f, SliceParameters) &&
           SaveSet(f, PlatformParameters) && SaveSet(f, TracingParameters) && SaveNamedSets(f, ParameterSets) &&
           SaveNamedSets(f, ComponentPostProcessParameters) && SaveSet(f, DefaultParameterSet);
}

bool MCLParameters::LoadSnapshot(MFile& f)
{
    // Everything is loaded into a separate object, so a failure at any point, even in the last
    // set, leaves this one untouched. The final assignment also resets the reading pointers.
    MCLParameters fresh;
    if (!LoadText(f, fresh.ParametersName) || f.READ(&fresh.FileSizeLimit, 1) != 1 ||
        !LoadSet(f, fresh.SliceParameters) || !LoadSet(f, fresh.PlatformParameters) ||
        !LoadSet(f, fresh.TracingParameters) || !LoadNamedSets(f, fresh.ParameterSets) ||
        !LoadNamedSets(f, fresh.ComponentPostProcessParameters) || !LoadSet(f, fresh.DefaultParameterSet))
        return false;
    *this = fresh;
    return true;
}

// An unknown name gets a default set; a known one returns the stored set with its values. The call
// also makes that set the target of the elements HandleTag reads next. The reference survives
// further insertions, as std::map does not move its elements, but ends when the entry is erased or
// the map is assigned.
MCLScanningParameters& MCLParameters::FindOrAddParameterSet(const std::wstring& name)
{
    m_currentSet = &ParameterSets[name];
    return *m_currentSet;
}

MCLPostProcessParameters& MCLParameters::FindOrAddPostProcessParameters(const std::wstring& name)
{
    m_currentPostProcess = &ComponentPostProcessParameters[name];
    return *m_currentPostProcess;
}

// Routes one tag by its name and its enclosing element. Top-level sets are pushed onto the reader
// and take their own elements, whereas the children of a named block still arrive here and are
// passed on to the current set. For example, ParameterSet clears the target, Name "A" selects or
// creates set A, and BorderProcessParameters then goes to A, which pushes its own border set.
bool MCLParameters::HandleTag(const std::wstring& tag, MSAXReader& r)
{
    if (tag == L"FileSizeLimit")
        return r.ReadValue(FileSizeLimit);
    if (tag == L"ParametersName") {
        r.ReadValue(ParametersName);
        return true;
    }
    if (tag == L"SliceParameters" || tag == L"PlatformParameters" || tag == L"TracingParameters" ||
        tag == L"ComponentProcessParametersDefault") {
        // The casts give the branches one common pointer type, as the member classes do not
        // convert to each other. The last branch serves ComponentProcessParametersDefault, a
        // second way to fill the default set besides a ParameterSet block named "Default".
        ISAXPersist* member = tag == L"SliceParameters"      ? static_cast<ISAXPersist*>(&SliceParameters)
                              : tag == L"PlatformParameters" ? static_cast<ISAXPersist*>(&PlatformParameters)
                              : tag == L"TracingParameters"  ? static_cast<ISAXPersist*>(&TracingParameters)
                                                             : static_cast<ISAXPersist*>(&DefaultParameterSet);
        r.PushTagHandler(member);
        return true;
    }
    // Each block addresses only the set its own "Name" names: nothing before it.
    if (tag == L"ParameterSet") {
        m_currentSet = nullptr;
        return true;
    }
    const std::wstring parent = r.GetParentTag(1);
    if (parent == L"ParameterSet") {
        if (tag == L"Name") {
            std::wstring name;
            r.ReadValue(name);
            // The default set lives outside the map, so its name must not reach
            // FindOrAddParameterSet, which would create a map entry for it.
            if (name == L"Default")
                m_currentSet = &DefaultParameterSet;
            else
                FindOrAddParameterSet(name);
            return true;
        }
        // Without a current set, an element such as BorderProcessParameters falls through the
        // checks below and is reported as not handled.
        if (m_currentSet)
            return m_currentSet->HandleTag(tag, r);
    }
    if (tag == L"ComponentPostProcessParameters")
        return true;
    // Counts only directly inside ComponentPostProcessParameters. Clearing the target keeps
    // elements that precede this block's Name out of the previous block's set.
    if (tag == L"Parameters" && parent == L"ComponentPostProcessParameters") {
        m_currentPostProcess = nullptr;
        return true;
    }
    if (parent == L"Parameters") {
        if (tag == L"Name") {
            std::wstring name;
            r.ReadValue(name);
            // No name is special here: "Default" becomes an ordinary map entry.
            FindOrAddPostProcessParameters(name);
            return true;
        }
        // Elements that come before the Name have no target and are reported as not handled.
        return m_currentPostProcess && m_currentPostProcess->HandleTag(tag, r);
    }
    return false;
}

// Each step puts its call left of &&, so a failure is remembered while the remaining elements are
// still written.
bool MCLParameters::Write(MSAXWriter& w) const
{
    bool ok = w.WriteValue(L"ParametersName", ParametersName);
    ok = w.WriteValue(L"FileSizeLimit", std::to_wstring(FileSizeLimit)) && ok;
    // Used only for its Nested method, so the chain flag, left false, plays no part.
    FieldWriter nested{w};
    nested.Nested(L"SliceParameters", SliceParameters);
    nested.Nested(L"PlatformParameters", PlatformParameters);
    nested.Nested(L"TracingParameters", TracingParameters);
    ok = nested.ok && ok;
    // The default set is written as a ParameterSet under the name that HandleTag maps back to
    // DefaultParameterSet.
    ok = WriteNamed(w, L"ParameterSet", L"Default", DefaultParameterSet) && ok;
    for (const auto& [name, set] : ParameterSets)
        ok = WriteNamed(w, L"ParameterSet", name, set) && ok;
    // The enclosing element is written even when there are no sets in it.
    ok = w.WriteStartTag(L"ComponentPostProcessParameters") && ok;
    for (const auto& [name, set] : ComponentPostProcessParameters)
        ok = WriteNamed(w, L"Parameters", name, set) && ok;
    return w.WriteEndTag(L"ComponentPostProcessParameters") && ok;
}

bool MCLParameters::SaveParameterFile(const std::wstring& path)
{
    try {
        MSAXWriter writer;
        writer.SetProjectTag(L"CLParameterFile");
        writer.SetProjectNamespaceName(L"CL");
        writer.SetProjectNamespaceValue(L"urn:DivazozOdire");
        if (!writer.OpenXMLBase64(path.c_str()))
            return false;
        bool written;
        {
            // The scope covers just Write, where the lengths are converted to text.
            LengthUnitModeScope millimetres(LENGTH_UNIT_MILLIMETRES);
            written = Write(writer);
        }
        if (!written)
            return false;
        return writer.Close();
    } catch (const MSAXError::MMissingReference&) {
        return false;
    }
}

bool MCLParameters::LoadParameterFile(const std::wstring& path)
{
    {
        // Has to be in place before parsing, so that lengths are read in the unit
        // SaveParameterFile writes. Nothing is cleared beforehand: a named set already present is
        // updated, fields the file does not mention keep their values, and sets missing from the
        // file remain.
        LengthUnitModeScope millimetres(LENGTH_UNIT_MILLIMETRES);
        try {
            MSAXReader reader;
            reader.Parse(path.c_str(), this);
        } catch (const MSAXError::MGeneric&) {
            // Parsing can stop in the middle of a block, so the targets are dropped here as well
            // as after success; otherwise a later read could continue into the last set.
            m_currentSet = nullptr;
            m_currentPostProcess = nullptr;
            return false;
        }
    }
    m_currentSet = nullptr;
    m_currentPostProcess = nullptr;
    const MFileName file(path.c_str());
    // Replaces whatever ParametersName element was read from the file.
    ParametersName = file.GET_FILE_PART();
    return true;
}
