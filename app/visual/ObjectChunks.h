#pragma once
// Chunks of the tagged file format as the visual objects use them: bounded headers,
// listings of a class chunk's children, version rules, and the converted values inside.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/files/MTag.h"
#include "common/files/MFile.h"
#include "common/strings/MString.h"

namespace vis {

using Colour = std::array<uint8_t, 4>; // red, green, blue, flags

namespace chunks {

struct Chunk {
    char name[7] = {};
    uint8_t major = 0;
    uint8_t minor = 0;
    int64_t headerPos = 0;
    int64_t dataPos = 0;
    int64_t size = 0;
    int64_t End() const { return dataPos + size; }
    bool Is(const char* n) const { return std::strncmp(name, n, 6) == 0; }
};

class ChunkWriter {
public:
    ChunkWriter(const char* name, uint8_t major, uint8_t minor) : m_tag(name, major, minor) {}
    bool Begin(MFile& file) { return m_tag.WRITE(file); }
    bool End(MFile& file) { return m_tag.UPDATE_SKIP(file); }

private:
    MTag m_tag;
};

template <typename T>
bool Put(MFile& file, T value)
{
    return file.WRITE(&value, 1) == 1;
}

template <typename T>
bool Get(MFile& file, T& value)
{
    return file.READ(&value, 1) == 1;
}

// A chunk holding only a DATA chunk of the given version written by `fields`.
template <typename F>
bool WriteLeafClass(MFile& file, const char* tag, uint8_t major, uint8_t minor, F fields)
{
    ChunkWriter cls(tag, 2, 1), data("DATA", major, minor);
    return cls.Begin(file) && data.Begin(file) && fields() && data.End(file) && cls.End(file);
}

// A header at the file's position whose content lies within `limit`.
bool ReadHeader(MFile& file, Chunk& chunk, int64_t limit);

// The children of a class chunk; refused as the tagged format refuses listings.
bool ListChildren(MFile& file, const Chunk& parent, std::vector<Chunk>& children);

// rule 0 any version, 1 major not above the wanted one, 2 the same major.
const Chunk* FindChild(const std::vector<Chunk>& children, const char* name, uint8_t major, int rule);

bool PutBytes(MFile& file, const void* data, unsigned n);

bool GetBytes(MFile& file, void* data, unsigned n);

bool PutColour(MFile& file, const Colour& c);

bool GetColour(MFile& file, Colour& c);

// The string record (16-bit byte count, UTF-8); a string that never held text is the
// empty record.
bool PutText(MFile& file, const MString& text);

// A string record whose bytes lie before limit, checked before the string is sized.
bool GetText(MFile& file, MString& text, int64_t limit);

// Positions the file at the DATA content of a class chunk whose fields need major
// `major`; `found` false when the chunk has no DATA (the fields keep their values).
bool SeekData(MFile& file, const std::vector<Chunk>& children, uint8_t major, const Chunk*& found);

// The class chunk at the file's position, listed; false for a chunk that cannot be.
bool OpenClass(MFile& file, Chunk& cls, std::vector<Chunk>& children, int64_t limit);

int64_t FileEnd(MFile& file);

// The identifier words of an object chunk: its first child "MUID", else one found among
// the children (older files nest the words in a DATA chunk of their own). Words stay as
// they are when the chunk has none.
bool ReadIdentityWords(MFile& file, const Chunk& cls, uint32_t& first, uint32_t& second);

} // namespace chunks
} // namespace vis
