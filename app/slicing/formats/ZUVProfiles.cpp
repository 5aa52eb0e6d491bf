/*
 * Carries slicing profiles between XML and plain records, with one table per record type that
 * drives both directions. On reading, a tag is looked up in the current handler's table, which
 * either stores a value or pushes a fresh handler for a nested record, so a profile fills from its
 * outer element inwards. Writing walks the same tables in order and nests through the same
 * handlers. A finished profile reaches the slicer's map only when its reader object is destroyed,
 * because its key, the part profile's ID, is not known earlier.
 */
#include "slicing/formats/ZUVProfiles.h"

#include <charconv>
#include <string>

#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

// For parsing numbers only. A character outside ASCII becomes '?', which no number contains, so
// the parse rejects the text instead of reading it wrongly.
std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out.push_back(c < 128 ? char(c) : '?');
    return out;
}

// Numbers as the shortest text that reads back to the same double.
bool WriteNumber(MSAXWriter& w, const wchar_t* tag, double value)
{
    // 64 characters are more than the shortest form of any double needs, so the result's error
    // code is not looked at. The output does not depend on the locale, and being ASCII it widens
    // character by character.
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return w.WriteValue(tag, std::wstring(buffer, r.ptr));
}

bool WriteInteger(MSAXWriter& w, const wchar_t* tag, int32_t value) { return w.WriteValue(tag, std::to_wstring(value)); }
bool WriteBool(MSAXWriter& w, const wchar_t* tag, bool value) { return w.WriteValue(tag, value); }
bool WriteText(MSAXWriter& w, const wchar_t* tag, const std::wstring& value) { return w.WriteValue(tag, value); }

// A text that is not a whole number leaves the field as it was.
template <class T>
void ReadParsed(MSAXReader& r, T& value)
{
    std::wstring text;
    if (!r.ReadValue(text))
        return;
    const std::string s = Narrow(text);
    // White space around the number is allowed, as XML is often indented; text of nothing else
    // leaves the field alone.
    size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    if (b == std::string::npos)
        return;
    T v = 0;
    const auto res = std::from_chars(s.data() + b, s.data() + e + 1, v);
    // The whole text must be used up. "12.5" read into an int32_t stops at the point, so the field
    // keeps its old value, and so it does for "0.1mm" in a double. A leading '+' is refused too.
    if (res.ec == std::errc() && res.ptr == s.data() + e + 1)
        value = v;
}

void ReadNumber(MSAXReader& r, double& value) { ReadParsed(r, value); }
void ReadInteger(MSAXReader& r, int32_t& value) { ReadParsed(r, value); }

void ReadBool(MSAXReader& r, bool& value)
{
    // Reads into a copy, so a failed read cannot change the field.
    bool v = value;
    if (r.ReadValue(v))
        value = v;
}

// Writes a record between its start and end tags through the handler that also reads it.
template <class Handler, class Record>
bool WriteNested(MSAXWriter& w, const wchar_t* tag, const Record& record)
{
    if (!w.WriteStartTag(tag))
        return false;
    // The handlers take a non-const pointer because they also read. Writing goes through their
    // const Write, which leaves the record unchanged, so the cast does no harm.
    const bool ok = Handler(const_cast<Record*>(&record)).Write(w);
    // The end tag comes first in the expression, so it is written even when the contents failed
    // and the elements stay balanced.
    return w.WriteEndTag(tag) && ok;
}

// Reads the element into a nested record through a fresh handler that the reader owns.
template <class Handler, class Record>
bool Push(MSAXReader& r, Record& record)
{
    // Nothing is read yet at this point: the handler keeps a pointer to `record` and fills it as
    // the element's tags arrive, so the record must stay alive and in place until the element
    // ends.
    r.PushTagHandlerHelper(new Handler(&record));
    return true;
}

} // namespace

// ---------------------------------------------------------------- records

namespace {

// One overload per member type, picked at compile time from the field tables. True means that the
// tag was recognised, not that its text was a valid value.
bool ReadField(MSAXReader& r, double& value)
{
    ReadNumber(r, value);
    return true;
}
bool ReadField(MSAXReader& r, int32_t& value)
{
    ReadInteger(r, value);
    return true;
}
bool ReadField(MSAXReader& r, bool& value)
{
    ReadBool(r, value);
    return true;
}
bool ReadField(MSAXReader& r, std::wstring& value)
{
    r.ReadValue(value);
    return true;
}
// The counterparts for writing, chosen by the member's type in the same way.
void WriteField(MSAXWriter& w, const wchar_t* tag, double value) { WriteNumber(w, tag, value); }
void WriteField(MSAXWriter& w, const wchar_t* tag, int32_t value) { WriteInteger(w, tag, value); }
void WriteField(MSAXWriter& w, const wchar_t* tag, bool value) { WriteBool(w, tag, value); }
void WriteField(MSAXWriter& w, const wchar_t* tag, const std::wstring& value) { WriteText(w, tag, value); }

// One element of a record: its tag and how its member is read and written. One list of
// them, in file order, serves both the record's reader and its writer.
template <class R>
struct Field {
    const wchar_t* tag;
    // Plain function pointers, so a table of fields can be a compile-time constant.
    bool (*read)(MSAXReader&, R&);
    void (*write)(MSAXWriter&, const wchar_t*, const R&);
};

// Takes the record type out of a pointer to member, so a table entry names only the member:
// &ZUVRegionParameters::Enabled gives ZUVRegionParameters.
template <class>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
    using Record = R;
};

template <auto M>
constexpr auto Value(const wchar_t* tag)
{
    using R = typename MemberOf<decltype(M)>::Record;
    // The member is a template argument and not a captured value, which is what lets these lambdas
    // convert to function pointers.
    return Field<R>{tag, [](MSAXReader& r, R& x) { return ReadField(r, x.*M); },
                    [](MSAXWriter& w, const wchar_t* t, const R& x) { WriteField(w, t, x.*M); }};
}

// A nested record, read and written through its own handler.
template <class Handler, auto M>
constexpr auto Nested(const wchar_t* tag)
{
    using R = typename MemberOf<decltype(M)>::Record;
    // Reading only pushes the handler and returns, and the nested fields arrive later; writing is
    // done in full before the call returns.
    return Field<R>{tag, [](MSAXReader& r, R& x) { return Push<Handler>(r, x.*M); },
                    [](MSAXWriter& w, const wchar_t* t, const R& x) { WriteNested<Handler>(w, t, x.*M); }};
}

// Looks the tag up by exact, case-sensitive comparison. Fields may come in any order in the file,
// and one that is absent keeps the value it had. False means that the tag is not one of this
// record's.
template <class R, size_t N>
bool ReadFields(const Field<R> (&fields)[N], const std::wstring& tag, MSAXReader& r, R& record)
{
    for (const Field<R>& f : fields)
        if (tag == f.tag)
            return f.read(r, record);
    return false;
}

// The order of the table is the order in the file, so moving an entry changes the output but not
// what can be read.
template <class R, size_t N>
bool WriteFields(const Field<R> (&fields)[N], MSAXWriter& w, const R& record)
{
    for (const Field<R>& f : fields)
        f.write(w, f.tag, record);
    return true;
}

using Process = ZUVProcessParameters;
// To add a field, one entry here is enough for both reading and writing. A changed tag means that
// files written with the old one no longer fill the field.
constexpr Field<Process> kProcessFields[] = {
    Value<&Process::LaserFocusOffset>(L"LaserFocusOffset"), Value<&Process::LaserPower>(L"LaserPower"),
    Value<&Process::ScanSpeed>(L"ScanSpeed"), Value<&Process::PointDistance>(L"PointDistance"),
    Value<&Process::Exposure>(L"Exposure")};

using Contour = ZUVContourParameters;
// The fields of a contour record, which a region nests.
constexpr Field<Contour> kContourFields[] = {Value<&Contour::NumPasses>(L"NumPasses"),
                                             Value<&Contour::Offset>(L"Offset"),
                                             Value<&Contour::MinimumLength>(L"MinimumLength")};

using Hatch = ZUVHatchParameters;
// The fields of a hatch record, which sits inside a stripe record and not directly in a region.
constexpr Field<Hatch> kHatchFields[] = {Value<&Hatch::NumPasses>(L"NumPasses"),
                                         Value<&Hatch::MinimumLength>(L"MinimumLength"),
                                         Value<&Hatch::Width>(L"Width"),
                                         Value<&Hatch::Angle>(L"Angle"),
                                         Value<&Hatch::Perpendicular>(L"Perpendicular"),
                                         Value<&Hatch::AngleOffset>(L"AngleOffset")};

using Stripe = ZUVStripeParameters;
// Ends with a nested hatch record. Both have tags such as Width and Angle; they do not clash,
// because the pushed hatch handler takes the tags inside its own element.
constexpr Field<Stripe> kStripeFields[] = {Value<&Stripe::Offset>(L"Offset"),
                                           Value<&Stripe::Width>(L"Width"),
                                           Value<&Stripe::Overlap>(L"Overlap"),
                                           Value<&Stripe::Angle>(L"Angle"),
                                           Value<&Stripe::Perpendicular>(L"Perpendicular"),
                                           Value<&Stripe::AngleOffset>(L"AngleOffset"),
                                           Nested<ZUVSaxHatchParameters, &Stripe::HatchParameters>(L"HatchParameters")};

using Region = ZUVRegionParameters;
// Mixes the region's own values with nested records, so a region is read through up to three
// further handlers, and a fourth for the hatch within the stripes.
constexpr Field<Region> kRegionFields[] = {
    Value<&Region::Enabled>(L"Enabled"),
    Nested<ZUVSaxProcessParameters, &Region::ProcessParameters>(L"ProcessParameters"),
    Nested<ZUVSaxContourParameters, &Region::ContourParameters>(L"ContourParameters"),
    Nested<ZUVSaxStripeParameters, &Region::StripeParameters>(L"StripeParameters"),
    Value<&Region::OverlapWithVolume>(L"OverlapWithVolume"),
    Value<&Region::MinimalWidth>(L"MinimalWidth")};

using Parameters = ZUVParameters;
// The top of the nesting. The three regions share one handler class, and the member given to each
// entry decides which of them is filled.
constexpr Field<Parameters> kParameterFields[] = {
    Value<&Parameters::Name>(L"Name"),
    Value<&Parameters::ID>(L"ID"),
    Value<&Parameters::SupportFileMask>(L"SupportFileMask"),
    Value<&Parameters::IsEnabled>(L"IsEnabled"),
    Nested<ZUVSaxRegionParameters, &Parameters::VolumeParameters>(L"VolumeParameters"),
    Nested<ZUVSaxRegionParameters, &Parameters::DownfacingParameters>(L"DownfacingParameters"),
    Nested<ZUVSaxRegionParameters, &Parameters::UpfacingParameters>(L"UpfacingParameters"),
    Value<&Parameters::SliceThickness>(L"SliceThickness")};

} // namespace

// This handler and the four after it work alike: they hold a pointer to a record owned elsewhere
// and pass it to the shared table functions.
bool ZUVSaxProcessParameters::HandleTag(const std::wstring& tag, MSAXReader& r)
{
    return ReadFields(kProcessFields, tag, r, *m_record);
}

bool ZUVSaxProcessParameters::Write(MSAXWriter& w) const
{
    return WriteFields(kProcessFields, w, *m_record);
}

bool ZUVSaxContourParameters::HandleTag(const std::wstring& tag, MSAXReader& r)
{
    return ReadFields(kContourFields, tag, r, *m_record);
}

bool ZUVSaxContourParameters::Write(MSAXWriter& w) const
{
    return WriteFields(kContourFields, w, *m_record);
}

bool ZUVSaxHatchParameters::HandleTag(const std::wstring& tag, MSAXReader& r)
{
    return ReadFields(kHatchFields, tag, r, *m_record);
}

bool ZUVSaxHatchParameters::Write(MSAXWriter& w) const
{
    return WriteFields(kHatchFields, w, *m_record);
}

bool ZUVSaxStripeParameters::HandleTag(const std::wstring& tag, MSAXReader& r)
{
    return ReadFields(kStripeFields, tag, r, *m_record);
}

bool ZUVSaxStripeParameters::Write(MSAXWriter& w) const
{
    return WriteFields(kStripeFields, w, *m_record);
}

bool ZUVSaxRegionParameters::HandleTag(const std::wstring& tag, MSAXReader& r)
{
    return ReadFields(kRegionFields, tag, r, *m_record);
}

bool ZUVSaxRegionParameters::Write(MSAXWriter& w) const
{
    return WriteFields(kRegionFields, w, *m_record);
}

// Takes the values of a freshly constructed record, so the defaults are stated in one place. Name
// and ID are not reset, as they identify the profile.
void ZUVSaxParameters::SetDefaults()
{
    const ZUVParameters defaults;
    m_record->VolumeParameters = defaults.VolumeParameters;
    m_record->DownfacingParameters = defaults.DownfacingParameters;
    m_record->UpfacingParameters = defaults.UpfacingParameters;
    m_record->SliceThickness = defaults.SliceThickness;
    m_record->IsEnabled = defaults.IsEnabled;
    m_record->SupportFileMask = defaults.SupportFileMask;
}

bool ZUVSaxParameters::HandleTag(const std::wstring& tag, MSAXReader& r)
{
    return ReadFields(kParameterFields, tag, r, *m_record);
}

bool ZUVSaxParameters::Write(MSAXWriter& w) const
{
    return WriteFields(kParameterFields, w, *m_record);
}

// ---------------------------------------------------------------- complex profiles

void MSAXZuvSlicer::ZUVComplexProfile::SetDefaults()
{
    // Support profiles start with only these two regions switched off; the part profile and the
    // support's volume region keep their constructed values.
    SupportProfile.DownfacingParameters.Enabled = false;
    SupportProfile.UpfacingParameters.Enabled = false;
}

bool MSAXZuvSlicer::ZUVComplexProfile::HandleTag(const std::wstring& tag, MSAXReader& r)
{
    // The profile's own element holds no value, so it is accepted with nothing stored.
    if (tag == L"ZUVComplexProfile")
        return true;
    if (tag == L"PartProfile")
        return Push<ZUVSaxParameters>(r, PartProfile);
    if (tag == L"SupportProfile")
        return Push<ZUVSaxParameters>(r, SupportProfile);
    return false;
}

bool MSAXZuvSlicer::ZUVComplexProfile::Write(MSAXWriter& w) const
{
    // Writes the contents only; the surrounding ZUVComplexProfile element is written by the
    // caller. If the part profile fails, the support profile is not attempted.
    return WriteNested<ZUVSaxParameters>(w, L"PartProfile", PartProfile) &&
           WriteNested<ZUVSaxParameters>(w, L"SupportProfile", SupportProfile);
}

namespace {

// Reads one "ZUVComplexProfile" into a fresh profile that goes into the slicer's map when
// the reader is done with the element.
class ComplexProfileReader : public ISAXPersistHelper {
public:
    // Notes the profile's position at its start tag, since the hand-over happens later, in the
    // destructor. The owner must outlive this object.
    explicit ComplexProfileReader(MSAXZuvSlicer* owner)
        : m_owner(owner), m_profile(std::make_unique<MSAXZuvSlicer::ZUVComplexProfile>()),
          m_position(owner->NextReadPosition())
    {
    }
    // By now the nested elements have been read and the ID is set. The result is not used: a
    // profile that the slicer refuses is simply destroyed.
    ~ComplexProfileReader() override { m_owner->AddReadProfile(std::move(m_profile), m_position); }
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override { return m_profile->HandleTag(tag, r); }

private:
    MSAXZuvSlicer* m_owner;
    std::unique_ptr<MSAXZuvSlicer::ZUVComplexProfile> m_profile;
    unsigned m_position;
};

} // namespace

// Profiles are held by unique_ptr, so each one is copied in full and the two slicers share none.
// The read positions are not copied, so the copied profiles count as already present and a later
// read cannot replace them.
MSAXZuvSlicer::MSAXZuvSlicer(const MSAXZuvSlicer& other)
    : ISAXReference(other), ISAXPersist(other), DefaultProfile(other.DefaultProfile),
      SliceThickness(other.SliceThickness), SliceToSingleFile(other.SliceToSingleFile)
{
    for (const auto& [id, profile] : other.Profiles)
        Profiles.emplace(id, std::make_unique<ZUVComplexProfile>(*profile));
}

MSAXZuvSlicer& MSAXZuvSlicer::operator=(const MSAXZuvSlicer& other)
{
    if (this != &other) {
        // Builds the full copy first and then moves it in, so an exception while copying leaves
        // this object as it was.
        MSAXZuvSlicer copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Leaves DefaultProfile and the profiles themselves untouched.
void MSAXZuvSlicer::SetDefaults()
{
    SliceThickness = 0.1;
    SliceToSingleFile = true;
}

bool MSAXZuvSlicer::AddProfile(std::unique_ptr<ZUVComplexProfile> profile)
{
    if (!profile)
        return false;
    // A copy of the ID, as the profile is moved away in the next statement.
    const std::wstring id = profile->PartProfile.ID;
    // An ID that is already there wins: the new profile is discarded and the result is false.
    return Profiles.try_emplace(id, std::move(profile)).second;
}

// Among read profiles with the same ID, keeps the one with the lowest position, in whatever order
// they are handed over. If position 1 arrives first it is stored, and position 0 then replaces it;
// the other way round, position 1 is refused.
bool MSAXZuvSlicer::AddReadProfile(std::unique_ptr<ZUVComplexProfile> profile, unsigned position)
{
    if (!profile)
        return false;
    const std::wstring id = profile->PartProfile.ID;
    auto read = m_readPositions.find(id);
    if (read == m_readPositions.end()) {
        // An ID that is in the map but has no read position was not put there by reading, so it is
        // kept and the read profile is refused.
        if (!Profiles.try_emplace(id, std::move(profile)).second)
            return false;
        m_readPositions.emplace(id, position);
        return true;
    }
    if (position > read->second)
        return false;
    // The stored position has to go down together with the replacement, or a later hand-over would
    // be compared with the profile just dropped.
    read->second = position;
    Profiles[id] = std::move(profile);
    return true;
}

bool MSAXZuvSlicer::HandleTag(const std::wstring& tag, MSAXReader& r)
{
    if (tag == L"DefaultProfile")
        r.ReadValue(DefaultProfile);
    else if (tag == L"SliceThickness")
        ReadNumber(r, SliceThickness);
    else if (tag == L"SliceToSingleFile")
        ReadBool(r, SliceToSingleFile);
    else if (tag == L"ZUVComplexProfiles")
        return true;
    else if (tag == L"ZUVComplexProfile") {
        // Accepts the element only directly inside the list, so one of the same name elsewhere
        // adds no profile.
        if (r.GetParentTag(1) != L"ZUVComplexProfiles")
            return false;
        // The reader owns the object from here on, and deleting it is what adds the profile to the
        // map.
        r.PushTagHandlerHelper(new ComplexProfileReader(this));
    } else
        return false;
    return true;
}

bool MSAXZuvSlicer::Write(MSAXWriter& w) const
{
    WriteText(w, L"DefaultProfile", DefaultProfile);
    WriteNumber(w, L"SliceThickness", SliceThickness);
    WriteBool(w, L"SliceToSingleFile", SliceToSingleFile);
    w.WriteStartTag(L"ZUVComplexProfiles");
    for (const auto& [id, profile] : Profiles) {
        w.WriteStartTag(L"ZUVComplexProfile");
        const bool ok = profile->Write(w);
        w.WriteEndTag(L"ZUVComplexProfile");
        if (!ok) {
            // The inner element is already closed at this point, so closing the list as well keeps
            // the XML balanced before the failure is reported.
            w.WriteEndTag(L"ZUVComplexProfiles");
            return false;
        }
    }
    w.WriteEndTag(L"ZUVComplexProfiles");
    return true;
}
