#include "model/exchange/MSaxReferences.h"

#include <cwctype>
#include <string>

#include "xmlpersist/MSAXReader.h"

bool ReadReferenceID(uint32_t& target, ISAXPersist* handler, MSAXReader& reader)
{
    std::wstring text;
    reader.ReadValue(text);
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && std::iswspace(text[i]))
        ++i;
    if (i == n || text[i] < L'0' || text[i] > L'9')
        return false;
    uint64_t value = 0;
    for (; i < n && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + uint64_t(text[i] - L'0');
        if (value > 0xFFFFFFFFull)
            return false;
    }
    while (i < n && std::iswspace(text[i]))
        ++i;
    // Trailing text makes the reference unreadable rather than a number nothing defines.
    if (i != n)
        return false;
    target = uint32_t(value);
    reader.AddToReferenceResolver(handler);
    return true;
}

namespace {

// The one lookup of reference numbers: false when no "id" registered the number (0 never
// names anything); `object` is then left alone.
bool LookUpReference(MSAXReader& reader, uint32_t number, ISAXReference*& object)
{
    const auto& objects = reader.GetReferenceTable().objects;
    const auto it = objects.find(number);
    if (number == 0 || it == objects.end())
        return false;
    object = it->second;
    return true;
}

} // namespace

ISAXReference* FindReference(MSAXReader& reader, uint32_t number)
{
    ISAXReference* object = nullptr;
    LookUpReference(reader, number, object);
    return object;
}

bool ResolveMeshReference(MSAXReader& reader, uint32_t number, MStlBase*& mesh)
{
    ISAXReference* object = nullptr;
    if (!LookUpReference(reader, number, object))
        return false;
    const auto* holder = dynamic_cast<const CorvanCore::ISaxMeshReference*>(object);
    mesh = holder ? holder->GetSaxMesh() : nullptr;
    return true;
}
