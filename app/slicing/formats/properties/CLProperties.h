#pragma once
// Divazoz Odire parameter sets as persistent properties of scene objects: seven property
// types by type name, the indexed lists two of them hold, and the creators that make them
// when a stored property collection is read or restored. Nothing attaches such a property
// by itself; one read with a part is kept, cloned, compared, written back and undone like
// any other. The undo snapshot holds the whole value and restoring replaces it.
#include <memory>

#include "slicing/formats/CLParameters.h"
#include "slicing/properties/PersistentProperties.h"

template <>
bool IndexedProperties<MCLScanningParameters>::HandleTag(const std::wstring& tag, MSAXReader& reader);
template <>
bool IndexedProperties<MCLScanningParameters>::Write(MSAXWriter& writer) const;
template <>
bool IndexedProperties<MCLPostProcessParameters>::HandleTag(const std::wstring& tag, MSAXReader& reader);
template <>
bool IndexedProperties<MCLPostProcessParameters>::Write(MSAXWriter& writer) const;

namespace persistentproperties {

// Writing gives the set's elements into the value element (success whatever the set's own
// writing said); reading pushes the set as the handler of the value element's children.
template <class Set>
struct CLTraits {
    static bool Write(MSAXWriter& w, const Set& v)
    {
        v.Write(w);
        return true;
    }
    static bool Read(MSAXReader& r, Set& v);
    static bool Save(MFile& f, const Set& v);
    static bool Load(MFile& f, Set& v, int depth);
};

template <>
struct Traits<MCLParameters> : CLTraits<MCLParameters> {
    static const wchar_t* Name() { return L"CLParameters"; }
};
template <>
struct Traits<MCLPlatformParameters> : CLTraits<MCLPlatformParameters> {
    static const wchar_t* Name() { return L"CLPlatformParameters"; }
};
// The post-process set travels under the platform's process name.
template <>
struct Traits<MCLPostProcessParameters> : CLTraits<MCLPostProcessParameters> {
    static const wchar_t* Name() { return L"CLPlatformProcessParameters"; }
};
template <>
struct Traits<MCLBuildParameters> : CLTraits<MCLBuildParameters> {
    static const wchar_t* Name() { return L"CLBuildParameters"; }
};
template <>
struct Traits<MCLScanningParameters> : CLTraits<MCLScanningParameters> {
    static const wchar_t* Name() { return L"CLComponentProcessParameters"; }
};
template <>
struct Traits<IndexedProperties<MCLScanningParameters>> : CLTraits<IndexedProperties<MCLScanningParameters>> {
    static const wchar_t* Name() { return L"IndexedCLComponentProcessParameters"; }
};
template <>
struct Traits<IndexedProperties<MCLPostProcessParameters>> : CLTraits<IndexedProperties<MCLPostProcessParameters>> {
    static const wchar_t* Name() { return L"IndexedCLComponentPostProcessParameters"; }
};

} // namespace persistentproperties

// Answers all seven type names with a property holding a new value.
class PersistentPropertySaxHandlerDivazozOdire : public IPersistentPropertyCreator {
public:
    IPersistentProperty* Create(const std::wstring& typeName) const override;
};

// A creator answering the type name of PersistentProperty<T>.
template <class T>
std::unique_ptr<PersistentPropertyCreator<T>> MakeCreatorOf()
{
    return std::make_unique<PersistentPropertyCreator<T>>(PersistentProperty<T>().GetTypeName());
}

// The four creators the program keeps registered from start-up to exit.
class DivazozOdirePropertyCreators {
public:
    DivazozOdirePropertyCreators();
    ~DivazozOdirePropertyCreators();
    DivazozOdirePropertyCreators(const DivazozOdirePropertyCreators&) = delete;
    DivazozOdirePropertyCreators& operator=(const DivazozOdirePropertyCreators&) = delete;

private:
    PersistentPropertySaxHandlerDivazozOdire m_all;
    std::unique_ptr<PersistentPropertyCreator<MCLParameters>> m_parameters;
    std::unique_ptr<PersistentPropertyCreator<MCLScanningParameters>> m_scanning;
    std::unique_ptr<PersistentPropertyCreator<IndexedProperties<MCLScanningParameters>>> m_indexedScanning;
};
