/*
 * Builds complete layer files as byte strings for the tests. Packed and Rec encode single values
 * and records, the small helpers nest them into parameter sets, polylines and hatches, and File
 * joins header, layers and index. File writes the index position last, because it is known only
 * once the layers are laid out.
 */
#pragma once
// Layer files made by hand from the format's record description: packed integers, records
// of packed type, packed length and payload, floats little-endian.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zuvtest {

// Picks the fewest following bytes that leave at most five bits for the first one: 10000 >> 8 is
// 39, too large, and 10000 >> 16 is 0, so two bytes follow. Values must stay below 2^61; higher
// bits are masked off.
inline std::string Packed(uint64_t v)
{
    int follow = 0;
    while (follow < 7 && (v >> (8 * follow)) > 0x1F)
        ++follow;
    std::string out(1, char((follow << 5) | int((v >> (8 * follow)) & 0x1F)));
    for (int i = follow - 1; i >= 0; --i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
    return out;
}

// The payload may itself be a run of records, which is how nesting arises.
inline std::string Rec(uint64_t type, const std::string& payload)
{
    return Packed(type) + Packed(payload.size()) + payload;
}

inline std::string Floats(const std::vector<float>& values)
{
    // The bytes are copied in the order of the host, which is little-endian on a little-endian
    // machine.
    std::string out;
    for (float f : values) {
        char b[4];
        std::memcpy(b, &f, 4);
        out.append(b, 4);
    }
    return out;
}

struct Layer {
    uint64_t height;
    std::string records; // the content of the layer record
};

// Header (identification, version, unit, index position, extra header records), layers
// and the index.
inline std::string File(const std::vector<Layer>& layers, const std::string& id = std::string("ZUV-Layerfile\0", 14),
                        const std::string& extraHeader = "", int64_t unit = 10000, uint64_t major = 1)
{
    std::string content = Rec(2, id) + Rec(3, Packed(major) + Packed(0));
    // A negative unit leaves the record out, which differs from writing a unit of 0.
    if (unit >= 0)
        content += Rec(27, Packed(uint64_t(unit)));
    content += extraHeader;
    // The index position as an eight-byte packed value, patched below.
    const size_t field = content.size() + 2;
    // The reserved field has a fixed size, so filling it in later moves nothing. The shortest form
    // could change the header's length and with it the positions already noted.
    content += std::string("\x04\x08", 2) + std::string(8, '\0');
    std::string header = Packed(1) + Packed(content.size());
    std::string file = header + content;
    std::vector<uint64_t> positions;
    for (const Layer& l : layers) {
        positions.push_back(file.size());
        file += Rec(10, l.records);
    }
    const uint64_t index = file.size();
    std::string entries;
    // Each index entry pairs the file position of a layer record's first byte with the layer's
    // height.
    for (size_t i = 0; i < layers.size(); ++i)
        entries += Rec(9, Rec(23, Packed(positions[i])) + Rec(24, Packed(layers[i].height)));
    file += Rec(8, entries);
    const size_t at = header.size() + field;
    // 0xE0 stands for seven following bytes. The five bits beside it and those bytes hold the
    // position, highest byte first.
    file[at] = char(0xE0 | ((index >> 56) & 0x1F));
    for (int i = 0; i < 7; ++i)
        file[at + 1 + i] = char((index >> (8 * (6 - i))) & 0xFF);
    return file;
}

// Only number and speed vary; the fixed values 200, 0, 40 and 80 are what tests compare with.
inline std::string ScanParameter(uint64_t number, float speed = 100)
{
    return Rec(13, Rec(14, Packed(number)) + Rec(15, Floats({speed})) + Rec(16, Floats({200})) + Rec(17, Floats({0})) +
                       Rec(25, Packed(40)) + Rec(26, Packed(80)));
}

inline std::string ParameterSet(uint64_t number, const std::string& scanParameters, const std::string& name = "set")
{
    return Rec(5, Rec(6, Packed(number)) + Rec(7, name) + Rec(22, Packed(number + 100)) + scanParameters);
}

// A reference, if given, comes before the coordinates in the block.
inline std::string Polyline(const std::vector<float>& xy, const std::string& reference = "")
{
    return Rec(11, reference + Rec(19, Floats(xy)));
}

inline std::string Hatches(const std::vector<float>& xy, const std::string& reference = "")
{
    return Rec(12, reference + Rec(20, Floats(xy)));
}

inline std::string Reference(uint64_t set, uint64_t scan) { return Rec(18, Packed(set) + Packed(scan)); }

} // namespace zuvtest
