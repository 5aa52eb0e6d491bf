/*
 * Reads the outlines of a DXF drawing into contours. CDXFReader splits the text into groups, a
 * code line followed by a value line, walks the sections and hands each entity to a hook;
 * CDXFPolylineReader's hooks turn entities into contours and points. The reading methods share one
 * convention: negative is failure, 0 means the file ended with the group just read, positive means
 * more may follow. Each entity reader leaves the next code-0 group in `group` for its caller.
 * Blocks and their inserts are remembered while reading, because hatches are shifted by them.
 */
#include "kernel/formats/export/CDXFPolylineReader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "common/files/MFile.h"
#include "common/files/MFileName.h"

namespace {

constexpr unsigned kFileBuffer = 262144;
constexpr unsigned kChunk = 65536;
// The format caps text values far below this; a longer line is not a drawing.
constexpr size_t kMaxValueLength = 65536;
// Group codes of the format stop at four digits.
constexpr int32_t kMaxGroupCode = 9999;

// Section and file keywords compare without letter case (ASCII letters only: a value is
// bytes of an unknown code page).
bool IsKeyword(const std::string& value, const char* keyword)
{
    // Only the value is folded to capitals, so `keyword` itself must be given in capitals.
    const size_t n = std::strlen(keyword);
    if (value.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = value[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != keyword[i])
            return false;
    }
    return true;
}

std::wstring Widen(const std::string& bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    // Going through unsigned char keeps high bytes positive: 0xE9 becomes 0x00E9 and is not
    // sign-extended. The names serve as keys for matching blocks, so no code page is needed.
    for (unsigned char c : bytes)
        out.push_back(wchar_t(c));
    return out;
}

// Skips the blanks before a number and a '+' sign, which from_chars does not take.
const char* NumberStart(const std::string& value, const char* end)
{
    const char* p = value.data();
    while (p != end && (*p == ' ' || *p == '\t'))
        ++p;
    // In "+-5" the plus stays, so from_chars finds no number; skipping it would read -5.
    if (p != end && *p == '+' && (p + 1 == end || p[1] != '-'))
        ++p;
    return p;
}

} // namespace

CDXFReader::CDXFReader() = default;

CDXFReader::~CDXFReader()
{
    delete[] m_chunk;
}

int32_t CDXFReader::Fail(const wchar_t* why)
{
    // Only the first failure is kept, so an outer method that fails as a consequence cannot
    // replace the message and line of the real cause.
    if (m_error.empty()) {
        m_error = why;
        m_errorLine = m_line;
    }
    return kBadFile;
}

int32_t CDXFReader::Read(const wchar_t* path)
{
    m_error.clear();
    m_errorLine = 0;
    if (!path || !*path) {
        m_error = L"No file name given";
        return kCannotOpen;
    }
    MFile file(kFileBuffer);
    if (!file.OPEN_READ(MFileName(path)) || !file.IS_OPEN_READ()) {
        m_error = L"The file cannot be opened for reading";
        return kCannotOpen;
    }
    // The buffer is kept for later calls and freed in the destructor.
    if (!m_chunk)
        m_chunk = new (std::nothrow) unsigned char[kChunk];
    if (!m_chunk) {
        file.CLOSE();
        m_error = L"Not enough memory to read the file";
        return kCannotOpen;
    }
    m_file = &file;
    // Equal pointers mean an empty buffer, so the first NextByte fills it from the file.
    m_at = m_end = m_chunk;
    int32_t result = kBadFile;
    // Catching here lets the code below still close the file and clear m_file.
    try {
        result = Run();
    } catch (const std::bad_alloc&) {
        result = Fail(L"Not enough memory for the drawing's outlines");
    }
    // m_file points to a local object and must not outlive this call.
    m_file = nullptr;
    file.CLOSE();
    return result;
}

// Parses the caller's memory in place, so it has to stay valid during the call. With m_file null,
// Refill fails and the end of the data counts as the end of the file.
int32_t CDXFReader::ReadBytes(const void* data, size_t size)
{
    m_error.clear();
    m_errorLine = 0;
    m_file = nullptr;
    m_at = static_cast<const unsigned char*>(data);
    m_end = m_at ? m_at + size : m_at;
    try {
        return Run();
    } catch (const std::bad_alloc&) {
        return Fail(L"Not enough memory for the drawing's outlines");
    }
}

bool CDXFReader::Refill()
{
    if (!m_file)
        return false;
    const unsigned got = m_file->READ(m_chunk, kChunk);
    m_at = m_chunk;
    m_end = m_chunk + got;
    return got != 0;
}

int CDXFReader::NextByte()
{
    if (m_at == m_end && !Refill())
        return -1;
    // The bytes are unsigned, so 0xFF is returned as 255 and cannot be mistaken for the -1 that
    // marks the end.
    return *m_at++;
}

// A line feed ends a line; a carriage return does too, and what follows it up to the next
// line feed (or the end of the file) is dropped.
void CDXFReader::EndLine(int terminator)
{
    ++m_line;
    if (terminator != '\r')
        return;
    for (int c = NextByte(); c >= 0 && c != '\n'; c = NextByte()) {
    }
}

// 1 a code, 0 end of file, -1 syntax error.
int32_t CDXFReader::ReadGroupCode(int32_t& code)
{
    code = 0;
    bool digits = false, trailing = false;
    for (;;) {
        const int c = NextByte();
        // A code line needs its line end; digits cut off by the end of the file do not count as a
        // code.
        if (c < 0)
            return 0;
        if (c == '\n' || c == '\r') {
            EndLine(c);
            return 1;
        }
        if (c == ' ') {
            // Blanks may surround the digits but not divide them: " 10 " is 10, while "1 0" is
            // refused.
            trailing = digits;
            continue;
        }
        if (c < '0' || c > '9' || trailing)
            return Fail(L"A group code line holds something other than digits");
        digits = true;
        code = code * 10 + (c - '0');
        // Testing after every digit keeps the number small: it can reach at most 9999 * 10 + 9
        // before it is refused, so it cannot overflow.
        if (code > kMaxGroupCode)
            return Fail(L"A group code is out of range");
    }
}

// 1 a line, 0 the end of the file was reached (what was read stays in `value`), -1 a line
// too long to be a value.
int32_t CDXFReader::ReadGroupValue(std::string& value)
{
    value.clear();
    bool started = false;
    for (;;) {
        const int c = NextByte();
        if (c < 0)
            return 0;
        if (c == '\n' || c == '\r') {
            EndLine(c);
            return 1;
        }
        // Only leading blanks are dropped. Trailing ones stay in the value, so "ENDSEC " does not
        // match the keyword.
        if (!started && (c == ' ' || c == '\t'))
            continue;
        started = true;
        if (value.size() >= kMaxValueLength)
            return Fail(L"A value line is too long");
        value.push_back(char(c));
    }
}

// Returns how many groups were consumed, counting the 999 comments it skips: two comments and a
// real group give 3. A result of 0 still leaves a usable group whose value line had no line end,
// so callers look at the group before treating 0 as an error.
int32_t CDXFReader::ReadGroup(Group& group)
{
    int32_t count = 0;
    for (;;) {
        const int32_t code = ReadGroupCode(group.code);
        if (code < 0)
            return kBadFile;
        if (code == 0)
            return Fail(L"The file ends where a group code is expected");
        ++count;
        const int32_t value = ReadGroupValue(group.value);
        if (value < 0)
            return kBadFile;
        if (value == 0)
            return 0;
        if (group.code != 999)
            return count;
    }
}

int32_t CDXFReader::Run()
{
    Group group;
    for (;;) {
        int32_t r = ReadGroup(group);
        if (r < 0)
            return kBadFile;
        // Tested before r == 0, so a file whose final EOF has no line end is still complete.
        if (IsKeyword(group.value, "EOF"))
            return kRead;
        if (r == 0)
            return Fail(L"The file ends before its EOF group");
        if (group.code != 0 || !IsKeyword(group.value, "SECTION"))
            return Fail(L"A section was expected");
        r = ReadGroup(group);
        if (r < 0)
            return kBadFile;
        if (r == 0 || group.code != 2)
            return Fail(L"A section without its name");
        // Only these three sections are read entity by entity; any other is skipped up to its
        // ENDSEC.
        if (IsKeyword(group.value, "BLOCKS"))
            r = ReadSection(&CDXFReader::ReadBlockEntity);
        else if (IsKeyword(group.value, "ENTITIES"))
            r = ReadSection(&CDXFReader::ReadEntity);
        else if (IsKeyword(group.value, "OBJECTS"))
            r = ReadSection(&CDXFReader::ReadObjectEntity);
        else
            r = SkipSection();
        if (r < 0)
            return kBadFile;
    }
}

int32_t CDXFReader::SkipSection()
{
    Group group;
    for (;;) {
        const int32_t r = ReadGroup(group);
        if (r < 0)
            return kBadFile;
        if (group.code == 0 && IsKeyword(group.value, "ENDSEC"))
            return r;
        if (r == 0)
            return Fail(L"The file ends inside a section");
    }
}

// The hook gets the group that names the entity and must read past that entity, leaving the
// following code-0 group in `group` and returning its read result. A hook that returned without
// reading would be called with the same group forever.
int32_t CDXFReader::ReadSection(int32_t (CDXFReader::*hook)(Group&))
{
    Group group;
    int32_t r = ReadGroup(group);
    while (r >= 0) {
        if (group.code != 0 || IsKeyword(group.value, "ENDSEC"))
            return r;
        if (r == 0)
            return Fail(L"The file ends inside a section");
        r = (this->*hook)(group);
    }
    return kBadFile;
}

// Passes the groups of one entity to `each` and stops at the next code 0, which belongs to the
// caller. When `each` returns false it must have called Fail already, because no message is added
// here.
template <class Each>
int32_t CDXFReader::ReadEntityGroups(Group& group, Each each)
{
    for (;;) {
        const int32_t r = ReadGroup(group);
        if (r < 0)
            return kBadFile;
        if (group.code == 0)
            return r;
        if (r == 0)
            return Fail(L"The file ends inside an entity");
        if (!each(group))
            return kBadFile;
    }
}

int32_t CDXFReader::SkipEntity(Group& group)
{
    return ReadEntityGroups(group, [](const Group&) { return true; });
}

bool CDXFReader::Coordinate(const std::string& value, double& out)
{
    const char* end = value.data() + value.size();
    const char* p = NumberStart(value, end);
    double v = 0;
    // Text after the number is ignored, so "12.5abc" gives 12.5.
    const auto [stop, ec] = std::from_chars(p, end, v, std::chars_format::general);
    if (ec == std::errc::invalid_argument) {
        out = 0; // no number at all counts as 0
        return true;
    }
    (void)stop;
    // from_chars also accepts "inf" and "nan", which the isfinite test turns away.
    if (ec != std::errc() || !std::isfinite(v) || std::fabs(v) > kMaxCoordinate) {
        Fail(L"A coordinate is out of range");
        return false;
    }
    // Values are rounded to float precision on purpose of storage as double: 0.1 becomes about
    // 0.10000000149.
    out = double(float(v));
    return true;
}

// Reads the leading whole number, so "3.7" gives 3. Text without a number gives 0 and skips the
// range test; both ranges used by ReadHatch include 0.
bool CDXFReader::Integer(const std::string& value, int64_t lo, int64_t hi, int64_t& out)
{
    const char* end = value.data() + value.size();
    const char* p = NumberStart(value, end);
    int64_t v = 0;
    const auto [stop, ec] = std::from_chars(p, end, v);
    (void)stop;
    if (ec == std::errc::invalid_argument)
        v = 0;
    else if (ec != std::errc() || v < lo || v > hi) {
        Fail(L"A count or flag is out of range");
        return false;
    }
    out = v;
    return true;
}

// ---- the outline collector --------------------------------------------------------------

bool CDXFPolylineReader::NewContour()
{
    // The cap stops a drawing from growing the contour list without limit; m_current then still
    // points to the previous contour.
    if (contours.contourCount >= kMaxContours) {
        Fail(L"The drawing has too many outlines");
        return false;
    }
    m_current = contours.AddContour();
    return true;
}

// Needs a current contour, and callers test kMaxPoints first. The bounds are taken from the
// coordinates as stored, with y already negated.
void CDXFPolylineReader::AddPoint(double x, double y)
{
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    m_current->AddPoint(nullptr, x, y);
    ++m_points;
}

int32_t CDXFPolylineReader::ReadEntity(Group& group)
{
    // `type` refers to group.value, which the next read overwrites, so every comparison must come
    // before the entity is read.
    const std::string& type = group.value;
    if (type == "POLYLINE") {
        // The header only opens the contour; the points follow as separate VERTEX entities.
        if (!NewContour())
            return kBadFile;
        return SkipEntity(group); // the header's point is no vertex
    }
    if (type == "VERTEX")
        return ReadVertex(group);
    if (type == "INSERT")
        return ReadInsert(group, false);
    if (type == "SPLINE" || type == "LWPOLYLINE") {
        if (!NewContour())
            return kBadFile;
        return ReadPointPairs(group);
    }
    return SkipEntity(group);
}

int32_t CDXFPolylineReader::ReadBlockEntity(Group& group)
{
    const std::string& type = group.value;
    if (type == "BLOCK")
        return ReadBlock(group);
    if (type == "INSERT")
        return ReadInsert(group, true);
    if (type == "HATCH")
        return ReadHatch(group);
    return SkipEntity(group);
}

int32_t CDXFPolylineReader::ReadVertex(Group& group)
{
    double x = 0, y = 0;
    const int32_t r = ReadEntityGroups(group, [&](const Group& g) {
        if (g.code == 10)
            return Coordinate(g.value, x);
        if (g.code == 20 && Coordinate(g.value, y)) {
            // The y axis is flipped here, as it is for point pairs and hatches, so all outlines
            // share one orientation.
            y = -y;
            return true;
        }
        // A code 20 gets here only when its coordinate was refused, and the false ends the read;
        // other codes are ignored.
        return g.code != 20;
    });
    if (r < 0)
        return kBadFile;
    // A vertex that comes before any contour was opened is read and dropped.
    if (m_current) {
        if (m_points >= kMaxPoints)
            return Fail(L"The drawing has too many points");
        AddPoint(x, y);
    }
    return r;
}

int32_t CDXFPolylineReader::ReadPointPairs(Group& group)
{
    double x = 0, y = 0;
    int pair = 0;
    return ReadEntityGroups(group, [&](const Group& g) {
        if (g.code != 10 && g.code != 20)
            return true;
        double v = 0;
        if (!Coordinate(g.value, v))
            return false;
        if (g.code == 10)
            x = v;
        else
            y = -v;
        // A point is complete after two coordinates. Groups 10=1, 20=2, 10=3, 20=4 give (1, -2)
        // and (3, -4).
        if (++pair < 2)
            return true;
        pair = 0;
        if (m_points >= kMaxPoints) {
            Fail(L"The drawing has too many points");
            return false;
        }
        AddPoint(x, y);
        return true;
    });
}

int32_t CDXFPolylineReader::ReadInsert(Group& group, bool record)
{
    std::wstring name;
    InsertPoint at;
    const int32_t r = ReadEntityGroups(group, [&](const Group& g) {
        switch (g.code) {
        case 2:
            name = Widen(g.value);
            return true;
        case 10:
            return Coordinate(g.value, at.x);
        case 20:
            return Coordinate(g.value, at.y);
        case 30:
            return Coordinate(g.value, at.z);
        default:
            return true; // the rotation (50) and the rest are not used
        }
    });
    if (r < 0)
        return kBadFile;
    // The map is capped as well; once it is full, further names are dropped without an error.
    if (record && m_blockInserts.size() < kMaxContours)
        m_blockInserts.emplace(name, at); // the first INSERT of a name wins
    return r;
}

int32_t CDXFPolylineReader::ReadBlock(Group& group)
{
    return ReadEntityGroups(group, [&](const Group& g) {
        // The later of codes 2 and 3 decides the name under which ReadHatch looks for an insertion
        // point.
        if (g.code == 2 || g.code == 3)
            m_currentBlock = Widen(g.value);
        return true;
    });
}

// A hatch of the BLOCKS section, moved by the insertion point of the block named last. Its
// first coordinate pair is the elevation point; the n pairs after a 98 group (seed points)
// are not boundary points either.
int32_t CDXFPolylineReader::ReadHatch(Group& group)
{
    InsertPoint offset;
    // Only inserts already met in the BLOCKS section can be found; without a match the default
    // offset stays.
    if (const auto at = m_blockInserts.find(m_currentBlock); at != m_blockInserts.end())
        offset = at->second;
    int32_t r = ReadGroup(group);
    if (r < 0)
        return kBadFile;
    if (!NewContour())
        return kBadFile;
    double x = 0, y = 0;
    int pair = 0;
    int64_t coordinates = 0;
    int64_t pathType = 0;
    for (;;) {
        if (group.code == 0)
            return r;
        if (r == 0)
            return Fail(L"The file ends inside an entity");
        switch (group.code) {
        case 10:
        case 20: {
            double v = 0;
            if (!Coordinate(group.value, v))
                return kBadFile;
            // The offset is added before the flip: an offset of 10 and a y of 5 give -15.
            if (group.code == 10)
                x = offset.x + v;
            else
                y = -(offset.y + v);
            ++coordinates;
            if (++pair == 2) {
                pair = 0;
                // The elevation pair brings the count to 2 and is dropped; the next pair reaches 4
                // and becomes a point.
                if (coordinates > 2) {
                    if (m_points >= kMaxPoints)
                        return Fail(L"The drawing has too many points");
                    AddPoint(x, y);
                }
            }
            break;
        }
        case 92:
            if (!Integer(group.value, INT32_MIN, INT32_MAX, pathType))
                return kBadFile;
            break;
        case 96:
            // A 96 group starts a further contour only when the last 92 value was exactly 1.
            if (pathType == 1 && !NewContour())
                return kBadFile;
            break;
        case 98: {
            int64_t seeds = 0;
            if (!Integer(group.value, 0, kMaxPoints, seeds))
                return kBadFile;
            // A negative count keeps the seed points out: two seeds give -4, and their pairs raise
            // it to -2 and 0, neither above 2.
            coordinates = -2 * seeds;
            break;
        }
        default:
            break; // 72 and the rest are not used
        }
        r = ReadGroup(group);
        if (r < 0)
            return kBadFile;
    }
}
