/*
 * Reads a binary slice file in layouts from version 1 up to LATEST_VERSION, mostly as a chain of
 * tags that have to match in order. ReadClsHeader finds the version, which decides in MatchTag and
 * in the layer code what is expected. ReadClsLayer then reads one layer per call; from version 5
 * on it first loads the footer's layer table, which says in which file, main or side, and at which
 * offset a layer lies. Nested readers for borders, islands and data blocks fill the slice, and
 * ReadClsFile drives the whole sequence and copies the layers to the stack. Counts are checked
 * against the bytes left before memory is reserved, and m_spent against m_allowance limits the
 * total reading that a table can cause.
 */
#include "slicing/formats/ClsFileReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/win/CodePage.h"
#include "slicing/formats/SliceFileCodecs.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "slicing/operations/M2DSliceKernel.h"

namespace {

using VT = M2DSliceVectorTypeInfo;
using namespace M2DSliceUtilities;

// These values index kTags, so both lists must keep the same order; TAG_COUNT gives the array its
// size.
enum Tag {
    TagCls, TagHeader, TagParsets, TagParset, TagLayers, TagLayer, TagBorder, TagContour, TagIncOffsets,
    TagQuadrant, TagSkin, TagCore, TagIslands, TagIsland, TagDataBlocks, TagDataBlock, TagSupport, TagFooter,
    TagFileExtensionTable, TagFileInfo, TagLayerTable, TAG_COUNT
};

// Start tag from version 5 on, start tag before it, end tag from version 5 on (older files
// have no end tags).
struct TagText {
    // An empty text means that the layout has no such tag; MatchTag then succeeds without reading.
    std::string_view start5, startOld, end5;
};
constexpr TagText kTags[TAG_COUNT] = {
    {"CLS", "", "EO_CLS"},
    {"HEADER", "", "EO_HEADER"},
    {"PARSETS", "", "EO_PARSETS"},
    {"PARSET", "", "EO_PARSET"},
    {"LAYERS", "", "EO_LAYERS"},
    {"LAYER", "NEW_LAYER", "EO_LAYER"},
    {"BORDER", "NEW_BORDER", "EO_BORDER"},
    {"CONTOUR", "", "EO_CONTOUR"},
    {"INC_OFFSETS", "INC_OFFSETS", "EO_INC_OFFSETS"},
    {"", "NEW_QUADRANT", ""},
    {"NEW_SKIN", "NEW_SKIN", "EO_SKIN"},
    {"NEW_CORE", "NEW_CORE", "EO_CORE"},
    {"ISLANDS", "", "EO_ISLANDS"},
    {"ISLAND", "NEW_ISLAND", "EO_ISLAND"},
    {"DATA_BLOCKS", "", "EO_DATA_BLOCKS"},
    {"DATA_BLOCK", "", "EO_DATA_BLOCK"},
    {"SUPPORT", "SUPPORT", "EO_SUPPORT"},
    {"FOOTER", "", "EO_FOOTER"},
    {"FILE_EXTENSION_TABLE", "", "EO_FILE_EXTENSION_TABLE"},
    {"FILE_INFO", "", "EO_FILE_INFO"},
    {"LAYER_TABLE", "", "EO_LAYER_TABLE"},
};

constexpr unsigned kTextBlock = 256;
// Both the limit for entries and keys and the size of the field list in ReadParameterSets, so the
// three cannot drift apart.
constexpr int32_t kMaxParameterEntries = 11;

bool GetInt(MFile& file, int32_t& value)
{
    return file.READ(&value, 1) == 1;
}

bool GetBigEndian(MFile& file, int32_t& value)
{
    unsigned char b[4];
    if (file.READ(b, 4) != 4)
        return false;
    // Each byte is widened to unsigned before the shift, since shifting a high byte into the sign
    // of an int would overflow. The bytes 00 00 01 2C give 300.
    value = int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]));
    return true;
}

// Vector type indices are 16 bits: a larger file value would wrap into another type.
bool FitsIndex(int64_t value) { return value >= -1 && value <= INT16_MAX; }

// The model index, region, kind and process value of a contour or data block as its type;
// false when a value has no index of its own (a damaged file).
bool TypeFromAttributes(int32_t model, int32_t region, int32_t kind, int32_t process, VT& t)
{
    // The process value is checked after the division because only the quotient is stored: 9 gives
    // index 2. Division truncates toward zero, so -4 gives -1 while -3 gives 0.
    if (!FitsIndex(model) || !FitsIndex(process / 4))
        return false;
    t = VT();
    t.indices[VT::IndexModel] = int16_t(model);
    // Region 1 is stored as index 1 and region 2 as index 0; other regions leave the index as VT's
    // constructor set it.
    if (region == 1)
        t.indices[VT::IndexCore2D] = 1;
    else if (region == 2)
        t.indices[VT::IndexCore2D] = 0;
    switch (kind) {
    case 1: t.type = VT::Border; break;
    case 2: t.type = VT::BorderAdditional; break;
    case 3: t.type = VT::BorderAdditionalOutside; break;
    // Support is a flag beside the type, so the type itself keeps its default. Unlisted kinds are
    // not an error, and kind 8, which ReadDataBlock treats as points, also passes through with the
    // default type.
    case 4: t.flags |= VT::IsSupport; break;
    case 5: t.type = VT::Hatching; break;
    case 6: t.type = VT::HatchingDown; break;
    case 7: t.type = VT::HatchingUp; break;
    default: break;
    }
    t.indices[VT::IndexProcessParameters] = int16_t(process / 4);
    return true;
}

void TypeAll(M2DSliceContourLayer& layer, const VT& type)
{
    for (M2DSliceContour* c = layer.head; c; c = c->next)
        c->SetVectorType(type);
}

void MoveAll(M2DSliceContourLayer& from, M2DSliceContourLayer& to)
{
    // Unlinking the head before appending it keeps the contours in order without copying them, and
    // leaves the source empty, which is why one scratch layer can serve several ReadBorder calls.
    while (M2DSliceContour* c = from.head) {
        from.UnlinkContour(c);
        to.AppendContour(c);
    }
}

} // namespace

MCLSliceFileReader::MCLSliceFileReader(MFile& mainFile, M2DSliceStack* stack) : m_main(mainFile), m_stack(stack) {}

MCLSliceFileReader::~MCLSliceFileReader() { DropSideFile(); }

// Compares the next bytes with the tag text of the current version. A mismatch leaves the position
// behind the bytes read, so a caller that wants to go on has to seek back itself.
bool MCLSliceFileReader::MatchTag(MFile& file, int index, bool end)
{
    const TagText& t = kTags[index];
    const std::string_view text = end ? (m_version >= 5 ? t.end5 : std::string_view()) : m_version >= 5 ? t.start5 : t.startOld;
    if (text.empty())
        return true;
    // The longest text in kTags, EO_FILE_EXTENSION_TABLE, has 23 characters; a longer tag than 32
    // would need a larger buffer.
    char buffer[32];
    return file.READ(buffer, unsigned(text.size())) == text.size() && std::string_view(buffer, text.size()) == text;
}

int64_t MCLSliceFileReader::Left(MFile& file) const
{
    // Uses the sizes recorded at opening, so m_mainSize or m_sideSize must be set before the first
    // count of that file is read.
    const int64_t size = &file == &m_main ? m_mainSize : m_sideSize, at = file.TELL();
    return size > at ? size - at : 0;
}

bool MCLSliceFileReader::ReadCount(MFile& file, int64_t minimumBytesEach, int32_t& count)
{
    // With 8 bytes each, a count of 1000 is refused when only 7999 bytes are left. The product is
    // 64-bit and cannot overflow, and a damaged count cannot cause a huge allocation.
    return GetInt(file, count) && count >= 0 && int64_t(count) * minimumBytesEach <= Left(file);
}

bool MCLSliceFileReader::ReadClsHeader()
{
    const int64_t start = m_main.TELL();
    m_mainSize = m_main.SIZE();
    // A provisional value, because MatchTag picks its text by version before the version is known.
    // It also stands when the header text names no version.
    m_version = LATEST_VERSION;
    if (MatchTag(m_main, TagCls, false)) {
        if (!MatchTag(m_main, TagHeader, false))
            return false;
    } else if (!m_main.SEEK(start, 0)) {
        return false;
    }
    char text[kTextBlock];
    if (m_main.READ(text, kTextBlock) != kTextBlock)
        return false;
    constexpr std::string_view prefix = "DIVAZOZ Odire Slice File version";
    std::string_view rest(text, kTextBlock);
    if (rest.substr(0, prefix.size()) == prefix) {
        rest.remove_prefix(prefix.size());
        while (!rest.empty() && (rest.front() == ' ' || (rest.front() >= '\t' && rest.front() <= '\r')))
            rest.remove_prefix(1);
        // At most four characters, a sign among them, as the header's own "%04d" reads.
        std::string_view digits = rest.substr(0, 4);
        // The sign uses up one of the four characters, so "-123" is read whole while "-1234" stops
        // at -123.
        bool negative = false;
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
            negative = digits.front() == '-';
            digits.remove_prefix(1);
        }
        int32_t v = 0;
        size_t n = 0;
        // Without any digit n stays 0 and the provisional version remains; "0003" gives 3.
        while (n < digits.size() && digits[n] >= '0' && digits[n] <= '9')
            v = v * 10 + (digits[n++] - '0');
        if (n > 0)
            m_version = negative ? -v : v;
    }
    // Version 0 and negative numbers name no layout this reader knows either.
    if (m_version < 1 || m_version > LATEST_VERSION)
        return false;
    // From version 4 on a second text block follows; it is read only to get past it.
    if (m_version >= 4 && m_main.READ(text, kTextBlock) != kTextBlock)
        return false;
    if (m_version < 5)
        return true;
    int32_t high = 0, low = 0;
    if (!GetInt(m_main, high) || !GetInt(m_main, low) || !MatchTag(m_main, TagHeader, true))
        return false;
    // The low half goes through uint32_t so that its top bit is not sign-extended over the high
    // half. A high of 1 and a low of 0 give 4294967296.
    m_footerOffset = int64_t(uint64_t(uint32_t(high)) << 32 | uint32_t(low));
    ReadParameterSets();
    return true;
}

bool MCLSliceFileReader::ReadParameterSets()
{
    // Emptied at the start and filled only after the last end tag matched, so a damaged section
    // leaves no sets instead of some.
    m_parameterSets.clear();
    int32_t sets = 0;
    // A set is at least its tag, two numbers and its end tag.
    if (!MatchTag(m_main, TagParsets, false) || !ReadCount(m_main, 6 + 8 + 9, sets))
        return false;
    std::vector<MCLBuildParameters> read;
    for (int32_t s = 0; s < sets; ++s) {
        int32_t unused = 0, entries = 0;
        if (!MatchTag(m_main, TagParset, false) || !GetInt(m_main, unused) || !GetInt(m_main, entries) ||
            entries < 0 || entries > kMaxParameterEntries)
            return false;
        MCLBuildParameters p;
        // The position in this list is the key used in the file, so the order is part of the
        // format: key 0 sets LaserPower, key 10 LaserSaturationTime.
        int32_t* const fields[kMaxParameterEntries] = {
            &p.LaserPower,    &p.LaserSpeed,     &p.LaserExposureTime, &p.LaserOnDelay,
            &p.LaserOffDelay, &p.LaserJumpDelay, &p.LaserMarkDelay,    &p.LaserPolygonDelay,
            &p.LaserJumpDelayMin, &p.LaserJumpDelayMax, &p.LaserSaturationTime};
        for (int32_t e = 0; e < entries; ++e) {
            int32_t key = 0, value = 0;
            // The value is stored high byte first, unlike the key in front of it. The key is
            // checked here because it indexes the list directly. Fields without an entry keep
            // their defaults.
            if (!GetInt(m_main, key) || !GetBigEndian(m_main, value) || key < 0 || key >= kMaxParameterEntries)
                return false;
            *fields[key] = value;
        }
        if (!MatchTag(m_main, TagParset, true))
            return false;
        read.push_back(p);
    }
    if (!MatchTag(m_main, TagParsets, true))
        return false;
    m_parameterSets = std::move(read);
    return true;
}

// Called twice for a version 5 file: through m_footerOffset before the first layer, to obtain the
// layer table, and again by ReadClsEnd. Both tables are therefore cleared before they are filled.
bool MCLSliceFileReader::ReadFooter()
{
    MFile& f = m_main;
    int32_t count = 0;
    // The smallest entry is 29 bytes: a 9-character start tag, two numbers and a 12-character end
    // tag, with an empty name between them.
    if (!MatchTag(f, TagFooter, false) || !MatchTag(f, TagFileExtensionTable, false) || !ReadCount(f, 9 + 8 + 12, count))
        return false;
    m_extensions.clear();
    for (int32_t k = 0; k < count; ++k) {
        int32_t index = 0, length = 0;
        if (!MatchTag(f, TagFileInfo, false) || !GetInt(f, index) || !ReadCount(f, 1, length))
            return false;
        std::string name(size_t(length), '\0');
        if (length && f.READ(name.data(), unsigned(length)) != unsigned(length))
            return false;
        if (!MatchTag(f, TagFileInfo, true))
            return false;
        m_extensions.emplace(index, std::move(name)); // the first name of an index stays
    }
    // A layer entry is three numbers without tags, hence exactly 12 bytes.
    if (!MatchTag(f, TagFileExtensionTable, true) || !MatchTag(f, TagLayerTable, false) || !ReadCount(f, 12, count))
        return false;
    m_layerTable.clear();
    m_layerTable.reserve(size_t(count));
    for (int32_t k = 0; k < count; ++k) {
        int32_t index = 0, high = 0, low = 0;
        if (!GetInt(f, index) || !GetInt(f, high) || !GetInt(f, low))
            return false;
        m_layerTable.push_back({index, int64_t(uint64_t(uint32_t(high)) << 32 | uint32_t(low))});
    }
    return MatchTag(f, TagLayerTable, true) && MatchTag(f, TagFooter, true);
}

std::wstring MCLSliceFileReader::SideFilePath(const std::string& stored) const
{
    // The table holds paths of the machine that wrote it: only their last component counts.
    const size_t cut = stored.find_last_of("/\\:");
    // A stored "D:\jobs\part.cls" is looked for as "part.cls"; the colon in the set also handles
    // "D:part.cls".
    return slicefile::SideFilePath(m_main.GET_FILENAME() ? m_main.GET_FILENAME() : L"",
                                   cut == std::string::npos ? stored : stored.substr(cut + 1), false);
}

// Does nothing without an open side file. m_currentFileIndex is left alone, so a caller that reads
// on has to reset it.
void MCLSliceFileReader::DropSideFile()
{
    if (m_side)
        m_side->CLOSE();
    m_side.reset();
}

void MCLSliceFileReader::SelectEntry(size_t index)
{
    m_nextEntry = index;
    // Forces the seek in SelectLayerFile even when the entry lies in the file already open, where
    // layers are otherwise read on from the current position.
    m_seekNext = true;
    m_spent = 0; // a layer asked for is read whatever the layers before it cost
}

bool MCLSliceFileReader::SelectLayerFile()
{
    // The end of the table is the regular end for ReadClsFile, which tells it from a failure by
    // comparing m_nextEntry with the table size.
    if (m_nextEntry >= m_layerTable.size())
        return false;
    const MCLLayerTableEntry& entry = m_layerTable[m_nextEntry];
    if (entry.fileIndex == m_currentFileIndex && !m_seekNext)
        return true; // layers of one file follow each other
    if (entry.fileIndex != m_currentFileIndex) {
        DropSideFile();
        // Set back to the main file, index -1, as soon as the side file is gone, so that a return
        // further down does not leave the index of a closed file.
        m_currentFileIndex = -1;
        if (entry.fileIndex != -1) {
            const auto name = m_extensions.find(entry.fileIndex);
            if (name == m_extensions.end())
                return false;
            const std::wstring path = SideFilePath(name->second);
            auto side = std::make_unique<MFile>(SIDE_FILE_BUFFER_SIZE);
            if (path.empty() || !side->OPEN_READ(MFileName(path.c_str())))
                return false;
            m_sideSize = side->SIZE();
            m_side = std::move(side);
            // The insertion succeeds only on the first opening of an index, so a file raises the
            // allowance once: a side file of 1000 bytes adds 2000, however often it is reopened.
            if (m_sized.insert(entry.fileIndex).second)
                m_allowance += 2 * m_sideSize;
        }
    }
    if (!Current().SEEK(entry.offset, 0))
        return false;
    // Every switch fills a buffer again: a table that switches between files on each
    // layer is stopped once it has cost more than reading each file twice.
    m_spent += std::min<int64_t>(SIDE_FILE_BUFFER_SIZE, Left(Current()));
    if (m_spent > m_allowance)
        return false;
    // Recorded only after the seek and the cost check, so a failed selection is not mistaken for a
    // finished one by the shortcut at the top.
    m_currentFileIndex = entry.fileIndex;
    m_seekNext = false;
    return true;
}

bool MCLSliceFileReader::ReadContour(MFile& f, M2DSliceContour& contour)
{
    // Only the newer layout carries attributes per contour; in older ones the caller assigns a
    // type to the whole list with TypeAll.
    if (m_version >= 5) {
        int32_t model = 0, region = 0, kind = 0, process = 0;
        VT type;
        if (!MatchTag(f, TagContour, false) || !GetInt(f, model) || !GetInt(f, region) || !GetInt(f, kind) ||
            !GetInt(f, process) || !TypeFromAttributes(model, region, kind, process, type))
            return false;
        contour.SetVectorType(type);
    }
    if (m_version >= 4) {
        // The file's "outer" byte says whether the ring closes; 0 is an open polyline.
        uint8_t closed = 0;
        if (f.READ(&closed, 1) != 1)
            return false;
        contour.closed = closed == 1 ? 1 : 0;
    }
    int32_t count = 0;
    if (!ReadCount(f, 8, count))
        return false;
    // m_xy is shared scratch, kept as a member so that its memory is reused from contour to
    // contour; its content is valid only until the next read.
    std::vector<int32_t>& xy = m_xy;
    xy.resize(size_t(count) * 2);
    if (count && f.READ(xy.data(), unsigned(xy.size())) != xy.size())
        return false;
    for (size_t k = 0; k < xy.size(); k += 2)
        contour.AddPoint(xy[k], xy[k + 1]);
    return MatchTag(f, TagContour, true);
}

// Appends the contours to the layer and leaves those read so far in it when a later one fails.
// With fromArea false the outer flag is untouched, and the caller has to run OrientContours.
bool MCLSliceFileReader::ReadBorder(MFile& f, M2DSliceContourLayer& layer, bool fromArea)
{
    int32_t count = 0;
    // A contour is at least its point count.
    if (!MatchTag(f, TagBorder, false) || !ReadCount(f, 4, count))
        return false;
    for (int32_t k = 0; k < count; ++k) {
        M2DSliceContour* c = layer.AddContour();
        if (!c)
            throw std::bad_alloc();
        // A broken contour shows as the end tag that does not follow.
        if (!ReadContour(f, *c))
            return false;
        // Right-handed (material) by its own direction: a clockwise ring, or an empty one.
        if (fromArea)
            c->outer = c->GetArea() >= 0 ? 1 : 0;
    }
    return MatchTag(f, TagBorder, true);
}

bool MCLSliceFileReader::ReadIsland(MFile& f, M2DSliceContourLayer& layer)
{
    int32_t unused[4];
    // Island contours stay right-handed until they are oriented.
    return MatchTag(f, TagIsland, false) && f.READ(unused, 4) == 4 && ReadBorder(f, layer, false) &&
           MatchTag(f, TagIsland, true);
}

bool MCLSliceFileReader::ReadIslands(MFile& f, int32_t count, M2DSliceContourLayer& layer)
{
    for (int32_t k = 0; k < count; ++k)
        if (!ReadIsland(f, layer))
            return false;
    return true;
}

// Kind 8 holds a single list of points; the other kinds hold chains of points that are stored as
// separate segments.
bool MCLSliceFileReader::ReadDataBlock(MFile& f, M2DSlice& slice)
{
    int32_t model = 0, region = 0, kind = 0, process = 0, count = 0;
    VT type;
    if (!MatchTag(f, TagDataBlock, false) || !GetInt(f, model) || !GetInt(f, region) || !GetInt(f, kind) ||
        !GetInt(f, process) || !TypeFromAttributes(model, region, kind, process, type))
        return false;
    std::vector<int32_t>& xy = m_xy;
    if (kind == 8) {
        if (!ReadCount(f, 8, count))
            return false;
        xy.resize(size_t(count) * 2);
        if (count && f.READ(xy.data(), unsigned(xy.size())) != xy.size())
            return false;
        M2DSlicePointsAccess points = slice.EditPoints();
        M2DSlicePointBlock* block = points->AddBlock();
        block->SetVectorType(type);
        for (size_t k = 0; k < xy.size(); k += 2)
            block->push_back({xy[k], xy[k + 1]});
    } else {
        // A chain is at least its own point count, 4 bytes.
        if (!ReadCount(f, 4, count))
            return false;
        M2DSliceVectorsAccess vectors = slice.EditVectors();
        M2DSliceVectorBlock* block = vectors->AddBlock();
        block->SetVectorType(type);
        for (int32_t p = 0; p < count; ++p) {
            int32_t m = 0;
            if (!ReadCount(f, 8, m))
                return false;
            xy.resize(size_t(m) * 2);
            if (m && f.READ(xy.data(), unsigned(xy.size())) != xy.size())
                return false;
            // A chain of 3 points gives 2 segments, each starting where the previous one ended.
            // Starting at the second point makes chains of 0 or 1 points yield nothing.
            for (size_t k = 2; k + 1 < xy.size(); k += 2)
                block->push_back({xy[k - 2], xy[k - 1], xy[k], xy[k + 1]});
        }
    }
    return MatchTag(f, TagDataBlock, true);
}

// Reads one layer into the slice, which is cleared only after the tag and height were read; a
// later failure leaves it partly filled. The order of the sections below is the order in the file,
// and the version decides which of them exist.
bool MCLSliceFileReader::ReadClsLayer(M2DSlice& slice, LayerMode mode)
{
    if (m_firstLayer) {
        if (m_version >= 5) {
            int32_t count = 0;
            if (!MatchTag(m_main, TagLayers, false) || !GetInt(m_main, count))
                return false;
            // The footer lies behind the layers, so the position is saved and restored to let
            // sequential reading continue here.
            const int64_t back = m_main.TELL();
            if (!m_main.SEEK(m_footerOffset, 0) || !ReadFooter() || !m_main.SEEK(back, 0))
                return false;
        }
        m_firstLayer = false;
        m_nextEntry = 0;
        // The starting budget is twice the main file; SelectLayerFile adds to it for side files.
        m_allowance = 2 * m_mainSize;
    }
    if (m_version >= 5) {
        if (mode == LayerMode::SelectFile) {
            if (!SelectLayerFile())
                return false;
        } else {
            // In the other mode layers come from the main file at its current position, so a side
            // file left from an earlier call has to go.
            DropSideFile();
            m_currentFileIndex = -1;
        }
    }
    MFile& f = Current();
    // Older files have no layer count: only a file used up where a layer would start ends
    // them, anything else there is a layer cut short.
    m_ended = m_version < 5 && Left(f) == 0;
    if (m_ended)
        return false;
    const int64_t layerStart = f.TELL();
    int32_t z = 0;
    if (!MatchTag(f, TagLayer, false) || !GetInt(f, z))
        return false;
    slice.Clear();
    M2DSliceZRange range = slice.GetZRange();
    // The height is set first because UpdateLayerZRange works on the range that holds it.
    range.height = z;
    range.UpdateLayerZRange();
    slice.SetZRange(range);

    int32_t columns = 0, rows = 0;
    if (m_version < 5 && (!GetInt(f, columns) || !GetInt(f, rows) || columns < 0 || rows < 0))
        return false;
    {
        M2DSliceContoursAccess contours = slice.EditContours();
        if (!ReadBorder(f, *contours))
            return false;
        if (m_version < 5) {
            VT border;
            border.type = VT::Border;
            TypeAll(*contours, border);
        }
    }
    M2DSliceContoursAccess additional = slice.EditAdditionalContours();
    // Scratch for the sections below; MoveAll empties it each time, so every section starts with
    // no contours.
    M2DSliceContourLayer border;
    if (m_version >= 2) {
        if (!ReadBorder(f, border))
            return false;
        TypeAll(border, M2DSliceVectorTypeInfoBeamCompensatedBorder());
        MoveAll(border, *additional);
    }
    if (m_version >= 3) {
        if (!MatchTag(f, TagIncOffsets, false))
            return false;
        // Two lists follow each other, inside offsets first. Each numbers its entries from 0, and
        // the check on count - 1 keeps i within the 16-bit index.
        for (bool inside : {true, false}) {
            int32_t count = 0;
            if (!ReadCount(f, 4, count) || !FitsIndex(int64_t(count) - 1))
                return false;
            for (int32_t i = 0; i < count; ++i) {
                if (!ReadBorder(f, border))
                    return false;
                if (inside)
                    TypeAll(border, M2DSliceVectorTypeInfoIncrementalOffsetInside(int16_t(i)));
                else
                    TypeAll(border, M2DSliceVectorTypeInfoIncrementalOffsetOutside(int16_t(i)));
                MoveAll(border, *additional);
            }
        }
        if (!MatchTag(f, TagIncOffsets, true))
            return false;
    }
    if (m_version < 5) {
        // A quadrant is at least its tag and four numbers.
        if (columns && rows > Left(f) / (12 + 16) / columns)
            return false;
        // The check above divides instead of multiplying, so large column and row counts cannot
        // overflow it. An empty grid gives 0 quadrants, and -1 passes FitsIndex.
        const int64_t quadrants = int64_t(columns) * rows;
        if (!FitsIndex(quadrants - 1))
            return false;
        for (int64_t q = 0; q < quadrants; ++q) {
            int32_t unused[4];
            if (!MatchTag(f, TagQuadrant, false) || f.READ(unused, 4) != 4)
                return false;
            M2DSliceContourLayer skin, core;
            // Version 1 stores skin and core as plain borders, whose outer flags come from their
            // area. Later versions store islands, which ReadIsland leaves unoriented, hence the
            // OrientContours calls.
            if (m_version == 1) {
                if (!ReadBorder(f, skin) || !ReadBorder(f, core))
                    return false;
            } else {
                int32_t count = 0;
                if (!MatchTag(f, TagSkin, false) || !ReadCount(f, 10, count) || !ReadIslands(f, count, skin) ||
                    !MatchTag(f, TagCore, false) || !ReadCount(f, 10, count) || !ReadIslands(f, count, core))
                    return false;
                skin.OrientContours();
                core.OrientContours();
            }
            TypeAll(skin, M2DSliceVectorTypeInfoQuadrantSkin(int16_t(q)));
            TypeAll(core, M2DSliceVectorTypeInfoQuadrantCore(int16_t(q)));
            MoveAll(skin, *additional);
            MoveAll(core, *additional);
        }
        // Only version 4 has this section among the older layouts; like the other old sections it
        // has no end tag.
        if (m_version == 4) {
            if (!MatchTag(f, TagSupport, false) || !ReadBorder(f, border))
                return false;
            TypeAll(border, M2DSliceVectorTypeInfoSupport());
            MoveAll(border, *additional);
        }
    } else {
        int32_t count = 0;
        if (!MatchTag(f, TagSupport, false) || !ReadBorder(f, border) || !MatchTag(f, TagSupport, true))
            return false;
        TypeAll(border, M2DSliceVectorTypeInfoSupport());
        MoveAll(border, *additional);
        if (!MatchTag(f, TagIslands, false) || !ReadCount(f, 6 + 16, count) || !ReadIslands(f, count, border) ||
            !MatchTag(f, TagIslands, true))
            return false;
        // Run once over the contours of all islands of the layer, before they are mixed with the
        // other additional contours, whose flags are already set.
        border.OrientContours();
        MoveAll(border, *additional);
        if (!MatchTag(f, TagDataBlocks, false) || !ReadCount(f, 10 + 16, count))
            return false;
        for (int32_t b = 0; b < count; ++b)
            if (!ReadDataBlock(f, slice))
                return false;
        if (!MatchTag(f, TagDataBlocks, true) || !MatchTag(f, TagLayer, true))
            return false;
        // The bytes of the layer itself count too, so a table that names the same large layer
        // again and again is stopped as well.
        m_spent += f.TELL() - layerStart;
        if (m_spent > m_allowance)
            return false;
    }
    // Advanced only after a complete layer, so after a failure it still points at the layer that
    // could not be read.
    ++m_nextEntry;
    return true;
}

// Expects the main file directly behind its layers. Versions before 5 have no closing section, so
// there is nothing to check.
bool MCLSliceFileReader::ReadClsEnd()
{
    if (m_version < 5)
        return true;
    return MatchTag(m_main, TagLayers, true) && ReadFooter() && MatchTag(m_main, TagCls, true);
}

bool MCLSliceFileReader::ReadClsFile()
{
    if (!ReadClsHeader())
        return false;
    M2DSlice slice;
    while (ReadClsLayer(slice, LayerMode::SelectFile)) {
        // Without a stack the loop still reads each layer, which checks the file without storing
        // anything.
        if (!m_stack)
            continue;
        // One slice object is reused for all layers, so each has to be copied into the stack
        // before the next call clears it.
        M2DSliceStackSlice* layer = m_stack->GetOrCreateSlice(M2DSliceZRange(slice.GetHeight(), 0, 2, 1));
        if (!layer)
            return false;
        M2DSlice::Assign(*layer, slice, true);
    }
    DropSideFile();
    // A layer the table names but that could not be read is a layer lost: no success.
    if (m_version >= 5 ? m_nextEntry < m_layerTable.size() : !m_ended)
        return false;
    return ReadClsEnd();
}
