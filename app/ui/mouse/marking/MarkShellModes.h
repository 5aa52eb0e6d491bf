#pragma once
// The modes that act on more than one triangle under a click: the whole shell (marked,
// unmarked or inverted), the surface grown over soft edges, and the hole border nearest
// the pointer (marked along, toggled or filled).
#include <functional>

#include "ui/mouse/marking/MarkBase.h"

struct MStlTriangle;

namespace MarkShellSubMode {
enum : int { MarkShell = 3, InvertShell = 4, MarkSurface = 5, MarkAlongBorder = 9, FillHole = 10, ToggleBorder = 15 };
}

class MMouseMarkShell : public MMouseMarkBase {
public:
    explicit MMouseMarkShell(CWnd* owner);
    void OnLButtonDown(UINT flags, POINT point) override;
    int GetModeIndex() const override { return 2; }

    // The fix pages' shell marking, which also flags the shell in their shell list: Shift
    // clicks go through it. Unset: Shift clicks mark like plain ones.
    using FixShellMarking = std::function<void(MStlTriangle* picked, bool mark)>;
    static void SetFixShellMarking(FixShellMarking marking);
    // Marks or unmarks the shell of the triangle in the part's marking, through the fix
    // pages when asked and they are there.
    static void ApplyShellMarking(MStlTriangle* triangle, CorvanCore::Part& part, bool mark, bool throughFixPages);

private:
    void MarkShell(MStlTriangle* triangle, CorvanCore::Part* part, bool throughFixPages);
    void InvertShell(MStlTriangle* triangle, CorvanCore::Part* part);
};

class MMouseMarkSurface : public MMouseMarkBase {
public:
    explicit MMouseMarkSurface(CWnd* owner);
    void OnLButtonDown(UINT flags, POINT point) override;
    int GetModeIndex() const override { return 3; }
};

class MMouseMarkEdge : public MMouseMarkBase {
public:
    explicit MMouseMarkEdge(CWnd* owner);
    void UpdateCursor(UINT flags, const POINT* point) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    int GetModeIndex() const override { return 4; }

private:
    HCURSOR m_fillCursor = nullptr;
};
