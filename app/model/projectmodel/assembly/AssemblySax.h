#pragma once
// Project XML and undo records of an assembly and its components. The assembly writes its
// object part, "Comments", "MainComponent" and one "Component" per sub-component of the
// main component; a component its object part, identity, shape, parameter sets, type,
// build mode, volume structures and, when present, its other lists, preprocessed shape and
// (below the main component) "SubComponents". Undo records are framed by 0 and 255.
#include <memory>
#include <string>

#include "model/projectmodel/ObjectSax.h"
#include "model/projectmodel/assembly/AMContext.h"
#include "xmlpersist/SAXPersist.h"

namespace HvnAM {

class Assembly;
class AssemblyComponent;

class AssemblyComponentSaxRead : public ISAXPersistHelper, public IUndoPersistRead, public AMXFileObjectRead {
public:
    AssemblyComponentSaxRead(const AMXFileObjectRead& context, AssemblyComponent* component);
    explicit AssemblyComponentSaxRead(AssemblyComponent* component);
    // Marks the component for replacement by its preprocessed shape when the context asks.
    ~AssemblyComponentSaxRead() override;

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool ReadUndo() override;
    // How deep the component sits; trees deeper than a bound are refused.
    void SetDepth(int depth) { m_depth = depth; }

private:
    AssemblyComponent* m_component;
    std::unique_ptr<ObjectSaxRead> m_object;
    int m_depth = 0;
};

class AssemblyComponentSaxWrite : public ISAXPersistHelper, public IUndoPersistWrite, public AMXFileObjectWrite {
public:
    AssemblyComponentSaxWrite(const AMXFileObjectWrite& context, const AssemblyComponent* component)
        : AMXFileObjectWrite(context), m_component(component)
    {
    }
    explicit AssemblyComponentSaxWrite(const AssemblyComponent* component) : m_component(component) {}

    bool Write(MSAXWriter& writer) const override;
    bool WriteUndo() override;

private:
    const AssemblyComponent* m_component;
};

class AssemblySaxRead : public ISAXPersistHelper, public IUndoPersistRead, public AMXFileObjectRead {
public:
    AssemblySaxRead(const AMXFileObjectRead& context, Assembly* assembly);
    explicit AssemblySaxRead(Assembly* assembly);

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // False at once for a first byte other than 0, and for a record not ending in 255.
    bool ReadUndo() override;

private:
    Assembly* m_assembly;
    std::unique_ptr<ObjectSaxRead> m_object;
};

class AssemblySaxWrite : public ISAXPersistHelper, public IUndoPersistWrite, public AMXFileObjectWrite {
public:
    AssemblySaxWrite(const AMXFileObjectWrite& context, const Assembly* assembly)
        : AMXFileObjectWrite(context), m_assembly(assembly)
    {
    }
    explicit AssemblySaxWrite(const Assembly* assembly) : m_assembly(assembly) {}

    bool Write(MSAXWriter& writer) const override;
    bool WriteUndo() override;

private:
    const Assembly* m_assembly;
};

} // namespace HvnAM
