#pragma once
// How supports are shown in the 3D view, one set per data set (its property
// "SupportGeneration.ViewParameters", saved with the project). Readers take the set with
// GetViewParameters; every change stores a whole new set with SetViewParameters, which frees
// the previous one (pointers taken before are then stale: fetch again).
#include <cstdint>
#include <string>

#include "xmlpersist/SAXPersist.h"

namespace CorvanCore {
class DataSet;
}

namespace SupportGeneration {

class ViewParameters : public ISAXPersist {
public:
    enum : uint32_t {
        Shaded = 0x01,
        ShadedTriangles = 0x02,
        ShowSurface = 0x04,
        SurfaceAsOutline = 0x08,
        ShowProjectedSupport = 0x10,
        SectionCut = 0x20, // persisted as "AutoSelection"
        Hidden = 0x40,
        Transparent = 0x80,
    };
    static constexpr uint32_t kDefaultFlags = 0x1D;

    ViewParameters() = default;
    ViewParameters(const ViewParameters& other) : ISAXReference(), ISAXPersist(other) { CopyFrom(other); }
    ViewParameters& operator=(const ViewParameters& other)
    {
        CopyFrom(other);
        return *this;
    }

    // The reader resets before it reads the element.
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    // "None" when hidden, else "Shade&Triangles" with triangle edges, else "Shade".
    const wchar_t* ViewModeText() const;

    uint32_t displayFlags = kDefaultFlags;
    bool showPerforations = true;
    bool highlightSurface = false;

private:
    void CopyFrom(const ViewParameters& other)
    {
        displayFlags = other.displayFlags;
        showPerforations = other.showPerforations;
        highlightSurface = other.highlightSurface;
    }
};

inline constexpr const wchar_t* kViewParametersProperty = L"SupportGeneration.ViewParameters";

// The set of the data set (null: the application's active data set), made with the defaults
// on first use; null only when there is no data set. Owned by the data set.
ViewParameters* GetViewParameters(CorvanCore::DataSet* set = nullptr);
// Stores a copy of `source` (the defaults when null) as the data set's set.
void SetViewParameters(const ViewParameters* source, CorvanCore::DataSet* set = nullptr);

// A copy of the active data set's set, stored back when the editor goes.
class ViewParametersEdit {
public:
    ViewParametersEdit();
    ~ViewParametersEdit();
    ViewParametersEdit(const ViewParametersEdit&) = delete;
    ViewParametersEdit& operator=(const ViewParametersEdit&) = delete;

    ViewParameters values;

private:
    CorvanCore::DataSet* m_set = nullptr;
};

// The display flags with the bits of `clearMask` replaced by those of `setBits`, stored into
// the active data set; whether they changed. False without an active data set.
bool ReplaceSupportDisplayFlags(uint32_t setBits, uint32_t clearMask);

} // namespace SupportGeneration
