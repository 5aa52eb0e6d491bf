/*
 * Finds tagged colour, material and flag text in the first 80 bytes of a binary STL header, and
 * writes the same tags back. Reading fills a plain StlHeaderAttributes record first and then
 * copies it into the mesh's display attributes and properties, so the parser itself needs no mesh.
 * Writing appends to a caller's buffer at a running position. The writer's 36-byte colour block
 * has the layout the parser looks for, so a change to one side has to be made on the other.
 */
#include "kernel/mesh/core/MStlHeaderAttributes.h"
#include <algorithm>
#include <cstring>
#include "kernel/mesh/containers/MLittleEndian.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"

namespace {
// The search runs across zero bytes, since the data is binary. An empty text gives null rather
// than a match at the start.
const unsigned char* FindBytes(const char* text, const unsigned char* data, size_t length)
{
    const size_t n = std::strlen(text);
    if (n == 0 || n > length)
        return nullptr;
    for (size_t i = 0; i + n <= length; ++i)
        if (data[i] == uint8_t(text[0]) && std::memcmp(data + i, text, n) == 0)
            return data + i;
    return nullptr;
}
} // namespace

void ReadStlHeaderAttributes(const unsigned char* header, size_t length, StlHeaderAttributes& out)
{
    out = StlHeaderAttributes();
    const size_t searched = std::min<size_t>(length, 80);
    // Bytes that hold colour or material data, not text.
    bool data[80] = {};
    if (const unsigned char* c = FindBytes("COLOR=", header, searched)) {
        out.colourFound = true;
        const size_t at = size_t(c - header) + 6;
        if (at + 4 <= length) {
            out.colourData = true;
            out.material.diffuse = GetLE(header + at);
            for (size_t k = at; k < at + 4 && k < 80; ++k)
                data[k] = true;
        }
        // Material is looked for only once a colour tag was found. With COLOR= at byte 0 the
        // colour takes bytes 6 to 9, the material tag starts at byte 10 and its values fill bytes
        // 20 to 35.
        if (const unsigned char* m = FindBytes(",MATERIAL=", header, searched)) {
            const size_t mat = size_t(m - header) + 10;
            if (mat + 16 <= length) {
                out.materialFound = true;
                out.material.ambient = GetLE(header + mat);
                out.material.specular = GetLE(header + mat + 4);
                out.material.emissive = GetLE(header + mat + 8);
                out.material.shininess = GetLEFloat(header + mat + 12);
                for (size_t k = mat; k < mat + 16 && k < 80; ++k)
                    data[k] = true;
            }
        }
    }
    char text[81];
    size_t n = 0;
    for (size_t i = 0; i < searched; ++i) {
        // The blank also keeps colour bytes that happen to spell a flag from being taken for one.
        if (data[i]) {
            text[n++] = ' ';
            continue;
        }
        if (header[i] == 0)
            break;
        text[n++] = char(header[i]);
    }
    // At most 80 characters were copied, so the closing zero fits into the 81st.
    text[n] = 0;
    out.support = std::strstr(text, "ISSUP") != nullptr;
    out.solid = std::strstr(text, "SOLID") != nullptr;
    out.faces = std::strstr(text, "FACES") != nullptr;
}

const char* MStlBase::FindInHeader(const char* text, const char* header, size_t length)
{
    const size_t n = std::strlen(text);
    const size_t limit = std::min<size_t>(80, length);
    if (n == 0)
        return nullptr;
    for (size_t i = 0; i + n <= limit; ++i)
        if (header[i] == text[0] && std::memcmp(header + i, text, n) == 0)
            return header + i;
    return nullptr;
}

void MStlBase::ReadHeaderAttributes(const char* header, size_t length)
{
    StlHeaderAttributes h;
    ReadStlHeaderAttributes(reinterpret_cast<const unsigned char*>(header), length, h);
    ApplyHeaderAttributes(h);
}

void MStlBase::ApplyHeaderAttributes(const StlHeaderAttributes& h)
{
    // The header is the whole statement of the part's look and flags: what it does not
    // hold takes its default. Colour or material data past the caller's buffer was not
    // read and is the default too.
    MStlDisplayAttributes a;
    a.colour = h.material.diffuse;
    a.material0 = h.material.ambient;
    a.material2 = h.material.specular;
    a.material3 = h.material.emissive;
    a.materialValue = h.material.shininess;
    SetDisplayAttributes(a);
    // The tag alone decides this, even when its colour bytes lay past the buffer and the default
    // diffuse colour was applied.
    SetHasColour(h.colourFound);
    m_properties->isSupport = h.support;
    m_properties->isSupposedSolid = h.SupposedSolid();
}

// Returns the length of the last piece written, not the total: 6 after a full write, 36 when just
// the colour block fitted, 0 when nothing did. A piece that does not fit is left out whole and
// ends the writing.
int MStlBase::WriteHeaderAttributes(char* buffer, size_t& position, bool withColour, size_t capacity)
{
    int last = 0;
    auto put = [&](const char* text, size_t n) {
        // The extra byte is for the closing zero, which the next piece overwrites. From position 0
        // the colour block thus needs a capacity of 37.
        if (position + n + 1 > capacity)
            return false;
        std::memcpy(buffer + position, text, n);
        position += n;
        buffer[position] = 0;
        last = int(n);
        return true;
    };
    if (withColour) {
        const MStlDisplayAttributes& d = m_displayAttributes;
        uint8_t block[36];
        std::memcpy(block, "COLOR=", 6);
        PutLE(block + 6, d.colour);
        std::memcpy(block + 10, ",MATERIAL=", 10);
        PutLE(block + 20, d.material0);
        PutLE(block + 24, d.material2);
        PutLE(block + 28, d.material3);
        PutLEFloat(block + 32, d.materialValue);
        if (!put(reinterpret_cast<const char*>(block), 36))
            return last;
    }
    if (m_properties->isSupport && !put(";ISSUP", 6))
        return last;
    put(m_properties->isSupposedSolid ? ";SOLID" : ";FACES", 6);
    return last;
}

