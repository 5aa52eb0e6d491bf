/*
 * Reads and writes layer files built of nested records, each a packed type, a packed length and a
 * payload. ReadHeader checks the identification, collects the parameter sets and finds the layer
 * index; after it, Read takes one index entry a call, which gives a layer's height and position,
 * and turns the layer's blocks into vectors through a LayerSink. ReadLayer and ScanLayer share
 * that path and the m_nextEntry cursor, so either moves the other on. Writing needs WriteHeader,
 * WriteLayer for the layers, WriteEnd for the index and CloseFinish, which fills in the index
 * position that WriteHeader could only reserve.
 */
#include "slicing/formats/M2DSliceIO_zuv.h"

#include <algorithm>
#include <cstring>

#include "slicing/formats/SliceFileCodecs.h"

using namespace slicefile;

namespace {

enum : uint64_t {
    kHeader = 1, kIdentification = 2, kVersion = 3, kIndexPosition = 4, kParameterSet = 5, kSetNumber = 6,
    kSetName = 7, kIndex = 8, kIndexEntry = 9, kLayer = 10, kPolylineBlock = 11, kHatchBlock = 12,
    kScanParameters = 13, kScanNumber = 14, kSpeed = 15, kPower = 16, kFocus = 17, kParameterReference = 18,
    kPolyline = 19, kHatches = 20, kSecondNumber = 22, kLayerPosition = 23, kLayerHeight = 24,
    kPointDistance = 25, kExposureTime = 26, kZUnit = 27
};

// The end of a record whose payload starts here; false when it lies beyond the file.
bool PayloadEnd(MFile& f, uint64_t length, int64_t size, int64_t& end)
{
    // The length is compared with what is left, not added first, so a huge value cannot overflow
    // the sum. With size 1000 and the payload at 990, a length of 10 gives end 1000 and 11 is
    // refused.
    const int64_t at = f.TELL();
    if (length > uint64_t(size - at))
        return false;
    end = at + int64_t(length);
    return true;
}

bool ReadFloat(MFile& f, float& v) { return Get(f, v); }

bool IsHatchType(int32_t type)
{
    return type == M2DSliceVectorTypeInfo::Hatching || type == M2DSliceVectorTypeInfo::HatchingDown ||
           type == M2DSliceVectorTypeInfo::HatchingUp;
}

} // namespace

// ---------------------------------------------------------------- reading

bool M2DSliceIO_zuv::ReadHeader(ITarget2DSlices*)
{
    MFile& f = GetFile();
    m_sets.clear();
    m_indexPosition = 0;
    m_nextEntry = 0;
    m_zUnit = 0;
    m_scanFailed = false;
    m_size = f.SIZE();
    uint64_t type = 0, length = 0;
    int64_t headerEnd = 0;
    if (!f.SEEK(0, 0) || !ReadRecordHead(f, type, length) || type != kHeader || !PayloadEnd(f, length, m_size, headerEnd))
        return false;
    while (f.TELL() < headerEnd) {
        int64_t end = 0;
        if (!ReadRecordHead(f, type, length) || !PayloadEnd(f, length, m_size, end))
            return false;
        bool ok = true;
        switch (type) {
        case kIdentification: {
            if (length > MAX_ID_LENGTH)
                return false;
            // The buffer is one byte longer than the longest text allowed and filled with zeros,
            // so strcmp finds an end whether or not the file stores the terminator: 13 and 14
            // bytes both match.
            char text[512] = {};
            ok = f.READ(text, unsigned(length)) == length &&
                 (std::strcmp(text, "SLM-Layerfile") == 0 || std::strcmp(text, "ZUV-Layerfile") == 0);
            break;
        }
        case kVersion: {
            uint64_t major = 0, minor = 0;
            ok = ReadPacked(f, major) && ReadPacked(f, minor);
            break;
        }
        case kIndexPosition:
            ok = ReadPacked(f, m_indexPosition);
            break;
        case kParameterSet:
            ok = ReadParameterSet(end);
            break;
        case kZUnit:
            ok = ReadPacked(f, m_zUnit);
            break;
        default:
            break;
        }
        // A value running over its record is damage; the rest of a record is passed over.
        if (!ok || f.TELL() > end || !f.SEEK(end, 0))
            return false;
    }
    // Without a position record m_indexPosition is still 0, where the header record stands, so the
    // type check refuses the file. On success the file stands at the first index entry, which
    // m_firstEntry keeps.
    if (m_indexPosition >= uint64_t(m_size) || !f.SEEK(int64_t(m_indexPosition), 0) || !ReadRecordHead(f, type, length) ||
        type != kIndex)
        return false;
    m_firstEntry = f.TELL();
    return true;
}

bool M2DSliceIO_zuv::ReadParameterSet(int64_t setEnd)
{
    MFile& f = GetFile();
    ParameterSet set;
    while (f.TELL() < setEnd) {
        uint64_t type = 0, length = 0;
        int64_t end = 0;
        if (!ReadRecordHead(f, type, length) || !PayloadEnd(f, length, setEnd, end))
            return false;
        bool ok = true;
        if (type == kSetNumber) {
            ok = ReadPacked(f, set.number);
        } else if (type == kSetName) {
            if (length > MAX_SET_NAME_LENGTH)
                return false;
            std::string name(size_t(length), '\0');
            ok = f.READ(name.data(), unsigned(length)) == length;
            set.name = name.substr(0, name.find('\0'));
        } else if (type == kSecondNumber) {
            ok = ReadPacked(f, set.secondNumber);
        } else if (type == kScanParameters) {
            ScanParameter p;
            ok = ReadScanParameter(end, p);
            // Keyed by its own number, 0 when the record has none; a later parameter of the same
            // number replaces the earlier.
            set.scanParameters[p.number] = p;
        }
        if (!ok || f.TELL() > end || !f.SEEK(end, 0))
            return false;
    }
    // The key is copied out before the set is moved from. Of two sets with one number the later
    // stays.
    const uint64_t number = set.number;
    m_sets[number] = std::move(set);
    return true;
}

bool M2DSliceIO_zuv::ReadScanParameter(int64_t parameterEnd, ScanParameter& p)
{
    MFile& f = GetFile();
    while (f.TELL() < parameterEnd) {
        uint64_t type = 0, length = 0;
        int64_t end = 0;
        if (!ReadRecordHead(f, type, length) || !PayloadEnd(f, length, parameterEnd, end))
            return false;
        bool ok = true;
        switch (type) {
        case kScanNumber: ok = ReadPacked(f, p.number); break;
        case kSpeed: ok = ReadFloat(f, p.speed); break;
        case kPower: ok = ReadFloat(f, p.power); break;
        case kFocus: ok = ReadFloat(f, p.focus); break;
        case kPointDistance: ok = ReadPacked(f, p.pointDistance); break;
        case kExposureTime: ok = ReadPacked(f, p.pointExposureTime); break;
        default: break;
        }
        if (!ok || f.TELL() > end || !f.SEEK(end, 0))
            return false;
    }
    return true;
}

// Leaves the file at the end of the entry, which Read stores as the start of the next one. A
// position or height record that is absent counts as 0. Past the last entry the check of the
// record head or its type fails, which ends the layers.
bool M2DSliceIO_zuv::ReadIndexEntry(uint64_t& position, uint64_t& height)
{
    MFile& f = GetFile();
    uint64_t type = 0, length = 0;
    int64_t entryEnd = 0;
    if (!ReadRecordHead(f, type, length) || type != kIndexEntry || !PayloadEnd(f, length, m_size, entryEnd))
        return false;
    position = height = 0;
    while (f.TELL() < entryEnd) {
        int64_t end = 0;
        if (!ReadRecordHead(f, type, length) || !PayloadEnd(f, length, entryEnd, end))
            return false;
        bool ok = true;
        if (type == kLayerPosition)
            ok = ReadPacked(f, position);
        else if (type == kLayerHeight)
            ok = ReadPacked(f, height);
        if (!ok || f.TELL() > end || !f.SEEK(end, 0))
            return false;
    }
    return true;
}

// Gathers the block's set number and coordinates first and emits once at the end, so the parameter
// reference may stand before or after the coordinates. Of several coordinate records the last one
// counts.
bool M2DSliceIO_zuv::ReadBlock(bool hatches, int64_t blockEnd, LayerSink& sink)
{
    MFile& f = GetFile();
    const double s = GetFileScale();
    uint64_t part = 0;
    std::vector<float> coordinates;
    bool ok = true;
    while (ok && f.TELL() < blockEnd) {
        uint64_t type = 0, length = 0;
        int64_t end = 0;
        if (!ReadRecordHead(f, type, length) || !PayloadEnd(f, length, blockEnd, end)) {
            ok = false;
            break;
        }
        if (type == kParameterReference) {
            uint64_t set = 0, scan = 0;
            ok = ReadPacked(f, set) && ReadPacked(f, scan);
            if (ok && m_sets.count(set))
                part = set;
        } else if (type == (hatches ? kHatches : kPolyline)) {
            coordinates.resize(size_t(length / 4));
            ok = coordinates.empty() || f.READ(coordinates.data(), unsigned(coordinates.size())) == coordinates.size();
        }
        ok = ok && f.TELL() <= end && f.SEEK(end, 0);
    }
    M2DSliceVectorTypeInfo vt;
    vt.type = hatches ? M2DSliceVectorTypeInfo::Hatching : M2DSliceVectorTypeInfo::Border;
    // Only the low 16 bits fit the index: set 65539 is stored as 3, and 40000 as -25536, which
    // gives 40000 again when taken as unsigned.
    vt.indices[M2DSliceVectorTypeInfo::IndexModel] = int16_t(uint16_t(part & 0xFFFF));
    std::vector<int32_t> c(coordinates.size());
    if (!ToInternalArray(coordinates.data(), c.size(), s, c.data()))
        return false;
    // A hatch takes four values and a polyline of n points gives n - 1 vectors: 10 floats are 2
    // hatches with two values left over, or 5 points and 4 vectors. The inner test keeps an empty
    // polyline from wrapping 0 - 1 to a huge size_t.
    const size_t vectors = hatches ? c.size() / 4 : (c.size() / 2 > 0 ? c.size() / 2 - 1 : 0);
    if (vectors > 0) {
        sink.EnsureBlock(vt);
        if (hatches)
            sink.AddVectors(c.data(), vectors);
        else
            sink.AddChain(c.data(), vectors + 1);
    }
    return ok;
}

bool M2DSliceIO_zuv::ReadLayer(M2DSlice& slice, ITarget2DSlices*, bool withHatches)
{
    M2DSliceLayerSummary summary;
    return Read(&slice, summary, withHatches);
}

bool M2DSliceIO_zuv::ScanLayer(M2DSliceLayerSummary& summary, ITarget2DSlices*, bool withHatches)
{
    const bool ok = Read(nullptr, summary, withHatches);
    // A scan that runs off the end of the index sets this too. From then until the next
    // ReadHeader, Read with hatches takes the layer record at the file's current position instead
    // of the next index entry, so the file must have been placed there.
    if (!ok)
        m_scanFailed = true;
    return ok;
}

bool M2DSliceIO_zuv::Read(M2DSlice* slice, M2DSliceLayerSummary& summary, bool withHatches)
{
    MFile& f = GetFile();
    LayerSink sink(slice, summary);
    bool hasHeight = false;
    if (!(withHatches && m_scanFailed)) {
        uint64_t position = 0, height = 0;
        if (!f.SEEK(m_nextEntry ? m_nextEntry : m_firstEntry, 0) || !ReadIndexEntry(position, height))
            return false;
        // Stored before the SEEK to the layer moves the file away from the index.
        m_nextEntry = f.TELL();
        // Heights are in 1/unit millimetre: scaled to internal units when the unit differs.
        const double factor = m_zUnit ? double(header.resolution) / double(m_zUnit) : 1.0;
        // With a resolution of 10000 and a unit of 1000 the factor is 10, and a height of 50
        // becomes 500.
        if (position >= uint64_t(m_size) || !f.SEEK(int64_t(position), 0) || !ToInternal(double(height), factor, summary.height))
            return false;
        hasHeight = true;
        // Without hatches the height is all that is taken; the file is left at the start of the
        // layer record.
        if (!withHatches) {
            sink.Finish(true);
            return true;
        }
    }
    uint64_t type = 0, length = 0;
    int64_t layerEnd = 0;
    if (!ReadRecordHead(f, type, length) || type != kLayer || !PayloadEnd(f, length, m_size, layerEnd)) {
        sink.Finish(hasHeight);
        return false;
    }
    bool ok = true;
    while (ok && f.TELL() < layerEnd) {
        int64_t end = 0;
        if (!ReadRecordHead(f, type, length) || !PayloadEnd(f, length, layerEnd, end)) {
            ok = false;
            break;
        }
        if (type == kPolylineBlock || type == kHatchBlock)
            ok = ReadBlock(type == kHatchBlock, end, sink);
        ok = ok && f.SEEK(end, 0);
    }
    // Runs for a damaged layer as well, so the blocks read before the damage are completed before
    // false is returned.
    sink.Finish(hasHeight);
    return ok;
}

// ---------------------------------------------------------------- writing

bool M2DSliceIO_zuv::WriteHeader(const void*)
{
    // Coordinates are millimetres and heights in 1/resolution millimetre.
    if (header.divisor != 1 || header.resolution <= 0)
        return false;
    std::string content;
    AppendRecord(content, kIdentification, std::string_view("SLM-Layerfile\0", 14));
    std::string version;
    AppendPacked(version, 1);
    AppendPacked(version, 0);
    AppendRecord(content, kVersion, version);
    std::string unit;
    AppendPacked(unit, uint64_t(header.resolution));
    AppendRecord(content, kZUnit, unit);
    // Eight bytes are held for a position that is known only once the layers are written;
    // CloseFinish overwrites them.
    AppendPacked(content, kIndexPosition);
    AppendPacked(content, 8);
    const size_t placeholder = content.size();
    content.append(8, char(0xFF));
    std::string record;
    AppendPacked(record, kHeader);
    AppendPackedWide(record, content.size(), 7);
    // Taken while record holds only the type and length of the header, so the sum is the field's
    // offset from the start of the file.
    m_indexField = int64_t(record.size() + placeholder);
    record += content;
    m_written.clear();
    return PutText(GetFile(), record);
}

bool M2DSliceIO_zuv::WriteLayer(const std::vector<bool>& contoursFirst, int32_t z, const std::vector<M2DSlice*>& slices)
{
    // Heights go into the index as unsigned numbers, so one below zero cannot be stored.
    if (z < 0)
        return false;
    const double s = GetFileScale();
    std::string body, coordinates, block;
    auto polyline = [&](const std::vector<int32_t>& xy) {
        coordinates.clear();
        AppendScaledFloats(coordinates, xy.data(), xy.size(), s);
        block.clear();
        AppendRecord(block, kPolyline, coordinates);
        AppendRecord(body, kPolylineBlock, block);
    };
    std::vector<int32_t> xy;
    auto contours = [&](const M2DSliceContourLayer& layer, size_t) {
        for (const M2DSliceContour* c = layer.head; c; c = c->next)
            if (WrittenContourPoints(*c, xy, true))
                polyline(xy);
        return true;
    };
    auto blocks = [&](const M2DSliceVectorLayer& layer, size_t) {
        for (const M2DSliceVectorBlock* b = layer.head; b; b = b->next) {
            if (b->empty())
                continue;
            // Split into its chains, one polyline block each; ReadBlock gives them back as Border,
            // whatever type they had.
            if (!IsHatchType(b->GetVectorType().type)) {
                ForEachChain(*b, [&](size_t first, size_t n) {
                    ChainPoints(*b, first, n, xy);
                    polyline(xy);
                });
                continue;
            }
            xy.clear();
            for (const M2DSliceVector& v : *b)
                xy.insert(xy.end(), {v.x1, v.y1, v.x2, v.y2});
            coordinates.clear();
            AppendScaledFloats(coordinates, xy.data(), xy.size(), s);
            block.clear();
            AppendRecord(block, kHatches, coordinates);
            AppendRecord(body, kHatchBlock, block);
        }
        return true;
    };
    ForEachSlicePart(contoursFirst, slices, contours, blocks);
    MFile& f = GetFile();
    // The position must be noted before the write moves the file on; it is where Read will look
    // for the kLayer head.
    m_written.emplace_back(uint64_t(f.TELL()), uint64_t(z));
    std::string record;
    AppendRecord(record, kLayer, body);
    return PutText(f, record);
}

bool M2DSliceIO_zuv::WriteEnd(int)
{
    std::string entries, entry, value;
    for (const auto& [position, height] : m_written) {
        entry.clear();
        value.clear();
        AppendPacked(value, position);
        AppendRecord(entry, kLayerPosition, value);
        value.clear();
        AppendPacked(value, height);
        AppendRecord(entry, kLayerHeight, value);
        AppendRecord(entries, kIndexEntry, entry);
    }
    MFile& f = GetFile();
    // CloseFinish writes this position into the header, so it has to be the start of the kIndex
    // record, not of its entries.
    m_indexAt = f.TELL();
    std::string record;
    AppendRecord(record, kIndex, entries);
    return PutText(f, record);
}

bool M2DSliceIO_zuv::CloseFinish()
{
    if (!IsWritten())
        return true;
    if (m_indexField < 0 || m_indexAt < 0)
        return false;
    MFile& f = GetFile();
    if (!f.OPEN_UPDATE(GetFileName()))
        return false;
    std::string field;
    // Must fit the eight reserved bytes, for anything longer would run into the record that
    // follows the header.
    AppendPackedWide(field, uint64_t(m_indexAt), 7);
    bool ok = f.SEEK(m_indexField, 0) && PutText(f, field);
    ok = ok && f.GET_RESULT() == 0;
    f.CLOSE();
    return ok;
}
