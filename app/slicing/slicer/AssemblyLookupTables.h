#pragma once
// Tables for numbering the parts of an assembly before it is sliced: names to dense indices
// in order of first appearance, and the name of every numbered component under its id.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "xmlpersist/SAXPersist.h"

class NameIndexLookupTable : public ISAXPersist {
public:
    // The name's index; a new name is appended and gets the next index (0 first).
    int32_t Lookup(const std::wstring& name);
    const std::vector<std::wstring>& GetNames() const { return m_names; }

    bool Write(MSAXWriter&) const override { return true; }
    bool HandleTag(const std::wstring&, MSAXReader&) override { return false; }

private:
    std::map<std::wstring, int32_t> m_index;
    std::vector<std::wstring> m_names;
};

// A component of an assembly: identity and order by assembly index, then component index;
// the name is carried along and not written.
class UniqueAssemblyId : public ISAXPersist {
public:
    UniqueAssemblyId() = default;
    UniqueAssemblyId(int32_t assembly, int32_t component, std::wstring name = {})
        : AssemblyIndex(assembly), AssemblyComponentIndex(component), name(std::move(name))
    {
    }
    UniqueAssemblyId(const UniqueAssemblyId& other)
        : ISAXReference(), ISAXPersist(), AssemblyIndex(other.AssemblyIndex),
          AssemblyComponentIndex(other.AssemblyComponentIndex), name(other.name)
    {
    }
    UniqueAssemblyId& operator=(const UniqueAssemblyId& other)
    {
        AssemblyIndex = other.AssemblyIndex;
        AssemblyComponentIndex = other.AssemblyComponentIndex;
        name = other.name;
        return *this;
    }

    bool operator<(const UniqueAssemblyId& o) const
    {
        return AssemblyIndex != o.AssemblyIndex ? AssemblyIndex < o.AssemblyIndex
                                                : AssemblyComponentIndex < o.AssemblyComponentIndex;
    }
    bool operator==(const UniqueAssemblyId& o) const
    {
        return AssemblyIndex == o.AssemblyIndex && AssemblyComponentIndex == o.AssemblyComponentIndex;
    }

    // "AssemblyIndex" then "AssemblyComponentIndex".
    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;

    int32_t AssemblyIndex = 0;
    int32_t AssemblyComponentIndex = 0;
    std::wstring name;
};

class AssemblyNameLookupTable : public ISAXPersist {
public:
    // False, and the table unchanged, when an id with the same indices is present.
    bool Insert(const UniqueAssemblyId& id);
    const std::set<UniqueAssemblyId>& GetIds() const { return m_ids; }
    size_t GetCount() const { return m_ids.size(); }

    bool Write(MSAXWriter&) const override { return true; }
    bool HandleTag(const std::wstring&, MSAXReader&) override { return false; }

private:
    std::set<UniqueAssemblyId> m_ids;
};
