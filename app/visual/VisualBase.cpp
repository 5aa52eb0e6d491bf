/*
 * Implements the common layers under drawable objects and the camera: transforms, copying and
 * chunk input and output. A class's chunk nests the chunks of its bases, so writing an
 * IVDependency runs down through the mouse and object parts, and reading walks the same nesting.
 * An object's transform comes from its axis object, which copying replaces with a new one. The
 * camera stores angles, centre and target and derives its matrix from them in SetRotation; when
 * the rotation was set directly, anglesStale makes the write go the other way.
 */
#include "visual/VisualBase.h"

#include <algorithm>
#include <limits>

#include "visual/ObjectChunks.h"

namespace vis {

using namespace chunks;

namespace {

MDynBase* MakeVisualDependency()
{
    return new IVDependency;
}
MDynBase* MakeViewPoint()
{
    return new IVViewPoint;
}

} // namespace

// ---- IVObject

IVObject::IVObject(uint8_t renderPasses) : renderPasses(renderPasses)
{
    // Registration comes before Create, so an object built before any general registration still
    // starts with an axis of the IVAxis kind.
    RegisterAxisClasses();
    axis.Create(IVAxis::ClassInfo());
}

const MDynClassInfo& IVObject::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "IVObject", "IVOBJ", 2, 0, nullptr, "MDynBase");
    return info;
}

void IVObject::GetTransform(MTransform& out) const
{
    if (const auto* part = dynamic_cast<const IVAxis*>(axis.Get()))
        part->GetTransform(out);
    else
        out.SetIdentity();
}

void IVObject::GetBounds(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) const
{
    // Inverted limits are neutral when boxes are merged with min and max, and callers recognise an
    // empty box by xmin > xmax.
    constexpr float big = std::numeric_limits<float>::max();
    xmin = ymin = zmin = big;
    xmax = ymax = zmax = -big;
}

void IVObject::GetBounds2D(float& xmin, float& xmax, float& ymin, float& ymax) const
{
    constexpr float big = std::numeric_limits<float>::max();
    xmin = ymin = big;
    xmax = ymax = -big;
}

void IVObject::TransformRelative(const MTransform& t, const IVObject& reference)
{
    // With this object at x = 30 and the reference at x = 10, C shifts by 20. A quarter turn about
    // z then takes this object's origin to (20, 0), on to (0, 20), and back to (-20, 20) in its
    // own coordinates.
    MTransform a, b;
    GetTransform(a);
    reference.GetTransform(b);
    b.Invert();
    MTransform c, m;
    MTransform::Compose(c, b, a);
    MTransform::Conjugate(m, t, c);
    ApplyTransform(m);
}

bool IVObject::ApplyParameters(MDynBase*, MDynBase*)
{
    return true;
}

void IVObject::CopyFrom(const MDynBase& source)
{
    const auto* other = dynamic_cast<const IVObject*>(&source);
    if (!other)
        return;
    // The copy is filled in a local handle before it replaces the axis. An empty source axis, or a
    // kind that cannot be created, leaves the present axis in place while the flags below are
    // still taken over.
    if (other->axis) {
        MHDynBase copy;
        copy.Create(other->axis->GetClassInfo());
        if (copy) {
            copy->CopyFrom(*other->axis);
            axis = std::move(copy);
        }
    }
    renderPasses = other->renderPasses;
    visible = other->visible;
}

bool IVObject::WriteObjectPart(MFile& file)
{
    // Just the visible byte is stored; renderPasses is not, so after reading it keeps the value
    // the constructor gave it.
    return WriteClassChunk(file, *this, ClassInfo(), nullptr, [&](MFile& f) { return Put(f, visible); });
}

bool IVObject::ReadObjectPart(MFile& file)
{
    return ReadClassChunk(file, ClassInfo(), {}, [&](MFile& f, int64_t end) {
        // An empty DATA chunk leaves the object visible.
        return end - f.TELL() < 1 || Get(f, visible);
    });
}

// ---- IVObjectMouse

const MDynClassInfo& IVObjectMouse::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "IVObjectMouse", "IVOBJM", 2, 0, nullptr, "IVObject");
    return info;
}

bool IVObjectMouse::WriteMousePart(MFile& file)
{
    return WriteClassChunk(file, *this, ClassInfo(), [&](MFile& f) { return WriteObjectPart(f); }, nullptr);
}

bool IVObjectMouse::ReadMousePart(MFile& file)
{
    return ReadClassChunk(file, ClassInfo(), {{&IVObject::ClassInfo(), [&](MFile& f) { return ReadObjectPart(f); }}},
                          nullptr);
}

// ---- IVDependency

const MDynClassInfo& IVDependency::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "IVDependency", "IVDEPD", 2, 0, &MakeVisualDependency,
                                    "IVObjectMouse", "MDependency");
    return info;
}

void IVDependency::CopyFrom(const MDynBase& source)
{
    // The object part and the text each depend on their own cast, so a source that is a plain
    // IVObject still passes on its axis and flags and leaves the text as it was.
    IVObject::CopyFrom(source);
    MDependency::CopyFrom(source);
    if (const auto* other = dynamic_cast<const IVDependency*>(&source))
        text = other->text;
}

bool IVDependency::WriteVisualPart(MFile& file)
{
    // The base chunks are written first, mouse part before links, and the text follows as this
    // class's own data.
    return WriteClassChunk(
        file, *this, ClassInfo(), [&](MFile& f) { return WriteMousePart(f) && WriteDependencyPart(f); },
        [&](MFile& f) { return PutText(f, text); });
}

bool IVDependency::ReadVisualPart(MFile& file)
{
    return ReadClassChunk(file, ClassInfo(),
                          {{&IVObjectMouse::ClassInfo(), [&](MFile& f) { return ReadMousePart(f); }},
                           {&MDependency::ClassInfo(), [&](MFile& f) { return ReadDependencyPart(f); }}},
                          [&](MFile& f, int64_t end) { return GetText(f, text, end); });
}

// ---- IVViewPoint

const MDynClassInfo& IVViewPoint::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "IVViewPoint", "IVVPNT", 2, 0, &MakeViewPoint,
                                    "MDynBase");
    return info;
}

void IVViewPoint::SetRotation(float ax, float ay, float az)
{
    // The translation is passed as zero because it can be found only once the rotation is known.
    // With centre and target both (10, 0, 0) and a half turn about z, the centre turns to (-10, 0,
    // 0), so the translation becomes (20, 0, 0).
    viewTransform.SetRotationZYX(ax, ay, az, 0, 0, 0);
    float turned[3];
    MultiplyF(turned, viewTransform.linear, centre);
    for (int i = 0; i < 3; ++i)
        viewTransform.translation[i] = target[i] - turned[i];
    viewTransform.valid = true;
    changed = true;
    angles[0] = ax;
    angles[1] = ay;
    angles[2] = az;
}

void IVViewPoint::CopyFrom(const MDynBase& source)
{
    const auto* other = dynamic_cast<const IVViewPoint*>(&source);
    if (!other)
        return;
    std::copy(other->angles, other->angles + 3, angles);
    std::copy(other->centre, other->centre + 3, centre);
    std::copy(other->target, other->target + 3, target);
    std::copy(other->window, other->window + 4, window);
    // The flag travels with the matrix, so angles that are out of date in the source are still
    // recomputed when the copy is written.
    anglesStale = other->anglesStale;
    viewTransform = other->viewTransform;
    changed = true;
}

bool IVViewPoint::WriteViewPointPart(MFile& file)
{
    // The file holds angles and no matrix, so a directly set rotation would be lost without this
    // step.
    if (anglesStale) {
        float m[3][3];
        std::copy(&viewTransform.linear[0][0], &viewTransform.linear[0][0] + 9, &m[0][0]);
        // The decomposition gives the angles that rebuild the rotation with SetRotation.
        MTransform::GetAnglesF(m, angles[0], angles[1], angles[2]);
        anglesStale = false;
    }
    return WriteClassChunk(file, *this, ClassInfo(), nullptr, [&](MFile& f) {
        return f.WRITE(angles, 3) == 3 && f.WRITE(centre, 3) == 3 && f.WRITE(target, 3) == 3 &&
               f.WRITE(window, 4) == 4;
    });
}

bool IVViewPoint::ReadViewPointPart(MFile& file)
{
    return ReadClassChunk(file, ClassInfo(), {}, [&](MFile& f, int64_t end) {
        // The 13 floats take 52 bytes. The angles wait in a local array because SetRotation needs
        // the new centre and target, which follow them in the file.
        float a[3];
        if (end - f.TELL() < 13 * 4 || f.READ(a, 3) != 3 || f.READ(centre, 3) != 3 || f.READ(target, 3) != 3 || f.READ(window, 4) != 4)
            return false;
        SetRotation(a[0], a[1], a[2]);
        return true;
    });
}

void RegisterVisualBaseClasses()
{
    (void)IVObject::ClassInfo();
    (void)IVObjectMouse::ClassInfo();
    (void)IVDependency::ClassInfo();
    (void)IVViewPoint::ClassInfo();
}

} // namespace vis
