#pragma once
// The primitive shapes a part can be created as: each shape's dialog slots (what a slot holds,
// its label, its settings key, which slots show twice another), the block the create step
// runs with, and the body a block stands for. Lengths in a block are in the user unit.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

class MStlBase;

namespace CreatePart {

constexpr int kShapeCount = 12;
constexpr int kSlotCount = 12;

enum class SlotKind : uint8_t {
    Length,  // user unit
    Count,   // a whole number, no unit
    Angle,   // degrees
    Derived, // twice its source slot
};

struct Slot {
    uint32_t label = 0;
    const wchar_t* key = nullptr; // the settings key; none for a derived slot
    SlotKind kind = SlotKind::Length;
    int8_t source = -1; // a derived slot's source
    bool mayBeZero = false; // a length that may be 0 (the top of a cone or pyramid)
};

struct Shape {
    uint32_t listText = 0;
    const wchar_t* name = nullptr;    // the English name of the status text and the new part
    const wchar_t* chapter = nullptr; // the settings sub-chapter
    int32_t bodyType = 0;             // the shape builder's type; 0 builds no body
    int32_t count = 0;                // slots shown
    std::array<Slot, kSlotCount> slots{};
};

// By shape index: box, cylinder, cone, pyramid, prism, sphere, torus, rounded box, cut box,
// insert, slider, ejector pin.
const Shape& GetShape(int index);

// What the create step runs with: the shape, its log text, the centre and the typed values
// by slot (derived slots unused), all in the user unit.
struct Parameters {
    int32_t type = 0;
    std::wstring logText;
    float centre[3] = {0, 0, 0};
    std::array<float, kSlotCount> values{};
};

// 0 when the block can be built; otherwise the message that says why not: a size not above
// 0, a count below 3, an ejector pin's head not wider than its shaft, sizes that do not fit
// together (a rounding wider than its block, a fin as wide as its block).
uint32_t CheckParameters(const Parameters& p);
// The body in internal units (`unitsPerUserUnit`), null for a shape without one.
std::unique_ptr<MStlBase> BuildBody(const Parameters& p, double unitsPerUserUnit);

// A text of the language library.
std::wstring Text(uint32_t id);

// The messages of the checks.
constexpr uint32_t kSizeNotPositive = 37103, kPinHeadTooNarrow = 37102, kSizesDoNotFit = 37104;

} // namespace CreatePart
