/*
 * Numbers names and saves or restores the index pair that identifies an assembly component. Names
 * get consecutive numbers in order of first appearance, and a repeated name gets its earlier
 * number back. Write and HandleTag have to agree on the two tag names, or a saved pair would not
 * load again.
 */
#include "slicing/slicer/AssemblyLookupTables.h"

#include "slicing/layers/M2DSliceSax.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

int32_t NameIndexLookupTable::Lookup(const std::wstring& name)
{
    const auto found = m_index.find(name);
    if (found != m_index.end())
        return found->second;
    // The size is taken before the push, so it equals the new name's position: with two names
    // stored, the third gets 2.
    const int32_t index = int32_t(m_names.size());
    m_index.emplace(name, index);
    m_names.push_back(name);
    return index;
}

bool UniqueAssemblyId::Write(MSAXWriter& writer) const
{
    return writer.WriteValue(L"AssemblyIndex", std::to_wstring(AssemblyIndex)) &&
           writer.WriteValue(L"AssemblyComponentIndex", std::to_wstring(AssemblyComponentIndex));
}

bool UniqueAssemblyId::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    int32_t* field = tag == L"AssemblyIndex" ? &AssemblyIndex
                     : tag == L"AssemblyComponentIndex" ? &AssemblyComponentIndex
                                                        : nullptr;
    if (!field)
        return false;
    std::wstring text;
    reader.ReadValue(text);
    int64_t value = 0;
    if (!slicesax::ParseInt(text, INT32_MIN, INT32_MAX, value))
        return false;
    *field = int32_t(value);
    return true;
}

bool AssemblyNameLookupTable::Insert(const UniqueAssemblyId& id) { return m_ids.insert(id).second; }
