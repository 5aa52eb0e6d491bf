#pragma once
// STL files as the application writes and reads them: the ASCII keyword grammar, the
// binary layout with its header attributes and 16-bit facet colour words.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include "kernel/mesh/core/MStlHeaderAttributes.h"

class MFile;
class MFileName;
class MStlBase;
struct MStlTriangle;
class IncrementalProgress;


// Bits 0-4 red, 5-9 green, 10-14 blue, bit 15: no colour of its own.
inline uint16_t PackStlFacetColor(uint32_t c)
{
    return uint16_t(((c >> 3) & 0x1F) | ((c >> 6) & 0x3E0) | ((c >> 9) & 0x7C00) | ((c & 0x80000000u) ? 0x8000 : 0));
}
inline uint32_t UnpackStlFacetColor(uint16_t w)
{
    return uint32_t(w & 0x1F) << 3 | uint32_t((w >> 5) & 0x1F) << 11 | uint32_t((w >> 10) & 0x1F) << 19 |
           ((w & 0x8000) ? 0x80000000u : 0);
}

// File value (millimetres) to internal units: the product rounded to float, then to the
// nearest integer, halves away from zero. False for non-finite or out-of-range values.
inline bool StlFileToInternal(double product, int32_t& out)
{
    const float f = float(product);
    // Without branches on the sign, which is as often one as the other. A -0 rounds to 0
    // either way; NaN fails both comparisons and infinities are out of range.
    const double r = double(f) + std::copysign(0.5, double(f));
    const bool ok = r < 2147483648.0 && r > -2147483649.0;
    if (ok)
        out = int32_t(r);
    return ok;
}


// True when "facet normal" or "outer loop" (any case) is in the first 300 bytes, unless
// the file's size is exactly that of a binary file with the count stored at byte 80.
bool IsAsciiStlFile(MFile& file);

// Whitespace-separated tokens of an STL text, read through a buffer.
class StlTextTokenizer {
public:
    explicit StlTextTokenizer(MFile& file);
    // The next token (at most 256 characters; longer runs give several tokens); false at
    // the end.
    bool Next(std::string& token);
    // Reads tokens until one equals the keyword (any case).
    bool SkipTo(const char* keyword);
    // Reads three numbers; an unreadable one keeps its previous value. False at the end.
    bool ReadNumbers(float out[3]);
    void Rewind();
    int64_t GetPosition() const { return m_consumed; }

private:
    bool Fill();
    MFile& m_file;
    std::unique_ptr<char[]> m_buffer;
    size_t m_size = 0, m_pos = 0;
    int64_t m_consumed = 0;
    bool m_eof = false;
    std::string m_token;
};

// One text facet; false (nothing written) for a triangle with coincident corners.
bool WriteAsciiStlFacet(const MStlTriangle* t, MFile& file);
// The same facet appended to `out` (C-locale "%f" and "%.8f" digits); false and nothing
// appended for coincident corners.
bool AppendAsciiStlFacet(const MStlTriangle* t, std::string& out);

class MStlBinaryWriter {
public:
    // On an open file, not owned (state 1): the STL starts at the file's position and the
    // file is never closed by the writer.
    MStlBinaryWriter(MFile* file, bool writeColours);
    // Without a file (state 0): Open needs the name.
    explicit MStlBinaryWriter(bool writeColours);
    MStlBinaryWriter(const MStlBinaryWriter&) = delete;
    MStlBinaryWriter& operator=(const MStlBinaryWriter&) = delete;
    ~MStlBinaryWriter();

    void SetProgress(IncrementalProgress* progress) { m_progress = progress; }
    void SetFileName(const wchar_t* path);
    bool Open();
    bool WriteHeader(MStlBase* mesh, const MStlMaterial& material);
    bool WriteMesh(MStlBase* mesh, double scale);
    bool WriteTriangle(MStlBase* mesh, const MStlTriangle* t, double scale);
    // The triangles a mesh holds in compact or on-disk storage, in storage order, normals
    // recomputed, stored colours packed as they are; nothing for standard storage.
    bool WriteStoredTriangles(MStlBase* mesh, double scale);
    // Patches the count at the STL's start + 80.
    bool WriteFacetCount();
    void Close();
    int GetState() const { return m_state; }
    uint32_t GetFacetCount() const { return m_count; }
    // The colour word of a triangle of a standard mesh.
    uint16_t FacetColorWord(MStlBase* mesh, const MStlTriangle* t) const;

private:
    IncrementalProgress* m_progress = nullptr;
    int m_state = 0;
    bool m_writeColours;
    uint32_t m_count = 0;
    MFile* m_file = nullptr;
    bool m_ownsFile = false;
    int64_t m_start = 0;
    std::unique_ptr<MFileName> m_name;
    MStlMaterial m_headerMaterial;
    // Facets are gathered and written in blocks.
    std::unique_ptr<unsigned char[]> m_block;
    size_t m_blockUsed = 0;
    bool FlushBlock();
    unsigned char* NextRecord();
};
