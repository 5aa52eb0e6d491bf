#pragma once
// Builds the mesh of a label from its text: the glyph outlines laid onto the texture's
// triangles and given depth between two extents. The text building lives in a library
// above the mesh kernel, so the run goes through one process-wide slot that the program
// fills at start-up; without it a run adds no triangles and answers false.
#include <cstdint>
#include <functional>
#include <string>

class MStlBase;
class MStlTexture;

class MStlTextureOperatorCreateLabelStl {
public:
    using Runner = std::function<bool(MStlTextureOperatorCreateLabelStl&)>;

    // Fills (or, with an empty runner, empties) the slot; not to be changed while runs go on.
    static void SetRunner(Runner runner);
    static bool HasRunner();

    bool Run();

    MStlTexture* texture = nullptr; // not owned
    MStlBase* mesh = nullptr;       // receives the label's triangles; not owned
    std::wstring text;
    // Lower and upper extent along the surface normal, internal units (lower <= upper).
    int32_t extentLow = 0;
    int32_t extentHigh = 0;
    bool autoShrink = true;
    bool autoExpand = false;
    // The maximum edge length grows and shrinks with the text while it is fitted.
    bool scaleEdge = false;
    bool centerVertical = true;
    bool centerHorizontal = true;
    std::wstring font = L"Arial";
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    int32_t maxEdge = 42;
    int32_t reserved = 0;
    int32_t height = -1;
    int32_t size = -1;
    int32_t depth = 10000;
};
