/*
 * Checks how a part and the unique part behind it behave: naming, selection, cached boxes,
 * copying, undo states and exchange of the mesh. Several parts can share one unique part and so
 * one mesh, while placement, marking, selection and name belong to the single part; most checks
 * here rest on that split. The small helpers turn a part's undo state into bytes and read such
 * bytes back, so tests can compare sizes and single fields as well as the restored part. Tests
 * that need notifications, main parts or undo references of several items build a Database first
 * and move their parts into its main data set.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "kernel/mesh/core/MStlPosition.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "kernel/formats/MStlFileIO.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/projectmodel/Object.h"
#include "model/projectmodel/ObjectSax.h"
#include "model/scene/parts/StlMarking.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/win/Format.h"
#include "slicing/properties/PersistentProperties.h"

using namespace CorvanCore;
using namespace scenetest;
using Heard = std::vector<std::wstring>;

namespace {

MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix t;
    t.SetTranslation(MMPoint3d<double>(x, y, z));
    return t;
}

// Passes the identity as the extra transformation, so the answer reflects the mesh and the part's
// own placement alone. With `exact` false the corners of the mesh box are transformed, with true
// the points themselves, unless the mesh is on disk.
IntegerBox BoxOf(Part& p, bool exact)
{
    IntegerBox box;
    p.GetBoundingBox(box, exact, MMTransformMatrix());
    return box;
}

// Measures the object's undo record by writing it to memory. The size tables below add this value,
// so they stay right when the object's own record grows or shrinks.
size_t ObjectUndoSize(const HvnAM::Object& object)
{
    MFileMemory f;
    f.OPEN_WRITE(256, nullptr);
    EXPECT_TRUE(HvnAM::WriteObjectUndo(object, f));
    return size_t(f.SIZE());
}

// One part's undo state with the given records.
std::vector<unsigned char> PartState(Part& p, const UndoStateInfo& infos)
{
    Record rec;
    UndoStreamOut out(rec.Out());
    p.SaveUndoState(out, infos);
    EXPECT_TRUE(out.IsOk());
    return rec.Bytes();
}

// Takes the bytes by value because the memory file reads from a writable buffer, which has to live
// until loading is done. A load that should succeed must also use up every byte; a leftover means
// that writer and reader disagree about the layout. After an expected failure the rest is not
// checked.
void LoadPartState(Part& p, std::vector<unsigned char> bytes, const UndoStateInfo& infos, bool ok = true)
{
    MFileMemory f;
    f.OPEN_READ(int32_t(bytes.size()), bytes.data());
    UndoStreamIn in(&f);
    p.LoadUndoState(in, infos);
    EXPECT_EQ(in.IsOk(), ok);
    if (ok) {
        EXPECT_EQ(in.BytesLeft(), 0u);
    }
}

// Builds the request for a part record alone, without one for the unique part. The mask selects
// which fields SaveUndoState writes, and the same mask has to be given when the bytes are loaded,
// as the masked fields carry no tags of their own.
UndoStateInfo PartInfo(int32_t mask)
{
    UndoStateInfo infos;
    infos.Add(new UndoStateInfoPart(mask));
    return infos;
}

} // namespace

TEST(Part, NamesFromTheMeshPath)
{
    Part bracket(Cube(10, 0, 0, 0, L"C:\\data\\bracket.stl"));
    EXPECT_EQ(bracket.GetName(), L"bracket");
    // Forward slashes come back as backslashes and the folder keeps its closing one, while the
    // extension keeps its dot and its case. A path with neither folder nor dot, as in the next
    // case, leaves both fields empty.
    UniquePart cup(Cube(10, 0, 0, 0, L"D:/scans/cup.STL"));
    EXPECT_EQ(cup.GetOriginalFileInfo().folder, L"D:\\scans\\");
    EXPECT_EQ(cup.GetOriginalFileInfo().extension, L".STL");
    UniquePart bare(Cube(10, 0, 0, 0, L"plain"));
    EXPECT_EQ(bare.GetOriginalFileInfo().folder, L"");
    EXPECT_EQ(bare.GetOriginalFileInfo().extension, L"");
    Part unnamed;
    EXPECT_EQ(unnamed.GetName(), L"");

    // The description names both identities; " (*)" while the mesh differs from its file.
    const std::wstring ids = hvn::win::FormatW(L" (0x%08x) [0x%08x] ", bracket.GetUndoReference(),
                                               bracket.GetUniquePart()->GetUndoReference());
    // A part just built from a mesh counts as differing from its file, even though the mesh has a
    // path. The mark goes away when the sync state is set to false and returns by itself once the
    // mesh is moved.
    EXPECT_EQ(bracket.GetDescription(), L"bracket" + ids + L" (*)");
    bracket.GetUniquePart()->SetOriginalFileSyncState(false);
    EXPECT_EQ(bracket.GetDescription(), L"bracket" + ids);
    bracket.GetStl()->Translate(1, 0, 0);
    EXPECT_EQ(bracket.GetDescription(), L"bracket" + ids + L" (*)");
}

TEST(Part, SelectionAndVisibilityFollowEachOther)
{
    Database db;
    Recorder heard(db);
    Part* p = NewPart(L"p");
    EXPECT_TRUE(p->IsVisible());
    EXPECT_FALSE(p->IsSelected());
    EXPECT_TRUE(p->GetPickTransformation().IsIdentity());
    // Outside a data set: no notifications.
    p->SetVisible(false);
    // Selecting a hidden part shows it again, since a part is not meant to be selected and
    // invisible at once. Both changes happen silently here because the part has no data set yet.
    p->SetSelected(true);
    EXPECT_TRUE(p->IsVisible());
    EXPECT_TRUE(heard.Take().empty());
    db.MoveItemToDataSet(db.GetMainDataSet(), p, false);
    // Drops whatever the move itself reported, so the next check sees the selection call alone.
    // The part is still selected from before, so selecting it again changes nothing and reports
    // nothing.
    heard.Take();
    p->SetSelected(true);
    EXPECT_TRUE(heard.Take().empty());
    p->SetVisible(false);
    // The dependent change is reported first: hiding deselects and then hides, selecting shows and
    // then selects. Listeners that react in sequence therefore never hear of a hidden part that is
    // still selected.
    EXPECT_EQ(heard.Take(), (Heard{L"selected:p", L"visible:p"}));
    EXPECT_FALSE(p->IsSelected());
    p->SetSelected(true);
    EXPECT_EQ(heard.Take(), (Heard{L"visible:p", L"selected:p"}));
}

TEST(Part, BoxesAreComputedOncePerChange)
{
    Part p(Cube(10, 0, 0, 0, L"box"));
    EXPECT_EQ(BoxOf(p, false), IntegerBox(0, 10, 0, 10, 0, 10));
    // The part answers from its cache while neither mesh nor placement changes: a value
    // planted in the mesh's own cache is not seen.
    MStlBaseProperties& props = p.GetStl()->GetProperties();
    // Plants a false upper x bound in both boxes the mesh keeps. If the part asked its mesh again,
    // the answer would end at 500 and not at 10.
    props.box[1] = props.extendedBox[1] = 500;
    EXPECT_EQ(BoxOf(p, false), IntegerBox(0, 10, 0, 10, 0, 10));
    // Setting a placement equal to the present one keeps the cache. The next call really moves the
    // part, so the box is worked out anew from the mesh's planted values: 0 + 5 to 500 + 5 in x.
    p.SetTransformation(MMTransformMatrix());
    EXPECT_EQ(BoxOf(p, false), IntegerBox(0, 10, 0, 10, 0, 10));
    p.SetTransformation(Translation(5, 0, 0));
    EXPECT_EQ(BoxOf(p, false), IntegerBox(5, 505, 0, 10, 0, 10));
    // A mesh change stales the cache.
    p.GetStl()->Translate(0, 0, 1);
    // The planted 500 is gone as well, because moving the mesh renews the mesh's own box. In x the
    // placement gives 0 + 5 to 10 + 5, in z the mesh shift gives 0 + 1 to 10 + 1.
    EXPECT_EQ(BoxOf(p, false), IntegerBox(5, 15, 0, 10, 1, 11));

    // A triangle rotated by 45 degrees: the corners of its mesh box reach further than its
    // points.
    Part tri;
    MStlBase* mesh = tri.GetStl();
    // Turned by 45 degrees, the points (1000, 0) and (0, 1000) land at (707, 707) and (-707, 707).
    // The mesh box also has the corner (1000, 1000), where no point lies; it lands at (0, 1414)
    // and stretches the inexact box in y.
    mesh->AddTriangle(mesh->AddPoint(0, 0, 0), mesh->AddPoint(1000, 0, 0), mesh->AddPoint(0, 1000, 0));
    MMTransformMatrix r;
    r.RotateZYX(0, 0, 45);
    tri.SetTransformation(r);
    EXPECT_EQ(BoxOf(tri, false), IntegerBox(-707, 707, 0, 1414, 0, 0));
    EXPECT_EQ(BoxOf(tri, true), IntegerBox(-707, 707, 0, 707, 0, 0));

    // Stored on disk: an exact request answers the corner box.
    Part far(Cube(10, 0, 0, 0));
    MMTransformMatrix r60;
    r60.RotateZYX(0, 0, 60);
    far.SetTransformation(r60);
    const IntegerBox farCorner = BoxOf(far, false);
    // Storage state 2 puts the mesh on disk, as the assertion below confirms. The corner box is
    // taken beforehand to have a value to compare with, and state 0 is set again before the part
    // goes out of scope.
    far.GetStl()->GetHybrid().SetStorageState(2);
    ASSERT_EQ(far.GetStl()->GetStorageState(), MStlStorageState::OnDisk);
    EXPECT_EQ(BoxOf(far, true), farCorner);
    far.GetStl()->GetHybrid().SetStorageState(0);
    // An empty mesh has the empty box.
    Part empty;
    EXPECT_EQ(BoxOf(empty, true), IntegerBox());
    // The empty box is inverted, its lower bound above its upper one. Code that computes a width
    // from it without testing for emptiness gets nonsense.
    EXPECT_EQ(IntegerBox()[0], 2147483647);
    EXPECT_EQ(IntegerBox()[1], -2147483647);
}

TEST(Part, CopiesAndVirtualCopies)
{
    Part source(Cube(10, 0, 0, 0, L"C:\\x\\src.stl"));
    source.SetTransformation(Translation(1, 2, 3));
    source.SetName(L"renamed");
    source.SetSelected(true);
    source.SetProperty(L"n", new SimplePropertyValue<int>(4));
    source.GetObject()->GetProperties()->Insert(L"k", std::make_unique<PersistentProperty<int32_t>>(9));
    MStlTriangle* t = Triangles(*source.GetStl())[5];
    source.GetMarking()->Mark(t);

    // The virtual copy shares the mesh of its source, the full copy gets a mesh of its own with
    // the same twelve triangles, two for each face of the cube.
    std::unique_ptr<Part> virt(source.CreateVirtualCopy());
    std::unique_ptr<Part> copy(source.CreateCopy());
    EXPECT_EQ(virt->GetStl(), source.GetStl());
    EXPECT_NE(copy->GetStl(), source.GetStl());
    EXPECT_EQ(copy->GetStl()->CountTriangles(), 12u);
    // Both kinds of copy take over name, placement, properties and marks. Selection, data set and
    // global identity stay behind, so a copy starts unselected, outside a data set and with its
    // own guid.
    for (Part* p : {virt.get(), copy.get()}) {
        EXPECT_EQ(p->GetName(), L"renamed");
        EXPECT_TRUE(AreTransformsEqual(p->GetTransformation(), source.GetTransformation()));
        EXPECT_FALSE(p->IsSelected());
        EXPECT_EQ(p->GetDataSet(), nullptr);
        EXPECT_NE(p->GetGlobalGuid(), source.GetGlobalGuid());
        EXPECT_EQ(dynamic_cast<SimplePropertyValue<int>*>(p->GetProperty(L"n"))->GetValue(), 4);
        EXPECT_TRUE(p->GetObject()->GetProperties()->IsEqual(*source.GetObject()->GetProperties()));
        EXPECT_EQ(p->GetMarking()->CountMarkedTriangles(), 1u);
    }
    // Markings of virtual copies are separate objects.
    EXPECT_NE(virt->GetMarking(), source.GetMarking());
    virt->GetMarking()->UnmarkAll();
    EXPECT_EQ(virt->GetMarking()->CountMarkedTriangles(), 0u);
    EXPECT_EQ(source.GetMarking()->CountMarkedTriangles(), 1u);
    // The count leaves out the source itself, and the full copy does not enter it because it has a
    // different unique part. Deleting the virtual copy is enough to bring the count down.
    EXPECT_EQ(source.CountOtherVirtualCopies(), 1u);
    virt.reset();
    EXPECT_EQ(source.CountOtherVirtualCopies(), 0u);
    // A part falls back to its unique part's properties and removes from both.
    source.GetUniquePart()->SetProperty(L"u", new SimplePropertyValue<int>(1));
    EXPECT_NE(source.GetProperty(L"u"), nullptr);
    source.RemoveProperty(L"u");
    EXPECT_EQ(source.GetUniquePart()->GetProperty(L"u"), nullptr);
    // A part of a mesh with assembly information has sub-part data.
    EXPECT_FALSE(source.HasSubPartData());
    HvnAM::GetAssemblyInfo(source.GetStl(), true);
    EXPECT_TRUE(source.HasSubPartData());
}

// Renaming reaches the mesh when the part lies in the main data set. A part outside a data set
// keeps its new name to itself, and the mesh stays as it was.
TEST(Part, NameOfAMainPartNamesItsMesh)
{
    Database db;
    Part* p = NewPart(L"a");
    db.MoveItemToDataSet(db.GetMainDataSet(), p, false);
    p->SetName(L"b");
    EXPECT_STREQ(p->GetStl()->GetName(), L"b");
    Part loose(Cube(10, 0, 0, 0, L"mesh"));
    loose.SetName(L"c");
    EXPECT_STREQ(loose.GetStl()->GetName(), L"mesh");
}

TEST(Part, UndoStateLayoutPerMask)
{
    Database db;
    Part* p = NewPart(L"state");
    db.MoveItemToDataSet(db.GetMainDataSet(), p, false);
    p->SetTransformation(Translation(1, 2, 3));
    p->GetMarking()->MarkBit(Triangles(*p->GetStl())[2], 3);
    const size_t object = ObjectUndoSize(*p->GetObject());
    const uint32_t u = p->GetUniquePart()->GetUndoReference();
    // Each size starts with the 4-byte reference of the unique part and ends with the 2-byte group
    // flag and the object's record. The name costs a 4-byte length plus two bytes for each of the
    // five letters of "state"; the marking costs a 4-byte count plus four bytes for each of the 12
    // triangles. Masks add up, so 0x8F is the sum of the single rows. Unique mask 0x01 brings the
    // marking along even when the part mask does not ask for it, 0x04 does not.
    const struct {
        int32_t partMask;
        int32_t uniqueMask; // -1: no unique-part record
        size_t size;
    } table[] = {
        {0x00, -1, 4 + 2 + object},
        {0x80, -1, 4 + (4 + 2 * 5) + 2 + object},
        {0x01, -1, 4 + 128 + 2 + object},
        {0x04, -1, 4 + 2 + 2 + object},
        {0x08, -1, 4 + 2 + 2 + object},
        {0x02, -1, 4 + (4 + 4 * 12) + 2 + object},
        {0x00, 0x01, 4 + (4 + 4 * 12) + 2 + object},
        {0x00, 0x04, 4 + 2 + object},
        {0x8F, -1, 4 + 14 + 128 + 2 + 2 + 52 + 2 + object},
    };
    for (const auto& row : table) {
        UndoStateInfo infos = PartInfo(row.partMask);
        if (row.uniqueMask >= 0)
            infos.Add(new UndoStateInfoUniquePart(row.uniqueMask));
        const std::vector<unsigned char> bytes = PartState(*p, infos);
        ASSERT_EQ(bytes.size(), row.size) << row.partMask << " " << row.uniqueMask;
        EXPECT_EQ(Words(bytes)[0], u);
    }
    // Without a part record only the unique part's reference.
    EXPECT_EQ(Words(PartState(*p, UndoStateInfo())), std::vector<uint32_t>{u});
    // The marking: count, then one value per triangle in mesh order; selection and
    // visibility as 16-bit 0 or 1; the group flag 0.
    const std::vector<unsigned char> marks = PartState(*p, PartInfo(0x02 | 0x04 | 0x08));
    // The marking begins at byte 8, after the 4-byte reference and two 16-bit flags, and takes 4 +
    // 4 * 12 = 52 bytes, which puts the group flag at byte 60. The count is word 0, so triangle 2
    // is word 3; its bit 3 is stored as 1 << 3 = 8.
    const std::vector<uint32_t> w = Words(std::vector<unsigned char>(marks.begin() + 8, marks.begin() + 8 + 52));
    EXPECT_EQ(marks[4], 0);
    EXPECT_EQ(marks[6], 1);
    EXPECT_EQ(w[0], 12u);
    EXPECT_EQ(w[3], 8u);
    EXPECT_EQ(marks[60], 0);
    EXPECT_EQ(marks[61], 0);
}

TEST(Part, UndoStateRestoresQuietly)
{
    Database db;
    Part* p = NewPart(L"before");
    db.MoveItemToDataSet(db.GetMainDataSet(), p, false);
    p->SetTransformation(Translation(1, 2, 3));
    p->SetSelected(true);
    MStlTriangle* t = Triangles(*p->GetStl())[7];
    p->GetMarking()->MarkBit(t, 1);
    p->GetObject()->SetName(L"object");
    const UndoStateInfo all = PartInfo(0xFF);
    const std::vector<unsigned char> state = PartState(*p, all);

    p->SetName(L"after");
    p->SetTransformation(Translation(9, 9, 9));
    p->SetVisible(false);
    p->GetMarking()->UnmarkAll();
    // Marks a triangle that was not marked when the state was saved. Loading has to replace the
    // marking, not add to it, or the count below would be 2.
    p->GetMarking()->Mark(Triangles(*p->GetStl())[0]);
    p->GetObject()->SetName(L"changed");
    // Starts listening after the changes above, so a notification heard here could come from the
    // load alone.
    Recorder heard(db);
    LoadPartState(*p, state, all);
    EXPECT_TRUE(heard.Take().empty());
    EXPECT_EQ(p->GetName(), L"before");
    EXPECT_TRUE(AreTransformsEqual(p->GetTransformation(), Translation(1, 2, 3)));
    EXPECT_TRUE(p->IsSelected() && p->IsVisible());
    EXPECT_EQ(p->GetMarking()->CountMarkedTriangles(), 1u);
    EXPECT_EQ(p->GetMarking()->GetMarks(t), 0x02);
    EXPECT_EQ(p->GetObject()->GetName(), L"object");
    // Loading is silent, yet the database must be enabled afterwards, or later changes would go
    // unheard.
    EXPECT_TRUE(db.IsEnabled());

    // A record with more mark values than the mesh has triangles sets what fits and skips
    // the rest; the fields behind the marking still read right.
    std::vector<unsigned char> longer(state.begin(), state.begin() + 4);
    const uint32_t count = 14;
    const unsigned char countBytes[4] = {count, 0, 0, 0};
    // A state with mask 0 holds just the reference, the group flag and the object's record.
    // Everything after its first four bytes is therefore the valid end of the record assembled
    // here by hand.
    std::vector<unsigned char> tail = PartState(*p, PartInfo(0x00));
    std::vector<unsigned char> record(state.begin(), state.begin() + 4);
    record.insert(record.end(), countBytes, countBytes + 4);
    for (uint32_t i = 0; i < count; ++i)
        record.insert(record.end(), {uint8_t(i < 12 ? 4 : 0xFF), 0, 0, 0});
    record.insert(record.end(), tail.begin() + 4, tail.end());
    LoadPartState(*p, record, PartInfo(0x02));
    EXPECT_EQ(p->GetMarking()->CountMarkedTriangles(), 12u);
    // The loaded value 4 takes the place of the earlier 0x02. Had the two been combined, this
    // would read 0x06.
    EXPECT_EQ(p->GetMarking()->GetMarks(t), 0x04);
    // A count beyond the bytes left fails without reading on.
    std::vector<unsigned char> hostile(state.begin(), state.begin() + 4);
    // The count bytes, lowest first, give 0x0FFFFFFF, about 268 million values, with a single
    // 4-byte value behind them. The stream has to end up not OK.
    hostile.insert(hostile.end(), {0xFF, 0xFF, 0xFF, 0x0F, 1, 0, 0, 0});
    LoadPartState(*p, hostile, PartInfo(0x02), false);
}

TEST(UniquePart, UndoStateOfTheMesh)
{
    Database db;
    Part* p = NewPart(L"mesh");
    db.MoveItemToDataSet(db.GetMainDataSet(), p, false);
    UniquePart* u = p->GetUniquePart();
    MStlBase* mesh = u->GetStl();
    mesh->GetPosition().SetPreferredPosition(Translation(4, 5, 6));
    // Saves the unique part's state for one mask; a negative mask stands for a request without a
    // unique-part record, which yields no bytes at all.
    auto stateOf = [&](int32_t mask) {
        UndoStateInfo infos;
        if (mask >= 0)
            infos.Add(new UndoStateInfoUniquePart(mask));
        Record rec;
        UndoStreamOut out(rec.Out());
        u->SaveUndoState(out, infos);
        EXPECT_TRUE(out.IsOk());
        return rec.Bytes();
    };
    // Reads the start of a saved state as a native mesh file and returns which sections it
    // announces. The header has to be read before the options, and the order of the returned
    // values is the order of the expected lists below.
    auto optionsOf = [](std::vector<unsigned char> bytes) {
        MFileMemory f;
        f.OPEN_READ(int32_t(bytes.size()), bytes.data());
        MStlFileIO io;
        io.SetStream(&f);
        EXPECT_EQ(io.ReadHeader(), 0);
        EXPECT_EQ(io.ReadOptions(), 0);
        const NativeMeshOptions& o = io.Options();
        return std::vector<int>{o.PointsSection, o.SurfaceListSection, o.CurvesFeatureSection, o.ColorSection,
                                o.MarksSection,  o.HiddenSection,      o.HistorySection,       o.PointIdSection,
                                o.TriangleIdSection, o.MaskSection};
    };
    EXPECT_TRUE(stateOf(-1).empty());
    // With mask 0 the mesh is left out and the object's record remains.
    EXPECT_EQ(stateOf(0).size(), ObjectUndoSize(*u->GetObject()));
    // The full mesh state leaves out marks and triangle ids; the marks travel with the parts
    // instead, as the size table of the part test shows. Mask 0x04 keeps the hidden section alone.
    EXPECT_EQ(optionsOf(stateOf(0x01)), (std::vector<int>{1, 1, 1, 1, 0, 1, 1, 1, 0, 1}));
    EXPECT_EQ(optionsOf(stateOf(0x04)), (std::vector<int>{0, 0, 0, 0, 0, 1, 0, 0, 0, 0}));

    // The whole mesh and its base position come back.
    UndoStateInfo whole;
    whole.Add(new UndoStateInfoUniquePart(0x01));
    const std::vector<unsigned char> state = stateOf(0x01);
    // Changes mesh, base position and object name after saving, so that each has something to
    // restore. The object had no name when the state was taken, so an empty name must come back.
    mesh->RemoveTriangle(Triangles(*mesh)[0]);
    mesh->GetPosition().SetPreferredPosition(MMTransformMatrix());
    u->GetObject()->SetName(L"changed");
    MFileMemory f;
    std::vector<unsigned char> bytes = state;
    f.OPEN_READ(int32_t(bytes.size()), bytes.data());
    UndoStreamIn in(&f);
    u->LoadUndoState(in, whole);
    ASSERT_TRUE(in.IsOk());
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(mesh->CountTriangles(), 12u);
    EXPECT_TRUE(AreTransformsEqual(mesh->GetPosition().GetPreferredPosition(), Translation(4, 5, 6)));
    EXPECT_EQ(u->GetObject()->GetName(), L"");
    // Asks through the part, which shows that its cached box does not outlive the reload of the
    // mesh.
    EXPECT_EQ(BoxOf(*p, true), IntegerBox(0, 10, 0, 10, 0, 10));

    // The states of the distinct unique parts of a list of parts.
    Part* second = NewPart(L"second");
    db.MoveItemToDataSet(db.GetMainDataSet(), second, false);
    Record rec;
    UndoStreamOut out(rec.Out());
    // Three parts go in but two states come out, as `p` and its virtual copy share a unique part.
    // The states are ordered by undo reference and not by the order of the list, so the first
    // reference is the smaller one.
    WriteUniquePartStates(out, {second, p, p->CreateVirtualCopy()}, whole);
    const std::vector<unsigned char> states = rec.Bytes();
    EXPECT_EQ(Words(states)[0], 2u);
    EXPECT_EQ(Words(states)[1], std::min(u->GetUndoReference(), second->GetUniquePart()->GetUndoReference()));
    second->GetStl()->Clear(true);
    UndoStreamIn back(rec.In());
    ASSERT_TRUE(ReadItemStates(back, whole, *db.GetUndoPersistItems()));
    EXPECT_EQ(second->GetStl()->CountTriangles(), 12u);
    // The virtual copy was created inside the call above and no pointer to it was kept. It is the
    // newest part of this unique part and so the last in its list; it lies in no data set, so the
    // test deletes it.
    delete p->GetUniquePart()->GetParts().back();
}

TEST(UniquePart, MeshExchanges)
{
    Database db;
    Part* a = NewPart(L"a");
    db.MoveItemToDataSet(db.GetMainDataSet(), a, false);
    Part* b = a->CreateVirtualCopy();
    Part* c = a->CreateVirtualCopy();
    db.MoveItemToDataSet(db.GetMainDataSet(), b, false);
    db.MoveItemToDataSet(db.GetMainDataSet(), c, false);
    // The removed part still exists and stays bound to the unique part, so mesh exchanges have to
    // reach it too.
    db.GetUndoPersistItems()->MarkRemoved(c);
    UniquePart* u = a->GetUniquePart();
    EXPECT_TRUE(u->GetOriginalFileInfo().DiffersFromFile());
    u->SetOriginalFileSyncState(false);
    EXPECT_FALSE(u->GetOriginalFileInfo().DiffersFromFile());
    // Fills marking and box cache of all three parts first. Without this, a part that was skipped
    // by the exchange could pass the checks below.
    for (Part* p : {a, b, c}) {
        p->GetMarking()->Mark(Triangles(*p->GetStl())[0]);
        BoxOf(*p, false);
    }
    const IntegerBox removedBox = BoxOf(*c, false);

    // A new mesh: every part, also the removed one, gets a fresh marking and stale boxes
    // (nothing may stay on the deleted mesh).
    u->SetStl(Cube(20));
    EXPECT_TRUE(u->GetOriginalFileInfo().DiffersFromFile());
    for (Part* p : {a, b, c}) {
        EXPECT_EQ(p->GetMarking()->GetMarkingMesh(), u->GetStl());
        EXPECT_EQ(p->GetMarking()->CountMarkedTriangles(), 0u);
        EXPECT_EQ(BoxOf(*p, false), IntegerBox(0, 20, 0, 20, 0, 20));
    }
    EXPECT_NE(BoxOf(*c, false), removedBox);

    // Swapping: each holds the other's former mesh, none deleted.
    Part* other = NewPart(L"other", 30);
    db.MoveItemToDataSet(db.GetMainDataSet(), other, false);
    MStlBase* mine = u->GetStl();
    MStlBase* theirs = other->GetStl();
    // Swapping works on the unique parts' meshes, not just on the two parts. `b` shares the unique
    // part of `a`, so its box becomes that of the size 30 mesh as well. The names change places
    // too.
    a->SwapContents(*other);
    EXPECT_EQ(u->GetStl(), theirs);
    EXPECT_EQ(other->GetStl(), mine);
    EXPECT_EQ(a->GetName(), L"other");
    EXPECT_EQ(BoxOf(*b, false), IntegerBox(0, 30, 0, 30, 0, 30));
    // Taking the mesh leaves an empty one of the same name.
    std::unique_ptr<MStlBase> taken(a->TakeMesh());
    EXPECT_EQ(taken.get(), theirs);
    EXPECT_EQ(a->GetStl()->CountTriangles(), 0u);
    EXPECT_STREQ(a->GetStl()->GetName(), taken->GetName());
    a->ReplaceMesh(Cube(5));
    EXPECT_EQ(BoxOf(*b, false), IntegerBox(0, 5, 0, 5, 0, 5));
    // A part of its own: a new empty mesh, registered where the part is.
    b->DetachToEmptyMesh();
    EXPECT_NE(b->GetUniquePart(), u);
    EXPECT_TRUE(db.GetUndoPersistItems()->IsLive(b->GetUniquePart()));
    b->TakeUniquePartOf(*a);
    EXPECT_EQ(b->GetStl(), a->GetStl());
}
