#pragma once
// Element parsers of the dependency kinds this library defines, and their registration.
#include <string>
#include "kernel/mesh/tracking/MStlDependency.h"

// Registers the library's own dependency parsers; safe to call any number of times, from
// any thread. The kernel is a static library: a file-scope parser object would register
// only when something happened to pull in its object file, so the mesh readers call this
// before they dispatch dependency sections.
void RegisterKernelDependencyParsers();

// The usual parser: its element goes to the mesh's dependency of type T, which `Get`
// creates and attaches when missing.
template <class T, MStlDependency<T>* (*Get)(MStlBase*, bool)>
class MStlDependencyParser : public IStlDependencyFileIOParser {
public:
    explicit MStlDependencyParser(const wchar_t* elementName) : IStlDependencyFileIOParser(elementName) {}

    bool HandleElement(const std::wstring& element, MSAXReader& reader, MStlBase* mesh, void* attributes) override
    {
        if (element != GetElementName() || !mesh)
            return false;
        T* dependency = GetOrCreateDependency(mesh);
        return dependency && dependency->HandleElement(element, reader, attributes);
    }
    IStlDependencyFileIO* GetOrCreateFileIO(MStlBase* mesh) override { return GetOrCreateDependency(mesh); }
    static T* GetOrCreateDependency(MStlBase* mesh) { return mesh ? Get(mesh, true)->data : nullptr; }
};
