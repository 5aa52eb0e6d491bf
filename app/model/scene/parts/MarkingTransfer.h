#pragma once
// Small helpers over parts that several tools share: lists of parts that carry marks, the
// virtual copies a repair that divides a part must give its new parts on every platform,
// and a visibility switched for the time of an export.
#include <memory>
#include <utility>
#include <vector>

#include <boost/noncopyable.hpp>

namespace CorvanCore {

class DataSet;
class IVisible;
class Part;

// The part has a marking with at least one marked triangle.
bool HasMarkedTriangles(Part* part);
// Removes the parts without marked triangles; the others keep their order.
void KeepPartsWithMarkedTriangles(std::vector<Part*>& parts);

// Pairs of a data set and a template part (owned, in no data set).
class VirtualCopyTemplates : private boost::noncopyable {
public:
    ~VirtualCopyTemplates() { Clear(); }
    void Clear();
    const std::vector<std::pair<DataSet*, Part*>>& GetTemplates() const { return m_templates; }

private:
    friend void CollectVirtualCopyTemplates(VirtualCopyTemplates&, Part*);
    std::vector<std::pair<DataSet*, Part*>> m_templates;
};

// One template per virtual copy of the part (the part itself last) that lies outside the
// main data set, and for a part on a platform only those on that platform; each template
// takes the copy's placement, properties and group.
void CollectVirtualCopyTemplates(VirtualCopyTemplates& templates, Part* part);
// For each template a new virtual copy of the new part's mesh (with its marks) at the
// template's placement, moved into the template's data set and its group; appended to
// `created` when given.
void ApplyVirtualCopyTemplates(const VirtualCopyTemplates& templates, Part* newPart, std::vector<Part*>* created);

// The visibility of items as it was when made; destruction puts it back.
class VisibilityOverride : private boost::noncopyable {
public:
    explicit VisibilityOverride(const std::vector<IVisible*>& items);
    ~VisibilityOverride() { Restore(); }
    void SetAll(bool visible);
    // Each item's saved visibility back; the list is emptied.
    void Restore();

private:
    std::vector<std::pair<IVisible*, bool>> m_items;
};

} // namespace CorvanCore
