// The project-model objects of assemblies: shapes and what they own, the mesh's assembly
// through copies, files and threads, labels and their textures, render shapes, applying a
// preprocessed shape and the random node step of volume structures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

#include "kernel/formats/tests/MeshXmlTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "model/exchange/HvnSaxProjectWriter.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/projectmodel/assembly/AssemblySax.h"
#include "platform/win/CodePage.h"
#include "platform/win/system/Environment.h"
#include "slicing/layers/M2DSliceStack.h"

using namespace HvnAM;

namespace {

using AssemblyRegistry = MStlDependency<AssemblyStlDependency>;

// A texture of the mesh on its first `count` triangles.
MStlTexture* TextureOn(MStlBase& mesh, size_t first, size_t count)
{
    MStlTexture* texture = mesh.GetTextureFactory().CreateTexture();
    // The counter runs over the mesh in visiting order and makes the range half-open: first 2 with
    // count 2 takes the triangles 2 and 3. A range past the end of the mesh simply takes fewer.
    size_t i = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (i >= first && i < first + count) {
            const float uv[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
            texture->AddTriangle(t, uv, true);
        }
        // Triangles outside the range are counted as well, otherwise the index would stick at 0
        // and a range starting later would never be reached.
        ++i;
    });
    return texture;
}

// Text form of a subtree, depth first: name, colon, triangle count, then the children in brackets.
// A component "a" with one triangle and an empty child "b" gives "a:1(b:0)". A missing mesh counts
// as 0. GUIDs are left out, so a clone with new GUIDs still compares equal.
std::wstring Tree(const AssemblyComponent* c)
{
    std::wstring text = c->GetName() + L":" + std::to_wstring(c->GetMesh() ? c->GetMesh()->CountTriangles() : 0);
    for (const auto& sub : c->GetSubComponents())
        text += L"(" + Tree(sub.get()) + L")";
    return text;
}

// Gives the assembly a name, a comment and one child that has a child itself, with one triangle in
// the mesh of each. The clone test relies on the main component having exactly one direct child.
void AddParts(Assembly& assembly)
{
    assembly.SetName(L"asm");
    assembly.comments = L"note";
    AssemblyComponent* a = assembly.GetMainComponent()->AddNumberedSubComponent();
    a->GetMesh()->AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0);
    a->AddNumberedSubComponent()->GetMesh()->AddTriangle(0, 0, 0, 5, 0, 0, 0, 5, 5);
}

// Nodes of a structure graph as the random step sees them.
struct Nodes : IStructureNodes {
    // The count decides whether the random step touches a node: the test below expects those with
    // 0 or 1 to stay where they are.
    struct Node {
        std::array<int32_t, 3> p;
        uint16_t count;
    };
    std::vector<Node> nodes;
    // Counts the calls of Refresh, so that a test can tell one refresh for the whole step from one
    // for each node.
    int refreshed = 0;
    size_t CountNodes() const override { return nodes.size(); }
    // Copies the position out, so the step works on its own numbers and changes a node through
    // MoveNode. The announce flag is answered with false for every node.
    void GetNode(size_t i, int32_t (&p)[3], uint16_t& count, bool& announce) const override
    {
        std::copy(nodes[i].p.begin(), nodes[i].p.end(), p);
        count = nodes[i].count;
        announce = false;
    }
    // The value is the new coordinate on that axis, not an offset, and replaces the old one. The
    // last two arguments are not used here.
    void MoveNode(size_t i, int axis, int32_t value, bool, const int32_t (&)[3]) override { nodes[i].p[axis] = value; }
    void Refresh() override { ++refreshed; }
};

} // namespace

// Ownership rules of a shape: a mesh handed to the constructor is borrowed, one made by CreateMesh
// is owned, and SetMesh decides by its second argument.
TEST(Shape, OwnsOnlyWhatItMadeOrWasGiven)
{
    MStlBase callers;
    {
        Shape borrowing(&callers);
        EXPECT_FALSE(borrowing.OwnsMesh());
        // A borrowed mesh does not count as the shape's own, so CreateMesh makes a new one and
        // leaves the caller's untouched.
        borrowing.CreateMesh();
        EXPECT_NE(borrowing.GetMesh(), &callers);
        EXPECT_TRUE(borrowing.OwnsMesh());
        MStlBase* made = borrowing.GetMesh();
        borrowing.CreateMesh();
        EXPECT_EQ(borrowing.GetMesh(), made) << "an owned mesh is kept";
        borrowing.SetMesh(&callers, false); // the made one goes
    } // the caller's mesh stays; the sanitizer sees any double delete or leak
    // Reading the caller's mesh once the shape is gone shows that its destructor left the borrowed
    // object alive.
    EXPECT_EQ(callers.CountTriangles(), 0u);

    Shape stacks;
    stacks.CreateSliceStack();
    M2DSliceStack* first = stacks.GetSliceStack();
    // A slice stack is treated differently from a mesh: a second call replaces the owned stack,
    // where CreateMesh keeps what is there. The old pointer is compared as an address and not
    // followed, since its stack may be gone.
    stacks.CreateSliceStack();
    EXPECT_NE(stacks.GetSliceStack(), nullptr);
    EXPECT_NE(stacks.GetSliceStack(), first);
    // Locals are destroyed in reverse order, so the lent stack goes before the shape that points
    // to it. The shape's destructor must therefore leave a stack set with false alone.
    M2DSliceStack lent;
    stacks.SetSliceStack(&lent, false);
}

// Writes one shape with its data and one that refers to it by number, then reads both and checks
// that the second borrows from the first again.
TEST(Shape, BorrowedMeshAndSliceStackResolveAfterTheParse)
{
    meshxml::Scratch dir;
    Shape owner;
    // A default-constructed shape already has a mesh, so the cube can go in without a call of
    // CreateMesh.
    fixtures::AddCube(*owner.GetMesh(), 10);
    owner.CreateSliceStack();
    owner.GetSliceStack()->GetOrCreateSlice(100);
    Shape borrower(owner.GetMesh());
    borrower.SetSliceStack(owner.GetSliceStack(), false);
    // The borrower comes first: its numbers name what the file holds further on.
    meshxml::WriteElementXml(dir.File("s.xml"), L"Shapes", [&](MSAXWriter& w) {
        AMXFileObjectWrite byReference;
        byReference.meshByReference = true;
        {
            // The tag writer closes its element when it goes out of scope. The inner block ends B
            // before A is opened; without it A would be nested inside B.
            MSAXTagWriter tag(w, L"B");
            EXPECT_TRUE(ShapeSaxWrite(byReference, &borrower).Write(w));
        }
        MSAXTagWriter tag(w, L"A");
        EXPECT_TRUE(ShapeSaxWrite(AMXFileObjectWrite(), &owner).Write(w));
    });
    EXPECT_NE(dir.Read("s.xml").find("<MeshID>"), std::string::npos);
    EXPECT_NE(dir.Read("s.xml").find("<SliceStackID>"), std::string::npos);
    // The reading shape for B starts without a mesh, so whatever it holds afterwards came through
    // the reference in the file.
    Shape a, b(nullptr);
    meshxml::ReadXml(dir.File("s.xml"), [&](const std::wstring& tag, MSAXReader& r) {
        // Accepting the root without pushing a handler lets its child elements come to this same
        // function.
        if (tag == L"Shapes")
            return true;
        if (tag != L"A" && tag != L"B")
            return false;
        // Chosen by tag and not by position, because B is met first in the file.
        r.PushTagHandlerHelper(new ShapeSaxRead(AMXFileObjectRead(), tag == L"A" ? &a : &b));
        return true;
    });
    ASSERT_NE(a.GetMesh(), nullptr);
    // A cube has six faces of two triangles, hence 12.
    EXPECT_EQ(a.GetMesh()->CountTriangles(), 12u);
    // B was read when A's mesh did not exist yet. The equal pointers show that the number was
    // resolved later, and to the same object instead of a copy.
    EXPECT_EQ(b.GetMesh(), a.GetMesh());
    EXPECT_FALSE(b.OwnsMesh());
    ASSERT_NE(a.GetSliceStack(), nullptr);
    EXPECT_EQ(b.GetSliceStack(), a.GetSliceStack());
    EXPECT_FALSE(b.OwnsSliceStack());
}

TEST(Shape, SeparateFilesGetPlainNamesUniqueWithinOneWrite)
{
    struct Case {
        std::wstring mesh;
        std::wstring file;
    };
    // Slashes, backslashes and colons become underscores, and leading dots and blanks are dropped:
    // "../../etc/x" turns into ".._.._etc_x" and then "_.._etc_x". If nothing remains, as with
    // "..", the name falls back to "Shape".
    for (const Case& c : {Case{L"", L"Shape.HvnAMX"}, {L"Bracket", L"Bracket.HvnAMX"}, {L"../../etc/x", L"_.._etc_x.HvnAMX"},
                          {L"a\\b:c", L"a_b_c.HvnAMX"}, {L"..", L"Shape.HvnAMX"}, {L" .hidden", L"hidden.HvnAMX"}})
        EXPECT_EQ(ShapeSaxWrite::SeparateFileName(c.mesh), c.file) << hvn::win::WideToUtf8(c.mesh);

    meshxml::Scratch dir;
    // Both meshes are unnamed and so ask for the same file name, which forces the second one to a
    // numbered name.
    Shape one, two;
    fixtures::AddCube(*one.GetMesh(), 10);
    AMXFileObjectWrite context;
    context.meshesAsSeparateFiles = true;
    context.meshByReference = true; // the separate file wins
    meshxml::WriteElementXml(dir.File("p.xml"), L"Shapes", [&](MSAXWriter& w) {
        // The two shapes are written with one context, which is what makes their names unique
        // against each other.
        for (Shape* s : {&one, &two}) {
            MSAXTagWriter tag(w, L"Shape");
            EXPECT_TRUE(ShapeSaxWrite(context, s).Write(w));
        }
    });
    const std::string text = dir.Read("p.xml");
    EXPECT_NE(text.find("<Path>Shape.HvnAMX</Path>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Path>Shape_2.HvnAMX</Path>"), std::string::npos) << text;
    // With a path written, neither the shape's label nor a mesh number appears in the element.
    EXPECT_EQ(text.find("<Label>"), std::string::npos);
    EXPECT_EQ(text.find("<MeshID>"), std::string::npos);

    // Writing the files too: the project file goes into the folder under that name.
    AMXFileObjectWrite writing = context;
    // Copying the context also copies its pointer to the set of names in use. A new set starts the
    // count of names afresh for this write.
    writing.separateFileNames = std::make_shared<std::set<std::wstring>>();
    writing.writeMeshFiles = true;
    writing.folder = hvn::win::Utf8ToWide(dir.Path());
    // The slash must end up as an underscore in the file name. Taken literally, it would point
    // into a folder "sub" that does not exist.
    one.GetMesh()->SetName(L"sub/part");
    meshxml::WriteElementXml(dir.File("q.xml"), L"Shape", [&](MSAXWriter& w) {
        EXPECT_TRUE(ShapeSaxWrite(writing, &one).Write(w));
    });
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/sub_part.HvnAMX"));
}

// ReadMeshFile takes a plain file name, looks for it in the context's folder and gives the shape
// an owned mesh. On failure it returns false and leaves the shape as it was.
TEST(Shape, MeshOfAnExchangeFileBesideTheProject)
{
    meshxml::Scratch dir;
    MStlBase cube;
    fixtures::AddCube(cube, 10);
    {
        // The block ends the writer's life before the file is opened for reading.
        HvnSaxProjectWriter writer;
        writer.AddMesh(&cube);
        ASSERT_TRUE(writer.Write(dir.File("cube.qvkn").c_str(), true));
    }
    AMXFileObjectRead context;
    context.folder = hvn::win::Utf8ToWide(dir.Path());
    struct Case {
        std::wstring name;
        bool read;
    };
    // The first name is the one that succeeds. A missing file, names with a folder part, ".." and
    // the empty name all give false.
    for (const Case& c : {Case{L"cube.qvkn", true}, {L"missing.qvkn", false}, {L"../cube.qvkn", false},
                          {L"sub/cube.qvkn", false}, {L"..", false}, {L"", false}}) {
        MStlBase lent;
        // The lent mesh serves as a marker: if it is still there after the call, the shape was not
        // changed.
        Shape shape(&lent);
        ShapeSaxRead reader(context, &shape);
        EXPECT_EQ(reader.ReadMeshFile(c.name, L""), c.read) << hvn::win::WideToUtf8(c.name);
        // One check for both outcomes: a successful read must have replaced the lent mesh, a
        // failed one must not.
        EXPECT_EQ(shape.GetMesh() != &lent, c.read);
        if (c.read) {
            EXPECT_TRUE(shape.OwnsMesh());
            EXPECT_EQ(shape.GetMesh()->CountTriangles(), 12u);
        }
    }
    // A file never reads itself.
    Shape shape;
    // The second argument is the path of the file being read. The same name succeeded above with
    // an empty path, so the refusal comes from the two being the same file.
    EXPECT_FALSE(ShapeSaxRead(context, &shape).ReadMeshFile(L"cube.qvkn", dir.File("cube.qvkn")));
}

// The second argument of GetAssemblyInfo decides whether a missing assembly is made. Code that
// merely looks must pass false, or it attaches an assembly to a mesh that had none.
TEST(MeshAssembly, LookupsNeverCreateAndTheAssemblyDiesWithItsMesh)
{
    auto mesh = std::make_unique<MStlBase>();
    EXPECT_EQ(AssemblyRegistry::Find(mesh.get()), nullptr);
    EXPECT_EQ(GetAssemblyInfo(mesh.get(), false), nullptr);
    // Checked after both lookups, so an assembly made on the quiet by either would be counted
    // here.
    EXPECT_EQ(AssemblyRegistry::CountFor(mesh.get()), 0u);
    Assembly* assembly = GetAssemblyInfo(mesh.get(), true);
    ASSERT_NE(assembly, nullptr);
    EXPECT_EQ(assembly->GetMainComponent()->GetName(), L"Root");
    // The main component works on the mesh itself and not on a copy, so changes to one are changes
    // to the other.
    EXPECT_EQ(assembly->GetMainComponent()->GetMesh(), mesh.get());
    EXPECT_EQ(assembly->GetMainComponent()->GetType(), AssemblyComponentType::MainComponent);
    // Among the mesh's file handlers with its order.
    const auto& handlers = mesh->GetDependencies().GetFileIOs();
    auto it = std::find_if(handlers.begin(), handlers.end(),
                           [](IStlDependencyFileIO* h) { return h->GetName() == L"AssemblyInfo"; });
    ASSERT_NE(it, handlers.end());
    EXPECT_EQ((*it)->GetOrder(), 5);
    // The address is kept as a key for the registry and is not followed after the reset. A count
    // of 0 shows that destroying the mesh removed its entry.
    MStlBase* gone = mesh.get();
    mesh.reset();
    EXPECT_EQ(AssemblyRegistry::CountFor(gone), 0u);
}

TEST(MeshAssembly, TwoThreadsAskingTogetherShareOne)
{
    // The race exists just for the first request on a mesh, so every round starts with a new one.
    // Repeating raises the chance that the two threads really meet.
    for (int round = 0; round < 20; ++round) {
        MStlBase mesh;
        // Each thread writes to its own slot and the slots are read after both joins, so the test
        // adds no data race of its own.
        Assembly* seen[2] = {nullptr, nullptr};
        std::thread t0([&] { seen[0] = GetAssemblyInfo(&mesh, true); });
        std::thread t1([&] { seen[1] = GetAssemblyInfo(&mesh, true); });
        t0.join();
        t1.join();
        EXPECT_EQ(seen[0], seen[1]);
        // Equal pointers alone would not reveal a second assembly that was registered but not
        // returned; the count does.
        EXPECT_EQ(AssemblyRegistry::CountFor(&mesh), 1u);
    }
}

TEST(MeshAssembly, ACloneGetsAnEqualIndependentCopy)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    AddParts(*GetAssemblyInfo(&mesh, true));
    std::unique_ptr<MStlBase> clone(mesh.Clone());
    // Looked up without creating: the copy must have been made by Clone itself.
    Assembly* copy = GetAssemblyInfo(clone.get(), false);
    ASSERT_NE(copy, nullptr);
    Assembly* original = GetAssemblyInfo(&mesh, false);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->GetName(), L"asm");
    EXPECT_EQ(copy->comments, L"note");
    EXPECT_EQ(Tree(copy->GetMainComponent()), Tree(original->GetMainComponent()));
    // The clone's main component must be bound to the clone. Pointing at the source mesh would
    // leave it dangling once that mesh is destroyed.
    EXPECT_EQ(copy->GetMainComponent()->GetMesh(), clone.get());
    EXPECT_NE(copy->GetMainComponent()->GetSubComponents()[0]->GetMesh(),
              original->GetMainComponent()->GetSubComponents()[0]->GetMesh());
    EXPECT_NE(copy->GetMainComponent()->GetSubComponents()[0]->guid,
              original->GetMainComponent()->GetSubComponents()[0]->guid) << "a copy keeps its own GUID";
    // Removing the child from the copy must leave the original's list at one entry, which shows
    // that the lists are not shared.
    copy->GetMainComponent()->RemoveSubComponent(0);
    EXPECT_EQ(original->GetMainComponent()->GetSubComponents().size(), 1u);
}

TEST(MeshAssembly, NativeFileAndMeshXmlBringItBack)
{
    RegisterAssemblyParser();
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    AddParts(*GetAssemblyInfo(&mesh, true));
    // Taken from the live assembly before anything is written, so both file forms are held against
    // the same text.
    const std::wstring expected = Tree(GetAssemblyComponent(&mesh));

    MStlBase fromNative;
    // ReadNative reports success as 0, unlike the writers here that return true.
    ASSERT_EQ(meshxml::ReadNative(meshxml::WriteNative(mesh), fromNative), 0);
    ASSERT_NE(GetAssemblyInfo(&fromNative, false), nullptr);
    EXPECT_EQ(GetAssemblyInfo(&fromNative, false)->comments, L"note");
    EXPECT_EQ(Tree(GetAssemblyComponent(&fromNative)), expected);
    // After reading, the main component has to refer to the mesh that was read into.
    EXPECT_EQ(GetAssemblyComponent(&fromNative)->GetMesh(), &fromNative);

    meshxml::Scratch dir;
    ASSERT_TRUE(meshxml::WriteMeshElement(dir.File("m.xml"), mesh));
    EXPECT_NE(dir.Read("m.xml").find("<AssemblyInfo>"), std::string::npos);
    // The result is 0 if the tool runs and accepts the file, so the test needs xmllint on the
    // search path.
    EXPECT_EQ(std::system(("xmllint --noout '" + dir.Path() + "/m.xml'").c_str()), 0);
    MStlBase fromXml;
    meshxml::ReadMeshElement(dir.File("m.xml"), fromXml);
    ASSERT_NE(GetAssemblyInfo(&fromXml, false), nullptr);
    EXPECT_EQ(Tree(GetAssemblyComponent(&fromXml)), expected);
    // Reading must fill one assembly and not leave a second one registered for the same mesh.
    EXPECT_EQ(AssemblyRegistry::CountFor(&fromXml), 1u);
}

TEST(MeshAssembly, ItsBoxTakesInTheComponents)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    AssemblyComponent* root = GetAssemblyInfo(&mesh, true)->GetMainComponent();
    // The box holds minimum and maximum in pairs: x, then y, then z.
    int32_t box[6] = {0, 10, 0, 10, 0, 10};
    root->AddSubComponent(); // an empty mesh adds nothing
    root->ExtendBoundingBox(&box[0], &box[1], &box[2], &box[3], &box[4], &box[5], nullptr);
    EXPECT_EQ(std::vector<int32_t>(box, box + 6), (std::vector<int32_t>{0, 10, 0, 10, 0, 10}));
    // A cube of size 5 placed at (20, -3, 0) reaches x 20 to 25, y -3 to 2 and z 0 to 5. Against
    // the 10 cube this moves the x maximum to 25 and the y minimum to -3; the rest stays.
    fixtures::AddCube(*root->AddSubComponent()->GetMesh(), 5, 20, -3, 0);
    int32_t plain[6], extended[6];
    // The first box is that of the mesh's own triangles, the second also takes in the components
    // of its assembly.
    mesh.GetProperties().CalculateBoundingBox(plain, extended, nullptr);
    EXPECT_EQ(std::vector<int32_t>(plain, plain + 6), (std::vector<int32_t>{0, 10, 0, 10, 0, 10}));
    EXPECT_EQ(std::vector<int32_t>(extended, extended + 6), (std::vector<int32_t>{0, 25, -3, 10, 0, 10}));
}

TEST(Labels, DefaultDepthsFollowTheUnits)
{
    LabelParameters p;
    EXPECT_EQ(p.z1, -5000);
    EXPECT_EQ(p.z2, 5000);
    EXPECT_EQ(p.mode3D, LabelMode3D::Engraved);
}

// Traced through: a gets 1 and the next id is 2. Once 0, 2, 3 and 4 are taken, b gets 5 and the
// next id becomes 6.
TEST(Labels, NewTextureIdsSkipTakenOnes)
{
    MStlBase mesh;
    MStlTexture* a = mesh.GetTextureFactory().CreateTexture();
    MStlTexture* b = mesh.GetTextureFactory().CreateTexture();
    MRegisteredIDRegistry<MStlTexture> registry;
    EXPECT_EQ(registry.GetOrCreateEntry(a)->id.value, 1u);
    EXPECT_EQ(registry.GetNextID(), 2u);
    for (uint32_t id : {0u, 2u, 3u, 4u})
        registry.CreateEntry(id, nullptr);
    EXPECT_EQ(registry.GetOrCreateEntry(b)->id.value, 5u);
    EXPECT_EQ(registry.GetNextID(), 6u);
    // Each of the two entries asked for with GetOrCreateEntry is given back before the registry
    // and the mesh go out of scope.
    registry.Release(a);
    registry.Release(b);
}

TEST(Labels, SharedTextureEntryGoesWithItsLastLabel)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlTexture* texture = TextureOn(mesh, 0, 2);
    // Set on the texture before any label exists, because a label takes over the texture's
    // parameters when it is made.
    texture->GetLabelParameters().templateText = L"from texture";
    // Held by pointer so that the test decides when each label, and with it its link to the
    // texture, goes away.
    auto first = std::make_unique<Label>(nullptr, texture);
    auto second = std::make_unique<Label>(nullptr, texture);
    EXPECT_EQ(first->GetParameters().templateText, L"from texture");
    ASSERT_NE(first->GetTextureLink().GetEntry(), nullptr);
    EXPECT_EQ(first->GetTextureLink().GetEntry(), second->GetTextureLink().GetEntry());
    const uint32_t id = texture->GetRegisteredID();
    // An id of 0 means that the texture is not registered.
    EXPECT_NE(id, 0u);
    first.reset();
    // The second label still holds the entry, so the id must survive the first label.
    EXPECT_EQ(texture->GetRegisteredID(), id);
    second.reset();
    EXPECT_EQ(texture->GetRegisteredID(), 0u) << "the entry went with the last link";
}

TEST(Labels, OwnMeshIsBuiltOnceAndCopiesFollowTheTargetMesh)
{
    MStlBase scene;
    AssemblyComponent* source = GetAssemblyInfo(&scene, true)->GetMainComponent()->AddSubComponent();
    fixtures::AddCube(*source->GetMesh(), 10);
    // The cube's 12 triangles are more than enough for three textures of two each: 0 and 1, 2 and
    // 3, 4 and 5. As they don't overlap, mixing them up in the copy can be noticed.
    for (size_t k = 0; k < 3; ++k)
        source->labels.AddLabel(TextureOn(*source->GetMesh(), 2 * k, 2));
    AssemblyComponent* target = GetAssemblyInfo(&scene, false)->GetMainComponent()->AddSubComponent();
    source->CopyTo(*target);
    ASSERT_EQ(target->labels.labels.size(), 3u);
    std::vector<MStlTexture*> seen;
    for (size_t k = 0; k < 3; ++k) {
        MStlTexture* t = target->labels.labels[k]->GetTexture();
        ASSERT_NE(t, nullptr) << k;
        // The copied label must use a texture of the target's mesh. One of the source mesh would
        // tie the copy to an object it does not own.
        EXPECT_EQ(t->GetMesh(), target->GetMesh()) << k;
        EXPECT_EQ(t->GetTriangleCount(), 2u);
        seen.push_back(t);
    }
    // std::unique finds equal neighbours, so the pointers are sorted first. No duplicate means
    // that the three labels kept three separate textures.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());

    Label& label = *source->labels.labels[1];
    // Moves the label's two triangles into a mesh of the label's own and links the label to a
    // texture there.
    label.BuildOwnMesh();
    MStlBase* own = label.GetOwnMesh();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->CountTriangles(), 2u);
    EXPECT_EQ(label.GetTexture()->GetMesh(), own);
    MStlTexture* ownTexture = label.GetTexture();
    // A second call must change nothing, since others may already hold the pointers to the mesh
    // and its texture.
    label.BuildOwnMesh();
    EXPECT_EQ(label.GetOwnMesh(), own);
    EXPECT_EQ(label.GetTexture(), ownTexture);
}

TEST(Component, RenderShapesRebuildOncePerChange)
{
    MStlBase scene;
    AssemblyComponent* c = GetAssemblyInfo(&scene, true)->GetMainComponent()->AddSubComponent();
    // The reference is kept over the whole test: later calls rebuild the contents of this object,
    // and its build count goes on.
    RenderShapes& shapes = c->GetRenderShapes(true);
    EXPECT_EQ(shapes.GetBuildCount(), 1);
    c->GetRenderShapes(true);
    EXPECT_EQ(shapes.GetBuildCount(), 1);
    // Setting a mesh makes the render shapes stale without building them. The next request builds,
    // the one after finds them current, so the count goes from 1 to 2.
    c->SetMesh(new MStlBase(), true);
    c->GetRenderShapes(true);
    c->GetRenderShapes(true);
    EXPECT_EQ(shapes.GetBuildCount(), 2);
    // With the preview on but no structures: the component's own shape, once.
    shapes.structuresPreview = true;
    // The preview flag was written straight into the render shapes, so the component is told of
    // the change here to have them built again.
    c->VolumeStructuresChanged();
    ASSERT_EQ(c->GetRenderShapes(true).Count(), 1u);
    EXPECT_EQ(shapes.items[0]->shape, &c->shape);
}

TEST(Component, ApplyingThePreprocessedShape)
{
    MStlBase scene;
    AssemblyComponent* c = GetAssemblyInfo(&scene, true)->GetMainComponent()->AddSubComponent();
    fixtures::AddCube(*c->GetMesh(), 10);
    c->volumeStructures.items.push_back(std::make_shared<VolumeStructure>());
    c->surfaceTextures.Add(nullptr);
    Label* label = c->labels.AddLabel(TextureOn(*c->GetMesh(), 0, 2));
    auto pre = std::make_unique<ShapePreprocessed>(true);
    fixtures::AddCube(*pre->GetMesh(), 20);
    // Remembered because the unique pointer is moved away below; it later shows that the mesh was
    // taken over and not copied.
    MStlBase* replacement = pre->GetMesh();
    // Says that the volume structures are already worked into this mesh. That is why applying it
    // empties their list, while the surface textures stay.
    pre->properties.structuresApplied = true;
    c->SetPreprocessed(std::move(pre));

    // With true the shape is just marked as pending: the component keeps its structures, textures
    // and preprocessed shape for now.
    c->ApplyPreprocessed(true);
    EXPECT_TRUE(c->IsPreprocessedPending());
    EXPECT_NE(c->GetPreprocessed(), nullptr);
    EXPECT_EQ(c->volumeStructures.items.size(), 1u);
    EXPECT_EQ(c->surfaceTextures.textures.size(), 1u);

    // The pending shape is applied when the geometry is next needed.
    c->GetRenderShapes(true);
    EXPECT_EQ(c->GetPreprocessed(), nullptr);
    EXPECT_FALSE(c->IsPreprocessedPending());
    EXPECT_TRUE(c->volumeStructures.items.empty());
    EXPECT_EQ(c->surfaceTextures.textures.size(), 1u);
    // The component now owns the very mesh that was built for the preprocessed shape.
    EXPECT_EQ(c->GetMesh(), replacement);
    EXPECT_TRUE(c->OwnsMesh());
    // The label kept its triangles in a mesh of its own before the old mesh went.
    ASSERT_NE(label->GetOwnMesh(), nullptr);
    ASSERT_NE(label->GetTexture(), nullptr);
    // The label's texture must have moved along with its triangles, since the mesh it was made on
    // has been replaced.
    EXPECT_EQ(label->GetTexture()->GetMesh(), label->GetOwnMesh());
    EXPECT_EQ(label->GetOwnMesh()->CountTriangles(), 2u);
}

TEST(VolumeStructureNodes, RandomStepMovesWithinItsBoundsAndSkipsLoneNodes)
{
    Nodes graph;
    graph.nodes = {{{0, 0, 0}, 2}, {{100, 100, 100}, 1}, {{5, 5, 5}, 0}, {{-50, 20, 7}, 4}};
    // A fixed seed; the checks on this first graph hold for any seed, as just the signs are left
    // to chance.
    StructureRandom random(1);
    const int32_t same[3] = {30, 40, 50};
    // With equal bounds the size of each step is fixed and its direction is random: node 0 goes to
    // 30 or -30 in x, node 3 from -50 to -20 or -80.
    VolumeStructure::RandomizeNodes(graph, same, same, random);
    EXPECT_EQ(graph.refreshed, 1);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(std::abs(graph.nodes[0].p[axis]), same[axis]);
        EXPECT_EQ(std::abs(graph.nodes[3].p[axis] - std::array<int32_t, 3>{-50, 20, 7}[axis]), same[axis]);
    }
    // The nodes with a count of 1 and 0 have to keep their places.
    EXPECT_EQ(graph.nodes[1].p, (std::array<int32_t, 3>{100, 100, 100}));
    EXPECT_EQ(graph.nodes[2].p, (std::array<int32_t, 3>{5, 5, 5}));

    // Between the bounds otherwise, and the same for the same seed everywhere.
    Nodes many;
    for (int i = 0; i < 6; ++i)
        many.nodes.push_back({{0, 0, 0}, 3});
    StructureRandom seeded(2024);
    const int32_t lo[3] = {10, 20, 30}, hi[3] = {50, 60, 70};
    // Starting at the origin makes each coordinate equal to its step, so the bounds can be checked
    // on the coordinates directly.
    VolumeStructure::RandomizeNodes(many, lo, hi, seeded);
    std::vector<int32_t> moved;
    for (const auto& n : many.nodes)
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(std::abs(n.p[axis]), lo[axis]);
            EXPECT_LE(std::abs(n.p[axis]), hi[axis]);
            // Collected node by node and x, y, z within a node, the order in which the list below
            // is written.
            moved.push_back(n.p[axis]);
        }
    // Six nodes with three axes give 18 values. Changing the generator, or how many numbers are
    // drawn and in what order, changes this list and so the result for a given seed.
    EXPECT_EQ(moved, (std::vector<int32_t>{-46, -35, -65, -14, -60, 35, 27, -21, -70, -35, 47, -32, 25, -20, 39, -37, -29, 62}));
}

TEST(StaticSettings, ComeFromThePerUserTemporaryFolder)
{
    wchar_t folder[MAX_PATH + 1] = {};
    // The returned length does not count the closing zero, and the path ends with a backslash. The
    // file name can therefore be appended directly.
    const DWORD n = GetTempPathW(MAX_PATH, folder);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(StaticSettings::FileName(), std::wstring(folder, n) + L"HvnAM-StaticSettings.xml");
    // A default read context takes this switch from the static settings instead of a constant of
    // its own.
    EXPECT_EQ(AMXFileObjectRead().replaceComponentsByPreprocessed,
              StaticSettings::Get().replaceComponentsByPreprocessedAtLoadTime);
}
