/*
 * Finds the visible parts in slice display and the visible imported sets of a data set, has their
 * slice sets prepared for the heights they offer, and draws and picks them. The slice sets of
 * parts and supports are stored as properties on the parts; the manager keeps only plain pointers
 * to them in two maps, height to sets and set to heights. Update rebuilds both maps, and a set
 * must leave them before it is replaced or removed. Drawing and picking go through the data set
 * rather than the maps.
 */
#include "ui/sliceviewer/SliceManager.h"

#include <algorithm>
#include <limits>

#include <boost/make_shared.hpp>

#include "common/progress/MProgress.h"
#include "document/DocumentHooks.h"
#include "document/parts/PartHelpers.h"
#include "machines/MSAXMachine.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/CString.h"
#include "ui/sliceviewer/ImportedSlices.h"
#include "ui/mouse/PickingContext.h"

namespace SliceViewer {

namespace {

constexpr uint32_t kPreparingSlicesText = 41353;

// Shared by all managers and null until installed; without it no part or support slices are made,
// while imported sets still work.
PartSliceSource* g_partSliceSource = nullptr;

// Passes the picking context to each child in order.
class ListPicker : public Corvan::PrimitivesPicker {
public:
    void Add(boost::shared_ptr<Corvan::PrimitivesPicker> child)
    {
        // Leaving out null pickers here lets Pick call each child without a test.
        if (child)
            m_children.push_back(std::move(child));
    }
    bool IsEmpty() const { return m_children.empty(); }
    void Pick(Corvan::PickingContext& context) override
    {
        for (const auto& child : m_children)
            child->Pick(context);
    }

private:
    std::vector<boost::shared_ptr<Corvan::PrimitivesPicker>> m_children;
};

// Yields null both for a missing property and for one of another class. The support pointer is
// written only when a holder is found, so callers initialise it first.
EntitySlices* StoredSlices(CorvanCore::Part& part, const wchar_t* name, const void** support = nullptr)
{
    auto* holder = dynamic_cast<SliceSetProperty*>(part.GetProperty(name));
    if (!holder)
        return nullptr;
    if (support)
        *support = holder->GetSupport();
    return holder->GetValue();
}

std::wstring LoadText(uint32_t id)
{
    CString text;
    text.LoadString(id);
    return std::wstring(text.GetString());
}

} // namespace

void InstallPartSliceSource(PartSliceSource* source)
{
    g_partSliceSource = source;
}

SliceManagerImpl::SliceManagerImpl(CorvanCore::DataSet& dataSet)
    : m_dataSet(dataSet), m_parameters(ParametersFromMachine(dataSet))
{
    ListenToDatabase();
}

void SliceManagerImpl::ListenToDatabase()
{
    CorvanCore::Database* database = m_dataSet.GetDatabase();
    // Runs from the constructor and from each Update, so a database already listened to must be
    // passed over or the manager would be added twice.
    if (!database || IsListeningTo(database))
        return;
    database->AddListener(this);
    SetEnabled(true);
}

SliceManagerImpl::~SliceManagerImpl() = default;

// Without a machine the result keeps the default values of ViewerSliceParameters.
ViewerSliceParameters SliceManagerImpl::ParametersFromMachine(const CorvanCore::DataSet& dataSet)
{
    ViewerSliceParameters parameters;
    if (MachineLayer::IMachine* machine = MachineLayer::GetMachine(&dataSet)) {
        const MSAXMachine& definition = machine->GetMachineDefinition();
        parameters.partLayerThickness = definition.GetSlicer().slice.Thickness;
        parameters.supportLayerThickness = definition.GetSupport().exportSet.Thickness;
        // Negating the most negative int would overflow; it has no meaning as a width.
        const int32_t compensation = definition.GetSlicer().slice.ToolCompensation;
        // The offset is the compensation with its sign turned: 50 becomes -50, and -2147483648
        // becomes 2147483647.
        parameters.contourOffset =
            compensation == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : -compensation;
    }
    return parameters;
}

void SliceManagerImpl::OnNotify(INotification* notification)
{
    using namespace CorvanCore::Notifications;
    // Removed items can take their slice sets with them and leave the maps with dangling pointers.
    // Both maps are emptied whole, without finding out which sets are affected; the next Update
    // fills them again.
    if (GetChangeBits(notification) & (ItemRemoved | PartRemoved | DataSetRemoved | DataSetItemsChanged))
        ClearMaps();
}

void SliceManagerImpl::ForgetSet(EntitySlices* slices)
{
    // A set absent from the entity map is taken to have no heights listed either, which holds once
    // Update has built the one map from the other.
    if (!slices || !m_entities.erase(slices))
        return;
    for (auto it = m_heights.begin(); it != m_heights.end();) {
        std::erase(it->second, slices);
        // Heights left without a set go too, so the first and last keys of the map remain heights
        // that some set has.
        it = it->second.empty() ? m_heights.erase(it) : std::next(it);
    }
}

void SliceManagerImpl::ClearMaps()
{
    m_heights.clear();
    m_entities.clear();
}

// Worked out anew on each call, so a change of visibility or view mode counts from the next
// drawing or picking on, without an Update.
std::vector<CorvanCore::Part*> SliceManagerImpl::ShownParts() const
{
    std::vector<CorvanCore::Part*> parts;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(&m_dataSet)) {
        if (!part->IsVisible())
            continue;
        CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part);
        if (material && material->GetViewMode() == kSliceDisplayMode)
            parts.push_back(part);
    }
    return parts;
}

std::vector<ImportedSlices*> SliceManagerImpl::ShownImportedSets() const
{
    std::vector<ImportedSlices*> sets;
    for (ImportedSlices* set : CorvanCore::DataSetQuery<ImportedSlices>(&m_dataSet))
        if (set->IsVisible())
            sets.push_back(set);
    return sets;
}

EntitySlices* SliceManagerImpl::GetPartSlices(CorvanCore::Part& part)
{
    return StoredSlices(part, kPartSlicesProperty);
}

EntitySlices* SliceManagerImpl::CreatePartSlices(CorvanCore::Part& part)
{
    if (!g_partSliceSource)
        return nullptr;
    std::unique_ptr<EntitySlices> slices = g_partSliceSource->MakePartSlices(part);
    if (!slices)
        return nullptr;
    slices->SetSliceParameters(m_parameters);
    // The plain pointer is taken before the move below empties the unique_ptr.
    EntitySlices* made = slices.get();
    // The maps hold bare pointers, so the old set has to leave them before SetProperty puts the
    // new one in its place.
    ForgetSet(GetPartSlices(part));
    part.SetProperty(kPartSlicesProperty, new SliceSetProperty(std::move(slices), nullptr));
    return made;
}

EntitySlices* SliceManagerImpl::GetOrCreatePartSlices(CorvanCore::Part& part)
{
    EntitySlices* slices = GetPartSlices(part);
    if (!slices)
        return CreatePartSlices(part);
    // Parameters changed while the part was out of slice display reach it now.
    slices->SetSliceParameters(m_parameters);
    return slices;
}

EntitySlices* SliceManagerImpl::GetOrCreateSupportSlices(CorvanCore::Part& part)
{
    // With support slices switched off a set stored earlier stays on the part, ready for when they
    // are switched on again.
    if (!m_settings.ShowSupportSlices)
        return nullptr;
    const void* support = g_partSliceSource ? g_partSliceSource->GetSupport(part) : nullptr;
    const void* storedSupport = nullptr;
    EntitySlices* stored = StoredSlices(part, kSupportSlicesProperty, &storedSupport);
    // A stored set is reused only while the part still has the very support it was made from,
    // compared by address. Otherwise it is forgotten and then replaced, or removed when there is
    // no support any more.
    if (stored && support && storedSupport == support) {
        stored->SetSliceParameters(m_parameters);
        return stored;
    }
    ForgetSet(stored);
    std::unique_ptr<EntitySlices> slices = support ? g_partSliceSource->MakeSupportSlices(part) : nullptr;
    if (!slices) {
        if (part.GetProperty(kSupportSlicesProperty))
            part.RemoveProperty(kSupportSlicesProperty);
        return nullptr;
    }
    slices->SetSliceParameters(m_parameters);
    EntitySlices* made = slices.get();
    part.SetProperty(kSupportSlicesProperty, new SliceSetProperty(std::move(slices), support));
    return made;
}

// Unites the boxes of whole parts, supports and imported sets, not of cut layers, so it can be
// filled before anything has been sliced. The flag hasTypedVectors is only ever raised here; the
// caller sets it to false first.
void SliceManagerImpl::GetBoundingBox(SliceBox& box, bool& hasTypedVectors)
{
    CorvanCore::IntegerBox all;
    for (CorvanCore::Part* part : ShownParts()) {
        CorvanCore::IntegerBox partBox;
        part->GetBoundingBox(partBox, false, MMTransformMatrix());
        all.Unite(partBox);
        if (m_settings.ShowSupportSlices && g_partSliceSource)
            all.Unite(g_partSliceSource->GetSupportBox(*part));
    }
    for (ImportedSlices* set : ShownImportedSets()) {
        all.Unite(set->GetBox());
        if (set->HasSkinVectors())
            hasTypedVectors = true;
    }
    box = SliceBox();
    // An empty union leaves the box in its default state instead of copying the limits of an empty
    // IntegerBox.
    if (all.IsNonEmpty()) {
        box.xMin = all[0], box.xMax = all[1], box.yMin = all[2], box.yMax = all[3], box.zMin = all[4],
        box.zMax = all[5];
    }
}

bool SliceManagerImpl::HasSlices()
{
    // Judged by boxes and not by the height map, so the answer does not depend on an earlier
    // Update.
    SliceBox box;
    bool typed = false;
    GetBoundingBox(box, typed);
    return !box.IsEmpty();
}

// Works in three steps: collect the heights each set offers, turn that map over into a list of
// heights per set, then hand each set its list and prepare it. If A offers 0 and 100 and B offers
// 100, the height map is 0: A, 100: A and B, and the entity map becomes A: 0, 100 and B: 100.
void SliceManagerImpl::Update()
{
    const auto busy = DocumentHooks::GetApplicationHost().OpenElapsedTimeDialog(LoadText(kPreparingSlicesText));
    // A data set added to a database after the manager was made.
    ListenToDatabase();
    const std::vector<CorvanCore::Part*> parts = ShownParts();
    const std::vector<ImportedSlices*> imported = ShownImportedSets();

    m_heights.clear();
    const auto addUnderHeights = [&](EntitySlices* slices) {
        if (!slices)
            return;
        for (int32_t height : slices->CollectHeights(m_settings, false))
            m_heights[height].push_back(slices);
    };
    for (CorvanCore::Part* part : parts) {
        addUnderHeights(GetOrCreatePartSlices(*part));
        addUnderHeights(GetOrCreateSupportSlices(*part));
    }
    for (ImportedSlices* set : imported)
        addUnderHeights(set);
    if (!m_heights.empty()) {
        // The range is set before the sets are prepared, because Prepare is given these settings.
        m_settings.AllFromHeight = m_heights.begin()->first;
        m_settings.AllToHeight = m_heights.rbegin()->first;
    }

    m_entities.clear();
    // The height map is walked in ascending order, so each set's list comes out ascending without
    // a sort.
    for (const auto& [height, sets] : m_heights)
        for (EntitySlices* slices : sets)
            m_entities[slices].push_back(height);

    const auto prepare = [&](EntitySlices* slices) {
        // A null set, or one that offered no heights, is not in the map and gives false, so
        // neither reaches SetHeights.
        auto it = m_entities.find(slices);
        if (it == m_entities.end())
            return false;
        slices->SetHeights(it->second);
        slices->Prepare(m_settings);
        return true;
    };
    for (CorvanCore::Part* part : parts) {
        // An abort takes effect between parts. Both maps are complete by now, so the heights of
        // parts not yet prepared are still listed.
        if (MProgress::GetAbortFlag())
            break;
        if (!prepare(GetOrCreatePartSlices(*part)))
            continue;
        if (EntitySlices* support = GetOrCreateSupportSlices(*part)) {
            // Supports are listed in the entity map only when they have layers.
            auto it = m_entities.find(support);
            // Supports without layers get an empty list, which replaces the heights of an earlier
            // Update.
            support->SetHeights(it == m_entities.end() ? std::vector<int32_t>() : it->second);
            support->Prepare(m_settings);
        }
    }
    for (ImportedSlices* set : imported) {
        if (MProgress::GetAbortFlag() || !prepare(set))
            break;
    }

    // Fetching support slices in the loop above can still forget a set and its heights, so the
    // range is taken again.
    if (!m_heights.empty()) {
        m_settings.AllFromHeight = m_heights.begin()->first;
        m_settings.AllToHeight = m_heights.rbegin()->first;
    } else {
        // With the lower end above the upper one the range is empty and no height lies within it.
        m_settings.AllFromHeight = std::numeric_limits<int32_t>::max();
        m_settings.AllToHeight = std::numeric_limits<int32_t>::min();
    }
}

// The reference points into the entity map, so it must not be kept across an Update or a removal
// that clears the map.
const std::vector<int32_t>& SliceManagerImpl::GetEntityHeights(EntitySlices* entity)
{
    static const std::vector<int32_t> none;
    auto it = m_entities.find(entity);
    return it == m_entities.end() ? none : it->second;
}

void SliceManagerImpl::RenderSlices(CorvanCore::IRenderingContext& context)
{
    if (!HasSlices())
        return;
    CorvanCore::ScopedClipPlanes clipPlanes(context.GetClipPlaneState(), true);
    for (CorvanCore::Part* part : ShownParts()) {
        if (EntitySlices* slices = GetPartSlices(*part))
            slices->Render(context, *this);
        // ShowSupport decides on drawing, while GetOrCreateSupportSlices yields null unless
        // ShowSupportSlices is on, so supports appear only with both.
        if (m_settings.ShowSupport)
            if (EntitySlices* support = GetOrCreateSupportSlices(*part))
                support->Render(context, *this);
    }
    for (ImportedSlices* set : ShownImportedSets())
        set->Render(context, *this);
}

void SliceManagerImpl::RenderImportedFrames(CorvanCore::IRenderingContext& context)
{
    SliceViewer::RenderImportedFrames(context, m_dataSet, HasSlices());
}

void SliceManagerImpl::SetSliceParameters(const ViewerSliceParameters& parameters)
{
    // Equal parameters end here, which spares the sets a needless call.
    if (parameters == m_parameters)
        return;
    m_parameters = parameters;
    // Another thickness moves the heights, so the old ones are dropped and GetAllHeights is empty
    // until the next Update.
    m_heights.clear();
    // The new parameters are already stored, so sets made or fetched later still receive them
    // through the GetOrCreate methods.
    if (!HasSlices())
        return;
    for (CorvanCore::Part* part : ShownParts()) {
        if (EntitySlices* slices = GetPartSlices(*part))
            slices->SetSliceParameters(parameters);
        if (EntitySlices* support = GetOrCreateSupportSlices(*part))
            support->SetSliceParameters(parameters);
    }
}

boost::shared_ptr<Corvan::PrimitivesPicker> SliceManagerImpl::GetPrimitivesPicker()
{
    if (!HasSlices())
        return {};
    // The picker is built afresh on each call from the sets shown now and the settings in force:
    // each part, then its supports, and the imported sets last.
    auto picker = boost::make_shared<ListPicker>();
    for (CorvanCore::Part* part : ShownParts()) {
        if (EntitySlices* slices = GetPartSlices(*part))
            picker->Add(slices->CreatePicker(m_settings));
        if (EntitySlices* support = GetOrCreateSupportSlices(*part))
            picker->Add(support->CreatePicker(m_settings));
    }
    for (ImportedSlices* set : ShownImportedSets())
        picker->Add(set->CreatePicker(m_settings));
    return picker;
}

bool SliceManagerImpl::ImportSliceFile(const std::wstring& path)
{
    // The importer is made on the first import and kept for later ones.
    if (!m_importer)
        m_importer = std::make_unique<Importer>();
    return SliceViewer::ImportSliceFile(*m_importer, m_dataSet, path) != nullptr;
}

std::vector<int32_t> SliceManagerImpl::GetAllHeights()
{
    std::vector<int32_t> heights;
    heights.reserve(m_heights.size());
    // Map keys are unique and ascending, so a height shared by several sets is listed once and the
    // result is sorted.
    for (const auto& entry : m_heights)
        heights.push_back(entry.first);
    return heights;
}

// A shown part is enough whatever the argument. With importedOnly an imported set counts only in
// its SliceDisplay mode, without it any visible set does.
bool SliceManagerImpl::HasSliceDisplay(bool importedOnly)
{
    if (!ShownParts().empty())
        return true;
    for (ImportedSlices* set : ShownImportedSets())
        if (!importedOnly || set->GetDisplayMode() == ImportedSlices::SliceDisplay)
            return true;
    return false;
}

SliceManagerImpl& GetSliceManager(CorvanCore::DataSet& dataSet)
{
    // The manager lives as a property of the data set, so later calls for the same data set find
    // the one made first.
    if (auto* found = dynamic_cast<SliceManagerImpl*>(dataSet.GetProperty(kSliceManagerProperty)))
        return *found;
    auto* made = new SliceManagerImpl(dataSet);
    dataSet.SetProperty(kSliceManagerProperty, made);
    return *made;
}

// Unlike GetSliceManager this never makes a manager; it gives null without an active data set or
// when that has none yet.
SliceManagerImpl* FindActiveSliceManager()
{
    CorvanCore::DataSet* dataSet = GetActiveDataSet();
    return dataSet ? dynamic_cast<SliceManagerImpl*>(dataSet->GetProperty(kSliceManagerProperty)) : nullptr;
}

} // namespace SliceViewer
