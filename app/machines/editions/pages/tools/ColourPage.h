#pragma once
// The tools container's colour page: the process's paint colour, the marked triangles of the
// platform's parts painted with it or freed of their colour (one undo step each), the paint
// brush and the marking commands. Its buttons act at once; the container's Apply is hidden.
#include <cstdint>

#include "machines/editions/pages/tools/ModificationPages.h"
#include "ui/mouse/marking/MarkTriangle.h"

namespace Corvan::Editions {

inline constexpr int kColourChooseButton = 5590, kColourPaintMarked = 5591, kColourRemove = 5592,
                     kColourPaintTool = 5593, kColourSwatchText = 5599;
// Mark triangle, mark surface, mark by colour, mark shell, unmark: the buttons and the main
// window's commands they send.
inline constexpr int kColourMarkButtons[5] = {5594, 5595, 5596, 5597, 5598};
inline constexpr unsigned kColourMarkCommands[5] = {32910, 33232, 33533, 32911, 32916};
inline constexpr unsigned kUnmarkCommand = 32916;

inline constexpr unsigned kNothingMarkedToColour = 37299, kMarkedTrianglesNotColoured = 37426;

// The marked triangles of the active data set's parts get the paint colour, or with `erase`
// lose their colour, as one step; the erase mode follows `erase`. 0 when they did, else the
// text that tells why not: no part has marked triangles, or the step did not run.
unsigned ColourMarkedTrianglesOfPlatform(bool erase);

class CDlgSubPageColorPart final : public ToolSubPage, public IPaintColourTaker {
public:
    // Starts from the paint colour the paint tool remembers.
    CDlgSubPageColorPart(unsigned dialogTemplate, CWnd& container);
    void Apply() override {}
    void Close() override;
    // The brush's pipette while the page is current: the colour picked becomes the paint
    // colour; a triangle without a colour of its own turns erasing on.
    void TakePaintColour(uint32_t colour, bool own) override;

protected:
    BOOL OnInitDialog() override;
    void OnEnter() override;
    void OnLeave() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowColour();
    void StartBrush();
    // Colours the marked triangles, or says why nothing was coloured.
    void ColourMarked(bool erase);
};

} // namespace Corvan::Editions
