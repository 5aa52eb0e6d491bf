#pragma once
// Dependency links between identified visual objects: every object lists the objects it
// depends on (sources) and those that depend on it (dependents), each link recorded on both
// sides with counted handles. Linked objects keep each other alive until the dependent's
// sources are removed, which is how users detach an object they drop.
#include <cstdint>
#include <map>
#include <vector>

#include "visual/DynObjects.h"

namespace vis {

class MDependency : public virtual MUID {
public:
    MDependency() = default;
    ~MDependency() override;

    // "MDEPD", DATA version 2.0, on "MUID".
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }

    // The copy depends on the same objects as source.
    virtual void CopySharingSources(const MDynBase& source);
    // The copy depends on new copies of source's sources, and those on new copies of
    // theirs, up the whole graph; each upstream object is copied once, so a graph with a
    // ring ends. The new direct sources are appended to newSources when given.
    virtual void CopyWithNewSources(const MDynBase& source, std::vector<MHDynBase>* newSources);

    void AddSource(const MHDynBase& source);
    // Drops every source, one back-link per link.
    void RemoveAllSources();
    // Drops every source and every dependent, with their back-links.
    void DropLinks() override;

    bool Write(MFile& file) override;
    bool Read(MFile& file) override;
    // Clears the identity, takes over changed; link value 2 becomes 0; no links are copied.
    void CopyFrom(const MDynBase& source) override;

    // This class's chunk; written as a base part of a derived class, it carries no identity.
    bool WriteDependencyPart(MFile& file);
    bool ReadDependencyPart(MFile& file);

    const std::vector<MHDynBase>& Sources() const { return m_sources; }
    const std::vector<MHDynBase>& Dependents() const { return m_dependents; }

    int32_t linkValue1 = 0;
    int32_t linkValue2 = 0;
    uint8_t changed = 1;

private:
    void CopyUpstream(const MDynBase& source, std::vector<MHDynBase>* newSources,
                      std::map<const MDynBase*, MDynBase*>& copies);
    bool ReadLinkFields(MFile& file, int64_t end);

    std::vector<MHDynBase> m_sources;
    std::vector<MHDynBase> m_dependents;
};

// The object when a reference can name it (identified, of a class with a tag), else null.
MUID* Referable(const MHDynBase& handle);

// Drops the sources of every dependency reachable from the objects, so that the links
// (which count both ways) let the objects go once nobody else holds them.
void DetachGraph(const std::vector<MHDynBase>& objects);

// Registers the visual object classes of this library in the program's class registry
// (static libraries drop records nobody calls for).
void RegisterVisualClasses();

} // namespace vis
