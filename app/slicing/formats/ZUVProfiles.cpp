#include "slicing/formats/ZUVProfiles.h"

#include <charconv>
#include <string>

#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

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
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return w.WriteValue(tag, std::wstring(buffer, r.ptr));
}

bool WriteInteger(MSAXWriter& w, const wchar_t* tag, int32_t value) { return w.WriteValue(tag, std::to_wstring(value)); }
bool WriteBool(MSAXWriter& w, const wchar_t* tag, bool value) { return w.WriteValue(tag, value); }
bool WriteText(MSAXWriter& w, const wchar_t* tag, const std::wstring& value) { return w.WriteValue(tag, value); }

// A text that is not a whole number leaves the field as it was.
void ReadNumber(MSAXReader& r, double& value)
{
    std::wstring text;
    if (!r.ReadValue(text))
        return;
    const std::string s = Narrow(text);
    size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    if (b == std::string::npos)
        return;
    double v = 0;
    const auto res = std::from_chars(s.data() + b, s.data() + e + 1, v);
    if (res.ec == std::errc() && res.ptr == s.data() + e + 1)
        value = v;
}

void ReadInteger(MSAXReader& r, int32_t& value)
{
    std::wstring text;
    if (!r.ReadValue(text))
        return;
    const std::string s = Narrow(text);
    size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    if (b == std::string::npos)
        return;
    int32_t v = 0;
    const auto res = std::from_chars(s.data() + b, s.data() + e + 1, v);
    if (res.ec == std::errc() && res.ptr == s.data() + e + 1)
        value = v;
}

void ReadBool(MSAXReader& r, bool& value)
{
    bool v = value;
    if (r.ReadValue(v))
        value = v;
}

template <class Handler, class Record>
bool WriteNested(MSAXWriter& w, const wchar_t* tag, const Record& record)
{
    if (!w.WriteStartTag(tag))
        return false;
    const bool ok = Handler(const_cast<Record*>(&record)).Write(w);
    return w.WriteEndTag(tag) && ok;
}

// Reads the element into a nested record through a fresh handler that the reader owns.
template <class Handler, class Record>
bool Push(MSAXReader& r, Record& record)
{
    r.PushTagHandlerHelper(new Handler(&record));
    return true;
}

} // namespace

// ---------------------------------------------------------------- records

bool ZUVSaxProcessParameters::HandleTag(const std::wstring& tag, MSAXReader& r)
{
    ZUVProcessParameters& p = *m_record;
    if (tag == L"LaserFocusOffset")
        ReadNumber(r, p.LaserFocusOffset);
    else if (tag == L"LaserPower")
        ReadNumber(r, p.LaserPower);
    else if (tag == L"ScanSpeed")
        ReadNumber(r, p.ScanSpeed);
    else if (tag == L"PointDistance")
        ReadNumber(r, p.PointDistance);
    else if (tag == L"Exposure")
        ReadNumber(r, p.Exposure);
    else
        return false;
    return true;
}

bool ZUVSaxProcessParameters::Write(MSAXWriter& w) const
{
    const ZUVProcessParameters& p = *m_record;
    WriteNumber(w, L"LaserFocusOffset", p.LaserFocusOffset);
    WriteNumber(w, L"LaserPower", p.LaserPower);
    WriteNumber(w, L"ScanSpeed", p.ScanSpeed);
    WriteNumber(w, L"PointDistance", p.PointDistance);
    WriteNumber(w, L"Exposure", p.Exposure);
    return true;
}

bool ZUVSaxContourParameters::HandleTag(const std::wstring& tag, MSAXReader& r)
{
    ZUVContourParameters& p = *m_record;
    if (tag == L"NumPasses")
        ReadInteger(r, p.NumPasses);
    else if (tag == L"Offset")
        ReadNumber(r, p.Offset);
    else if (tag == L"MinimumLength")
        ReadNumber(r, p.MinimumLength);
    else
        return false;
    return true;
}

bool ZUVSaxContourParameters::Write(MSAXWriter& w) const
{
    WriteInteger(w, L"NumPasses", m_record->NumPasses);
    WriteNumber(w, L"Offset", m_record->Offset);
    WriteNumber(w, L"MinimumLength", m_record->MinimumLength);
    return true;
}

bool ZUVSaxHatchParameters::HandleTag(const std::wstring& tag, MSAXReader& r)
{
    ZUVHatchParameters& p = *m_record;
    if (tag == L"NumPasses")
        ReadInteger(r, p.NumPasses);
    else if (tag == L"MinimumLength")
        ReadNumber(r, p.MinimumLength);
    else if (tag == L"Width")
        ReadNumber(r, p.Width);
    else if (tag == L"Angle")
        ReadNumber(r, p.Angle);
    else if (tag == L"Perpendicular")
        ReadBool(r, p.Perpendicular);
    else if (tag == L"AngleOffset")
        ReadNumber(r, p.AngleOffset);
    else
        return false;
    return true;
}

bool ZUVSaxHatchParameters::Write(MSAXWriter& w) const
{
    const ZUVHatchParameters& p = *m_record;
    WriteInteger(w, L"NumPasses", p.NumPasses);
    WriteNumber(w, L"MinimumLength", p.MinimumLength);
    WriteNumber(w, L"Width", p.Width);
    WriteNumber(w, L"Angle", p.Angle);
    WriteBool(w, L"Perpendicular", p.Perpendicular);
    WriteNumber(w, L"AngleOffset", p.AngleOffset);
    return true;
}

bool ZUVSaxStripeParameters::HandleTag(const std::wstring& tag, MSAXReader& r)
{
    ZUVStripeParameters& p = *m_record;
    if (tag == L"Offset")
        ReadNumber(r, p.Offset);
    else if (tag == L"Width")
        ReadNumber(r, p.Width);
    else if (tag == L"Overlap")
        ReadNumber(r, p.Overlap);
    else if (tag == L"Angle")
        ReadNumber(r, p.Angle);
    else if (tag == L"Perpendicular")
        ReadBool(r, p.Perpendicular);
    else if (tag == L"AngleOffset")
        ReadNumber(r, p.AngleOffset);
    else if (tag == L"HatchParameters")
        return Push<ZUVSaxHatchParameters>(r, p.HatchParameters);
    else
        return false;
    return true;
}

bool ZUVSaxStripeParameters::Write(MSAXWriter& w) const
{
    const ZUVStripeParameters& p = *m_record;
    WriteNumber(w, L"Offset", p.Offset);
    WriteNumber(w, L"Width", p.Width);
    WriteNumber(w, L"Overlap", p.Overlap);
    WriteNumber(w, L"Angle", p.Angle);
    WriteBool(w, L"Perpendicular", p.Perpendicular);
    WriteNumber(w, L"AngleOffset", p.AngleOffset);
    WriteNested<ZUVSaxHatchParameters>(w, L"HatchParameters", p.HatchParameters);
    return true;
}

bool ZUVSaxRegionParameters::HandleTag(const std::wstring& tag, MSAXReader& r)
{
    ZUVRegionParameters& p = *m_record;
    if (tag == L"Enabled")
        ReadBool(r, p.Enabled);
    else if (tag == L"ProcessParameters")
        return Push<ZUVSaxProcessParameters>(r, p.ProcessParameters);
    else if (tag == L"ContourParameters")
        return Push<ZUVSaxContourParameters>(r, p.ContourParameters);
    else if (tag == L"StripeParameters")
        return Push<ZUVSaxStripeParameters>(r, p.StripeParameters);
    else if (tag == L"OverlapWithVolume")
        ReadNumber(r, p.OverlapWithVolume);
    else if (tag == L"MinimalWidth")
        ReadNumber(r, p.MinimalWidth);
    else
        return false;
    return true;
}

bool ZUVSaxRegionParameters::Write(MSAXWriter& w) const
{
    const ZUVRegionParameters& p = *m_record;
    WriteBool(w, L"Enabled", p.Enabled);
    WriteNested<ZUVSaxProcessParameters>(w, L"ProcessParameters", p.ProcessParameters);
    WriteNested<ZUVSaxContourParameters>(w, L"ContourParameters", p.ContourParameters);
    WriteNested<ZUVSaxStripeParameters>(w, L"StripeParameters", p.StripeParameters);
    WriteNumber(w, L"OverlapWithVolume", p.OverlapWithVolume);
    WriteNumber(w, L"MinimalWidth", p.MinimalWidth);
    return true;
}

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
    ZUVParameters& p = *m_record;
    if (tag == L"Name")
        r.ReadValue(p.Name);
    else if (tag == L"ID")
        r.ReadValue(p.ID);
    else if (tag == L"SupportFileMask")
        r.ReadValue(p.SupportFileMask);
    else if (tag == L"IsEnabled")
        ReadBool(r, p.IsEnabled);
    else if (tag == L"VolumeParameters")
        return Push<ZUVSaxRegionParameters>(r, p.VolumeParameters);
    else if (tag == L"DownfacingParameters")
        return Push<ZUVSaxRegionParameters>(r, p.DownfacingParameters);
    else if (tag == L"UpfacingParameters")
        return Push<ZUVSaxRegionParameters>(r, p.UpfacingParameters);
    else if (tag == L"SliceThickness")
        ReadNumber(r, p.SliceThickness);
    else
        return false;
    return true;
}

bool ZUVSaxParameters::Write(MSAXWriter& w) const
{
    const ZUVParameters& p = *m_record;
    WriteText(w, L"Name", p.Name);
    WriteText(w, L"ID", p.ID);
    WriteText(w, L"SupportFileMask", p.SupportFileMask);
    WriteBool(w, L"IsEnabled", p.IsEnabled);
    WriteNested<ZUVSaxRegionParameters>(w, L"VolumeParameters", p.VolumeParameters);
    WriteNested<ZUVSaxRegionParameters>(w, L"DownfacingParameters", p.DownfacingParameters);
    WriteNested<ZUVSaxRegionParameters>(w, L"UpfacingParameters", p.UpfacingParameters);
    WriteNumber(w, L"SliceThickness", p.SliceThickness);
    return true;
}

// ---------------------------------------------------------------- complex profiles

void MSAXZuvSlicer::ZUVComplexProfile::SetDefaults()
{
    SupportProfile.DownfacingParameters.Enabled = false;
    SupportProfile.UpfacingParameters.Enabled = false;
}

bool MSAXZuvSlicer::ZUVComplexProfile::HandleTag(const std::wstring& tag, MSAXReader& r)
{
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
    return WriteNested<ZUVSaxParameters>(w, L"PartProfile", PartProfile) &&
           WriteNested<ZUVSaxParameters>(w, L"SupportProfile", SupportProfile);
}

namespace {

// Reads one "ZUVComplexProfile" into a fresh profile that goes into the slicer's map when
// the reader is done with the element.
class ComplexProfileReader : public ISAXPersistHelper {
public:
    explicit ComplexProfileReader(MSAXZuvSlicer* owner)
        : m_owner(owner), m_profile(std::make_unique<MSAXZuvSlicer::ZUVComplexProfile>()),
          m_position(owner->NextReadPosition())
    {
    }
    ~ComplexProfileReader() override { m_owner->AddReadProfile(std::move(m_profile), m_position); }
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override { return m_profile->HandleTag(tag, r); }

private:
    MSAXZuvSlicer* m_owner;
    std::unique_ptr<MSAXZuvSlicer::ZUVComplexProfile> m_profile;
    unsigned m_position;
};

} // namespace

void MSAXZuvSlicer::SetDefaults()
{
    SliceThickness = 0.1;
    SliceToSingleFile = true;
}

bool MSAXZuvSlicer::AddProfile(std::unique_ptr<ZUVComplexProfile> profile)
{
    if (!profile)
        return false;
    const std::wstring id = profile->PartProfile.ID;
    return Profiles.try_emplace(id, std::move(profile)).second;
}

bool MSAXZuvSlicer::AddReadProfile(std::unique_ptr<ZUVComplexProfile> profile, unsigned position)
{
    if (!profile)
        return false;
    const std::wstring id = profile->PartProfile.ID;
    auto read = m_readPositions.find(id);
    if (read == m_readPositions.end()) {
        if (!Profiles.try_emplace(id, std::move(profile)).second)
            return false;
        m_readPositions.emplace(id, position);
        return true;
    }
    if (position > read->second)
        return false;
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
        if (r.GetParentTag(1) != L"ZUVComplexProfiles")
            return false;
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
            w.WriteEndTag(L"ZUVComplexProfiles");
            return false;
        }
    }
    w.WriteEndTag(L"ZUVComplexProfiles");
    return true;
}
