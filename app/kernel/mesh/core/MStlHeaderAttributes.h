#pragma once
// The application's look and flags in the 80-byte header of a binary STL file: the record,
// its parser, and the mesh's reading and writing of it.
#include <cstddef>
#include <cstdint>

struct MStlMaterial {
    uint32_t ambient = 0xFF808080u;
    uint32_t diffuse = 0xFFC0C0C0u;
    uint32_t specular = 0xFF808080u;
    uint32_t emissive = 0xFF000000u;
    float shininess = 20.0f;
    bool hasColour = false;
};

// The application's attributes in an 80-byte binary header.
struct StlHeaderAttributes {
    bool colourFound = false;    // "COLOR="
    bool colourData = false;     // its four colour bytes lie inside the buffer
    bool materialFound = false;  // ",MATERIAL=" with its sixteen bytes
    MStlMaterial material;       // defaults where not found
    bool support = false;        // "ISSUP"
    bool solid = false;          // "SOLID"
    bool faces = false;          // "FACES"
    // "SOLID" sets the flag, which is also its default; "FACES" clears it and wins.
    bool SupposedSolid() const { return !faces; }
};
// "COLOR=" and ",MATERIAL=" are searched over all bytes (their data only where it lies
// inside); the flags as text up to the first zero byte, with the colour and material data
// passed over so that a zero byte in a colour does not hide them.
void ReadStlHeaderAttributes(const unsigned char* header, size_t length, StlHeaderAttributes& out);
