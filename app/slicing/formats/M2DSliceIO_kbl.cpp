/*
 * Reads and writes build files made of an XML header and binary layer records, each record led by
 * a 16-bit type and a 32-bit length. WriteHeader and WriteLayer append in file order. On reading,
 * ReadHeader must come first: it gathers the tags through XMLHEaderReader, sets the height unit
 * that Read divides by, and puts the file on the first layer. ReadLayer and ScanLayer both go
 * through Read, which keeps the current scan parameters and part id in members, so they carry over
 * from layer to layer.
 */
#include "slicing/formats/M2DSliceIO_kbl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>

#include "slicing/layers/M2DSliceStack.h"
#include "slicing/formats/SliceFileCodecs.h"
#include "slicing/properties/PersistentProperties.h"
#include "xmlpersist/SAXError.h"

using namespace slicefile;

namespace {

// ReadHeader compares this byte for byte with the start of the file, so WriteHeader's first line
// has to begin with it; the version behind it is not compared.
const char kPrefix[] = "<Header type=\"Kerbel Buildfile\"";
constexpr uint16_t kLayer = 1, kBorderGroup = 2, kPoints = 3, kHatchGroup = 4, kHatches = 5, kHeight = 12;

void AppendHead(std::string& out, uint16_t type, uint32_t length)
{
    AppendU16(out, type);
    AppendU32(out, length);
}

std::string FloatText(float f)
{
    // The classic locale keeps the decimal point whatever the program's locale is. The stream's
    // default precision gives six significant digits: 123.4567 becomes 123.457.
    std::ostringstream o;
    o.imbue(std::locale::classic());
    o << f;
    return o.str();
}

// A leading whole number, or 0.
int64_t DecimalValue(const std::wstring& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t' || text[i] == L'\r' || text[i] == L'\n'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    int64_t v = 0;
    // Stops at the first character that is no digit, so 12.7 gives 12. The cap at 2 to the power
    // of 40 keeps a long run of digits from overflowing in the multiplication by 10.
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        v = std::min<int64_t>(v * 10 + (text[i] - L'0'), int64_t(1) << 40);
    return negative ? -v : v;
}

int32_t ClampedInt(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

std::wstring Value(const std::map<std::wstring, std::wstring>& values, const wchar_t* name)
{
    const auto it = values.find(name);
    // A missing tag gives an empty text, which DecimalValue turns into 0; a header without Zunit
    // thus leads to a Read that refuses every layer.
    return it == values.end() ? std::wstring() : it->second;
}

// The indexed list under the name, made afresh when the first entry holds something else.
IndexedProperties<PersistentProperties>& IndexedList(PersistentProperties& set, const std::wstring& name)
{
    using List = PersistentProperty<IndexedProperties<PersistentProperties>>;
    if (auto* p = dynamic_cast<List*>(set.Find(name)); p && !p->IsDeleted())
        return p->GetValue();
    set.Remove(name);
    return static_cast<List*>(set.Insert(name, std::make_unique<List>()))->GetValue();
}

std::array<uint32_t, 5> Key(const M2DSliceIO_kbl::ScanSet& s)
{
    std::array<uint32_t, 5> k{};
    // The floats are compared by their bits: a NaN equals itself, which keeps the order of the map
    // valid, but 0 and -0 count as two different sets.
    std::memcpy(&k[0], &s.speed, 4);
    std::memcpy(&k[1], &s.focus, 4);
    std::memcpy(&k[2], &s.power, 4);
    k[3] = uint32_t(s.pointDistance);
    k[4] = uint32_t(s.exposureTime);
    return k;
}

} // namespace

// ---------------------------------------------------------------- header handler

bool M2DSliceIO_kbl::XMLHEaderReader::_HandleTag(const std::wstring& tag)
{
    m_tag = tag;
    static const wchar_t* const kStored[] = {L"Origin", L"Zunit", L"Zmin", L"Zmax", L"Layers", L"LayerThickness",
                                             L"Machine", L"Material"};
    for (const wchar_t* name : kStored)
        if (tag == name) {
            std::wstring text;
            ReadValue(text);
            values[tag] = text;
        }
    return true;
}

bool M2DSliceIO_kbl::XMLHEaderReader::_HandleAttribute(const std::wstring& name, const std::wstring& value)
{
    if (name == L"xmin" || name == L"ymin" || name == L"xmax" || name == L"ymax") {
        values[name] = value;
        return true;
    }
    if (m_tag != L"Part")
        return true;
    if (m_partAttributes == 0 || m_partAttributes == 2)
        m_partAttributes = 0;
    if (name == L"id") {
        ++m_partAttributes;
        m_id = value;
    } else if (name == L"name") {
        ++m_partAttributes;
        parts.emplace_back(m_id, value);
    }
    return true;
}

// ---------------------------------------------------------------- writing

bool M2DSliceIO_kbl::WriteHeader(const void*)
{
    if (header.divisor <= 0)
        return false;
    const int32_t zu = header.resolution / header.divisor;
    if (zu <= 0)
        return false;
    // Only the x and y bounds are divided by the unit; heights and layer thickness go out as they
    // are, in internal units. With a unit of 1000, 2500 is written as 2.5 in Bounds but as 2500 in
    // Zmin.
    auto bound = [&](int32_t v) { return FloatText(float(double(v) / zu)); };
    const std::string lines[] = {
        "<Header type=\"Kerbel Buildfile\" version=\"1.0\">",
        "<Origin>Corvan 16</Origin>",
        "<Layers>" + std::to_string(uint32_t(header.layerCount)) + "</Layers>",
        "<Bounds xmin=\"" + bound(header.xMin) + "\" ymin=\"" + bound(header.yMin) + "\" xmax=\"" + bound(header.xMax) +
            "\" ymax=\"" + bound(header.yMax) + "\"></Bounds>",
        "<Zunit>" + std::to_string(zu) + "</Zunit>",
        "<Zmin>" + std::to_string(header.zMin) + "</Zmin>",
        "<Zmax>" + std::to_string(header.zMax) + "</Zmax>",
        "<LayerThickness>" + std::to_string(header.layerThickness) + "</LayerThickness>",
        "<Machine>Unknown</Machine>",
        "<Material>Unknown</Material>",
        "<Part name=\"no_name\" id=\"1\"></Part>",
        "<VectorAttribute name=\"LaserPower\" id=\"6\"></VectorAttribute>",
        "<VectorAttribute name=\"Speed\" id=\"7\"></VectorAttribute>",
        "<VectorAttribute name=\"Focus\" id=\"8\"></VectorAttribute>",
        "<VectorAttribute name=\"PartId\" id=\"11\"></VectorAttribute>",
        "</Header>",
    };
    bool ok = true;
    for (const std::string& line : lines)
        ok = PutText(GetFile(), line + "\r\n") && ok;
    return ok;
}

bool M2DSliceIO_kbl::WriteLayer(const std::vector<bool>&, int32_t z, const std::vector<M2DSlice*>& slices)
{
    const double s = GetFileScale();
    // Closed polylines repeat their first point: the reader takes a polyline's points as a
    // chain of vectors, which would lose the closing one.
    std::vector<std::vector<int32_t>> contours;
    std::vector<const M2DSliceVectorBlock*> blocks;
    std::vector<int32_t> xy;
    for (M2DSlice* slice : slices) {
        if (!slice)
            continue;
        slice->LoadContours();
        slice->LoadVectors();
        for (const M2DSliceContour* c = slice->GetContours().GetLayer().head; c; c = c->next)
            if (WrittenContourPoints(*c, xy, true))
                contours.push_back(xy);
        for (const M2DSliceVectorBlock* b = slice->GetVectors().GetLayer().head; b; b = b->next)
            blocks.push_back(b);
    }
    // The layer's length stands in front of its records, so it is added up beforehand: 10 for the
    // height record, 12 for the two heads of a contour or block, then 4 a value or 16 a vector. A
    // closed triangle has 4 points, so 8 values and 44 bytes; with a block of 3 vectors, 60 bytes,
    // the length is 114 and the whole record 120.
    uint64_t length = 10;
    for (const std::vector<int32_t>& c : contours)
        length += 12 + 4 * uint64_t(c.size());
    for (const M2DSliceVectorBlock* b : blocks)
        length += 12 + 16 * uint64_t(b->size());
    // The length field has 32 bits.
    if (length > 0xFFFFFFFFu)
        return false;
    std::string record;
    record.reserve(size_t(length) + 6);
    AppendHead(record, kLayer, uint32_t(length));
    AppendHead(record, kHeight, 4);
    AppendU32(record, uint32_t(z));
    for (const std::vector<int32_t>& c : contours) {
        const uint32_t n = uint32_t(4 * c.size());
        AppendHead(record, kBorderGroup, n);
        AppendHead(record, kPoints, n);
        AppendScaledFloats(record, c.data(), c.size(), s);
    }
    for (const M2DSliceVectorBlock* b : blocks) {
        const uint32_t m = uint32_t(16 * b->size());
        AppendHead(record, kHatchGroup, m);
        AppendHead(record, kHatches, m);
        xy.clear();
        for (const M2DSliceVector& v : *b)
            xy.insert(xy.end(), {v.x1, v.y1, v.x2, v.y2});
        AppendScaledFloats(record, xy.data(), xy.size(), s);
    }
    // The sum worked out above must match what was built, otherwise the length in the head would
    // lead a reader to the wrong place. Nothing has been written up to here, so a mismatch leaves
    // the file unchanged.
    return record.size() == length + 6 && PutText(GetFile(), record);
}

// ---------------------------------------------------------------- reading

bool M2DSliceIO_kbl::ReadHeader(ITarget2DSlices* target)
{
    MFile& f = GetFile();
    m_headerReader.values.clear();
    m_headerReader.parts.clear();
    bool ok = false;
    const size_t prefix = sizeof kPrefix - 1;
    char buffer[sizeof kPrefix] = {};
    if (f.SEEK(0, 0) && f.READ(buffer, unsigned(prefix)) == prefix && std::memcmp(buffer, kPrefix, prefix) == 0 &&
        f.SEEK(0, 0) && SearchBytes(f, "</Header>", MAX_HEADER_BYTES, true)) {
        const int64_t end = f.TELL();
        std::string bytes(size_t(end), '\0');
        if (f.SEEK(0, 0) && f.READ(bytes.data(), unsigned(end)) == uint64_t(end)) {
            // Steps over the two bytes of the line break behind the header. Done before parsing,
            // so the file stands on the first layer even when the XML turns out to be broken.
            f.SEEK(end + 2, 0);
            std::wstring text(bytes.size(), L'\0');
            // One UTF-16 code unit per byte.
            for (size_t i = 0; i < bytes.size(); ++i)
                text[i] = wchar_t(static_cast<unsigned char>(bytes[i]));
            try {
                ok = m_headerReader.ParseString(text);
            } catch (const MSAXError::MGeneric&) {
                ok = false;
            } catch (const std::exception&) {
                ok = false;
            }
        }
    }
    const auto& values = m_headerReader.values;
    // From here on the work is done for a failed header too: the target then gets zeros and empty
    // texts for whatever was not gathered.
    m_zUnit = DecimalValue(Value(values, L"Zunit"));
    if (target) {
        PersistentProperties& p = target->GetProperties();
        SetLongProperty(p, L"SliceThickness", ClampedInt(DecimalValue(Value(values, L"LayerThickness"))));
        SetLongProperty(p, L"ZUnit", ClampedInt(m_zUnit));
        p.SetString(L"Machine", Value(values, L"Machine"));
        p.SetString(L"Material", Value(values, L"Material"));
        IndexedProperties<PersistentProperties>& names = IndexedList(p, L"PartNames");
        for (const auto& [id, name] : m_headerReader.parts) {
            auto set = names.AddSet();
            SetLongProperty(*set, L"PartID", ClampedInt(DecimalValue(id)));
            set->SetString(L"PartName", name);
        }
    }
    return ok;
}

// The flag for hatches is not used: hatch records are read in any case, here and in ScanLayer.
bool M2DSliceIO_kbl::ReadLayer(M2DSlice& slice, ITarget2DSlices* target, bool)
{
    M2DSliceLayerSummary summary;
    return Read(&slice, summary, target);
}

bool M2DSliceIO_kbl::ScanLayer(M2DSliceLayerSummary& summary, ITarget2DSlices* target, bool)
{
    return Read(nullptr, summary, target);
}

bool M2DSliceIO_kbl::Read(M2DSlice* slice, M2DSliceLayerSummary& summary, ITarget2DSlices* target)
{
    // Heights are divided by the unit: without one there are no layers.
    if (m_zUnit <= 0)
        return false;
    MFile& f = GetFile();
    const double s = GetFileScale();
    const int64_t size = f.SIZE();
    IndexedProperties<PersistentProperties>* scanList =
        target ? &IndexedList(target->GetProperties(), L"ScanParametersGeneric") : nullptr;
    uint16_t type = 0;
    uint32_t length = 0;
    const int64_t start = f.TELL();
    if (!Get(f, type) || !Get(f, length) || type != kLayer)
        return false;
    const int64_t layerEnd = std::min<int64_t>(start + 6 + int64_t(length), size);
    LayerSink sink(slice, summary);
    bool hasHeight = false;
    bool ok = true;
    std::vector<float> floats;
    std::vector<int32_t> xy;
    // Reads `count` floats and converts them; false on a short read or a value out of range.
    auto readPoints = [&](uint32_t count) {
        if (int64_t(count) * 4 > BytesLeft(f))
            return false;
        floats.resize(count);
        xy.resize(count);
        if (count && f.READ(floats.data(), count) != count)
            return false;
        return ToInternalArray(floats.data(), count, s, xy.data());
    };
    auto readGroup = [&](uint32_t g) {
        const int64_t groupEnd = std::min<int64_t>(f.TELL() + int64_t(g), size);
        // Only the start of a record is compared with the end of the group, since the group's
        // length does not count the inner head. With a group length of 32 the record inside takes
        // 38 bytes: it starts in time, is read whole and ends the loop. A group length of 0 reads
        // no record; the layer loop then passes over the inner head as a record it does not use.
        while (f.TELL() < groupEnd) {
            const int64_t recordStart = f.TELL();
            uint16_t t = 0;
            uint32_t len = 0;
            if (!Get(f, t) || !Get(f, len))
                return false;
            const int64_t recordEnd = recordStart + 6 + int64_t(len);
            // A record reaching past the file ends the group here, before its length is used to
            // size any buffer.
            if (recordEnd > size)
                return false;
            M2DSliceVectorTypeInfo vt;
            vt.indices[M2DSliceVectorTypeInfo::IndexModel] = int16_t(m_partId);
            vt.indices[M2DSliceVectorTypeInfo::IndexPostProcessParameters] = int16_t(m_setIndex);
            // Types 6 to 8 hold floats, 9 to 11 whole numbers. They change members, so a value
            // holds until a later record replaces it, in following layers too. 6, 7, 8 and 11 are
            // also the ids WriteHeader lists for its vector attributes.
            if (t >= 6 && t <= 11) {
                if (len < 4)
                    return false;
                if (t <= 8) {
                    float v = 0;
                    if (!Get(f, v))
                        return false;
                    (t == 6 ? m_current.power : t == 7 ? m_current.speed : m_current.focus) = v;
                } else {
                    int32_t v = 0;
                    if (!Get(f, v))
                        return false;
                    (t == 9 ? m_current.pointDistance : t == 10 ? m_current.exposureTime : m_partId) = v;
                }
            } else if (t == kPoints) {
                // Eight bytes a point. A chain of n points makes n - 1 vectors, so a single point
                // gives nothing and the 4 points of a closed triangle give 3.
                const uint32_t n = len / 8;
                if (!readPoints(2 * n))
                    return false;
                vt.type = M2DSliceVectorTypeInfo::Border;
                if (n > 1) {
                    sink.EnsureBlock(vt);
                    sink.AddChain(xy.data(), n);
                }
            } else if (t == kHatches) {
                const uint32_t m = len / 16;
                if (!readPoints(4 * m))
                    return false;
                vt.type = M2DSliceVectorTypeInfo::Hatching;
                if (m > 0) {
                    sink.EnsureBlock(vt);
                    sink.AddVectors(xy.data(), m);
                }
            }
            // Remainders and unknown records are passed over by their length.
            if (!f.SEEK(recordEnd, 0))
                return false;
        }
        // After a group that was read through, the current parameters are looked up. Equal sets
        // share one index, counted in order of first appearance, and only a new set adds an entry
        // to the target's list.
        const auto key = Key(m_current);
        const auto found = m_setIndexOf.find(key);
        if (found != m_setIndexOf.end()) {
            m_setIndex = found->second;
            return true;
        }
        m_setIndex = int32_t(m_sets.size());
        m_sets.push_back(m_current);
        m_setIndexOf.emplace(key, m_setIndex);
        if (scanList) {
            auto set = scanList->AddSet();
            set->SetTyped<float>(L"LaserSpeed", m_current.speed);
            set->SetTyped<float>(L"LaserPower", m_current.power);
            set->SetTyped<float>(L"LaserFocus", m_current.focus);
            SetLongProperty(*set, L"PointDistance", m_current.pointDistance);
            SetLongProperty(*set, L"ExposureTime", m_current.exposureTime);
        }
        return true;
    };
    while (f.TELL() < layerEnd) {
        const int64_t recordStart = f.TELL();
        uint16_t t = 0;
        uint32_t len = 0;
        // A head cut off by the end of the file ends the layer without an error. In this loop only
        // a bad height makes the result false; a group that breaks off keeps what it has
        // delivered.
        if (!Get(f, t) || !Get(f, len))
            break;
        const int64_t recordEnd = std::min<int64_t>(recordStart + 6 + int64_t(len), size);
        if (t == kHeight) {
            int32_t v = 0;
            // Undoes the writing of unscaled heights: with a Zunit of 1000 a stored 2500 is 2.5
            // file units, which the scale then turns into internal units.
            if (len < 4 || !Get(f, v) || !ToInternal(double(v) / double(m_zUnit), s, summary.height)) {
                ok = false;
                break;
            }
            hasHeight = true;
        } else if (t == kBorderGroup || t == kHatchGroup) {
            // A group's length leaves out the head of the record it holds: it ends where
            // its reading stopped, never before.
            readGroup(len);
        }
        if (!f.SEEK(std::max(recordEnd, f.TELL()), 0))
            break;
    }
    f.SEEK(layerEnd, 0);
    sink.Finish(hasHeight);
    return ok;
}
