#pragma once
// A part's mesh brought into the state exporters expect for the length of a scope: named
// after the part, in standard storage, placed where the part stands with the identity as
// its kept transformation, coloured like the part's material. Everything but the colour goes
// back when the last copy of the saver ends; steps that did not run leave nothing to undo.
#include <memory>
#include <string>

namespace CorvanCore {
class Part;
}

namespace Export {

class ScopedStlPreExportSaver {
public:
    enum Step : unsigned { Name = 1, StandardStorage = 2, Placement = 4, MaterialColour = 8, All = 15 };

    // Runs the chosen steps in the order name, storage, placement, colour. A step that throws
    // undoes the earlier ones before the exception leaves. A part without a mesh: nothing.
    ScopedStlPreExportSaver(CorvanCore::Part& part, unsigned steps);

private:
    struct Impl;
    // Copies share it: the restoring runs once, when the last one goes.
    std::shared_ptr<Impl> m_impl;
};

} // namespace Export
