#pragma once
// Outlines from drawing exchange (DXF) text files, for the label tool. CDXFReader walks the
// file's groups (a code line and a value line each) section by section and hands every
// entity of BLOCKS, ENTITIES and OBJECTS to a hook; CDXFPolylineReader collects polylines,
// light-weight polylines, splines and block hatch boundaries as closed rings of points in
// millimetres, y turned upside down (the label's outlines grow downward like a GDI path).
// Everything else is skipped. A reader is made for one file and read once.
//
// The files come from outside: every line, count and number is checked, so that a damaged,
// truncated or hostile file ends in an error with the line it stopped at, never in a crash,
// a hang or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "kernel/mesh/containers/M3dBorder.h"

using MDxfContour = M3dBorderContour<double, void*, M3dBorderPoint<double, void*>>;
using MDxfContours = M3dBorder<double, void*, MDxfContour>;

class MFile;

class CDXFReader {
public:
    enum Result : int32_t {
        kRead = 0,         // read up to the "EOF" group
        kBadFile = -1,     // syntax error, unexpected group, out-of-range value or early end
        kCannotOpen = -2,  // the file cannot be opened for reading
    };

    CDXFReader();
    virtual ~CDXFReader();
    CDXFReader(const CDXFReader&) = delete;
    CDXFReader& operator=(const CDXFReader&) = delete;

    int32_t Read(const wchar_t* path);
    // The same over bytes in memory (fuzzing, tests).
    int32_t ReadBytes(const void* data, size_t size);

    // After a failure: why, and the 1-based line the reader had reached (0 when none).
    const std::wstring& ErrorText() const { return m_error; }
    int64_t ErrorLine() const { return m_errorLine; }

    // Largest magnitude a coordinate may have (millimetres); beyond it the file is refused.
    static constexpr double kMaxCoordinate = 1.0e9;

protected:
    struct Group {
        int32_t code = 0;
        std::string value;
    };

    // Each hook gets the entity's 0 group (its type in the value), reads the entity and
    // returns with the next entity's 0 group in `group`. Answers the count of its last
    // group read (0 when that group's value line ended the file) or -1.
    virtual int32_t ReadBlockEntity(Group& group) { return SkipEntity(group); }
    virtual int32_t ReadOtherEntity(Group& group) { return SkipEntity(group); }
    virtual int32_t ReadEntity(Group& group) { return SkipEntity(group); }
    virtual int32_t ReadObjectEntity(Group& group) { return SkipEntity(group); }

    // Groups read (comments included, 1 or more), 0 when the value line ended the file
    // (the group is still delivered), -1 for a bad or missing code line.
    int32_t ReadGroup(Group& group);
    int32_t SkipEntity(Group& group);
    // Reads groups up to the next code-0 group, handing each other group to `each`
    // (false there fails the read).
    template <class Each>
    int32_t ReadEntityGroups(Group& group, Each each);

    // Records the first failure and answers -1.
    int32_t Fail(const wchar_t* why);
    // A coordinate value: the leading number (0 when there is none), rounded to single
    // precision; false (and the read failed) when out of range.
    bool Coordinate(const std::string& value, double& out);
    // A count or flag value: the leading integer within [lo, hi]; false (failed) otherwise.
    bool Integer(const std::string& value, int64_t lo, int64_t hi, int64_t& out);

private:
    int32_t Run();
    int32_t ReadGroupCode(int32_t& code);
    int32_t ReadGroupValue(std::string& value);
    int32_t SkipSection();
    int32_t ReadSection(int32_t (CDXFReader::*hook)(Group&));
    // Next byte, or -1 at the end of the file.
    int NextByte();
    bool Refill();
    void EndLine(int terminator);

    MFile* m_file = nullptr;
    const unsigned char* m_at = nullptr;
    const unsigned char* m_end = nullptr;
    unsigned char* m_chunk = nullptr;
    int64_t m_line = 1;
    std::wstring m_error;
    int64_t m_errorLine = 0;
};

class CDXFPolylineReader : public CDXFReader {
public:
    struct InsertPoint {
        double x = 0, y = 0, z = 0;
    };

    // Bounds against what a file may make us hold.
    static constexpr uint32_t kMaxContours = 1u << 20;
    static constexpr uint64_t kMaxPoints = 1ull << 26;

    double minX = 2147483647.0, minY = 2147483647.0;
    double maxX = -2147483647.0, maxY = -2147483647.0;
    // The outlines read, in file order; each a closed ring of points (x, -y).
    MDxfContours contours;

protected:
    int32_t ReadBlockEntity(Group& group) override;
    int32_t ReadEntity(Group& group) override;

private:
    bool NewContour();
    void AddPoint(double x, double y);
    int32_t ReadVertex(Group& group);
    // SPLINE and LWPOLYLINE: every two coordinate groups make a point.
    int32_t ReadPointPairs(Group& group);
    int32_t ReadInsert(Group& group, bool record);
    int32_t ReadBlock(Group& group);
    int32_t ReadHatch(Group& group);

    MDxfContour* m_current = nullptr;
    uint64_t m_points = 0;
    std::map<std::wstring, InsertPoint> m_blockInserts;
    std::wstring m_currentBlock;
};
