/*
 * Writes a mesh and its support into one XML document, reads the document onto a second mesh and
 * compares what arrives with what was sent. The mesh's object is written first and registers a
 * holder; the support then refers to the mesh through that same holder, and on reading a second
 * holder stands for the target mesh. Reading has two steps, the parse and then the reader's
 * after-loading pass, and the supports are looked up on the target mesh only after both. The
 * fixture builds source and target as equal boxes, so triangles can be compared by their corner
 * coordinates. Later tests write the support element by hand, to show how the reader treats
 * misplaced, missing, older or oversized content.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "SupportTestSupport.h"
#include "kernel/formats/MStlBaseSax.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlIndexScopes.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/polygon2d/ContourLayer.h"
#include "model/exchange/MSaxReferences.h"
#include "platform/tests/TempFolder.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportContext.h"
#include "support/SupportStlSet.h"
#include "support/xml/SupportXml.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace {

// What a project writer registers for a part's mesh: an object holding it.
struct XmlMeshHolder : CorvanCore::ISaxMeshReference {
    // Borrowed: the mesh belongs to the fixture or the caller and has to outlive the holder.
    MStlBase* mesh = nullptr;
    MStlBase* GetSaxMesh() const override { return mesh; }
};

// Reads a mesh while offering the given holder as the object that references in the document
// resolve to. This is how a support read later in the same document finds the mesh it belongs to.
class XmlHolderStlSax : public MSaxStlBase {
public:
    XmlHolderStlSax(MStlBase* mesh, XmlMeshHolder* holder, int32_t storage = 1) : MSaxStlBase(mesh), m_holder(holder)
    {
        // The storage the mesh is in once read: with 2 it ends up compact, which the compact
        // storage test depends on; the other tests keep the default of 1.
        Settings.StorageOnRead = storage;
    }
    ISAXReference* GetReference() override { return m_holder; }

private:
    XmlMeshHolder* m_holder;
};

using XmlContent = std::function<void(MSAXWriter&)>;

// A document whose root holds the part's mesh object and then `support`.
void WriteSupportDoc(const std::wstring& path, MStlBase* mesh, XmlMeshHolder& holder, const XmlContent& support)
{
    MSAXWriter w;
    w.SetXMLEncoding(XML_ENCODING_UTF8);
    w.SetProjectTag(L"P");
    w.SetProjectNamespaceName(L"");
    // A failed ASSERT leaves this function only. The calling test is marked as failed but runs on
    // into its own read.
    ASSERT_TRUE(w.OpenXMLBase64(path.c_str()));
    w.WriteStartTag(L"Object");
    w.WriteStartTag(L"Stl");
    // Registered before the support is written, since the support names its mesh through this same
    // holder pointer. A different holder over the same mesh would be a different object to the
    // writer.
    w.RegisterReference(&holder);
    EXPECT_TRUE(MSaxStlBase(mesh).Write(w));
    w.WriteEndTag(L"Stl");
    w.WriteEndTag(L"Object");
    // The support gets an object of its own after the mesh's, so the mesh comes first when the
    // document is read.
    w.WriteStartTag(L"Object");
    support(w);
    w.WriteEndTag(L"Object");
    ASSERT_TRUE(w.Close());
}

// Reads the document into `mesh`; the supports it then has.
std::vector<MSupport*> ReadSupportDoc(const std::wstring& path, MStlBase* mesh, bool skipSurfaces = false,
                                      int32_t storage = 1)
{
    XmlMeshHolder holder;
    holder.mesh = mesh;
    // Handler for the outer levels. It passes the mesh and the support on to their own readers and
    // borrows the mesh and the holder, which both outlive the parse.
    struct Root : ISAXPersist {
        MStlBase* mesh;
        XmlMeshHolder* holder;
        bool skip;
        int32_t storage;
        bool HandleTag(const std::wstring& tag, MSAXReader& r) override
        {
            if (tag == L"Stl") {
                r.PushTagHandlerHelper(new XmlHolderStlSax(mesh, holder, storage));
                return true;
            }
            if (tag == L"Support") {
                // The skip flag has to be set before the helper is pushed, because the elements
                // inside the support go to the helper from then on.
                MSaxSupportSupport* s = MSaxSupportSupport::ForReading();
                s->skipSurfacesOnRead = skip;
                r.PushTagHandlerHelper(s);
                return true;
            }
            // The two wrapper tags are accepted without a handler of their own, so the tags inside
            // them come back to this one. Any other tag at this level is refused.
            return tag == L"P" || tag == L"Object";
        }
    } root;
    root.mesh = mesh;
    root.holder = &holder;
    root.skip = skipSurfaces;
    root.storage = storage;
    MSAXReader reader;
    reader.Parse(path.c_str(), &root);
    // Runs after the whole document is parsed and while the holder and root still exist. The
    // supports are asked for only after this step; one whose mesh reference leads nowhere is not
    // among them.
    reader.InitHelpersAfterLoading();
    return SupportsOf(mesh);
}

// Returns true when xmllint is not installed, so the tests also pass on a machine without it. The
// command's exit status of 0 means that the document is well formed.
bool XmlLintReads(const std::string& path)
{
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        return true;
    return std::system(("xmllint --noout '" + path + "'").c_str()) == 0;
}

// The decoded bytes of every inline blob, in document order.
std::vector<std::string> XmlBlobs(const std::string& xml)
{
    // A character's position in this string is its six-bit value in Base64, so find does the
    // decoding.
    static const std::string A = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::string> out;
    // The class [^<] also matches line breaks, so a blob wrapped over several lines is still one
    // match.
    const std::regex re("<HvnBase64Data>([^<]*)</HvnBase64Data>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), re); it != std::sregex_iterator(); ++it) {
        std::string bytes;
        uint32_t acc = 0;
        int bits = 0;
        for (char c : (*it)[1].str()) {
            const size_t v = A.find(c);
            // Line breaks and the closing '=' signs are not in the alphabet and are passed over.
            if (v == std::string::npos)
                continue;
            // Six bits are pushed in per character and a byte is taken off the top as soon as
            // eight are there. For "AQ" the values are 0 and 16: after the second character 12
            // bits are held, the upper eight give 16 >> 4 = 1, and 4 bits stay for the next byte.
            // Older bits that shift out of the 32 are already used, so the overflow does no harm.
            acc = (acc << 6) | uint32_t(v);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                bytes.push_back(char((acc >> bits) & 0xff));
            }
        }
        // An empty blob adds an empty string, so positions in the result still match the blobs in
        // the document.
        out.push_back(bytes);
    }
    return out;
}

// The text of the first element of the name.
std::string ElementText(const std::string& xml, const std::string& tag)
{
    const std::regex re("<" + tag + ">([^<]*)</" + tag + ">");
    std::smatch m;
    return std::regex_search(xml, m, re) ? m[1].str() : std::string("<none>");
}

// Steps on by one character after each hit, so overlapping occurrences count too: "aa" is found
// twice in "aaa".
size_t CountOf(const std::string& xml, const std::string& text)
{
    size_t n = 0;
    for (size_t at = xml.find(text); at != std::string::npos; at = xml.find(text, at + 1))
        ++n;
    return n;
}

// Points of two meshes are different objects, so comparisons between the written and the read mesh
// go by coordinates.
struct PointXYZ {
    int32_t x, y, z;
    bool operator==(const PointXYZ&) const = default;
};

// Keeps the order of the triangles and of the corners in each. Equal results therefore mean the
// same list order and the same winding, not merely the same set of points.
std::vector<std::vector<PointXYZ>> TriangleCorners(const std::vector<MStlTriangle*>& triangles)
{
    std::vector<std::vector<PointXYZ>> out;
    for (const MStlTriangle* t : triangles) {
        out.emplace_back();
        for (const MStlPoint* p : t->points)
            out.back().push_back({p->x, p->y, p->z});
    }
    return out;
}

// One list per contour, in stored order. The walk goes by pointCount, not by looking for a null
// link, and a border point without a mesh point is recorded as (-1, -1, -1) so that it can still
// be compared.
std::vector<std::vector<PointXYZ>> BorderPoints(const MStlBorder& b)
{
    std::vector<std::vector<PointXYZ>> out;
    for (const MStlBorderContour* c = b.head; c; c = c->next) {
        out.emplace_back();
        const MStlBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MStlBorderContour::Next(p))
            out.back().push_back(p->data.point ? PointXYZ{p->data.point->x, p->data.point->y, p->data.point->z}
                                               : PointXYZ{-1, -1, -1});
    }
    return out;
}

// Flattens each contour to x, y, x, y: the line from (0, 0) to (1000, 0) becomes 0, 0, 1000, 0.
// Contours are sorted, so their order in the layer does not matter, but the order of points within
// a contour does.
std::vector<std::vector<int32_t>> LayerPoints(const CONTOUR_LAYER& layer)
{
    std::vector<std::vector<int32_t>> out;
    for (const CONTOUR* c = layer.head; c; c = c->next) {
        out.emplace_back();
        for (int32_t k = 0; k < c->count; ++k) {
            out.back().push_back(c->points[k].x);
            out.back().push_back(c->points[k].y);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Adds an open contour. The local contour borrows the vector's buffer just long enough for the
// copy to be made, and its pointer is cleared before it goes out of scope so that it leaves with
// no hold on memory the vector frees.
void AddLayerContour(SupportContourLayer& layer, std::vector<CONTOUR_POINT> points)
{
    CONTOUR c;
    c.count = int32_t(points.size());
    c.points = points.data();
    c.closed = 0;
    AddContourCopy(&layer.layer, &c);
    c.points = nullptr;
}

// A missing mesh and an empty one both give 0, so tests that care about the difference check the
// pointer as well.
size_t MeshTriangles(const std::unique_ptr<MStlBase>& mesh)
{
    size_t n = 0;
    if (mesh)
        mesh->ForEachTriangle([&](MStlTriangle*) { ++n; });
    return n;
}

// Holds the source box with its support and an equal target box. Every test writes from `mesh` and
// reads onto `copy`.
class SupportXml : public ::testing::Test {
protected:
    SupportXml() : mesh(supporttest::MakeBox()), copy(supporttest::MakeBox())
    {
        holder.mesh = mesh.get();
        // The support is attached to the mesh here and the fixture keeps just a plain pointer to
        // it.
        support = SupportAttachment::Create(nullptr, mesh.get())->support;
    }
    // The body of a destructor runs before the members are destroyed, so the supports are shut
    // down while both meshes still exist.
    ~SupportXml() override { ShutdownSupports(); }

    std::wstring File(const char* name) const { return folder.WFile(name); }

    void WriteSupport(const std::wstring& path)
    {
        WriteSupportDoc(path, mesh.get(), holder, [&](MSAXWriter& w) {
            EXPECT_TRUE(MSaxSupportSupport(support, &holder).Write(w));
        });
    }

    // Written, checked by xmllint and read back onto the second box; its one support.
    MSupport* RoundTrip(std::string* xml = nullptr)
    {
        // Expects exactly one support on the target afterwards. The target is not cleared here, so
        // this is meant to be called once in a test.
        const std::wstring path = File("support.xml");
        WriteSupport(path);
        EXPECT_TRUE(XmlLintReads(folder.File("support.xml")));
        if (xml)
            *xml = folder.Read("support.xml");
        // Setting SUPPORT_XML_DUMP in the environment prints the document, for looking into a
        // failing comparison.
        if (std::getenv("SUPPORT_XML_DUMP"))
            std::printf("%s\n", folder.Read("support.xml").c_str());
        const std::vector<MSupport*> read = ReadSupportDoc(path, copy.get());
        EXPECT_EQ(read.size(), 1u);
        // Null when nothing was read; the callers assert on this before using the result.
        return read.empty() ? nullptr : read.front();
    }

    // A type 1 surface over the box's two bottom triangles. The triangles have to be set first,
    // because the box and the border are worked out from them.
    MSupportSurface* PlaneSurface()
    {
        MSupportSurface* s = support->NewSurface(1);
        s->triangles = supporttest::DownFacing(*mesh);
        s->ComputeBox();
        s->BuildBorder();
        return s;
    }

    testsupport::TempFolder folder{"supportxml-"};
    std::unique_ptr<MStlBase> mesh;
    std::unique_ptr<MStlBase> copy;
    XmlMeshHolder holder;
    MSupport* support = nullptr;
};

// Gives each field a value of its own, so that a lost field or two swapped ones show up. The
// surfaces cover three cases: planes with gussets and lines, a volume mesh, and a list of item
// meshes.
TEST_F(SupportXml, EverySurfaceKindComesBackWithItsStoredFields)
{
    support->supportType = 7;
    support->platformHeight = 12345;
    support->selectionParameters.SelectionAngle = 33.5f;
    support->buildParameters.common.FilterShortSegments = 777;

    MSupportSurface* planes = PlaneSurface();
    // Large enough to need a three-digit exponent in the text form checked after the round trip.
    planes->area = 1.5e20f;
    planes->width = -2.25f;
    planes->edited = true;
    planes->supportAngle = 41.0f;
    // Differs from the support's 777, which shows that a surface's parameters are stored apart
    // from the support's.
    planes->parameters.common.FilterShortSegments = 4242;
    // Every flag and property on some plane; the second leans on its own; one of length 0.
    const uint16_t stored = PLANE_ALLOW_PERFORATION | PLANE_BLOCK_LOWER_TEETH | PLANE_BLOCK_UPPER_TEETH |
                            PLANE_TOP_LOCKED | PLANE_BOTTOM_DEFINED | PLANE_BOTTOM_LOCKED | PLANE_TRIM_LOWER |
                            PLANE_CONTACT_DEFINED;
    SupportPlane* a = supporttest::AddPlane(*planes, 3, -40000, -40000, 30000, 0, stored);
    SetPlaneTop(true, *a, 45000.0f, 46000.0f);
    SetPlaneBottom(true, *a, 15000.0f, 20000.0f);
    SetPlaneContact(*a, 0.25f, 0.75f);
    a->flags |= PLANE_SUNKEN | PLANE_TOP_DEFINED;
    // Flag and property are set together. The loop over property kinds further down leaves this
    // kind out, so its 55 is checked on its own.
    a->properties.insert(a->properties.begin(), PlaneProperty{PROPERTY_SUNKEN, 55.0f, 0.0f});
    SupportPlane* b = supporttest::AddPlane(*planes, 4, -10000, 0, 0, 20000, PLANE_ALLOW_PERFORATION);
    AngledTransformation own;
    own.Active = true;
    own.Top = 50000.5;
    // This and the fractions below are exact in binary, so the transformation can be compared for
    // equality. ReferenceHeight is left unset on purpose: reading fills it in.
    own.Bottom = 20000.25;
    own.Shift[0] = 3.5;
    own.ScaleCenter[1] = -7.0;
    own.DraftShift[0] = 0.125;
    SetAngledTransformation(*b, own);
    supporttest::AddPlane(*planes, 3, 5000, 5000, 0, 0);
    planes->angulation.Active = true;
    // More digits than a float can hold: near 123456 neighbouring floats lie about 0.008 apart, so
    // this value needs a double all the way.
    planes->angulation.Top = 123456.78901234567;
    planes->angulation.Shift[0] = 1.5;
    NumberBorderPoints(planes->border);
    auto g = std::make_unique<SupportGusset>();
    InitGusset(*g);
    MakePlaneLine(*g, 1000, 2000, 500, 0);
    g->type = 35;
    g->tanAngle = 0.5f;
    // The second point of the contour, not its head, so a reader that simply fell back to the
    // first point would be noticed.
    g->borderPoint = MStlBorderContour::Next(planes->border.head->head);
    planes->gussets.push_back(std::move(g));
    AddLayerContour(planes->reinforcementLines, {{0, 0}, {1000, 0}});
    // Three points here against two in the layers before and after, and different coordinates in
    // each, so lines that end up in the wrong layer are detected.
    AddLayerContour(planes->advancedGussetLines, {{5, 6}, {7, 8}, {9, 10}});
    AddLayerContour(planes->crossLines, {{-1, -2}, {3, 4}});

    MSupportSurface* volume = support->NewSurface(13);
    volume->meshes.volumeItem = std::make_unique<SupportStlItem>();
    volume->meshes.volumeItem->raw = supporttest::MakeBox(0, 0, 2);
    AddLayerContour(volume->volumeLines, {{0, 0}, {100, 0}, {100, 100}});

    MSupportSurface* items = support->NewSurface(15);
    SupportStlItem* item = items->meshes.AddItem();
    item->raw = supporttest::MakeBox(30, 0, 5);
    // Each of the three meshes sits at a different height. The second item gets a raw mesh alone,
    // so that absent meshes are covered as well.
    item->trimmed = supporttest::MakeBox(30, 0, 6);
    item->postProcessed = supporttest::MakeBox(30, 0, 7);
    items->meshes.AddItem()->raw = supporttest::MakeBox(60, 0, 5);
    // Needs the raw mesh set just before, because the tree information is built from it.
    supporttest::GiveTreeTypes(*items->meshes.items[1]);

    // What loading does to what it read, done to the original: the two must agree.
    support->RebuildPlaneSurfacesByGroup(false);
    // Counted after the rebuild, which may change the number of planes. The checks below need at
    // least the first two, which they address by position.
    const size_t planeCount = planes->planes.Count();
    ASSERT_GE(planeCount, 2u);
    std::string xml;
    MSupport* read = RoundTrip(&xml);
    ASSERT_NE(read, nullptr);
    // Fixes the number format itself: seven decimals and an exponent padded to three digits.
    EXPECT_NE(xml.find("<Area>1.5000000e+020</Area>"), std::string::npos);
    EXPECT_TRUE(read->fromFile);
    EXPECT_EQ(read->trianglesAsIndices, 0);
    // The reference has to lead to the mesh read from the document, not to the one that was
    // written.
    EXPECT_EQ(read->mesh, copy.get());
    EXPECT_EQ(read->supportType, 7);
    EXPECT_EQ(read->platformHeight, 12345);
    EXPECT_EQ(read->selectionParameters, support->selectionParameters);
    EXPECT_EQ(read->buildParameters, support->buildParameters);
    ASSERT_EQ(read->SurfaceCount(), 3u);

    const MSupportSurface& p = *read->Surface(0);
    EXPECT_EQ(p.supportType, 1);
    EXPECT_EQ(p.box, planes->box);
    EXPECT_FLOAT_EQ(p.area, 1.5e20f);
    EXPECT_FLOAT_EQ(p.width, -2.25f);
    EXPECT_TRUE(p.edited);
    EXPECT_FLOAT_EQ(p.supportAngle, 41.0f);
    EXPECT_EQ(p.parameters, planes->parameters);
    EXPECT_EQ(TriangleCorners(p.triangles), TriangleCorners(planes->triangles));
    EXPECT_EQ(BorderPoints(p.border), BorderPoints(planes->border));
    ASSERT_EQ(p.planes.Count(), planeCount);
    for (size_t i = 0; i < planeCount; ++i) {
        const SupportPlane& x = *p.planes.At(i);
        const SupportPlane& y = *planes->planes.At(i);
        EXPECT_EQ(x.startX, y.startX);
        EXPECT_EQ(x.startY, y.startY);
        EXPECT_EQ(x.dirX, y.dirX);
        EXPECT_EQ(x.dirY, y.dirY);
        EXPECT_FLOAT_EQ(x.length, y.length);
        EXPECT_EQ(x.type, y.type);
        EXPECT_EQ(x.flags, y.flags) << i;
        for (int kind : {PROPERTY_BOTTOM, PROPERTY_TOP, PROPERTY_CONTACT}) {
            const PlaneProperty* px = FindProperty(x, kind);
            const PlaneProperty* py = FindProperty(y, kind);
            // Both planes must have the property or both lack it. Stopping here on a mismatch
            // keeps the comparison below from following a null pointer.
            ASSERT_EQ(px != nullptr, py != nullptr) << i << " " << kind;
            if (px)
                EXPECT_EQ(*px, *py);
        }
        EXPECT_EQ(x.angled != nullptr, y.angled != nullptr);
        // The test sets no profile itself. The spans result from the same rebuild on both sides,
        // so they are compared exactly, without a tolerance.
        ASSERT_EQ(x.profile.Count(), y.profile.Count()) << i;
        for (size_t k = 0; k < x.profile.Count(); ++k) {
            const ProfileSpan& sx = *x.profile.At(k);
            const ProfileSpan& sy = *y.profile.At(k);
            EXPECT_EQ(std::vector<float>({sx.x1, sx.x2, sx.lower1, sx.lower2, sx.upper1, sx.upper2}),
                      std::vector<float>({sy.x1, sy.x2, sy.lower1, sy.lower2, sy.upper1, sy.upper2}));
        }
    }
    EXPECT_FLOAT_EQ(FindProperty(*p.planes.At(0), PROPERTY_SUNKEN)->value0, 55.0f);
    // A copy, because one field has to be changed before the comparison: reading sets
    // ReferenceHeight to Top, here 50000.5, while the original still has its default. With that
    // field put back, the rest must be equal as a whole.
    AngledTransformation back = *p.planes.At(1)->angled;
    EXPECT_DOUBLE_EQ(back.ReferenceHeight, own.Top);
    back.ReferenceHeight = own.ReferenceHeight;
    EXPECT_EQ(back, own);
    EXPECT_EQ(p.angulation, planes->angulation);
    ASSERT_EQ(p.gussets.size(), 1u);
    EXPECT_EQ(p.gussets[0]->dirX, 500);
    EXPECT_EQ(p.gussets[0]->dirY, 0);
    EXPECT_FLOAT_EQ(p.gussets[0]->length, 500.0f);
    EXPECT_EQ(p.gussets[0]->type, 35);
    EXPECT_FLOAT_EQ(p.gussets[0]->tanAngle, 0.5f);
    ASSERT_NE(p.gussets[0]->borderPoint, nullptr);
    // The point belongs to the border that was read, so its coordinates are compared and not the
    // pointers.
    EXPECT_EQ(p.gussets[0]->borderPoint->data.point->x, planes->gussets[0]->borderPoint->data.point->x);
    EXPECT_EQ(p.gussets[0]->borderPoint->data.point->y, planes->gussets[0]->borderPoint->data.point->y);
    EXPECT_EQ(LayerPoints(p.reinforcementLines.layer), LayerPoints(planes->reinforcementLines.layer));
    EXPECT_EQ(LayerPoints(p.advancedGussetLines.layer), LayerPoints(planes->advancedGussetLines.layer));
    EXPECT_EQ(LayerPoints(p.crossLines.layer), LayerPoints(planes->crossLines.layer));
    // Nothing was put into this layer, and the lines of the three others must not end up in it.
    EXPECT_EQ(p.volumeLines.layer.head, nullptr);

    const MSupportSurface& v = *read->Surface(1);
    EXPECT_EQ(v.supportType, 13);
    ASSERT_TRUE(v.meshes.volumeItem);
    EXPECT_EQ(MeshTriangles(v.meshes.volumeItem->raw), MeshTriangles(volume->meshes.volumeItem->raw));
    EXPECT_EQ(LayerPoints(v.volumeLines.layer), LayerPoints(volume->volumeLines.layer));

    const MSupportSurface& m = *read->Surface(2);
    ASSERT_EQ(m.meshes.items.size(), 2u);
    // A box has six faces of two triangles each, hence 12.
    EXPECT_EQ(MeshTriangles(m.meshes.items[0]->raw), 12u);
    EXPECT_EQ(MeshTriangles(m.meshes.items[0]->trimmed), 12u);
    EXPECT_EQ(MeshTriangles(m.meshes.items[0]->postProcessed), 12u);
    // A mesh that was not written stays null instead of coming back as an empty one; the same goes
    // for the tree of the first item.
    EXPECT_FALSE(m.meshes.items[1]->trimmed);
    EXPECT_FALSE(m.meshes.items[0]->tree);
    const std::vector<int> types = supporttest::TreeTypes(*m.meshes.items[1]);
    EXPECT_EQ(types, supporttest::TreeTypes(*items->meshes.items[1]));
    // The types 0 to 3 are dealt out in turn over branches and then nodes, so two 3s mean that 8
    // to 11 types were given in total. This guards against two equal but empty lists passing the
    // check above.
    EXPECT_EQ(std::count(types.begin(), types.end(), 3), 2);
    ASSERT_TRUE(m.meshes.items[1]->tree);
    EXPECT_STREQ(m.meshes.items[1]->tree->graph->GetName(), L"TreeSupport");
    EXPECT_FALSE(m.meshes.volumeItem);
}

// The surface has to be resolved although its mesh ends up compact. Triangles are then held as
// indices, and the mesh must still be compact when loading is over.
TEST_F(SupportXml, AMeshHeldCompactIsResolvedInStandardStorageAndKeptCompact)
{
    PlaneSurface();
    supporttest::AddPlane(*support->Surface(0), 3, -10000, 0, 20000, 0);
    const std::wstring path = File("compact.xml");
    WriteSupport(path);
    // Storage 2: the mesh's reader puts it into compact storage.
    const std::vector<MSupport*> read = ReadSupportDoc(path, copy.get(), false, 2);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(copy->GetStorageState(), MStlStorageState::Compact);
    const MSupport& s = *read[0];
    EXPECT_TRUE(s.fromFile);
    EXPECT_EQ(s.trianglesAsIndices, 1);
    ASSERT_EQ(s.SurfaceCount(), 1u);
    // The two bottom triangles of the box, now as indices.
    EXPECT_EQ(s.Surface(0)->triangleIndices.size(), 2u);
    EXPECT_EQ(s.Surface(0)->planes.Count(), support->Surface(0)->planes.Count());
    EXPECT_TRUE(s.Surface(0)->borderValid);
    // Back in standard storage the surface has its triangle pointers again. The corners can be
    // compared only after this switch.
    copy->GetHybrid().SetStorageState(MStlStorageState::Standard);
    EXPECT_EQ(TriangleCorners(s.Surface(0)->triangles), TriangleCorners(support->Surface(0)->triangles));
}

TEST_F(SupportXml, AnEmptySupportWritesEmptySurfacesAndFalseFlags)
{
    std::string xml;
    MSupport* read = RoundTrip(&xml);
    ASSERT_NE(read, nullptr);
    // The reader takes a missing flag as true, as the table of odd elements below shows, so false
    // has to be written out explicitly.
    EXPECT_EQ(ElementText(xml, "HasWallSupport"), "false");
    EXPECT_EQ(ElementText(xml, "HasVolumeSupport"), "false");
    EXPECT_TRUE(xml.find("<Surfaces/>") != std::string::npos || xml.find("<Surfaces></Surfaces>") != std::string::npos)
        << xml;
    EXPECT_EQ(read->SurfaceCount(), 0u);
}

// Looks at the written text and bytes, not just at the values read back, so a change made to
// writer and reader alike is still caught.
TEST_F(SupportXml, PlaneColumnsHoldTheirDeclaredLayouts)
{
    MSupportSurface* s = PlaneSurface();
    // 33 planes, perforation allowed on the first and the last.
    for (int i = 0; i < 33; ++i)
        supporttest::AddPlane(*s, 3, i * 1000, 0, 0, 500, i == 0 || i == 32 ? PLANE_ALLOW_PERFORATION : 0);
    SupportPlane* sunk = s->planes.At(5);
    // The one plane of 33 with this property, so its column holds a single entry and not one per
    // plane.
    sunk->flags |= PLANE_SUNKEN;
    sunk->properties.push_back(PlaneProperty{PROPERTY_SUNKEN, 42.0f, 0.0f});
    std::string xml;
    MSupport* read = RoundTrip(&xml);
    ASSERT_NE(read, nullptr);
    EXPECT_NE(xml.find("<SunkenDistance><Dim>2</Dim><DataType>float</DataType><Count>1</Count>"), std::string::npos);
    EXPECT_NE(xml.find("<AngledTransformations><Dim>1</Dim><DataType>double</DataType><Count>0</Count>"),
              std::string::npos);
    const std::string head = "<AllowPerforation><Dim>1</Dim><DataType>bit</DataType><Count>33</Count>";
    const size_t at = xml.find(head);
    ASSERT_NE(at, std::string::npos);
    // Cutting the text at the column's head makes the first blob found the one that belongs to it.
    const std::vector<std::string> blobs = XmlBlobs(xml.substr(at));
    ASSERT_FALSE(blobs.empty());
    const std::string& words = blobs.front();
    // One bit per plane in 32-bit words: 33 planes need two words, which is 8 bytes.
    ASSERT_EQ(words.size(), 8u);
    // Plane 0 is the lowest bit of the first word and plane 32 the lowest bit of the second, each
    // word with its low byte first. The length is passed explicitly because the text would
    // otherwise end at its first zero byte.
    EXPECT_EQ(words, std::string("\x01\0\0\0\x01\0\0\0", 8));
    // The number is written as eight upper-case hexadecimal digits, padded with zeros.
    EXPECT_EQ(MSaxSupportSurface::BlobName(0x2a), "SupportSurfaces_ox0000002A");
}

TEST_F(SupportXml, ANoPlaneSurfaceWritesEveryColumnEmpty)
{
    PlaneSurface();
    std::string xml;
    MSupport* read = RoundTrip(&xml);
    ASSERT_NE(read, nullptr);
    // The count runs over the whole document, so a column added to the format changes this sum
    // even if it has nothing to do with planes.
    EXPECT_EQ(CountOf(xml, "<Count>0</Count>"), 18u + 4u);
    EXPECT_EQ(read->Surface(0)->planes.Count(), 0u);
}

// Hand-made "Support" elements around the fields that matter, read onto the box.
class SupportXmlReading : public SupportXml {
protected:
    std::vector<MSupport*> Read(const XmlContent& inside, bool skipSurfaces = false, bool reference = true)
    {
        const std::wstring path = File("made.xml");
        WriteSupportDoc(path, mesh.get(), holder, [&](MSAXWriter& w) {
            w.WriteStartTag(L"Support");
            // Left out on request, so that a test can write a support with no mesh reference or
            // with one of its own.
            if (reference)
                w.WriteReference(L"SupportedStl", &holder);
            inside(w);
            w.WriteEndTag(L"Support");
        });
        return ReadSupportDoc(path, copy.get(), skipSurfaces);
    }
    static void Surface(MSAXWriter& w, const XmlContent& inside = {}, const wchar_t* type = L"1")
    {
        w.WriteStartTag(L"Surface");
        // The type comes before whatever the test adds, so the reader knows it when the rest
        // arrives.
        w.WriteValue(L"SupportType", std::wstring(type));
        if (inside)
            inside(w);
        w.WriteEndTag(L"Surface");
    }
};

TEST_F(SupportXmlReading, MisplacedAndOddElementsAreSkipped)
{
    const struct {
        const char* name;
        XmlContent inside;
        bool skip;
        size_t surfaces;
        // One byte wide: 261 is 256 + 5 and is expected back as 5. Where no type is written the
        // value is 0.
        uint8_t type;
        // True unless a false flag is found inside BasicInfo; the same flag directly under the
        // support is passed over.
        bool wall;
    } cases[] = {
        {"low byte of the type", [](MSAXWriter& w) { w.WriteValue(L"SupportType", std::wstring(L"261")); }, false,
         0, 5, true},
        {"an empty type is 0", [](MSAXWriter& w) { w.WriteValue(L"SupportType", std::wstring()); }, false, 0, 0, true},
        {"wall flag outside BasicInfo",
         [](MSAXWriter& w) { w.WriteValue(L"HasWallSupport", std::wstring(L"false")); }, false, 0, 0, true},
        {"wall flag inside BasicInfo",
         [](MSAXWriter& w) {
             w.WriteStartTag(L"BasicInfo");
             w.WriteValue(L"HasWallSupport", std::wstring(L"false"));
             w.WriteEndTag(L"BasicInfo");
         },
         false, 0, 0, false},
        {"surface outside Surfaces", [](MSAXWriter& w) { Surface(w); }, false, 0, 0, true},
        {"surface inside Surfaces",
         [](MSAXWriter& w) {
             w.WriteStartTag(L"Surfaces");
             Surface(w);
             Surface(w);
             w.WriteEndTag(L"Surfaces");
         },
         false, 2, 0, true},
        {"surfaces skipped on read",
         [](MSAXWriter& w) {
             w.WriteStartTag(L"Surfaces");
             Surface(w);
             w.WriteEndTag(L"Surfaces");
         },
         true, 0, 0, true},
    };
    for (const auto& c : cases) {
        // Names the case in any failure message from inside the loop.
        SCOPED_TRACE(c.name);
        const std::vector<MSupport*> read = Read(c.inside, c.skip);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0]->SurfaceCount(), c.surfaces);
        EXPECT_EQ(read[0]->supportType, c.type);
        EXPECT_EQ(read[0]->hasWallSupport, c.wall);
        // All cases read onto the same target mesh and each expects a single support there, so
        // this one has to go before the next is read.
        SupportAttachment::Remove(copy.get(), nullptr);
    }
}

// Two ways to have no mesh: no reference at all, and a number that matches no object in the
// document. Neither may leave a support on the target.
TEST_F(SupportXmlReading, ASupportWithoutItsMeshIsDropped)
{
    // Surfaces and all: the detached support must go without leaking.
    const XmlContent surfaces = [](MSAXWriter& w) {
        w.WriteStartTag(L"Surfaces");
        Surface(w);
        w.WriteEndTag(L"Surfaces");
    };
    EXPECT_TRUE(Read(surfaces, false, false).empty());
    EXPECT_TRUE(Read([&](MSAXWriter& w) {
                    w.WriteValue(L"SupportedStl", std::wstring(L"99"));
                    surfaces(w);
                }, false, false).empty());
}

TEST_F(SupportXmlReading, OlderLayoutsReadTheSameSurface)
{
    const std::vector<MStlTriangle*> bottom = supporttest::DownFacing(*copy);
    std::vector<uint32_t> indices;
    {
        // The list indices are taken while the scope keeps the triangles numbered and are stored
        // as plain numbers. They come from the target box but suit the source too, since both are
        // built alike.
        MStlTriangleIndexingScope scope(copy.get());
        for (MStlTriangle* t : bottom)
            indices.push_back(uint32_t(t->GetListIndex()));
    }
    std::unique_ptr<MStlBase> volumeMesh = supporttest::MakeBox(0, 0, 3);
    const std::vector<MSupport*> read = Read([&](MSAXWriter& w) {
        w.WriteStartTag(L"Surfaces");
        Surface(w, [&](MSAXWriter& w) {
            w.WriteStartTag(L"TriangleIndices");
            w.WriteValue(L"Dim", std::wstring(L"1"));
            w.WriteValue(L"DataType", std::wstring(L"long"));
            w.WriteValue(L"Count", std::to_wstring(indices.size()));
            // The blob is filled first and then placed as the value of Data, one 32-bit number per
            // triangle.
            ISAXBlobWrite* blob = w.GetBlob("b");
            for (uint32_t i : indices)
                blob->GetStream()->WriteBuffer(&i, 1);
            w.WriteValue(L"Data", blob);
            w.WriteEndTag(L"TriangleIndices");
            w.WriteStartTag(L"SurfaceBorder");
            // Contours inside a wrapper that states their number. The one contour has no points,
            // yet it still counts as a contour in the border that is read.
            w.WriteStartTag(L"SurfaceBorderContours");
            w.WriteValue(L"NumContours", std::wstring(L"1"));
            w.WriteStartTag(L"SurfaceBorderContour");
            w.WriteValue(L"NumPoints", std::wstring(L"0"));
            w.WriteEndTag(L"SurfaceBorderContour");
            w.WriteEndTag(L"SurfaceBorderContours");
            w.WriteEndTag(L"SurfaceBorder");
            // The mesh stands directly in the surface here and is expected as the raw mesh of the
            // volume item.
            w.WriteStartTag(L"VolumeSupportStl");
            MSaxStlBase(volumeMesh.get()).Write(w);
            w.WriteEndTag(L"VolumeSupportStl");
        }, L"13");
        w.WriteEndTag(L"Surfaces");
    });
    ASSERT_EQ(read.size(), 1u);
    ASSERT_EQ(read[0]->SurfaceCount(), 1u);
    const MSupportSurface& s = *read[0]->Surface(0);
    EXPECT_EQ(TriangleCorners(s.triangles), TriangleCorners(bottom));
    EXPECT_EQ(s.border.contourCount, 1u);
    ASSERT_TRUE(s.meshes.volumeItem);
    EXPECT_EQ(MeshTriangles(s.meshes.volumeItem->raw), 12u);
}

// A count in the document must not be believed beyond the data that comes with it. The lists are
// expected to stay empty while the surface itself survives.
TEST_F(SupportXmlReading, CountsBeyondTheirBlobsAllocateNothing)
{
    const std::vector<MSupport*> read = Read([&](MSAXWriter& w) {
        w.WriteStartTag(L"Surfaces");
        Surface(w, [&](MSAXWriter& w) {
            for (const wchar_t* tag : {L"TriangleIndices", L"SupportPlanes", L"Gussets"}) {
                w.WriteStartTag(tag);
                // Only TriangleIndices begins with T. It has its count and data directly inside,
                // while the other two keep them in a Coordinates element.
                const bool list = tag[0] != L'T';
                if (list)
                    w.WriteStartTag(L"Coordinates");
                // This is 2^30 against a blob of two numbers. At four bytes each it makes 2^32
                // bytes, which is 0 in 32-bit arithmetic, so a size computed that way would seem
                // to fit.
                w.WriteValue(L"Count", std::wstring(L"1073741824"));
                ISAXBlobWrite* blob = w.GetBlob("c");
                const uint32_t few[2] = {1, 2};
                blob->GetStream()->WriteBuffer(few, 2);
                w.WriteValue(L"Data", blob);
                if (list)
                    w.WriteEndTag(L"Coordinates");
                w.WriteEndTag(tag);
            }
            w.WriteStartTag(L"SurfaceBorder");
            w.WriteStartTag(L"SurfaceBorderContour");
            w.WriteStartTag(L"SurfaceBorderContourPointIndices");
            // Fits an unsigned 32-bit number but not a signed one, whose largest value is
            // 2147483647; the blob holds a single number.
            w.WriteValue(L"Count", std::wstring(L"4000000000"));
            ISAXBlobWrite* blob = w.GetBlob("c");
            const uint32_t one = 7;
            blob->GetStream()->WriteBuffer(&one, 1);
            w.WriteValue(L"Data", blob);
            w.WriteEndTag(L"SurfaceBorderContourPointIndices");
            w.WriteEndTag(L"SurfaceBorderContour");
            w.WriteEndTag(L"SurfaceBorder");
        });
        w.WriteEndTag(L"Surfaces");
    });
    ASSERT_EQ(read.size(), 1u);
    ASSERT_EQ(read[0]->SurfaceCount(), 1u);
    const MSupportSurface& s = *read[0]->Surface(0);
    EXPECT_TRUE(s.triangles.empty());
    EXPECT_EQ(s.planes.Count(), 0u);
    EXPECT_TRUE(s.gussets.empty());
}

} // namespace
