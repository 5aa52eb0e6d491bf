#pragma once
// The contact, base and shape of a fixture in older project files, with the module-wide
// grid of the older fixture model. Lengths are 32-bit integers in internal units (10000 per
// millimetre); a base keeps its sizes and position in multiples of the first grid spacing.
#include <cstdint>
#include <string>

#include "xmlpersist/SAXPersist.h"

class MStlBase;

namespace Old {

// The module-wide grid values; SetDefaults of the fixture data sets them.
struct FixtureGrid {
    static int32_t& FirstSpacing();
    static int32_t& SecondSpacing();
    static int32_t* ReferencePoint();
};

// A count of grid cells times the spacing, held to the 32-bit range.
int32_t GridLength(int64_t cells, int64_t spacing);
// The whole cells of a length (0 without a spacing).
int32_t GridCells(int64_t length, int64_t spacing);

// Axis unit vectors by code: 0 +X, 1 -X, 2 +Y, 3 -Y, 4 +Z, 5 -Z.
void OrientationVector(int32_t code, int32_t out[3]);
// The code of an axis vector; only 0 to 5 are codes of axis vectors.
int32_t OrientationCode(const int32_t v[3]);

class MFShape : public ISAXPersist {
public:
    enum Kind : int32_t { Round = 0, Rectangular = 1, Unknown = 3 };

    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    // The display text of the kind, and the kind of a text.
    std::wstring KindText() const;
    static int32_t KindFromText(const std::wstring& text);

    int32_t kind = Rectangular;
    int32_t dimX = 0;
    int32_t dimY = 0;
    int32_t radius = 0;
    int32_t tolerance = 0;
    int32_t height = 0;
    int32_t orientation[3] = {0, 0, 1};
    MStlBase* mesh = nullptr; // not read, not written
};

class MFContact : public ISAXPersist {
public:
    enum Indicate : uint16_t { ZBufferPoint = 0, WirePoint = 1, CircleCenter = 2, None = 3 };

    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    int32_t position[3] = {0, 0, 0};
    uint16_t indicateType = None;
    int32_t clearance[3] = {0, 0, 0};
    bool removeUndercut = false;
    int32_t heightToBase = 0;
    int32_t heightPenetration = 0;
    int32_t undercutOrientation[3] = {0, 0, -1};
    MFShape shape;
};

class MFBase : public ISAXPersist {
public:
    enum Type : int32_t { Normal = 0, Caps = 1, Imported = 3, Bosch = 4, RexRoth = 5 };

    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    // The type of a "Type" text (3 for a text outside the five names) and the text written.
    static int32_t TypeFromText(const std::wstring& text);
    std::wstring TypeText() const;

    int32_t type = Normal;
    std::wstring typeText;
    bool fromFile = false;
    int32_t position[3] = {0, 0, 0};
    int32_t normalInnerDiameter = 0;
    int32_t normalOuterDiameter = 0;
    int32_t screwHeadDiameter = 0;
    int32_t screwHeadHeight = 0;
    int32_t normalDepth = 0;
    int32_t capsDiameter = 0;
    bool screwRemoveCylinder = false;
    int32_t capsOffset = 0;
    MFShape shape;
};

} // namespace Old
