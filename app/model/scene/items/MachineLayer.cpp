/*
 * Keeps a data set's machine item drawable and answers questions about its build space. A new
 * definition only marks the item stale; the plate mesh is rebuilt from it when the mesh is next
 * requested with update, as drawing and picking do. Undo stores the definition as bytes and
 * rebuilds the plate from them. The free functions find the first machine of a data set and read
 * sizes from its definition, not from the mesh, so they give current answers while the plate is
 * still stale.
 */
#include "model/scene/items/MachineLayer.h"

#include "base/MMaterial.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/ViewPoint.h"
#include "render/ColorPacking.h"
#include "render/RenderFactory.h"
#include "render/VertexStream.h"
#include "model/scene/items/Material.h"
#include "model/scene/render/BorderDrawing.h"
#include "model/scene/render/PartRenderer.h"
#include "model/scene/render/RenderingContext.h"
#include "model/scene/render/RenderingData.h"
#include "render/Render.h"
#include "render/soft/RenderSoft.h"

#include <algorithm>
#include <cmath>

#include "common/files/MFileMemory.h"
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"
#include "machines/MSAXMachine.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/core/UndoPersist.h"

using CorvanCore::DataSet;
using CorvanCore::IntegerBox;

namespace MachineLayer {

namespace {

constexpr double PI = 3.141592653589793;

// The build envelope as renderer lines: a cylinder of 72 steps of 5 degrees with four
// upright lines, or the twelve edges of a box, those at the corner farthest from the
// viewer in the second colour.
void DrawBuildEnvelope(CorvanCore::IRenderingContext* context, const MSAXMachine& m, const float colour[4],
                       const float hiddenColour[4])
{
    // Without a vertex stream the envelope is left out and the rest of the drawing stands.
    std::unique_ptr<IIVVertexStream<IVVertexPC>> batch(
        CreateVertexStream<IVVertexPC>(context->GetRenderer(), true, false));
    if (!batch)
        return;
    auto vertex = [](double x, double y, double z, const float* c) {
        return IVVertexPC{{float(x), float(y), float(z)},
                          {ColorComponentByte(c[0]), ColorComponentByte(c[1]), ColorComponentByte(c[2]), ColorComponentByte(c[3])}};
    };
    const double z0 = m.GetOriginZ(), z1 = z0 + double(m.GetBuildHeight());
    batch->BeginLines();
    if (m.IsRoundPlatform() == 1) {
        const double cx = m.GetOriginX(), cy = m.GetOriginY(), r = m.GetPlatformRadius();
        constexpr int kSteps = 72;
        // Five degrees in radians. 72 of these steps come to 6.2831858, within a millionth of a
        // full turn, so the last segment meets the first without a visible gap.
        constexpr double kStep = 0.08726647;
        for (int i = 0; i < kSteps; ++i) {
            const double a = i * kStep, b = (i + 1) * kStep;
            const double ax = cx + r * std::cos(a), ay = cy + r * std::sin(a);
            const double bx = cx + r * std::cos(b), by = cy + r * std::sin(b);
            batch->AddLine(vertex(ax, ay, z0, colour), vertex(bx, by, z0, colour));
            batch->AddLine(vertex(ax, ay, z1, colour), vertex(bx, by, z1, colour));
            // True for i = 17, 35, 53 and 71, whose end points lie at 90, 180, 270 and 360
            // degrees; that places the four uprights.
            if ((i + 1) % 18 == 0)
                batch->AddLine(vertex(bx, by, z0, colour), vertex(bx, by, z1, colour));
        }
    } else if (m.IsRoundPlatform() == 0) {
        const double x[2] = {m.GetOriginX(), double(m.GetOriginX()) + m.GetPlatformSizeX()};
        const double y[2] = {m.GetOriginY(), double(m.GetOriginY()) + m.GetPlatformSizeY()};
        const double z[2] = {z0, z1};
        // Corner k: bit 2 the x bound, bit 1 the y bound, bit 0 the z bound.
        int hidden = -1;
        // Without a view point hidden stays -1, which matches no corner, and every edge gets the
        // first colour. Otherwise the corner with the smallest transformed z is taken; on a tie
        // the lower corner number stays.
        if (const CorvanCore::ViewPoint* view = context->GetViewPoint()) {
            MMTransformMatrix toScreen;
            view->GetViewMatrix(toScreen);
            double nearest = 0;
            for (int k = 0; k < 8; ++k) {
                MMPoint3d<double> s;
                toScreen.Transform(s, MMPoint3d<double>(x[k >> 2 & 1], y[k >> 1 & 1], z[k & 1]), false);
                if (hidden < 0 || s.z < nearest) {
                    hidden = k;
                    nearest = s.z;
                }
            }
        }
        for (int k = 0; k < 8; ++k)
            for (int bit = 1; bit <= 4; bit <<= 1) {
                // Each edge is drawn once, from the end whose bit is clear: corner 1 with bit 4
                // gives the edge 1 to 5, while corner 5 skips bit 4.
                if (k & bit)
                    continue;
                const int other = k | bit;
                const float* c = k == hidden || other == hidden ? hiddenColour : colour;
                batch->AddLine(vertex(x[k >> 2 & 1], y[k >> 1 & 1], z[k & 1], c),
                               vertex(x[other >> 2 & 1], y[other >> 1 & 1], z[other & 1], c));
            }
    }
    batch->End();
}

// Rounds half away from zero and clamps, because converting a double outside the int32 range is
// undefined. 2.5 gives 3 and -2.5 gives -3.
int32_t RoundAway(float v)
{
    const double r = std::round(double(v));
    // Written as a negated comparison so that NaN, which fails every comparison, also ends here
    // and not in the cast below.
    if (!(r >= -2147483648.0))
        return INT32_MIN;
    return r > 2147483647.0 ? INT32_MAX : int32_t(r);
}

// Internal units rounded half away from zero, then millimetres.
double ToMillimetres(double units, double unitsPerMm)
{
    return std::round(units) / unitsPerMm;
}

// The in-memory file of a serialized definition starts this large and grows as needed.
constexpr int32_t UNDO_FILE_SIZE = 262144;

} // namespace

// Draws the plate's body first, then its border and the build envelope as lines. Fast draw skips
// the body; the plain mode draws a black wireframe instead and leaves out the lines.
void MachineRenderer::Render(CorvanCore::IRenderingContext* context, IMachine* machine)
{
    using namespace CorvanCore;
    IVRender* renderer = context ? context->GetRenderer() : nullptr;
    if (!renderer || !machine || !machine->IsVisible())
        return;
    Application* app = Application::Instance();
    Renderers* renderers = app ? app->GetRenderers() : nullptr;
    const bool fast = renderers && renderers->IsFastDraw();
    const bool plain = renderers && renderers->IsPlainMachine();
    // Asking with update rebuilds a stale plate here, before anything is drawn from it. The
    // rebuild notifies the database, so a draw call can send a change notification.
    MStlBase& platform = machine->GetPlatformMesh(true);
    if (!fast) {
        renderer->twoSided = false;
        renderer->backFollowsFront = false;
        renderer->backFaceColours = false;
        renderer->ApplyFaceMode();
        StlRenderingData* cache = GetOrCreateRenderingData(*machine, &platform);
        if (plain) {
            const float black[4] = {0, 0, 0, 1};
            platform.EnsureWireframe();
            cache->DrawWireframe(context, black);
            return;
        }
        // The platform is seen from above: its underside need not be rasterised.
        auto* soft = dynamic_cast<IVRenderSoft*>(renderer);
        // The previous culling state is kept and put back after the plate is drawn, so that
        // whatever this renderer draws next is not affected. Any other kind of renderer leaves
        // soft null and skips both steps.
        const bool culled = soft && soft->GetCullBackFragments();
        if (soft)
            soft->SetCullBackFragments(true);
        MachineMaterial* material = GetOrCreateMachineMaterial(*machine);
        const MColor c = material->GetColor();
        const float colour[4] = {c.red, c.green, c.blue, c.alpha};
        StlMaterial options;
        options.SetRenderFlag(StlMaterial::kFaces, true);
        options.SetBaseColor(colour);
        MMaterial front;
        front.SetDiffuse(PackColorRounded(c));
        renderer->SetFrontMaterial(ToRenderMaterial(front));
        renderer->SetBackMaterial(ToRenderMaterial(front));
        // Mesh colours need both the material's consent and a plate that has colours; otherwise
        // the whole plate takes the material's colour.
        if (material->GetUseMeshColors() && platform.HasColours())
            cache->DrawColored(context, options);
        else
            cache->DrawPlain(context, options);
        if (soft)
            soft->SetCullBackFragments(culled);
    }
    if (plain)
        return;
    const float yellow[4] = {1, 1, 0, 1};
    MStlSurfaceBorder& border = platform.GetSurfaceBorder(true);
    DrawSurfaceBorderLines(context, &border, yellow, yellow);
    if (context->IsRegularMode()) {
        const MColor c = GetPreference<MColor>(L"Visualisation/Colors/Other", L"build_envelope", MColor(1, 1, 1, 1));
        // The alpha of the preference is ignored and the lines are opaque. Both colour arguments
        // below are the same, so the hidden edges do not stand out here.
        const float envelope[4] = {c.red, c.green, c.blue, 1.f};
        DrawBuildEnvelope(context, machine->GetMachineDefinition(), envelope, envelope);
    }
}

MachineBase::MachineBase() : m_platform(std::make_unique<MStlBase>()), m_renderer(std::make_shared<MachineRenderer>())
{
    m_platform->EnsureWireframe();
}

// The plate is copied in depth, so either item can rebuild its own. The update flag is left out of
// the initialisers and takes its in-class value true, whatever the source's flag was.
MachineBase::MachineBase(const MachineBase& other)
    : IMachine(other), m_definition(other.m_definition), m_platform(std::make_unique<MStlBase>()),
      m_renderer(other.m_renderer)
{
    m_platform->CopyFrom(*other.m_platform);
}

MachineBase::~MachineBase() = default;

void MachineBase::DiscardRenderingData()
{
    // The qualified name reaches the free function; inside the class the bare name would find this
    // member.
    CorvanCore::DiscardRenderingData(*this);
}

MStlBase& MachineBase::GetPlatformMesh(bool update)
{
    // Without update the caller may get a plate older than the definition.
    if (update)
        UpdateIfNeeded(false);
    return *m_platform;
}

void MachineBase::UpdateIfNeeded(bool force)
{
    // Forcing serves LoadUndoState, which changes the definition without setting the flag.
    if (force || NeedsUpdate())
        RebuildPlatform();
    SetNeedsUpdate(false);
}

void MachineBase::AnnounceChanged()
{
    DataSet* set = GetDataSet();
    CorvanCore::Database* db = set ? set->GetDatabase() : nullptr;
    if (!db)
        return;
    CorvanCore::Notifications::ChangeNotificationT<DataSet> changed(set);
    db->Notify(&changed);
}

void MachineBase::SetMachineDefinition(const MSAXMachine& definition)
{
    m_definition = definition;
    // The flag is set before the announcement, so that a listener asking for the mesh with update
    // gets the new plate and not the old one.
    SetNeedsUpdate(true);
    AnnounceChanged();
}

// The definition holds internal units while the primitives are built in millimetres, so each
// length passes through ToMillimetres.
void MachineBase::RebuildPlatform()
{
    const MSAXMachine& d = m_definition;
    // A platform mesh in the definition wins over the sizes. It is copied, so later changes to the
    // item's plate do not reach the definition.
    if (const MStlBase* own = d.GetPlatform().GetPlatformMesh()) {
        m_platform->CopyFrom(*own);
    } else {
        const double units = StdBase::MInternalUnits::Get();
        // Half a plate thickness, which lowers the centre so that the top face lies at the
        // origin's z. With 1000 units per millimetre and origin z 0, the centre is at -500 units,
        // or -0.5 mm, and the 1 mm plate ends at 0.
        const double halfMm = double(int32_t(units) / 2);
        const double oneMm = ToMillimetres(units, units);
        switch (d.IsRoundPlatform()) {
        case 0: {
            const double sx = d.GetPlatformSizeX(), sy = d.GetPlatformSizeY();
            // A rectangular platform has its origin in a corner, so half of each size is added to
            // reach the centre.
            const double centre[3] = {ToMillimetres(double(d.GetOriginX()) + sx / 2, units),
                                      ToMillimetres(double(d.GetOriginY()) + sy / 2, units),
                                      ToMillimetres(double(d.GetOriginZ()) - halfMm, units)};
            CreateBoxPrimitive(m_platform.get(), centre, MStlPrimitiveBoxOptions(), ToMillimetres(sx, units),
                               ToMillimetres(sy, units), oneMm);
            break;
        }
        case 1: {
            // A round platform has its origin in the middle, so x and y are used as they are.
            const double centre[3] = {ToMillimetres(d.GetOriginX(), units), ToMillimetres(d.GetOriginY(), units),
                                      ToMillimetres(double(d.GetOriginZ()) - halfMm, units)};
            CreateCylinderPrimitive(-1.0, m_platform.get(), centre, ToMillimetres(d.GetPlatformRadius(), units),
                                    oneMm, ToMillimetres(units / 10, units));
            break;
        }
        // Any other platform kind leaves the plate mesh as it was.
        default:
            break;
        }
    }
    AnnounceChanged();
}

// The definition is serialized into memory first, because its byte count has to precede the bytes
// in the stream. On failure a count of 0 is written, which LoadUndoState takes as nothing to
// restore.
void MachineBase::SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo&)
{
    MFileMemory file;
    if (!file.OPEN_WRITE(UNDO_FILE_SIZE, nullptr) || !m_definition.Serialize(file)) {
        stream.WriteDword(0);
        return;
    }
    file.FLUSH();
    const int64_t size = file.SIZE();
    // The count is a 32-bit field, so a larger size cannot be recorded and is stored as 0.
    if (size <= 0 || size > int64_t(UINT32_MAX)) {
        stream.WriteDword(0);
        return;
    }
    stream.WriteDword(uint32_t(size));
    stream.WriteBytes(file.GET_BUFFER(), size_t(size));
}

void MachineBase::LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo&)
{
    uint32_t size = 0;
    // An unreadable or zero count leaves the definition and the plate unchanged.
    if (!stream.ReadValue(size) || size == 0)
        return;
    // The count comes from the file: nothing is allocated beyond what it still holds.
    if (!stream.CanHold(size, 1))
        return;
    std::vector<unsigned char> bytes(size);
    if (!stream.ReadBytes(bytes.data(), bytes.size()))
        return;
    MFileMemory file;
    if (file.OPEN_READ(int32_t(std::min<uint32_t>(size, INT32_MAX)), bytes.data()))
        m_definition.Load(file);
    DataSet* set = GetDataSet();
    std::unique_ptr<CorvanCore::ViewPoint> kept;
    // The rebuild below announces a changed data set, and a listener may move the view in
    // response. The view point is therefore copied before and put back after.
    if (set)
        kept = std::make_unique<CorvanCore::ViewPoint>(set->GetViewPoint());
    UpdateIfNeeded(true);
    if (set && kept)
        set->SetViewPoint(*kept);
}

void MachineBase::Render(CorvanCore::IRenderingContext* context)
{
    if (m_renderer)
        m_renderer->Render(context, this);
}

IMachine* MachineRP::Clone() const
{
    // The copy starts out stale, so the next call builds its plate at once. The caller receives a
    // plain pointer to a new object and has to see to its ownership.
    auto* copy = new MachineRP(*this);
    copy->UpdateIfNeeded(false);
    return copy;
}

IMachine* GetMachine(const DataSet* set)
{
    if (!set)
        return nullptr;
    for (CorvanCore::IDataItem* item : set->GetItems())
        if (auto* m = dynamic_cast<IMachine*>(item))
            return m;
    return nullptr;
}

std::array<int32_t, 3> GetDefaultPartPosition(const DataSet* set)
{
    if (const IMachine* machine = GetMachine(set))
        return machine->GetMachineDefinition().GetPlatform().defaultPartPosition;
    // The position is returned by value, so it outlives this local definition.
    MSAXMachine fallback;
    fallback.GetPlatform().SetDefaults();
    return fallback.GetPlatform().defaultPartPosition;
}

IMachine* GetActiveMachine(const CorvanCore::Database* database)
{
    return database ? GetMachine(database->GetActiveDataSet()) : nullptr;
}

bool HasMachine(const DataSet* set)
{
    return GetMachine(set) != nullptr;
}

bool ActiveDataSetHasMachine(const CorvanCore::Database* database)
{
    return GetActiveMachine(database) != nullptr;
}

uint32_t CollectMachines(std::vector<IMachine*>& out, const DataSet* set)
{
    uint32_t n = 0;
    if (set)
        for (CorvanCore::IDataItem* item : set->GetItems())
            if (auto* m = dynamic_cast<IMachine*>(item)) {
                out.push_back(m);
                ++n;
            }
    return n;
}

void SetMachine(DataSet* set, IMachine* machine)
{
    CorvanCore::Database* db = set ? set->GetDatabase() : nullptr;
    if (!db)
        return;
    // The machines are gathered before any is removed, so that removal does not disturb a walk
    // over the item list.
    std::vector<IMachine*> machines;
    CollectMachines(machines, set);
    for (IMachine* m : machines)
        db->RemoveItem(dynamic_cast<CorvanCore::IUndoPersist*>(m), true);
    // A null machine gives a null item here, and the call then only removes.
    if (auto* item = dynamic_cast<CorvanCore::IDataItem*>(machine))
        db->MoveItemToDataSet(set, item, true);
    // Sent after both steps, so a listener finds the new machine in place.
    CorvanCore::Notifications::ChangeNotificationT<DataSet> changed(set);
    db->Notify(&changed);
}

double GetPlatformArea(const IMachine* machine)
{
    if (!machine)
        return 0;
    const MSAXMachine& m = machine->GetMachineDefinition();
    if (m.IsRoundPlatform() == 1) {
        const double r = m.GetPlatformRadius();
        // In square internal units, as the radius is not converted to millimetres; the volume
        // below is in cubic units likewise.
        return r * (r * PI);
    }
    return double(m.GetPlatformSizeX()) * double(m.GetPlatformSizeY());
}

double GetEnvelopeVolume(const IMachine* machine)
{
    return machine ? GetPlatformArea(machine) * double(machine->GetMachineDefinition().GetBuildHeight()) : 0;
}

void GetEnvelopeBox(IntegerBox& box, const IMachine* machine)
{
    if (!machine) {
        box.SetEmpty();
        return;
    }
    const MSAXMachine& m = machine->GetMachineDefinition();
    // Each upper bound is summed in float and rounded once. Origin 0.4 with size 10.4 gives the
    // bounds 0 and 11, not 0 and 10. For a round platform the tests below use only the z bounds.
    const float ox = m.GetOriginX(), oy = m.GetOriginY(), oz = m.GetOriginZ();
    box = IntegerBox(RoundAway(ox), RoundAway(ox + m.GetPlatformSizeX()), RoundAway(oy),
                     RoundAway(oy + m.GetPlatformSizeY()), RoundAway(oz), RoundAway(oz + m.GetBuildHeight()));
}

bool IsPointInEnvelope(const double point[3], const IMachine* machine)
{
    if (!machine)
        return false;
    IntegerBox box;
    GetEnvelopeBox(box, machine);
    const MSAXMachine& m = machine->GetMachineDefinition();
    switch (m.IsRoundPlatform()) {
    case 0:
        for (int a = 0; a < 3; ++a) {
            // Truncation lets a point lie up to one unit beyond a positive upper bound: 100.9
            // passes a bound of 100. The negated test also rejects NaN.
            const double t = std::trunc(point[a]);
            if (!(t >= box[2 * a] && t <= box[2 * a + 1]))
                return false;
        }
        return true;
    case 1: {
        // Here z is compared without truncation, so 100.9 fails an upper bound of 100.
        if (!(point[2] >= box[4] && point[2] <= box[5]))
            return false;
        const double dx = point[0] - m.GetOriginX(), dy = point[1] - m.GetOriginY();
        return std::sqrt(dx * dx + dy * dy) <= m.GetPlatformRadius();
    }
    default:
        return false;
    }
}

bool IsBoxInEnvelope(const IntegerBox& box, const IMachine* machine)
{
    if (!machine)
        return false;
    IntegerBox env;
    GetEnvelopeBox(env, machine);
    // Height is tested first for every platform kind; for a kind that is neither 0 nor 1 it is the
    // only test.
    if (box[4] < env[4] || box[5] > env[5])
        return false;
    const MSAXMachine& m = machine->GetMachineDefinition();
    switch (m.IsRoundPlatform()) {
    case 0:
        return box[0] >= env[0] && box[1] <= env[1] && box[2] >= env[2] && box[3] <= env[3];
    case 1: {
        // The products are formed in double, where squares of large int32 distances cannot
        // overflow.
        const double r = RoundAway(m.GetPlatformRadius());
        const double r2 = r * r;
        int32_t origin[3];
        m.GetOriginPoint(origin);
        // Bit 0 of k picks the x bound and bit 1 the y bound. A disc is convex, so four corners
        // inside mean the whole rectangle is inside. Touching the rim counts: offsets 3 and 4 with
        // radius 5 give 25, which is not above 25.
        for (int k = 0; k < 4; ++k) {
            const double dx = double(box[(k & 1) ? 1 : 0]) - origin[0];
            const double dy = double(box[(k & 2) ? 3 : 2]) - origin[1];
            if (dx * dx + dy * dy > r2)
                return false;
        }
        return true;
    }
    default:
        return true;
    }
}

bool IsItemInEnvelope(CorvanCore::IBoundingBox* item, const IMachine* machine)
{
    // A missing item counts as outside, just as a missing machine does in IsBoxInEnvelope.
    if (!item)
        return false;
    IntegerBox box;
    item->GetBoundingBox(box, false, MMTransformMatrix());
    return IsBoxInEnvelope(box, machine);
}

void GetPlatformOrigin(int32_t out[3], const IMachine* machine)
{
    // Without a machine the output keeps its old contents, so the caller should set it beforehand.
    if (machine)
        machine->GetMachineDefinition().GetOriginPoint(out);
}

} // namespace MachineLayer
