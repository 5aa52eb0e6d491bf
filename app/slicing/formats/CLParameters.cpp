#include "slicing/formats/CLParameters.h"

#include <cmath>
#include <concepts>
#include <string>
#include <type_traits>

#include "common/MInternalUnits.h"
#include "common/files/MFileName.h"
#include "kernel/formats/units/LengthValues.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXError.h"

namespace {

int32_t Millimetres(double mm)
{
    return MillimetresToLength(mm);
}

struct FieldWriter {
    MSAXWriter& w;
    // In a chained set the first failing scalar write skips the remaining scalars.
    bool chain = false;
    bool ok = true;
    bool stopped = false;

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
    void Nested(const wchar_t* tag, const ISAXPersist& set)
    {
        // The end tag is written even when the nested set throws, so the document stays
        // balanced for whoever catches it.
        bool result = w.WriteStartTag(tag);
        try {
            result = set.Write(w) && result;
        } catch (...) {
            w.WriteEndTag(tag);
            throw;
        }
        result = w.WriteEndTag(tag) && result;
        ok = ok && result;
    }
};

struct FieldReader {
    const std::wstring& tag;
    MSAXReader& r;
    bool found = false;
    bool result = false;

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
        r.PushTagHandler(&set);
        result = true;
    }
};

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

// One named block: "Name" first, then the set's own elements.
bool WriteNamed(MSAXWriter& w, const wchar_t* tag, const std::wstring& name, const ISAXPersist& set)
{
    bool ok = w.WriteStartTag(tag);
    ok = w.WriteValue(L"Name", name) && ok;
    ok = set.Write(w) && ok;
    return w.WriteEndTag(tag) && ok;
}

} // namespace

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
    FieldWriter writer{w, Chained};
    Fields(static_cast<const Set&>(*this), writer);
    return writer.ok;
}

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
    UpdateOrientation();
}
void MCLIslandParameters::UpdateOrientation()
{
    Orientation.SetRotationAroundAxis(MMPoint3d<double>(), MMPoint3d<double>(0, 0, 1),
                                      IslandsOrientation * 3.141592653589793 / 180.0);
}
bool MCLIslandParameters::HandleTag(const std::wstring& tag, MSAXReader& r)
{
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
            if (name == L"Default")
                m_currentSet = &DefaultParameterSet;
            else
                FindOrAddParameterSet(name);
            return true;
        }
        if (m_currentSet)
            return m_currentSet->HandleTag(tag, r);
    }
    if (tag == L"ComponentPostProcessParameters")
        return true;
    if (tag == L"Parameters" && parent == L"ComponentPostProcessParameters") {
        m_currentPostProcess = nullptr;
        return true;
    }
    if (parent == L"Parameters") {
        if (tag == L"Name") {
            std::wstring name;
            r.ReadValue(name);
            FindOrAddPostProcessParameters(name);
            return true;
        }
        return m_currentPostProcess && m_currentPostProcess->HandleTag(tag, r);
    }
    return false;
}

bool MCLParameters::Write(MSAXWriter& w) const
{
    bool ok = w.WriteValue(L"ParametersName", ParametersName);
    ok = w.WriteValue(L"FileSizeLimit", std::to_wstring(FileSizeLimit)) && ok;
    FieldWriter nested{w};
    nested.Nested(L"SliceParameters", SliceParameters);
    nested.Nested(L"PlatformParameters", PlatformParameters);
    nested.Nested(L"TracingParameters", TracingParameters);
    ok = nested.ok && ok;
    ok = WriteNamed(w, L"ParameterSet", L"Default", DefaultParameterSet) && ok;
    for (const auto& [name, set] : ParameterSets)
        ok = WriteNamed(w, L"ParameterSet", name, set) && ok;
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
        LengthUnitModeScope millimetres(LENGTH_UNIT_MILLIMETRES);
        try {
            MSAXReader reader;
            reader.Parse(path.c_str(), this);
        } catch (const MSAXError::MGeneric&) {
            m_currentSet = nullptr;
            m_currentPostProcess = nullptr;
            return false;
        }
    }
    m_currentSet = nullptr;
    m_currentPostProcess = nullptr;
    const MFileName file(path.c_str());
    ParametersName = file.GET_FILE_PART();
    return true;
}
