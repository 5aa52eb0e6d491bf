#pragma once
// The slice manager of a data set: gathers the slices of the parts shown in slice display,
// of their supports and of the imported slice files, keeps the view settings and the slice
// parameters the tool page edits, maps every slice height to the sets that have a layer
// there and draws and picks them all. One per data set, kept as its property.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "model/scene/core/Notifications.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/items/ItemInterfaces.h"
#include "ui/sliceviewer/EntitySlices.h"

namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore

namespace SliceViewer {

class Importer;
class ImportedSlices;

// How the manager makes the slice sets of a part and of its supports; installed at
// start-up by the code that cuts them. Without one, parts show no slices.
class PartSliceSource {
public:
    virtual ~PartSliceSource() = default;
    virtual std::unique_ptr<EntitySlices> MakePartSlices(CorvanCore::Part& part) = 0;
    // The part's support data (for identity only); null when the part has no supports.
    virtual const void* GetSupport(CorvanCore::Part& part) = 0;
    virtual std::unique_ptr<EntitySlices> MakeSupportSlices(CorvanCore::Part& part) = 0;
    // The supports' box as placed; empty without supports.
    virtual CorvanCore::IntegerBox GetSupportBox(CorvanCore::Part& part) = 0;
};
// Null removes it; the caller keeps ownership.
void InstallPartSliceSource(PartSliceSource* source);

// The holder of a part's slice set as a part property: it owns the set, is never copied
// with the part and remembers which support data the set was made for.
class SliceSetProperty : public CorvanCore::ComplexProperty<EntitySlices> {
public:
    SliceSetProperty(std::unique_ptr<EntitySlices> slices, const void* support)
        : m_slices(std::move(slices)), m_support(support)
    {
    }
    IPropertyValue* Clone() const override { return nullptr; }
    EntitySlices* GetValue() const override { return m_slices.get(); }
    const void* GetSupport() const { return m_support; }

private:
    std::unique_ptr<EntitySlices> m_slices;
    const void* m_support;
};

inline constexpr wchar_t kSliceManagerProperty[] = L"SliceViewer.SliceManager";
inline constexpr wchar_t kPartSlicesProperty[] = L"SliceViewer.PartSlices";
inline constexpr wchar_t kSupportSlicesProperty[] = L"SliceViewer.SupportSlices";
// The material display mode of parts shown as slices.
inline constexpr int32_t kSliceDisplayMode = 6;

class SliceManagerImpl : public SliceManager, public CorvanCore::IPropertyValue, private MListener {
public:
    using HeightMap = std::map<int32_t, std::vector<EntitySlices*>>;
    using EntityMap = std::map<EntitySlices*, std::vector<int32_t>>;

    // Parameters from the data set's machine when it has one.
    explicit SliceManagerImpl(CorvanCore::DataSet& dataSet);
    ~SliceManagerImpl() override;

    // Never copied with the data set.
    IPropertyValue* Clone() const override { return nullptr; }

    bool HasSlices() override;
    void GetBoundingBox(SliceBox& box, bool& hasTypedVectors) override;
    void Update() override;
    SliceViewSettings& GetSettings() override { return m_settings; }
    const std::vector<int32_t>& GetEntityHeights(EntitySlices* entity) override;
    void RenderSlices(CorvanCore::IRenderingContext& context) override;
    void RenderImportedFrames(CorvanCore::IRenderingContext& context) override;
    void SetSliceParameters(const ViewerSliceParameters& parameters) override;
    const ViewerSliceParameters& GetSliceParameters() const override { return m_parameters; }
    boost::shared_ptr<Corvan::PrimitivesPicker> GetPrimitivesPicker() override;
    bool ImportSliceFile(const std::wstring& path) override;
    std::vector<int32_t> GetAllHeights() override;
    bool HasSliceDisplay(bool importedOnly) override;
    void SetPreviewActive(bool active) override { m_previewActive = active; }
    bool IsPreviewActive() const override { return m_previewActive; }

    // The part's slices, or null.
    static EntitySlices* GetPartSlices(CorvanCore::Part& part);
    // New slices with the manager's parameters, stored in place of earlier ones; null
    // without a part slice source.
    EntitySlices* CreatePartSlices(CorvanCore::Part& part);
    EntitySlices* GetOrCreatePartSlices(CorvanCore::Part& part);
    // Only while support slices are shown; drops the stored set when the part lost its
    // supports and makes a new one when they are other supports than the set's.
    EntitySlices* GetOrCreateSupportSlices(CorvanCore::Part& part);

    // Visible parts in slice display, and visible imported sets, in data-set order.
    std::vector<CorvanCore::Part*> ShownParts() const;
    std::vector<ImportedSlices*> ShownImportedSets() const;

    const HeightMap& GetHeightMap() const { return m_heights; }
    const EntityMap& GetEntityMap() const { return m_entities; }
    CorvanCore::DataSet& GetDataSet() const { return m_dataSet; }

    // The parameters of the data set's machine; the defaults without one.
    static ViewerSliceParameters ParametersFromMachine(const CorvanCore::DataSet& dataSet);

private:
    // The maps hold plain pointers to sets that live in the data set: any removal there
    // empties them before a stale entry could be looked up.
    void OnNotify(INotification* notification) override;
    void ClearMaps();
    // A set about to be replaced leaves both maps, so that a new set at its address is not
    // taken for it.
    void ForgetSet(EntitySlices* slices);
    void ListenToDatabase();

    CorvanCore::DataSet& m_dataSet;
    ViewerSliceParameters m_parameters;
    SliceViewSettings m_settings;
    bool m_previewActive = false;
    std::unique_ptr<Importer> m_importer;
    HeightMap m_heights;
    EntityMap m_entities;
};

// The data set's manager, made and stored on first ask; never null.
SliceManagerImpl& GetSliceManager(CorvanCore::DataSet& dataSet);
// The manager of the application's active data set, when it already has one; never makes
// one.
SliceManagerImpl* FindActiveSliceManager();

} // namespace SliceViewer
