/*
 * Turns a file of nested, tagged records into slices with contours and hatch vectors, in passes
 * over one open file. The first collects the scan parameters, the layer height unit and the
 * position of the index; the next reads the index and converts its heights; the last jumps to each
 * indexed layer and adds its geometry to the target stack. The order is fixed, since each pass
 * uses what an earlier one left in the Import object. A record that holds others is entered just
 * by reading on, while one that holds values is left by seeking to its end.
 */
#include "slicing/formats/ZUVFileReader.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/files/MFile.h"
#include "common/MInternalUnits.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "slicing/formats/SliceFileCodecs.h"

using namespace slicefile;

// Maps the scan number that a layer names before its geometry. A number without a case of its own
// becomes General, so it never fails the import.
int32_t ZUVFileReader::VectorTypeOf(uint64_t scanNumber)
{
    switch (scanNumber) {
    case 1: return M2DSliceVectorTypeInfo::Border;
    case 2: return M2DSliceVectorTypeInfo::BorderDown;
    case 3: return M2DSliceVectorTypeInfo::BorderUp;
    case 7: return M2DSliceVectorTypeInfo::HatchingDown;
    case 8: return M2DSliceVectorTypeInfo::Hatching;
    case 11: return M2DSliceVectorTypeInfo::HatchingUp;
    default: return M2DSliceVectorTypeInfo::General;
    }
}

namespace {

// One layer of the index. Position and height come as separate records in either order, so the two
// flags tell a missing value from a real 0.
struct IndexEntry {
    int64_t position = 0;
    int32_t height = 0;
    bool hasPosition = false;
    bool hasHeight = false;
};

class Import {
public:
    // The file must already be open, because its size is taken once here and all later length
    // checks rely on it.
    Import(MFile& f, M2DSliceStack& target, ZUVFileReader::PartsTable& parts)
        : m_file(f), m_target(target), m_parts(parts), m_size(f.SIZE()), m_units(StdBase::MInternalUnits::Get())
    {
    }

    bool Run()
    {
        // The && chain stops at the first pass that fails.
        return Identification() && FirstPass() && IndexPass() && LayerPass();
    }

private:
    bool Head(uint64_t& type, uint64_t& length) { return ReadRecordHead(m_file, type, length); }

    // The rest of a record whose payload started at `start`; its value may have run over a
    // length that is too small.
    bool SkipRest(int64_t start, uint64_t length)
    {
        // The subtraction comes before any addition, so a huge length cannot overflow `end`. With
        // a start of 100 and a length of 8 the file moves to 108, unless the value already ran to
        // 108 or beyond.
        const int64_t at = m_file.TELL();
        if (length > uint64_t(m_size - start))
            return false;
        const int64_t end = start + int64_t(length);
        return at >= end || m_file.SEEK(end, 0);
    }

    bool Identification()
    {
        uint64_t type = 0, length = 0;
        // The first record is a container, so the next head read is already the one inside it. The
        // 14 bytes are 13 characters and a closing zero.
        if (!Head(type, length) || type != 1 || !Head(type, length) || type != 2 || length != 14)
            return false;
        char id[14];
        return m_file.READ(id, 14) == 14 && std::memcmp(id, "ZUV-Layerfile\0", 14) == 0;
    }

    bool FirstPass()
    {
        // The set and the scan that later records belong to; null until a record opens one, and
        // values that arrive before that fail the import.
        ZUVFileReader::ZUVInput* set = nullptr;
        ZUVProcessParameters* scan = nullptr;
        uint64_t type = 0, length = 0;
        while (Head(type, length)) {
            const int64_t start = m_file.TELL();
            uint64_t value = 0;
            float number = 0;
            switch (type) {
            case 5:
            case 13:
                continue; // entered: the contents are the next records
            case 3: {
                uint64_t minor = 0;
                // Both numbers must be readable, but only the first is checked; it has to be 1.
                if (!ReadPacked(m_file, value) || !ReadPacked(m_file, minor) || value != 1)
                    return false;
                break;
            }
            case 4:
                if (!ReadPacked(m_file, m_indexPosition))
                    return false;
                break;
            case 6:
                // A set number may occur only once, as a second one would mix its scans into the
                // first.
                if (!ReadPacked(m_file, value) || m_parts.count(value))
                    return false;
                set = &m_parts[value];
                // A new set starts without a scan, so a value cannot land in the previous set's
                // last one.
                scan = nullptr;
                break;
            case 14:
                if (!set || !ReadPacked(m_file, value) || set->parameters.count(value))
                    return false;
                // Map elements keep their address when others are added, so `set` and `scan` stay
                // valid as the tables grow.
                scan = &set->parameters[value];
                break;
            case 15:
            case 16:
            case 17:
                if (!scan || !Get(m_file, number))
                    return false;
                (type == 15 ? scan->ScanSpeed : type == 16 ? scan->LaserPower : scan->LaserFocusOffset) = number;
                break;
            case 25:
            case 26:
                if (!scan || !ReadPacked(m_file, value))
                    return false;
                (type == 25 ? scan->PointDistance : scan->Exposure) = double(value);
                break;
            case 27:
                if (!ReadPacked(m_file, m_zUnit))
                    return false;
                break;
            default:
                // Passed over; a length beyond the file ends the pass.
                if (length > uint64_t(m_size - start))
                    return true;
                break;
            }
            // A record that runs past the end of the file ends the pass without failing it; what
            // was collected so far is used.
            if (!SkipRest(start, length))
                return true;
        }
        return true;
    }

    bool IndexPass()
    {
        // A position of 0 means that no index was given. It is still sought, but the record there
        // is the file's first, of type 1, which ends the loop below and leaves no layers, so the
        // import succeeds empty.
        if (m_indexPosition >= uint64_t(m_size) || !m_file.SEEK(int64_t(m_indexPosition), 0))
            return m_indexPosition == 0;
        uint64_t type = 0, length = 0;
        while (Head(type, length)) {
            uint64_t value = 0;
            if (type == 8) {
                continue;
            } else if (type == 9) {
                // Opens an entry that the position and height records after it fill in.
                m_index.emplace_back();
                continue;
            } else if (type == 23 || type == 24) {
                const int64_t start = m_file.TELL();
                // A value outside an entry has nothing to belong to and fails the import.
                if (m_index.empty() || !ReadPacked(m_file, value))
                    return false;
                IndexEntry& e = m_index.back();
                if (type == 23) {
                    if (value >= uint64_t(m_size))
                        return false;
                    e.position = int64_t(value);
                    e.hasPosition = true;
                } else {
                    // Heights need a unit; they are internal units per millimetre times h
                    // over the unit, and must fit into 32 bits.
                    if (m_zUnit == 0)
                        return false;
                    // The product of two 64-bit values may need 128 bits. With 1000 units per
                    // millimetre, a height of 250 and a unit of 100 this is 1000 * 250 / 100 =
                    // 2500; a remainder is cut off.
                    const unsigned __int128 h = (unsigned __int128)uint64_t(m_units) * value / m_zUnit;
                    if (h > INT32_MAX)
                        return false;
                    e.height = int32_t(h);
                    e.hasHeight = true;
                }
                if (!SkipRest(start, length))
                    break;
            } else {
                break;
            }
        }
        return true;
    }

    // Index entries of equal height share one slice, so their geometry adds up there.
    M2DSlice& SliceAt(int32_t height)
    {
        if (M2DSliceStackSlice* s = m_target.FindSlice(height))
            return *s;
        return *m_target.GetOrCreateSlice(M2DSliceZRange(height, 0, 2, 1));
    }

    // Reads one geometry record as 4-byte floats and leaves the file at the record's end. `per` is
    // the size of one item in bytes, 8 for a point and 16 for a hatch line.
    bool Coordinates(uint64_t length, uint64_t per, std::vector<int32_t>& out)
    {
        const int64_t start = m_file.TELL();
        if (length > uint64_t(m_size - start))
            return false;
        // Keeps whole items only: 20 bytes at 8 per point are 2 points, so 4 floats are read, and
        // the seek at the end passes over the other 4 bytes.
        const size_t count = size_t(length / per) * (per / 4);
        m_floats.resize(count);
        out.resize(count);
        if (count && m_file.READ(m_floats.data(), unsigned(count)) != count)
            return false;
        // Scaled in single precision, as the file's values are, then rounded.
        const float units = float(m_units);
        for (float& v : m_floats)
            v *= units;
        // The factor is 1.0 because the values are already scaled; a false result fails the
        // record.
        if (!ToInternalArray(m_floats.data(), count, 1.0, out.data()))
            return false;
        return m_file.SEEK(start + int64_t(length), 0);
    }

    bool LayerPass()
    {
        // Reused for each geometry record, so its storage is not allocated anew every time.
        std::vector<int32_t> c;
        for (const IndexEntry& entry : m_index) {
            // An entry without both values fails the import, though slices from earlier entries
            // stay in the target.
            if (!entry.hasPosition || !entry.hasHeight || !m_file.SEEK(entry.position, 0))
                return false;
            // Reset for each entry: a scan chosen in one layer does not carry over to the next.
            ZUVFileReader::ZUVInput* set = nullptr;
            uint64_t scanNumber = 0;
            bool scan = false;
            int layers = 0;
            uint64_t type = 0, length = 0;
            while (Head(type, length)) {
                const int64_t start = m_file.TELL();
                // A second record of type 10 is the start of another layer, which has its own
                // index entry, so reading stops there. The count goes up for that type only,
                // because && is evaluated from the left.
                if (type == 10 && ++layers > 1)
                    break;
                if (type == 10 || type == 11 || type == 12 || type == 28)
                    continue;
                if (type == 29) {
                    if (length > uint64_t(m_size - start) || !m_file.SEEK(start + int64_t(length), 0))
                        return false;
                    continue;
                }
                if (type == 18) {
                    uint64_t setNumber = 0, scanNo = 0;
                    if (!ReadPacked(m_file, setNumber) || !ReadPacked(m_file, scanNo))
                        return false;
                    const auto found = m_parts.find(setNumber);
                    // The set and scan must both have been found by the first pass; the lookup
                    // does not create them.
                    if (found == m_parts.end() || !found->second.parameters.count(scanNo))
                        return false;
                    set = &found->second;
                    scanNumber = scanNo;
                    scan = true;
                    if (!SkipRest(start, length))
                        return false;
                    continue;
                }
                // Any other type ends this layer and moves on to the next entry.
                if (type != 19 && type != 20)
                    break;
                // Geometry needs a scan parameter in force for its vector type.
                if (!scan || !set)
                    return false;
                M2DSliceVectorTypeInfo vt;
                vt.type = ZUVFileReader::VectorTypeOf(scanNumber);
                M2DSlice& slice = SliceAt(entry.height);
                if (type == 19) {
                    if (!Coordinates(length, 8, c))
                        return false;
                    M2DSliceContoursAccess contours = slice.EditContours();
                    M2DSliceContour* contour = contours->AddContour();
                    contour->SetVectorType(vt);
                    const size_t n = c.size() / 2;
                    // A closed polyline repeats its first point at the end; the contour does not.
                    contour->closed = n >= 2 && c[0] == c[2 * n - 2] && c[1] == c[2 * n - 1];
                    const size_t kept = contour->closed ? n - 1 : n;
                    for (size_t k = 0; k < kept; ++k)
                        contour->AddPoint(c[2 * k], c[2 * k + 1]);
                } else {
                    if (!Coordinates(length, 16, c))
                        return false;
                    M2DSliceVectorsAccess vectors = slice.EditVectors();
                    M2DSliceVectorBlock* block = vectors->AddBlock();
                    block->SetVectorType(vt);
                    // Coordinates returned a multiple of four values here, so each step takes one
                    // whole line, start point and then end point.
                    for (size_t k = 0; k + 3 < c.size(); k += 4)
                        block->push_back({c[k], c[k + 1], c[k + 2], c[k + 3]});
                }
            }
        }
        return true;
    }

    MFile& m_file;
    M2DSliceStack& m_target;
    ZUVFileReader::PartsTable& m_parts;
    int64_t m_size;
    double m_units;
    uint64_t m_indexPosition = 0;
    uint64_t m_zUnit = 0;
    std::vector<IndexEntry> m_index;
    std::vector<float> m_floats;
};

} // namespace

bool ZUVFileReader::Read(const MFileName& name)
{
    if (!m_target)
        return false;
    // Done before the file is opened, so the target ends up empty even when the open fails.
    m_target->Clear();
    if (!parts)
        parts = std::make_shared<PartsTable>();
    MFile file(MFile::DEFAULT_BUFFER_SIZE);
    if (!file.OPEN_READ(name))
        return false;
    // Holds references to the file, the stack and the table, all of which outlive it here.
    Import import(file, *m_target, *parts);
    const bool ok = import.Run();
    file.CLOSE();
    return ok;
}
