#pragma once
// The mould tooling module's way of drawing the scene: while one exists the views draw in
// tooling mode. One at a time for the process; the newest replaces any earlier one.
#include <boost/noncopyable.hpp>

class ToolingModeRenderer : private boost::noncopyable {
public:
    ToolingModeRenderer();
    ~ToolingModeRenderer();

    // The registered renderer; null outside tooling mode.
    static ToolingModeRenderer* Current();
};
