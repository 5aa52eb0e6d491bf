/*
 * Reads and writes the nested tagged chunks in which visual objects are stored. ReadHeader turns
 * the tag at the file position into a Chunk, ListChildren walks a class chunk into a list, and
 * FindChild and SeekData pick a version from that list and position the file on its content. The
 * limit handed down keeps a child inside its parent and a top-level chunk inside the file.
 */
#include "visual/ObjectChunks.h"

#include <cstring>

namespace vis::chunks {

bool ReadHeader(MFile& file, Chunk& chunk, int64_t limit)
{
    MTag tag;
    if (!tag.READ(file))
        return false;
    std::memcpy(chunk.name, tag.m_name, 7);
    chunk.major = tag.m_vmajor;
    chunk.minor = tag.m_vminor;
    chunk.headerPos = tag.GetTagPos();
    chunk.dataPos = tag.GetDataPos();
    chunk.size = tag.GetSkip();
    // A chunk that ends exactly at limit is accepted. The fields of chunk are already overwritten
    // when this returns false.
    return chunk.size >= 0 && chunk.End() <= limit;
}

bool ListChildren(MFile& file, const Chunk& parent, std::vector<Chunk>& children)
{
    children.clear();
    // A MUID chunk can be listed only at version 2.0, the one form that nests its words in a DATA
    // chunk.
    if (parent.major < 2 || parent.Is("DATA") || (parent.Is("MUID") && !(parent.major == 2 && parent.minor == 0)) ||
        parent.size < MTag::HEADER_SIZE)
        return false;
    int64_t at = parent.dataPos;
    // A child that is damaged or reaches past the parent ends the walk, yet the result is still
    // true and the children before it are kept.
    while (at + MTag::HEADER_SIZE <= parent.End()) {
        Chunk child;
        if (!file.SEEK(at, 0) || !ReadHeader(file, child, parent.End()))
            break;
        children.push_back(child);
        at = child.End();
    }
    return true;
}

const Chunk* FindChild(const std::vector<Chunk>& children, const char* name, uint8_t major, int rule)
{
    for (const Chunk& c : children) {
        if (!c.Is(name))
            continue;
        // With major 2 wanted, rule 1 accepts a chunk of major 1 or 2 and rule 2 only major 2.
        if ((rule == 1 && c.major > major) || (rule == 2 && c.major != major))
            continue;
        return &c;
    }
    return nullptr;
}

bool PutBytes(MFile& file, const void* data, unsigned n)
{
    return n == 0 || file.WRITE(static_cast<const unsigned char*>(data), n) == n;
}

bool GetBytes(MFile& file, void* data, unsigned n)
{
    return n == 0 || file.READ(static_cast<unsigned char*>(data), n) == n;
}

bool PutColour(MFile& file, const Colour& c)
{
    return PutBytes(file, c.data(), 4);
}

bool GetColour(MFile& file, Colour& c)
{
    return GetBytes(file, c.data(), 4);
}

bool PutText(MFile& file, const MString& text)
{
    if (text.LEN() == 0)
        return Put(file, uint16_t(0));
    return text.WRITE(file);
}

bool GetText(MFile& file, MString& text, int64_t limit)
{
    const int64_t at = file.TELL();
    uint16_t n = 0;
    // The count is only peeked at, and the seek back lets READ see the whole record. With at 100
    // and limit 110, a count of 8 passes and 9 fails.
    if (!Get(file, n) || at + 2 + int64_t(n) > limit || !file.SEEK(at, 0))
        return false;
    return text.READ(file);
}

bool SeekData(MFile& file, const std::vector<Chunk>& children, uint8_t major, const Chunk*& found)
{
    found = FindChild(children, "DATA", major, 2);
    return !found || file.SEEK(found->dataPos, 0);
}

bool OpenClass(MFile& file, Chunk& cls, std::vector<Chunk>& children, int64_t limit)
{
    return ReadHeader(file, cls, limit) && ListChildren(file, cls, children);
}

int64_t FileEnd(MFile& file)
{
    const int64_t size = file.SIZE();
    return size < 0 ? 0 : size;
}

bool ReadIdentityWords(MFile& file, const Chunk& cls, uint32_t& first, uint32_t& second)
{
    if (cls.major < 2)
        return true;
    std::vector<Chunk> children;
    if (!ListChildren(file, cls, children))
        return false;
    const Chunk* id = nullptr;
    for (const Chunk& c : children)
        if (c.Is("MUID")) {
            id = &c;
            break;
        }
    if (!id)
        return true;
    if (id->major != 2)
        return false;
    // Exactly eight bytes are the two words themselves; any other size is taken as the nested
    // form.
    if (id->size == 8)
        return file.SEEK(id->dataPos, 0) && Get(file, first) && Get(file, second);
    std::vector<Chunk> inner;
    if (!ListChildren(file, *id, inner))
        return false;
    const Chunk* data = FindChild(inner, "DATA", 2, 2);
    return data && data->size >= 8 && file.SEEK(data->dataPos, 0) && Get(file, first) && Get(file, second);
}

} // namespace vis::chunks
