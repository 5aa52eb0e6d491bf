/*
 * Gives the tooling operands and the operation that links a tool to a target their class
 * registration, part ownership, dependency links and storage. On writing, a class nests its base's
 * chunk in its own and adds its own fields; reading takes the same nesting and field order, so
 * both sides of a class must change together. A feature owns its part and releases it on
 * destruction, while an operation only points at operands owned elsewhere. RegisterToolingClasses
 * runs the ClassInfo functions, whose statics are built with the global registry.
 */
#include "tooling/model/objects/ToolingObjects.h"

#include <cmath>

#include "kernel/geometry/transforms/MMTransform.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/parts/Part.h"
#include "tooling/model/ToolingModelHost.h"
#include "tooling/model/objects/Holes.h"
#include "visual/ObjectChunks.h"

using namespace vis::chunks;

namespace {

// Each factory returns a new default-constructed object for Read to fill; ownership passes to the
// caller.
vis::MDynBase* MakeToolingOperand()
{
    return new MToolingOperand;
}
vis::MDynBase* MakeToolingSweep()
{
    return new MToolingSweep;
}
vis::MDynBase* MakeToolingStlData()
{
    return new MToolingStlData;
}
vis::MDynBase* MakeToolingOperation()
{
    return new MToolingOperation;
}

} // namespace

// Rounds halves away from zero (2.5 to 3, -2.5 to -3) and saturates at the int32_t limits,
// infinities included. The cast of an out-of-range double is undefined, so the limits are tested
// before it.
int32_t ToolingRound(double v)
{
    // NaN is the one value unequal to itself. It has to be caught here, because both limit tests
    // below are false for it and it would reach the cast.
    if (!(v == v))
        return 0;
    const double r = std::round(v);
    if (r >= double(INT32_MAX))
        return INT32_MAX;
    if (r <= double(INT32_MIN))
        return INT32_MIN;
    return int32_t(r);
}

// An exact fit passes; a position already past the end leaves a negative remainder, which fails
// for a positive need. Readers ask before their first Get, so a short chunk is refused before
// their own fields change.
bool ToolingDataFits(MFile& file, int64_t end, int64_t bytes)
{
    return end - file.TELL() >= bytes;
}

// ---- operand

const vis::MDynClassInfo& MToolingOperand::ClassInfo()
{
    static const vis::MDynClassInfo info(vis::ClassRegistry::Global(), "MToolingOperand", "TLPRND", 2, 0,
                                         &MakeToolingOperand, "MDependency");
    return info;
}

// The dependency base is default-constructed and the part is left out, so a copy has neither the
// source's links nor a share in its part.
MToolingOperand::MToolingOperand(const MToolingOperand& other)
    : visible(other.visible), name(other.name), reserved(other.reserved)
{
}

MToolingOperand::~MToolingOperand()
{
    DropLinks();
}

// Without a part the name simply waits in the operand; a sweep's BuildPart hands it to the part it
// makes.
void MToolingOperand::ApplyNameToPart()
{
    if (part)
        part->SetName(name);
}

bool MToolingOperand::WriteOperandPart(MFile& file)
{
    return vis::WriteClassChunk(
        file, *this, ClassInfo(), [&](MFile& f) { return WriteDependencyPart(f); },
        [&](MFile& f) { return Put(f, reserved) && Put(f, visible) && PutText(f, MString(name.c_str())); });
}

bool MToolingOperand::ReadOperandPart(MFile& file)
{
    // The pointer is dropped, not deleted: an operand that owns a part must release it before it
    // is read into.
    part = nullptr;
    return vis::ReadClassChunk(file, ClassInfo(), {{&MDependency::ClassInfo(), [&](MFile& f) {
                                                        return ReadDependencyPart(f);
                                                    }}},
                               [&](MFile& f, int64_t end) {
                                   MString text;
                                   if (!ToolingDataFits(f, end, 3) || !Get(f, reserved) || !Get(f, visible) ||
                                       !GetText(f, text, end))
                                       return false;
                                   // The name changes only after the whole text was read, whereas
                                   // the two fields before it may already hold new values when the
                                   // text fails.
                                   name = text.C_STR();
                                   return true;
                               });
}

// Derived classes nest WriteOperandPart rather than this function: Write is virtual, so calling it
// from a base part would come back to the derived class and recurse without end.
bool MToolingOperand::Write(MFile& file)
{
    return WriteOperandPart(file);
}

bool MToolingOperand::Read(MFile& file)
{
    return ReadOperandPart(file);
}

// ---- feature

const vis::MDynClassInfo& MToolingFeature::ClassInfo()
{
    // Null takes the place of a factory: the class is registered as a base for others, not to be
    // created by itself.
    static const vis::MDynClassInfo info(vis::ClassRegistry::Global(), "MToolingFeature", "TLFEAT", 2, 0, nullptr,
                                         "MToolingOperand");
    return info;
}

// Only the level and the side come along with the operand's fields; the box has to be set anew for
// the copy.
MToolingFeature::MToolingFeature(const MToolingFeature& other)
    : MToolingOperand(other), CorvanCore::ISelectable(), level(other.level), side(other.side)
{
}

// The operand's destructor only drops links, so the part has to be released at this level.
MToolingFeature::~MToolingFeature()
{
    DeletePart();
}

// Can be called repeatedly, and with no part it does nothing. The member is cleared before the
// part is let go, so code reached from the detaching below no longer finds it here.
void MToolingFeature::DeletePart()
{
    CorvanCore::Part* owned = std::exchange(part, nullptr);
    if (!owned)
        return;
    CorvanCore::DataSet* set = owned->GetDataSet();
    if (set && set->GetDatabase()) {
        // A part held by a database leaves through the database and must not also reach the delete
        // below, which is for parts that were never placed in one.
        set->GetDatabase()->DetachItem(owned, false);
        GetToolingModelHost().SetModifiedAndRefresh();
        return;
    }
    delete owned;
}

// Both limits are exclusive: in a box from 0 to 100 the values 1 and 99 are inside, 0 and 100 are
// not, and a box of no thickness contains nothing. Axes count from 1, array indices from 0.
bool MToolingFeature::IsInsideBox(int32_t value, int axis) const
{
    if (axis < 1 || axis > 3)
        return false;
    const size_t k = size_t(axis - 1);
    return boxMin[k] < value && value < boxMax[k];
}

// The null callback stands for the absent fields: level and side are not stored in this chunk.
bool MToolingFeature::WriteFeaturePart(MFile& file)
{
    return vis::WriteClassChunk(file, *this, ClassInfo(), [&](MFile& f) { return WriteOperandPart(f); }, nullptr);
}

bool MToolingFeature::ReadFeaturePart(MFile& file)
{
    // Nothing of its own: its DATA chunk is empty in every version.
    return vis::ReadClassChunk(file, ClassInfo(),
                               {{&MToolingOperand::ClassInfo(), [&](MFile& f) { return ReadOperandPart(f); }}},
                               nullptr);
}

// ---- sweep

const vis::MDynClassInfo& MToolingSweep::ClassInfo()
{
    static const vis::MDynClassInfo info(vis::ClassRegistry::Global(), "MToolingSweep", "TLSWP", 2, 0,
                                         &MakeToolingSweep, "MToolingFeature");
    return info;
}

// For side 2 the level is kept negated, so 50 is stored as -50 and ScenePoints turns it back into
// 50. Code that reads the level must allow for this.
MToolingSweep::MToolingSweep(uint8_t sideIn, const std::vector<ToolingPoint2>& outlineIn, double a, double b,
                             double c, double d, int32_t levelIn, uint8_t pairTwo, uint8_t mode)
    : paramA(a), paramB(b), paramC(c), paramD(d), pairTwoEnabled(pairTwo), modeFlag(mode)
{
    side = sideIn;
    // Negating INT32_MIN would overflow: it stays the most negative level there is.
    level = sideIn == 2 ? (levelIn == INT32_MIN ? INT32_MAX : -levelIn) : levelIn;
    outline = outlineIn;
}

bool MToolingSweep::Write(MFile& file)
{
    return vis::WriteClassChunk(file, *this, ClassInfo(), [&](MFile& f) { return WriteFeaturePart(f); },
                                [&](MFile& f) {
                                    return Put(f, modeFlag) && Put(f, pairTwoEnabled) && Put(f, paramA) &&
                                           Put(f, paramB) && Put(f, paramC) && Put(f, paramD);
                                });
}

bool MToolingSweep::Read(MFile& file)
{
    return vis::ReadClassChunk(file, ClassInfo(),
                               {{&MToolingFeature::ClassInfo(), [&](MFile& f) { return ReadFeaturePart(f); }}},
                               [&](MFile& f, int64_t end) {
                                   // The 34 bytes are two one-byte flags and four doubles of eight
                                   // bytes (2 + 32).
                                   return ToolingDataFits(f, end, 34) && Get(f, modeFlag) && Get(f, pairTwoEnabled) &&
                                          Get(f, paramA) && Get(f, paramB) && Get(f, paramC) && Get(f, paramD);
                               });
}

void MToolingSweep::ProjectOutline(const CorvanCore::ViewPoint& view)
{
    // Cleared before the early return, so that an empty outline does not leave the previous
    // projection standing.
    viewOutline.clear();
    if (outline.empty())
        return;
    MMTransformMatrix toView;
    view.GetViewMatrix(toView);
    const double zoom = view.GetProjectionMatrix().matrix[0];
    // The depth is the same for all points, so it is scaled and rounded once: level 101 at a scale
    // of 0.5 gives 50.5 and then 51.
    const double z = double(ToolingRound(double(level) * zoom));
    viewOutline.reserve(outline.size());
    for (const ToolingPoint2& p : outline) {
        MMPoint3d<double> inPart;
        // The view matrix leads into the view; its inverse takes the point back to part
        // coordinates, which are rounded to whole units.
        toView.InverseTransform(inPart, MMPoint3d<double>{double(p.x), double(p.y), z}, false);
        viewOutline.push_back({ToolingRound(inPart.x), ToolingRound(inPart.y), ToolingRound(inPart.z)});
    }
}

// ---- mesh operand

const vis::MDynClassInfo& MToolingStlData::ClassInfo()
{
    static const vis::MDynClassInfo info(vis::ClassRegistry::Global(), "MToolingStlData", "TLSTLD", 2, 0,
                                         &MakeToolingStlData, "MToolingOperand");
    return info;
}

bool MToolingStlData::Write(MFile& file)
{
    return vis::WriteClassChunk(
        file, *this, ClassInfo(), [&](MFile& f) { return WriteOperandPart(f); },
        [&](MFile& f) { return Put(f, isTarget) && Put(f, flagTwo) && Put(f, locked) && Put(f, reserved); });
}

bool MToolingStlData::Read(MFile& file)
{
    return vis::ReadClassChunk(file, ClassInfo(),
                               {{&MToolingOperand::ClassInfo(), [&](MFile& f) { return ReadOperandPart(f); }}},
                               [&](MFile& f, int64_t end) {
                                   return ToolingDataFits(f, end, 5) && Get(f, isTarget) && Get(f, flagTwo) &&
                                          Get(f, locked) && Get(f, MToolingStlData::reserved);
                               });
}

// ---- operation

const vis::MDynClassInfo& MToolingOperation::ClassInfo()
{
    static const vis::MDynClassInfo info(vis::ClassRegistry::Global(), "MToolingOperation", "TLPRTN", 2, 0,
                                         &MakeToolingOperation, "MDependency");
    return info;
}

MToolingOperation::MToolingOperation(MToolingStlData* targetIn, MToolingFeature* toolIn, int16_t kindIn)
    : target(targetIn), tool(toolIn), kind(kindIn)
{
    LinkInputs();
}

// The base is default-constructed, not copied, and LinkInputs then adds the copy's own links. Both
// operations point at the same operands; extra is copied but gets no link here.
MToolingOperation::MToolingOperation(const MToolingOperation& other)
    : MDependency(), target(other.target), tool(other.tool), extra(other.extra), valueA(other.valueA),
      valueB(other.valueB), valueC(other.valueC), kind(other.kind)
{
    LinkInputs();
}

MToolingOperation::~MToolingOperation()
{
    DropLinks();
}

// Null operands are skipped. The counts must be made static before the temporary handles for
// AddSource exist, or releasing a handle could delete an operand that its owner still holds.
void MToolingOperation::LinkInputs()
{
    // The owner of the operands deletes them, never a handle.
    if (tool)
        tool->count = vis::HCNT::kStatic;
    if (target)
        target->count = vis::HCNT::kStatic;
    if (tool)
        AddSource(vis::MHDynBase(tool));
    if (target)
        AddSource(vis::MHDynBase(target));
}

bool MToolingOperation::Write(MFile& file)
{
    // valueC is stored ahead of valueB, and Read follows the same order; changing it on one side
    // alone would misread the fields.
    return vis::WriteClassChunk(
        file, *this, ClassInfo(), [&](MFile& f) { return WriteDependencyPart(f); },
        [&](MFile& f) { return Put(f, valueA) && Put(f, valueC) && Put(f, valueB) && Put(f, kind); });
}

bool MToolingOperation::Read(MFile& file)
{
    return vis::ReadClassChunk(file, ClassInfo(),
                               {{&MDependency::ClassInfo(), [&](MFile& f) { return ReadDependencyPart(f); }}},
                               [&](MFile& f, int64_t end) {
                                   return ToolingDataFits(f, end, 8) && Get(f, valueA) && Get(f, valueC) &&
                                          Get(f, valueB) && Get(f, kind);
                               });
}

// The ClassInfo results are discarded because the calls matter for building the statics, which
// happens once however often this runs. Bases precede the classes that name them, and the holes,
// built on MToolingFeature, come last.
void RegisterToolingClasses()
{
    vis::RegisterVisualClasses();
    (void)MToolingOperand::ClassInfo();
    (void)MToolingFeature::ClassInfo();
    (void)MToolingSweep::ClassInfo();
    (void)MToolingStlData::ClassInfo();
    (void)MToolingOperation::ClassInfo();
    RegisterHoleClasses();
}
