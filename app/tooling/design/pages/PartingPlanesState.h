#pragma once
// What the parting-planes page works on: the root field's surface list, which surface is
// current, stepping through them, choosing one by number, the fill type and the display
// switches. Every change of the tooling data is announced first through `snapshot` with its
// undo kind, so that the page's window and the tests share one set of rules.
#include <cstdint>
#include <functional>
#include <string>

class M2dField;
class MtlPartingSurface;

namespace ToolingDesign {

class PartingPlanesState {
public:
    // Undo kinds of the page's changes.
    static constexpr int32_t kSelectKind = 1013, kFillKind = 1016;
    // What a fill-type choice came to.
    enum class FillResult { Filled, Failed, NoWidth, NotHere };
    enum class Step { First, Previous, Next, Last };

    std::function<void(int32_t kind)> snapshot;

    // The current surface is the remembered number's when it still exists, else the first;
    // the field fills every surface not filled yet.
    void Attach(M2dField* field);
    void Detach();
    bool IsAttached() const { return m_field != nullptr; }
    M2dField* Field() const { return m_field; }
    MtlPartingSurface* Current() const;
    int32_t Count() const;
    int32_t CurrentNumber() const { return m_currentNumber; }
    // "# n" with the number of surfaces.
    std::wstring CountText() const;

    // False when the step would not change the surface (only the status is shown then).
    bool Go(Step step);
    // The surface of that number, the first when none has it.
    void SelectNumber(int32_t number);
    // The fill type of the current surface; the combo shows FillTypeIndex afterwards.
    // Types whose picks and dialogs this page does not offer yet answer NotHere unchanged.
    FillResult ChooseFillType(int32_t type);
    int32_t FillTypeIndex() const { return m_fillTypeIndex; }

    // The heights (internal units) of the current surface's range: its start and end
    // points, and whether every point of the run has the start's height. Nothing to show
    // without a current surface or a range; an unjoined surface has no heights to show.
    struct RangeHeights {
        bool shown = false, joined = true, flat = true;
        int32_t start = 0, end = 0;
    };
    RangeHeights Heights() const;

    // 0 surfaces not generated (the field's autoFill off), 1 filled, 2 both sides.
    int32_t SurfaceDisplay() const { return m_surfaceDisplay; }
    void SetSurfaceDisplay(int32_t display);
    int32_t BorderDisplay() const { return m_borderDisplay; }
    void SetBorderDisplay(int32_t display) { m_borderDisplay = display; }

private:
    void Refresh();
    void Snapshot(int32_t kind) const;

    M2dField* m_field = nullptr;
    int32_t m_currentNumber = 0;
    int32_t m_fillTypeIndex = 4;
    int32_t m_surfaceDisplay = -1, m_borderDisplay = -1;
};

} // namespace ToolingDesign
