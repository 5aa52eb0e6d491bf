#pragma once
// What the parts' name tags show: the part's position, its name, the file it came from.
// Tags exist while any of them is on; the view's commands switch them, the tags read them
// each time they are drawn.
namespace Measure {

struct PartTagDisplay {
    bool index = false;
    bool names = false;
    bool paths = false;
    bool Any() const { return index || names || paths; }
};
PartTagDisplay& GetPartTagDisplay();

} // namespace Measure
