/*
 * Ties each construction tool's mode number to a small function that builds the tool for a given
 * owner window. Registering only stores these functions; a mode object comes into being when one
 * is called, and the caller then owns it through the unique_ptr.
 */
#include "ui/mouse/construct/ConstructModes.h"

#include <memory>

#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/construct/BridgeMode.h"
#include "ui/mouse/construct/CreateTriangleMode.h"
#include "ui/mouse/construct/CutModes.h"
#include "ui/mouse/construct/SectionMode.h"
#include "ui/mouse/construct/SectionPointMode.h"

void RegisterConstructModes()
{
    RegisterMouseMode(MouseModeIndex::Section, [](CWnd* owner) { return std::make_unique<MMouseSection>(owner); });
    RegisterMouseMode(MouseModeIndex::MarkSection, [](CWnd* owner) { return std::make_unique<MMouseMarkSection>(owner); });
    // This row uses the constant that the mode's own GetModeIndex returns, so the registered and
    // the reported number stay the same.
    RegisterMouseMode(MMouseCreateBridge::kIndex, [](CWnd* owner) { return std::make_unique<MMouseCreateBridge>(owner); });
    RegisterMouseMode(MMouseCreateTriangle::kIndex, [](CWnd* owner) { return std::make_unique<MMouseCreateTriangle>(owner); });
    RegisterMouseMode(MouseModeIndex::Cut, [](CWnd* owner) { return std::make_unique<MMouseCut>(owner); });
    RegisterMouseMode(MouseModeIndex::CutContour, [](CWnd* owner) { return std::make_unique<MMouseCutContour>(owner); });
}
