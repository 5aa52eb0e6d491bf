// Technologies and their materials: XML, the older registry storage, comparison, adoption
// of values and the conversion of wages.
#include "tooling/quotation/Technology.h"

#include <cmath>
#include <iterator>

#include "tooling/quotation/NumberText.h"
#include "tooling/quotation/TextRules.h"

namespace {

std::wstring CodeText(const MCurrencyCode& code)
{
    std::wstring text;
    // Stops at a zero as well as after three characters, so a shorter code gives a shorter text
    // and a cleared one an empty text.
    for (size_t i = 0; i < 3 && code[i] != 0; ++i)
        text += wchar_t(code[i]);
    return text;
}

// A REG_SZ value; the registry's error, or ERROR_INVALID_DATA for another type.
LONG QueryTechnologyText(HKEY key, const wchar_t* name, std::wstring& text)
{
    DWORD type = REG_NONE;
    DWORD bytes = 0;
    // The first query asks only for type and size, the second fetches the data.
    LONG result = RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes);
    if (result != ERROR_SUCCESS)
        return result;
    if (type != REG_SZ)
        return ERROR_INVALID_DATA;
    // One character more than the data needs, because the registry does not guarantee a stored
    // terminator. A stored "EUR" with its terminator takes 8 bytes and gets 5 characters; the copy
    // from c_str below then ends at the first zero.
    std::wstring buffer(bytes / 2 + 1, L'\0');
    DWORD size = bytes;
    result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    if (result != ERROR_SUCCESS)
        return result;
    text = buffer.c_str();
    return ERROR_SUCCESS;
}

// One decimal when the value is one within rounding.
float SnapWage(float value)
{
    // Adding half a thousandth and cutting to whole thousandths rounds a positive wage: 23.3996
    // gives 23400.1, so 23400, a multiple of 100, and returns 23.4. 23.4567 gives 23457 and comes
    // back unchanged.
    const double scaled = (double(value) + 0.0005) * 1000.0;
    // The cast to a 64-bit integer below is undefined for infinities, NaN and values out of its
    // range, so those are returned as they came.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e15)
        return value;
    const int64_t t = int64_t(scaled);
    return t % 100 == 0 ? float(double(t) / 1000.0) : value;
}

} // namespace

void CPricoraMaterial::SetDefaults()
{
    Name.clear();
    // The same value as the default MaterialInfluence of a technology.
    Factor = 100.0f;
}

bool CPricoraMaterial::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Name")
        return reader.ReadValue(Name);
    if (tag == L"Factor") {
        // The result is not passed on: a Factor tag counts as handled either way, while a Name tag
        // reports whether its value was read.
        reader.ReadValue(Factor);
        return true;
    }
    return false;
}

bool CPricoraMaterial::Write(MSAXWriter& writer) const
{
    writer.WriteValue(L"Name", Name);
    return writer.WriteValue(L"Factor", Factor, 8, false);
}

CPricoraTuningParameters::CPricoraTuningParameters()
{
    // Named with its class because virtual dispatch does not reach a derived class during
    // construction.
    CPricoraTuningParameters::SetDefaults();
}

CPricoraTuningParameters& CPricoraTuningParameters::operator=(const CPricoraTuningParameters& other)
{
    if (this == &other)
        return *this;
    Assign(other);
    Name = other.Name;
    CopyMoneyAndDivisions(other);
    Materials = other.Materials;
    CurrentMaterial = other.CurrentMaterial;
    Labels = other.Labels;
    m_scratchMaterial = other.m_scratchMaterial;
    return *this;
}

// Shared by operator= and AdoptValues: both currencies, both wages and both divisions. A new field
// of this kind belongs here so that both take it.
void CPricoraTuningParameters::CopyMoneyAndDivisions(const CPricoraTuningParameters& other)
{
    Currency = other.Currency;
    Currency2nd = other.Currency2nd;
    ToolMakerWages = other.ToolMakerWages;
    ToolDesignWages = other.ToolDesignWages;
    DivisionConstructionDrawing = other.DivisionConstructionDrawing;
    DivisionWorkingHours = other.DivisionWorkingHours;
}

void CPricoraTuningParameters::SetDefaults()
{
    Name = quotation::ResourceText(35373);
    MaterialInfluence = 100.0f;
    CurrentMaterial = 0;
    Materials.clear();
    Currency = quotation::CurrencyCodeFromResource(33825);
    // Both currencies start out the same, from the string resource that also gives new materials
    // and machines their currency.
    Currency2nd = Currency;
    ToolMakerWages = 45.0f;
    ToolDesignWages = 45.0f;
    DivisionConstructionDrawing = 50.0f;
    DivisionWorkingHours = 50.0f;
}

bool CPricoraTuningParameters::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // The base class goes first, so a tag it accepts never reaches the tests below.
    if (MPQTuningParameters::HandleTag(tag, reader))
        return true;
    if (tag == L"Name")
        return reader.ReadValue(Name);
    // These two only group other tags; accepting them lets their children be handled here in turn.
    if (tag == L"Materials" || tag == L"TuningParameters")
        return true;
    // Only a Material directly in the list is taken. Its fields go into the scratch material, and
    // HandleEndTag adds that to the list when the tag closes.
    if (tag == L"Material" && reader.GetParentTag(1) == L"Materials") {
        reader.PushTagHandler(&m_scratchMaterial);
        return true;
    }
    if (tag == L"CurrentMaterial")
        return reader.ReadValue(CurrentMaterial);
    if (tag == L"ToolMakerWages")
        return reader.ReadValue(ToolMakerWages);
    if (tag == L"ToolDesignWages")
        return reader.ReadValue(ToolDesignWages);
    if (tag == L"DivisionWorkingHours")
        return reader.ReadValue(DivisionWorkingHours);
    if (tag == L"DivisionConstructionDrawing")
        return reader.ReadValue(DivisionConstructionDrawing);
    if (tag == L"Currency" || tag == L"Currency2nd") {
        std::wstring text;
        if (!reader.ReadValue(text))
            return false;
        (tag == L"Currency" ? Currency : Currency2nd) = quotation::CurrencyCode(text);
        return true;
    }
    if (tag == L"Labels") {
        reader.PushTagHandler(&Labels);
        return true;
    }
    return false;
}

void CPricoraTuningParameters::HandleEndTag(const std::wstring& tag)
{
    // Stores a copy, which frees the scratch material for the next tag. The list only grows here;
    // SetDefaults is what empties it.
    if (tag == L"Material")
        Materials.push_back(m_scratchMaterial);
}

bool CPricoraTuningParameters::Write(MSAXWriter& writer) const
{
    writer.WriteValue(L"Name", Name);
    writer.WriteStartTag(L"Materials");
    // The order matters: CurrentMaterial is written below as an index into this list.
    for (const CPricoraMaterial& material : Materials) {
        writer.WriteStartTag(L"Material");
        material.Write(writer);
        writer.WriteEndTag(L"Material");
    }
    writer.WriteEndTag(L"Materials");
    writer.WriteStartTag(L"TuningParameters");
    bool ok = MPQTuningParameters::Write(writer);
    writer.WriteValue(L"CurrentMaterial", CurrentMaterial);
    writer.WriteValue(L"ToolMakerWages", ToolMakerWages, 8, false);
    writer.WriteValue(L"ToolDesignWages", ToolDesignWages, 8, false);
    writer.WriteValue(L"DivisionWorkingHours", DivisionWorkingHours, 8, false);
    // The write stands before "&& ok", so that it still happens after an earlier failure. The
    // TuningParameters tag is closed in each case, but after a failure the labels are left out.
    ok = writer.WriteValue(L"DivisionConstructionDrawing", DivisionConstructionDrawing, 8, false) && ok;
    ok = writer.WriteValue(L"Currency", CodeText(Currency)) && ok;
    ok = writer.WriteValue(L"Currency2nd", CodeText(Currency2nd)) && ok;
    writer.WriteEndTag(L"TuningParameters");
    if (!ok)
        return false;
    writer.WriteStartTag(L"Labels");
    Labels.Write(writer);
    writer.WriteEndTag(L"Labels");
    return true;
}

LONG CPricoraTuningParameters::ReadFromRegistry(HKEY key)
{
    std::wstring text;
    // The key's unnamed default value holds the technology's name. Up to the name check nothing is
    // changed, so a key without a usable name leaves the object as it was.
    LONG result = QueryTechnologyText(key, nullptr, text);
    if (result != ERROR_SUCCESS)
        return result;
    if (!quotation::IsUsableKeyName(text))
        return ERROR_INVALID_NAME;
    Name = text;
    // From here on a value that is missing or not a string is no error; the member keeps what it
    // had.
    if (QueryTechnologyText(key, L"Currency", text) == ERROR_SUCCESS)
        Currency = quotation::CurrencyCode(text);
    if (QueryTechnologyText(key, L"2nd Currency", text) == ERROR_SUCCESS)
        Currency2nd = quotation::CurrencyCode(text);
    const struct {
        const wchar_t* name;
        float* member;
    } numbers[] = {
        {L"2d Data Cost Factor", &Cost2DData},
        {L"Drawing Cost Factor", &drawingCostFactor},
        {L"General Scale Factor", &GeneralScale},
        {L"Material Influence Factor", &MaterialInfluence},
        {L"Toolmaker wages", &ToolMakerWages},
        {L"Tool design wages", &ToolDesignWages},
        {L"Percentage of 2nd impr", &Percentage2ndImpression},
        {L"Percentage of add impr", &PercentageAdditionalImpression},
        {L"Surface Influence Factor", &SurfaceInfluence},
        {L"Parting Line Influence On Mult Impr", &PartingLineInfluence},
        {L"Electrodes Factor", &Electrodes},
        {L"Slides Inserts Factor", &SlidesInserts},
        {L"Division Constr Drawing", &DivisionConstructionDrawing},
        {L"Division Working Hours", &DivisionWorkingHours},
        {L"Copper vs Graphite", &CopperVsGraphite},
        {L"Finishing factor", &Finishing},
        {L"Injection / gate factor", &Injection},
        {L"Ejection factor", &Ejection},
        {L"Cooling / heating factor", &Cooling},
    };
    // The numbers are stored as strings, hence the detour through text.
    for (const auto& number : numbers)
        if (QueryTechnologyText(key, number.name, text) == ERROR_SUCCESS)
            *number.member = float(quotation::LeadingNumber(text));
    Labels.ExchangeWithRegistry(key);

    HKEY list = nullptr;
    // Numbers and labels are already taken over at this point and stay so when the list cannot be
    // opened; the materials then remain the old ones.
    result = RegOpenKeyExW(key, L"List of Materials", 0, KEY_READ, &list);
    if (result != ERROR_SUCCESS)
        return result;
    std::wstring current;
    // The list's default value names the current material. When it cannot be read, the text stays
    // empty, no name is matched and the index stays 0.
    QueryTechnologyText(list, nullptr, current);
    Materials.clear();
    CurrentMaterial = 0;
    for (DWORD index = 0;; ++index) {
        wchar_t name[1024];
        // Set anew in each pass, because the call replaces the buffer size with the length of the
        // name found.
        DWORD chars = DWORD(std::size(name));
        DWORD type = REG_NONE;
        DWORD bytes = 0;
        if (RegEnumValueW(list, index, name, &chars, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS)
            break;
        const std::wstring materialName(name, chars);
        // The unnamed value is the one that names the current material, not a material itself.
        if (materialName.empty())
            continue;
        std::wstring factor;
        QueryTechnologyText(list, materialName.c_str(), factor);
        // Compared before the material is added, so the list's size is the index it is about to
        // get: with ABS stored first and PA second and current, the size is 1 at PA.
        if (!current.empty() && quotation::EqualNoCase(materialName, current))
            CurrentMaterial = uint32_t(Materials.size());
        Materials.emplace_back(materialName, float(quotation::LeadingNumber(factor)));
    }
    RegCloseKey(list);
    // The current material's own factor takes precedence over the "Material Influence Factor" read
    // above.
    if (HasCurrentMaterial())
        MaterialInfluence = Materials[CurrentMaterial].Factor;
    return ERROR_SUCCESS;
}

bool CPricoraTuningParameters::Compare(const CPricoraTuningParameters& other, std::wstring& message) const
{
    const bool values = EqualValues(other);
    const bool labels = Labels.Equals(other.Labels);
    if (values && labels)
        return true;
    // Only the labels differ: 34127. Only the values differ: 34119. Both differ: 34171. When all
    // is equal the message is not touched.
    message = quotation::ResourceText(values ? 34127 : (labels ? 34119 : 34171));
    return false;
}

bool CPricoraTuningParameters::DiffersFrom(const CPricoraTuningParameters& other) const
{
    std::wstring ignored;
    return !Compare(other, ignored);
}

bool CPricoraTuningParameters::EqualValues(const CPricoraTuningParameters& other) const
{
    if (!IsEqual(other) || ToolMakerWages != other.ToolMakerWages || ToolDesignWages != other.ToolDesignWages ||
        DivisionConstructionDrawing != other.DivisionConstructionDrawing ||
        DivisionWorkingHours != other.DivisionWorkingHours || Materials.size() != other.Materials.size())
        return false;
    // Materials are paired by name regardless of case, so their order does not matter. As the
    // sizes are equal, looking up each of theirs here is enough while no name repeats. Factors
    // must match exactly, without a tolerance.
    for (const CPricoraMaterial& theirs : other.Materials) {
        const CPricoraMaterial* mine = nullptr;
        for (const CPricoraMaterial& candidate : Materials)
            if (quotation::EqualNoCase(candidate.Name, theirs.Name)) {
                mine = &candidate;
                break;
            }
        if (!mine || mine->Factor != theirs.Factor)
            return false;
    }
    return true;
}

// Takes over values but not the name, the labels, the material list or the selection. The source
// is passed by value, so this works on a copy of its own.
void CPricoraTuningParameters::AdoptValues(CPricoraTuningParameters source)
{
    Assign(source);
    drawingCostFactor = source.drawingCostFactor;
    blockMarginExtra = source.blockMarginExtra;
    blockMargin = source.blockMargin;
    areaFactorOff = source.areaFactorOff;
    cavityHoursOffset = source.cavityHoursOffset;
    partHoursOffset = source.partHoursOffset;
    CopyMoneyAndDivisions(source);
    // Only factors of materials present in both are taken; none is added or removed. With ABS 100
    // and PA 110 here and PA 120 in the source, the result is ABS 100 and PA 120.
    for (CPricoraMaterial& mine : Materials)
        for (const CPricoraMaterial& theirs : source.Materials)
            if (quotation::EqualNoCase(mine.Name, theirs.Name)) {
                mine.Factor = theirs.Factor;
                break;
            }
    // Done last, so that the influence follows the current material of this technology and its
    // factor just adopted, not the source's selection.
    if (HasCurrentMaterial())
        MaterialInfluence = Materials[CurrentMaterial].Factor;
}

void CPricoraTuningParameters::ConvertWages(const MCurrencyTable& table, const MCurrencyCode& from,
                                            const MCurrencyCode& to)
{
    // Converts the two wages only; Currency and Currency2nd stay as they are. The snapping removes
    // the small rounding error of a conversion, so that a wage of one decimal shows as such again.
    ToolMakerWages = SnapWage(quotation::Convert(table, from, to, ToolMakerWages));
    ToolDesignWages = SnapWage(quotation::Convert(table, from, to, ToolDesignWages));
}

size_t CPricoraTuningParameters::SelectMaterial(const std::wstring& name)
{
    for (size_t i = 0; i < Materials.size(); ++i)
        if (quotation::EqualNoCase(Materials[i].Name, name)) {
            CurrentMaterial = uint32_t(i);
            // The influence must change together with the index, as it stands for the current
            // material's factor. An unknown name changes neither and returns the list's size.
            MaterialInfluence = Materials[i].Factor;
            return i;
        }
    return Materials.size();
}

size_t CPricoraTuningParameters::FindMaterial(const std::wstring& name) const
{
    for (size_t i = 0; i < Materials.size(); ++i)
        if (Materials[i].Name == name)
            return i;
    return Materials.size();
}

std::wstring CPricoraTuningParameters::CurrentMaterialName() const
{
    return HasCurrentMaterial() ? Materials[CurrentMaterial].Name : std::wstring();
}

CPricoraMaterial& CPricoraTuningParameters::AddMaterial(const std::wstring& name, float factor)
{
    // Neither looks for an existing material of that name nor selects the new one. The reference
    // returned points into the vector, so a later addition can invalidate it.
    Materials.emplace_back(name, factor);
    return Materials.back();
}

namespace quotation {

bool IsUsableKeyName(const std::wstring& name)
{
    // A backslash separates the levels of a registry path, so a name containing one would stand
    // for nested keys instead of a single key.
    return !name.empty() && name.find(L'\\') == std::wstring::npos;
}

} // namespace quotation
