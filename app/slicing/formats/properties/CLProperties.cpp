#include "slicing/formats/properties/CLProperties.h"

#include "common/files/MFile.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

template <class Set>
bool HandleIndexedTag(IndexedProperties<Set>& list, Set& defaults, const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Default") {
        reader.PushTagHandler(&defaults);
        return true;
    }
    if (tag == L"Property") {
        reader.PushTagHandler(list.AddSet().get());
        return true;
    }
    return false;
}

template <class Set>
bool WriteIndexed(const IndexedProperties<Set>& list, MSAXWriter& writer)
{
    writer.WriteStartTag(L"Default");
    list.GetDefault().Write(writer);
    writer.WriteEndTag(L"Default");
    for (const auto& entry : list.GetSets()) {
        writer.WriteStartTag(L"Property");
        entry->Write(writer);
        writer.WriteEndTag(L"Property");
    }
    return true;
}

// The default set, a 32-bit count and the entries.
template <class Set>
bool SaveIndexed(MFile& f, const IndexedProperties<Set>& list)
{
    const uint32_t count = uint32_t(list.GetSets().size());
    if (!list.GetDefault().SaveSnapshot(f) || f.WRITE(&count, 1) != 1)
        return false;
    for (const auto& entry : list.GetSets())
        if (!entry->SaveSnapshot(f))
            return false;
    return true;
}

// Into a new list first: a short record leaves the list as it was, never longer.
template <class Set>
bool LoadIndexed(MFile& f, IndexedProperties<Set>& list)
{
    IndexedProperties<Set> fresh;
    uint32_t count = 0;
    if (!fresh.GetDefault().LoadSnapshot(f) || f.READ(&count, 1) != 1)
        return false;
    // Every entry takes at least four bytes.
    if (count > persistentproperties::BytesLeft(f) / 4)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!fresh.AddSet()->LoadSnapshot(f))
            return false;
    list = fresh;
    return true;
}

template <class T>
IPersistentProperty* Make()
{
    return new PersistentProperty<T>();
}

} // namespace

template <>
bool IndexedProperties<MCLScanningParameters>::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    return HandleIndexedTag(*this, m_default, tag, reader);
}
template <>
bool IndexedProperties<MCLScanningParameters>::Write(MSAXWriter& writer) const
{
    return WriteIndexed(*this, writer);
}
template <>
bool IndexedProperties<MCLPostProcessParameters>::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    return HandleIndexedTag(*this, m_default, tag, reader);
}
template <>
bool IndexedProperties<MCLPostProcessParameters>::Write(MSAXWriter& writer) const
{
    return WriteIndexed(*this, writer);
}

namespace persistentproperties {

template <class Set>
bool CLTraits<Set>::Read(MSAXReader& r, Set& v)
{
    r.PushTagHandler(&v);
    return true;
}

template <class Set>
bool CLTraits<Set>::Save(MFile& f, const Set& v)
{
    if constexpr (requires { v.SaveSnapshot(f); })
        return v.SaveSnapshot(f);
    else
        return SaveIndexed(f, v);
}

template <class Set>
bool CLTraits<Set>::Load(MFile& f, Set& v, int)
{
    if constexpr (requires { v.LoadSnapshot(f); })
        return v.LoadSnapshot(f);
    else
        return LoadIndexed(f, v);
}

template struct CLTraits<MCLParameters>;
template struct CLTraits<MCLPlatformParameters>;
template struct CLTraits<MCLPostProcessParameters>;
template struct CLTraits<MCLBuildParameters>;
template struct CLTraits<MCLScanningParameters>;
template struct CLTraits<IndexedProperties<MCLScanningParameters>>;
template struct CLTraits<IndexedProperties<MCLPostProcessParameters>>;

} // namespace persistentproperties

IPersistentProperty* PersistentPropertySaxHandlerDivazozOdire::Create(const std::wstring& typeName) const
{
    using persistentproperties::Traits;
    if (typeName == Traits<MCLParameters>::Name())
        return Make<MCLParameters>();
    if (typeName == Traits<MCLPlatformParameters>::Name())
        return Make<MCLPlatformParameters>();
    if (typeName == Traits<MCLPostProcessParameters>::Name())
        return Make<MCLPostProcessParameters>();
    if (typeName == Traits<MCLBuildParameters>::Name())
        return Make<MCLBuildParameters>();
    if (typeName == Traits<MCLScanningParameters>::Name())
        return Make<MCLScanningParameters>();
    if (typeName == Traits<IndexedProperties<MCLScanningParameters>>::Name())
        return Make<IndexedProperties<MCLScanningParameters>>();
    if (typeName == Traits<IndexedProperties<MCLPostProcessParameters>>::Name())
        return Make<IndexedProperties<MCLPostProcessParameters>>();
    return nullptr;
}

DivazozOdirePropertyCreators::DivazozOdirePropertyCreators()
    : m_parameters(MakeCreatorOf<MCLParameters>()),
      m_scanning(MakeCreatorOf<MCLScanningParameters>()),
      m_indexedScanning(MakeCreatorOf<IndexedProperties<MCLScanningParameters>>())
{
}

DivazozOdirePropertyCreators::~DivazozOdirePropertyCreators() = default;
