/*
 * Declares typed trees that mirror the XML, so that readers reach a value through a named member
 * and GetValue() instead of searching by tag. Composites hold pointers to their children, and
 * TObjectCollection covers the lists, whose length is known only once a document is loaded.
 * ValuesOf turns a list of simple items into a plain vector. The intended order is to construct a
 * document, load it, then copy values out of it; TalbrookParameters does the copying for the job
 * template and the machine defaults. The pointers lead into the document's own tree and must not
 * be kept after it is gone.
 */
#pragma once
// The three documents the Pennox machines' connector reads from outside the program: the job
// template (".pmt", from the machine's share or the local folder), the machine's default
// parameters and its resin types (both written by the vendor's communicator). They are only
// read; the parameter set copies what it needs and drops them. Elements a document lacks keep
// their defaults; elements the trees do not know are skipped.
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ui/preferences/elements/OwningComposite.h"

namespace Talbrook {

using OwningComposite = CPreferenceElementOwningComposite;

namespace detail {
// Tells TObjectCollection whether its items are single values or composites, since the two are
// constructed with different arguments. Anything but a CPreferenceElementSimple counts as a
// composite.
template <class T>
struct IsSimple : std::false_type {};
// Value exists only in this specialisation, so code naming it has to sit behind a check of
// IsSimple.
template <class V>
struct IsSimple<CPreferenceElementSimple<V>> : std::true_type {
    using Value = V;
};
} // namespace detail

// Every child of the collection, whatever its name, becomes one item named with the item tag,
// in document order.
template <class T>
class TObjectCollection : public CPreferenceElementCollection {
public:
    // The first tag is that of the list element, the second the one given to each item made for
    // it.
    TObjectCollection(const wchar_t* tag, const wchar_t* itemTag) : CPreferenceElementCollection(tag), m_itemTag(itemTag) {}

    // Each call appends one new item and returns it, still holding its starting value. Nothing is
    // merged or looked up, so repeated elements in a document give repeated items.
    CPreferenceItem* CreateItem() override
    {
        // A simple item needs a starting value besides its tag (0 for int32_t, an empty string for
        // std::wstring), a composite takes the tag alone. The choice has to be made at compile
        // time: with a plain if, a composite T would not compile, as IsSimple<T>::Value does not
        // exist for it.
        if constexpr (detail::IsSimple<T>::value)
            return Append(std::make_unique<T>(m_itemTag.c_str(), typename detail::IsSimple<T>::Value{}));
        else
            return Append(std::make_unique<T>(m_itemTag.c_str()));
    }
    size_t Size() const { return GetItems().size(); }
    // The cast is not checked at run time. It holds because CreateItem appends nothing but T; an
    // item of another type added by other means would be read as the wrong class. The index must
    // be below Size().
    const T& At(size_t index) const { return *static_cast<const T*>(GetItems().at(index)); }
    const std::wstring& ItemTag() const { return m_itemTag; }

private:
    // An own copy of the tag, so the collection does not depend on the lifetime of the string
    // passed to the constructor.
    std::wstring m_itemTag;
};

using StringCollection = TObjectCollection<CPreferenceElementSimple<std::wstring>>;
using IntCollection = TObjectCollection<CPreferenceElementSimple<int32_t>>;

// The values of a collection of simple items, in document order.
template <class V>
std::vector<V> ValuesOf(const TObjectCollection<CPreferenceElementSimple<V>>& collection)
{
    // The values are copied, so the result may outlive the document. Items 1, 2, 2 give {1, 2, 2}:
    // duplicates stay, nothing is sorted, and an empty list gives an empty vector.
    std::vector<V> out;
    out.reserve(collection.Size());
    for (size_t i = 0; i < collection.Size(); ++i)
        out.push_back(collection.At(i).GetValue());
    return out;
}

// A document root: loads from a file path; false for a missing file or broken XML.
using TalbrookDocument = CPreferenceOwning<CPreferenceRoot>;

// The job template, root "Parameters".
class TalbrookXMLParameters : public TalbrookDocument {
public:
    // The children are created in the constructor, so they can be read even if the document was
    // never loaded or has no such element; they then hold their defaults.
    struct BuildParameters : OwningComposite {
        explicit BuildParameters(const wchar_t* tag);
        CPreferenceElementSimple<bool>* autoDrain;
        CPreferenceElementSimple<int32_t>* initialExposures;
        CPreferenceElementSimple<int32_t>* initialExposuresMin;
        CPreferenceElementSimple<int32_t>* initialExposuresMax;
        CPreferenceElementSimple<std::wstring>* jobName;
        CPreferenceElementSimple<std::wstring>* preparerName;
        CPreferenceElementSimple<std::wstring>* projectName;
        CPreferenceElementSimple<std::wstring>* comments;
        CPreferenceElementSimple<std::wstring>* folderForJob;
        CPreferenceElementSimple<std::wstring>* folderForProfiles;
        CPreferenceElementSimple<bool>* destinationToDisk;
        CPreferenceElementSimple<bool>* destinationToMachine;
        CPreferenceElementSimple<std::wstring>* machine;
    };
    // One set of recoating and dipping values. It serves both as an item of
    // SliceProfiles::profiles and as the default profile, and ranges refer to it by name.
    struct SliceProfile : OwningComposite {
        explicit SliceProfile(const wchar_t* tag);
        CPreferenceElementSimple<std::wstring>* name;
        CPreferenceElementSimple<int32_t>* recoaterSweeps;
        CPreferenceElementSimple<double>* recoaterSpeed;
        CPreferenceElementSimple<bool>* deepDip;
        CPreferenceElementSimple<double>* deepDipDepth;
        CPreferenceElementSimple<double>* deepDipWaitTime;
        CPreferenceElementSimple<double>* resinSettleTime;
        CPreferenceElementSimple<double>* layerOverCure;
        CPreferenceElementSimple<double>* layerThickness;
    };
    // A height interval tied to a slice profile by name. The document does not guarantee that a
    // profile of that name exists, so the reader must handle a miss.
    struct SliceRange : OwningComposite {
        explicit SliceRange(const wchar_t* tag);
        CPreferenceElementSimple<bool>* singleLayer;
        CPreferenceElementSimple<double>* startHeight;
        CPreferenceElementSimple<double>* endHeight;
        CPreferenceElementSimple<std::wstring>* profile;
    };
    // Groups the permitted ranges, the named profiles and the default profile. Only the last two
    // describe settings of a job; the min and max members are limits, and nothing in this tree
    // enforces them.
    struct SliceProfiles : OwningComposite {
        explicit SliceProfiles(const wchar_t* tag);
        IntCollection* recoaterSweepsValues;
        CPreferenceElementSimple<double>* recoaterSpeedMin;
        CPreferenceElementSimple<double>* recoaterSpeedMax;
        CPreferenceElementSimple<double>* deepDipDepthMin;
        CPreferenceElementSimple<double>* deepDipDepthMax;
        CPreferenceElementSimple<double>* deepDipWaitTimeMin;
        CPreferenceElementSimple<double>* deepDipWaitTimeMax;
        CPreferenceElementSimple<double>* resinSettleTimeMin;
        CPreferenceElementSimple<double>* resinSettleTimeMax;
        CPreferenceElementSimple<double>* layerOverCureMin;
        CPreferenceElementSimple<double>* layerOverCureMax;
        CPreferenceElementSimple<double>* layerThicknessMin;
        CPreferenceElementSimple<double>* layerThicknessMax;
        TObjectCollection<SliceProfile>* profiles;
        SliceProfile* profileDefault;
    };
    struct PartSliceRange : OwningComposite {
        explicit PartSliceRange(const wchar_t* tag);
        CPreferenceElementSimple<bool>* singleLayer;
        CPreferenceElementSimple<double>* startHeight;
        CPreferenceElementSimple<double>* endHeight;
        CPreferenceElementSimple<std::wstring>* buildMask;
    };
    // Holds its own list of ranges, so unlike slice ranges, which are shared by the whole job,
    // these apply through the profile a part is given.
    struct PartProfile : OwningComposite {
        explicit PartProfile(const wchar_t* tag);
        CPreferenceElementSimple<std::wstring>* name;
        CPreferenceElementSimple<double>* supportThickness;
        TObjectCollection<PartSliceRange>* sliceRanges;
        // Arrives as the template wrote it. FillPartProfile passes it through PlainFileName before
        // it becomes the record's supportParameterFile.
        CPreferenceElementSimple<std::wstring>* pylonixPar;
    };
    struct PartProfiles : OwningComposite {
        explicit PartProfiles(const wchar_t* tag);
        CPreferenceElementSimple<double>* supportThicknessMin;
        CPreferenceElementSimple<double>* supportThicknessMax;
        TObjectCollection<PartProfile>* profiles;
        PartProfile* profileDefault;
        CPreferenceElementSimple<std::wstring>* buildMaskDefault;
        StringCollection* buildMaskValues;
    };
    // Links a part to a part profile, both by name. An entry whose part is not in the current part
    // map has no effect when the template is applied.
    struct Part : OwningComposite {
        explicit Part(const wchar_t* tag);
        CPreferenceElementSimple<std::wstring>* name;
        CPreferenceElementSimple<std::wstring>* partProfile;
    };

    TalbrookXMLParameters();

    BuildParameters* buildParameters;
    // The job's resin: a child of the root, not of "build_parameters".
    CPreferenceElementSimple<std::wstring>* resinType;
    SliceProfiles* sliceProfiles;
    TObjectCollection<SliceRange>* sliceRanges;
    PartProfiles* partProfiles;
    TObjectCollection<Part>* parts;
};

// The machine's defaults, root "DefaultParameters".
class TalbrookXMLDefaultParameters : public TalbrookDocument {
public:
    TalbrookXMLDefaultParameters();

    CPreferenceElementSimple<bool>* autoDrainDefault;
    CPreferenceElementSimple<int32_t>* initialExposuresDefault;
    CPreferenceElementSimple<int32_t>* initialExposuresMin;
    CPreferenceElementSimple<int32_t>* initialExposuresMax;
    // The name of a resin, not its data; the matching record is looked up with
    // TalbrookParameters::FindResinType, which gives null for an unknown name.
    CPreferenceElementSimple<std::wstring>* resinTypeDefault;
    CPreferenceElementSimple<int32_t>* recoaterSweepsDefault;
    IntCollection* recoaterSweepsValues;
    CPreferenceElementSimple<bool>* deepDipDefault;
    CPreferenceElementSimple<double>* deepDipDepthDefault;
    CPreferenceElementSimple<double>* deepDipDepthMin;
    CPreferenceElementSimple<double>* deepDipDepthMax;
    CPreferenceElementSimple<double>* deepDipWaitTimeDefault;
    CPreferenceElementSimple<double>* deepDipWaitTimeMin;
    CPreferenceElementSimple<double>* deepDipWaitTimeMax;
    CPreferenceElementSimple<double>* resinSettleTimeDefault;
    CPreferenceElementSimple<double>* resinSettleTimeMin;
    CPreferenceElementSimple<double>* resinSettleTimeMax;
    // Reads 0.125 when the machine's document has no such element, the same fallback as a slice
    // profile in the job template.
    CPreferenceElementSimple<double>* layerThicknessDefault;
    CPreferenceElementSimple<double>* layerThicknessMin;
    CPreferenceElementSimple<double>* layerThicknessMax;
    CPreferenceElementSimple<double>* supportThicknessDefault;
    CPreferenceElementSimple<double>* supportThicknessMin;
    CPreferenceElementSimple<double>* supportThicknessMax;
    CPreferenceElementSimple<double>* layerOverCureDefault;
    CPreferenceElementSimple<double>* recoaterSpeedDefault;
    CPreferenceElementSimple<std::wstring>* buildMaskDefault;
    StringCollection* buildMaskValues;
};

// One resin type. Its element names spell "overcure" where the other documents say "over_cure".
class TalbrookXMLResinType : public OwningComposite {
public:
    // The tag is a parameter because the objects are made by TObjectCollection::CreateItem, which
    // needs a constructor taking just the tag.
    explicit TalbrookXMLResinType(const wchar_t* tag);
    CPreferenceElementSimple<std::wstring>* name;
    CPreferenceElementSimple<double>* layerOvercureDefault;
    CPreferenceElementSimple<double>* layerOvercureMin;
    CPreferenceElementSimple<double>* layerOvercureMax;
    CPreferenceElementSimple<double>* recoaterSpeedDefault;
    CPreferenceElementSimple<double>* recoaterSpeedMin;
    CPreferenceElementSimple<double>* recoaterSpeedMax;
};

// The resin types, root "ResinTypes".
class TalbrookXMLResinTypes : public TalbrookDocument {
public:
    TalbrookXMLResinTypes();
    TObjectCollection<TalbrookXMLResinType>* resinTypes;
};

} // namespace Talbrook
