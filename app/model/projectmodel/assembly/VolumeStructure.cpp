/*
 * Saves and restores volume structures as project XML and as undo records, and scatters the nodes
 * of a structure filling at random. In XML the list's HandleTag appends a structure and pushes a
 * reader that fills it tag by tag; for undo each structure is one flat record, whose field order
 * WriteUndo and ReadUndo must share. The post-process mode travels as text in both forms, through
 * the same pair of conversions. RandomizeNodes stands apart from the persisters and works only
 * through the node interface and the generator it is given.
 */
#include "model/projectmodel/assembly/VolumeStructure.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace HvnAM {

namespace {

// Indexed by the enum's value, so the order must follow ModePostProcess. Saved projects hold these
// texts: after a rename, the old text would read as Trim.
constexpr const wchar_t* kPostProcessTexts[] = {L"NoPostProcess", L"Intersect", L"Subtract", L"Trim"};

// Turns a draw from 0 to kMax into a distance whose size lies between minimum and maximum, with
// either sign. The draw is spread over twice the range, centred on zero, then pushed away from
// zero by the minimum. With 10 and 30, r = 32767 gives v = 40 - 30 + 10 = 20 and so 30; r = 0
// gives v = -20 and so -30; r = 16384 gives v = 0, which goes the negative way to -10.
int32_t StructureOffset(int r, int32_t minimum, int32_t maximum)
{
    // With no range to spread over, v would be 0 for any draw and the result would stay at
    // -minimum, so the parity of the draw picks the sign instead.
    if (maximum == minimum)
        return r % 2 == 0 ? minimum : -minimum;
    const double span = 2.0 * (double(maximum) - double(minimum));
    const double v = std::trunc(double(r) / double(StructureRandom::kMax) * span) - double(maximum) + double(minimum);
    const double offset = v > 0 ? v + minimum : v - minimum;
    // Clamped first, because converting a double outside the int32 range is undefined.
    return int32_t(std::clamp(offset, double(INT32_MIN), double(INT32_MAX)));
}

bool ReadReals(MSAXReader& reader, double (&values)[3])
{
    return reader.ReadValue(values);
}

} // namespace

std::wstring ModePostProcessText(ModePostProcess mode)
{
    const int32_t v = int32_t(mode);
    return v >= 0 && v <= 3 ? kPostProcessTexts[v] : L"";
}

ModePostProcess ModePostProcessFromText(const std::wstring& text)
{
    // Trim is not compared: it is the answer for whatever is left, including the empty text
    // written for a value out of range.
    for (int32_t v = 0; v < 3; ++v)
        if (text == kPostProcessTexts[v])
            return ModePostProcess(v);
    return ModePostProcess::Trim;
}

void VolumeStructure::RandomizeNodes(IStructureNodes& nodes, const int32_t (&minimum)[3], const int32_t (&maximum)[3],
                                     StructureRandom& random)
{
    const size_t n = nodes.CountNodes();
    for (size_t i = 0; i < n; ++i) {
        int32_t position[3] = {0, 0, 0};
        uint16_t count = 0;
        bool announce = false;
        nodes.GetNode(i, position, count, announce);
        // A skipped node takes no draws, so only the moved nodes advance the generator, by three
        // draws each.
        if (count <= 1)
            continue;
        int32_t offsets[3] = {0, 0, 0};
        for (int axis = 0; axis < 3; ++axis)
            offsets[axis] = StructureOffset(random.Next(), minimum[axis], maximum[axis]);
        for (int axis = 0; axis < 3; ++axis) {
            // Each axis is a move of its own: by the time y moves, the previous position already
            // holds the new x.
            const int32_t previous[3] = {position[0], position[1], position[2]};
            position[axis] = int32_t(int64_t(position[axis]) + offsets[axis]);
            nodes.MoveNode(i, axis, position[axis], announce, previous);
        }
    }
    nodes.Refresh();
}

bool VolumeStructureSaxRead::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    VolumeStructure* s = m_structure;
    if (!s)
        return false;
    const std::wstring parent = reader.GetParentTag(1);
    // The parent decides what these names mean: outside their container the tag is refused and
    // nothing is stored.
    if (tag == L"Min" || tag == L"Max") {
        if (parent != L"Randomization")
            return false;
        // The comma drops the reader's result, so the tag counts as handled whether or not its
        // value could be read.
        return ReadReals(reader, tag == L"Min" ? s->randomMin : s->randomMax), true;
    }
    if (tag == L"Angles") {
        if (parent != L"Positioning")
            return false;
        return ReadReals(reader, s->angles), true;
    }
    if (tag == L"Offset") {
        if (parent != L"Positioning")
            return false;
        return ReadIntsValue(reader, s->offset), true;
    }
    if (tag == L"Enabled")
        return reader.ReadValue(s->enabled), true;
    if (tag == L"UseUnitSize")
        return reader.ReadValue(s->useUnitSize), true;
    if (tag == L"Size")
        return ReadReals(reader, s->size), true;
    if (tag == L"ModePostProcess") {
        std::wstring text;
        reader.ReadValue(text);
        s->modePostProcess = ModePostProcessFromText(text);
        return true;
    }
    if (tag == L"UnitShape") {
        reader.PushTagHandlerHelper(new ShapeSaxRead(AMXFileObjectRead(), &s->unitShape));
        return true;
    }
    // The containers have no value of their own; they are accepted so that their children can be
    // handled with the container as parent.
    return tag == L"Randomization" || tag == L"Positioning";
}

bool VolumeStructureSaxWrite::Write(MSAXWriter& writer) const
{
    const VolumeStructure* s = m_structure;
    // Without a structure this writes nothing and reports success, while WriteUndo reports
    // failure.
    if (!s)
        return true;
    WriteBoolElement(writer, L"Enabled", s->enabled);
    {
        MSAXTagWriter tag(writer, L"UnitShape");
        ShapeSaxWrite(AMXFileObjectWrite(), &s->unitShape).Write(writer);
    }
    WriteTextElement(writer, L"ModePostProcess", ModePostProcessText(s->modePostProcess));
    WriteBoolElement(writer, L"UseUnitSize", s->useUnitSize);
    WriteRealsElement(writer, L"Size", s->size);
    {
        // The block ends the tag writer's life after Max, which keeps Positioning beside
        // Randomization and not inside it.
        MSAXTagWriter tag(writer, L"Randomization");
        WriteRealsElement(writer, L"Min", s->randomMin);
        WriteRealsElement(writer, L"Max", s->randomMax);
    }
    MSAXTagWriter tag(writer, L"Positioning");
    WriteRealsElement(writer, L"Angles", s->angles);
    WriteIntsElement(writer, L"Offset", s->offset);
    return true;
}

bool VolumeStructureSaxWrite::WriteUndo()
{
    const VolumeStructure* s = m_structure;
    if (!s || !WriteBool(s->enabled))
        return false;
    // The shape's record sits inline between the enabled flag and the mode text, so its persister
    // is bound to this one before it writes.
    ShapeSaxWrite shape(&s->unitShape);
    BindTo(shape);
    if (!shape.WriteUndo() || !WriteString(ModePostProcessText(s->modePostProcess)) || !WriteBool(s->useUnitSize))
        return false;
    // Twelve reals in groups of three: size, randomMin, randomMax, angles. The y of randomMax, for
    // example, is at 6 + 1 = 7, and ReadUndo unpacks by the same positions.
    double reals[12];
    for (int i = 0; i < 3; ++i) {
        reals[i] = s->size[i];
        reals[3 + i] = s->randomMin[i];
        reals[6 + i] = s->randomMax[i];
        reals[9 + i] = s->angles[i];
    }
    return WriteDoubles(reals, 12) && WriteInts(s->offset, 3);
}

// Reads the fields in the order WriteUndo wrote them. On a false return the flags, shape, mode and
// offset may already be replaced; the reals are copied over only once the whole record has been
// read.
bool VolumeStructureSaxRead::ReadUndo()
{
    VolumeStructure* s = m_structure;
    if (!s || !ReadBool(s->enabled))
        return false;
    ShapeSaxRead shape(&s->unitShape);
    BindTo(shape);
    std::wstring mode;
    if (!shape.ReadUndo() || !ReadString(mode) || !ReadBool(s->useUnitSize))
        return false;
    s->modePostProcess = ModePostProcessFromText(mode);
    double reals[12] = {};
    if (!ReadDoubles(reals, 12) || !ReadInts(s->offset, 3))
        return false;
    for (int i = 0; i < 3; ++i) {
        s->size[i] = reals[i];
        s->randomMin[i] = reals[3 + i];
        s->randomMax[i] = reals[6 + i];
        s->angles[i] = reals[9 + i];
    }
    return true;
}

using VolumeStructureList = PersistedList<VolumeStructure, VolumeStructureSaxRead, VolumeStructureSaxWrite>;

bool VolumeStructures::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag != L"VolumeStructure")
        return false;
    items.push_back(std::make_shared<VolumeStructure>());
    // The helper keeps a plain pointer to the new item. It stays good when the vector grows, since
    // only the shared pointers move and not the structures.
    reader.PushTagHandlerHelper(new VolumeStructureSaxRead(items.back().get()));
    return true;
}

bool VolumeStructures::Write(MSAXWriter& writer) const
{
    return VolumeStructureList::WriteXml(writer, L"VolumeStructure", items,
                                         [](const VolumeStructure* s) { return VolumeStructureSaxWrite(s); });
}

bool VolumeStructures::WriteUndo()
{
    return VolumeStructureList::WriteUndo(*this, items);
}

bool VolumeStructures::ReadUndo()
{
    return VolumeStructureList::ReadUndo(*this, items, kMinVolumeStructureBytes,
                                         [] { return std::make_shared<VolumeStructure>(); });
}

} // namespace HvnAM
