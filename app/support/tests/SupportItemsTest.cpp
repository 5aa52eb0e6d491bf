/*
 * Exercises the support data that hangs on a data set or a part mesh: view parameters, base plates
 * and the supports themselves. The fixture installs the support services for each test and
 * supplies a part with a support, a plate and a temporary directory. The XML tests write an
 * element to that directory, read it back through a tag handler and compare flags or meshes. The
 * undo tests instead archive a support to memory before and after an undo and compare the bytes,
 * or count the records written through the undo hook.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../model/operations/tests/PartOperationsTestSupport.h"
#include "../../model/scene/tests/SaxTestSupport.h"
#include "SupportTestSupport.h"
#include "common/files/MFileMemory.h"
#include "kernel/formats/MStlBaseSax.h"
#include "machines/MSAXMachine.h"
#include "model/operations/parts/OperationShadingMode.h"
#include "model/operations/undo/PluginUndoProviders.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/items/MachineLayer.h"
#include "support/SupportServices.h"
#include "support/archive/SupportArchive.h"
#include "support/items/ViewParameters.h"
#include "support/items/VolumeSupportBasePlate.h"

using SupportGeneration::ViewParameters;
using SupportGeneration::VolumeSupportBasePlate;

namespace {

// The base scene is built before the services are installed, and it is torn down only after the
// destructor here has removed them.
class SupportItemsScene : public partops::Scene {
protected:
    SupportItemsScene() { InstallSupportServices(); }
    ~SupportItemsScene() override { RemoveSupportServices(); }

    CorvanCore::Part* SupportedPart(const wchar_t* name = L"p")
    {
        CorvanCore::Part* part = Add(supporttest::MakeBox().release(), name);
        MSupport* support = SupportAttachment::Create(nullptr, part->GetStl())->support;
        // The item at index 0 is used without being added first, so a new surface of type 16 has
        // to bring an item in its set.
        support->NewSurface(16)->meshes.items[0]->raw = supporttest::MakeBox(20, 0, 2);
        return part;
    }
    CorvanCore::DataSet* Main() { return db.GetMainDataSet(); }
    VolumeSupportBasePlate* AddPlate()
    {
        // The box is a temporary that dies at the end of this statement, so the plate cannot go on
        // referring to it and needs a mesh of its own.
        auto* plate = new VolumeSupportBasePlate(*supporttest::MakeBox(0, 0, 1));
        db.MoveItemToDataSet(Main(), plate, false);
        return plate;
    }
    saxtest::TempDir dir;
};

// Returns the archived support as raw bytes. The explicit length keeps zero bytes, and the copy is
// taken before the file is closed, while its buffer is still in use. A failed open or archive is
// reported but does not end the calling test.
std::string ArchiveOf(MStlBase& mesh)
{
    MFileMemory f;
    EXPECT_TRUE(f.OPEN_WRITE(1024, nullptr));
    EXPECT_TRUE(ArchivePartSupport(f, mesh));
    std::string bytes(reinterpret_cast<const char*>(f.GET_BUFFER()), size_t(f.SIZE()));
    f.CLOSE();
    return bytes;
}

// The result includes both markers and is empty if either is missing. For "x<a>1</a>y" with "<a>"
// and "</a>", a is 1 and b is 5, so 5 + 4 - 1 = 8 characters are taken: "<a>1</a>". The search for
// the end starts at the opening marker itself, so the two markers must differ.
std::string Between(const std::string& text, const std::string& from, const std::string& to)
{
    const size_t a = text.find(from);
    const size_t b = text.find(to, a == std::string::npos ? 0 : a);
    return a == std::string::npos || b == std::string::npos ? std::string() : text.substr(a, b + to.size() - a);
}

} // namespace

TEST_F(SupportItemsScene, AFreshDataSetAnswersTheDefaultViewParametersAndKeepsThem)
{
    // This has to be checked before the first GetViewParameters call, because that call creates
    // the parameters and stores them on the set. The later call then returns the same pointer.
    ASSERT_EQ(Main()->GetProperty(SupportGeneration::kViewParametersProperty), nullptr);
    ViewParameters* vp = SupportGeneration::GetViewParameters(Main());
    ASSERT_NE(vp, nullptr);
    EXPECT_EQ(vp->displayFlags, 0x1Du);
    EXPECT_TRUE(vp->showPerforations);
    EXPECT_FALSE(vp->highlightSurface);
    EXPECT_NE(Main()->GetProperty(SupportGeneration::kViewParametersProperty), nullptr);
    EXPECT_EQ(SupportGeneration::GetViewParameters(Main()), vp);
    // A copy of the data set's properties does not take the set along.
    CorvanCore::PropertyCollection copy(*Main());
    EXPECT_EQ(copy.GetProperty(SupportGeneration::kViewParametersProperty), nullptr);
}

TEST_F(SupportItemsScene, ViewParametersElementIsPinnedAndRoundTrips)
{
    // The flags 0x20, 0x10, 0x04, 0x08 and 0x80 each have an element of their own, while the view
    // mode text is chosen from 0x01, 0x02 and 0x40. In the last case 0x43 is written as "None",
    // since 0x40 wins over the other two, and it reads back as 0x41 with 0x02 lost. The mode is
    // given in escaped form because it is compared with the raw file text.
    struct Case {
        uint32_t flags;
        bool perforations, highlight;
        const char* mode;
        uint32_t readBack;
    } cases[] = {
        {0x1D, true, false, "Shade", 0x1D},
        {0x1D | 0x02 | 0x20 | 0x80, false, true, "Shade&amp;Triangles", 0x1D | 0x02 | 0x20 | 0x80},
        // Hidden with triangle edges: the edges are not kept across saving.
        {0x01 | 0x02 | 0x40, true, false, "None", 0x01 | 0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ViewParameters source;
        source.displayFlags = c.flags;
        source.showPerforations = c.perforations;
        source.highlightSurface = c.highlight;
        const std::string file = dir.File("vp.xml");
        ASSERT_TRUE(saxtest::WriteXml(file, [&](MSAXWriter& w) { return source.Write(w); }));
        // The writer is given "true " and "false " and trims the blank.
        auto b = [](bool v) { return std::string(v ? "true" : "false"); };
        const std::string expected = std::string("<SupportGeneration.ViewParameters>") + "<AutoSelection>" +
                                     b(c.flags & 0x20) + "</AutoSelection>" + "<ShowProjectedSupport>" +
                                     b(c.flags & 0x10) + "</ShowProjectedSupport>" + "<ShowSurface>" +
                                     b(c.flags & 0x04) + "</ShowSurface>" + "<ShowSurfaceHiddenLine>" +
                                     b(c.flags & 0x08) + "</ShowSurfaceHiddenLine>" + "<Transparent>" +
                                     b(c.flags & 0x80) + "</Transparent>" + "<ViewMode>" + c.mode + "</ViewMode>" +
                                     "<ShowPerforations>" + b(c.perforations) + "</ShowPerforations>" +
                                     "<HighlightSurface>" + b(c.highlight) + "</HighlightSurface>" +
                                     "</SupportGeneration.ViewParameters>";
        std::string written = Between(saxtest::ReadText(file), "<SupportGeneration.ViewParameters>",
                                      "</SupportGeneration.ViewParameters>");
        // Line breaks and tabs go first, so that whatever indentation is left is a run of blanks
        // directly after a '>'.
        std::erase_if(written, [](char ch) { return ch == '\n' || ch == '\r' || ch == '\t'; });
        // Without the indentation between elements.
        std::string compact;
        // Drops a run of blanks only when it lies between '>' and '<'; blanks within a value stay
        // and would show up in the comparison. For "<a>  <b>" the run starts at 3 and j stops at
        // 5, so i becomes 4 and the loop's increment lands on the '<'.
        for (size_t i = 0; i < written.size(); ++i) {
            if (written[i] == ' ' && !compact.empty() && compact.back() == '>') {
                size_t j = i;
                while (j < written.size() && written[j] == ' ')
                    ++j;
                if (j < written.size() && written[j] == '<') {
                    i = j - 1;
                    continue;
                }
            }
            compact += written[i];
        }
        EXPECT_EQ(compact, expected);

        ViewParameters read;
        // Starting with every bit set proves that reading clears what the file does not ask for:
        // the first case must come down from 0xFFFFFFFF to exactly 0x1D. Perforations start as the
        // opposite of the expected value for the same reason.
        read.displayFlags = 0xFFFFFFFF;
        read.showPerforations = !c.perforations;
        saxtest::Root root(L"SupportGeneration.ViewParameters", [&](MSAXReader& r) { r.PushTagHandler(&read); });
        MSAXReader reader;
        saxtest::ReadXml(file, root, reader);
        EXPECT_EQ(read.displayFlags, c.readBack);
        EXPECT_EQ(read.showPerforations, c.perforations);
        EXPECT_EQ(read.highlightSurface, c.highlight);
    }
}

TEST_F(SupportItemsScene, AnUnknownViewModeKeepsTheDefaultShading)
{
    const std::string file = dir.File("vp.xml");
    ASSERT_TRUE(saxtest::WriteXml(file, [](MSAXWriter& w) {
        w.WriteStartTag(L"SupportGeneration.ViewParameters");
        w.WriteValue(L"ViewMode", std::wstring(L"Wire"));
        w.WriteValue(L"AutoSelection", true);
        w.WriteValue(L"Unknown", true);
        w.WriteEndTag(L"SupportGeneration.ViewParameters");
        return true;
    }));
    ViewParameters read;
    // The flags are zeroed, yet 0x3D is expected, so reading starts from the default 0x1D and not
    // from what the object held. AutoSelection adds 0x20; the unmatched mode and the unknown
    // element change nothing and do not stop the reading.
    read.displayFlags = 0;
    saxtest::Root root(L"SupportGeneration.ViewParameters", [&](MSAXReader& r) { r.PushTagHandler(&read); });
    MSAXReader reader;
    saxtest::ReadXml(file, root, reader);
    EXPECT_EQ(read.displayFlags, 0x1Du | 0x20u);
}

// The operation carries the bits to set as its value and the bits to clear in extra. From the
// default 0x1D, setting 0x03 and clearing 0x40 gives 0x1F. Hiding only adds 0x40, giving 0x5F, and
// leaves the shading bits alone, which is why clearing it again restores 0x1F.
TEST_F(SupportItemsScene, ShadingTheSupportsReplacesTheMaskedFlagsWithoutUndo)
{
    db.ActivateDataSet(Main());
    auto run = [&](int32_t set, int32_t clear) {
        // Messages left from earlier steps are thrown away here, so the returned list holds only
        // what this operation announced.
        heard.Take();
        const size_t undo = manager.GetUndoList().size();
        // The typed pointer is kept because extra has to be filled in before the operation is
        // handed on as a plain IOperation.
        auto* op = new OperationShadingMode(4, set);
        op->GetParameters().extra = clear;
        std::unique_ptr<CorvanCore::IOperation> owned(op);
        EXPECT_TRUE(ExecuteOperation(owned));
        EXPECT_EQ(manager.GetUndoList().size(), undo);
        return heard.Take();
    };
    EXPECT_EQ(run(0x03, 0x40), (std::vector<std::string>{"doc:35:0"}));
    EXPECT_EQ(SupportGeneration::GetViewParameters(Main())->displayFlags, 0x1Fu);
    // Hidden, then shown again: the previous mode returns.
    run(0x40, 0);
    EXPECT_EQ(SupportGeneration::GetViewParameters(Main())->displayFlags, 0x5Fu);
    run(0, 0x40);
    EXPECT_EQ(SupportGeneration::GetViewParameters(Main())->displayFlags, 0x1Fu);
    // Repeating the first call leaves 0x1F as it is. The message list must then be empty, but a
    // redraw is still expected, so the two are checked separately.
    const int before = redraws;
    EXPECT_TRUE(run(0x03, 0x40).empty()) << "unchanged flags are not announced";
    EXPECT_GT(redraws, before);
}

TEST_F(SupportItemsScene, BasePlateElementReadsTheMeshAndRefusesOtherChildren)
{
    const std::string file = dir.File("plate.xml");
    std::unique_ptr<MStlBase> box = supporttest::MakeBox();
    ASSERT_TRUE(saxtest::WriteXml(file, [&](MSAXWriter& w) {
        w.WriteStartTag(L"VolumeSupportBasePlate");
        // The first plate has an empty Stl element and must still load, as a plate with no
        // triangles. The second is written by the real writer and must come back with the triangle
        // count of the box.
        w.WriteStartTag(L"Stl");
        w.WriteEndTag(L"Stl");
        w.WriteEndTag(L"VolumeSupportBasePlate");
        VolumeSupportBasePlate filled(*box);
        w.WriteStartTag(L"VolumeSupportBasePlate");
        const bool ok = SupportGeneration::CorvanSAXVolumeSupportBasePlate(&filled).Write(w);
        w.WriteEndTag(L"VolumeSupportBasePlate");
        return ok;
    }));
    std::vector<std::unique_ptr<VolumeSupportBasePlate>> plates;
    // Takes the loaded plate out of the handler once loading is done, so that it outlives the
    // handler. Each element gets a new Keep, and out must be set before the handler is pushed,
    // since InitAfterLoading writes through it.
    struct Keep : SupportGeneration::CorvanSAXVolumeSupportBasePlate {
        std::vector<std::unique_ptr<VolumeSupportBasePlate>>* out;
        void InitAfterLoading() override { out->emplace_back(ReleaseItem()); }
    };
    saxtest::Root root(L"VolumeSupportBasePlate", [&](MSAXReader& r) {
        auto* keep = new Keep();
        keep->out = &plates;
        r.PushTagHandlerHelper(keep);
    });
    MSAXReader reader;
    saxtest::ReadXml(file, root, reader);
    ASSERT_EQ(plates.size(), 2u);
    EXPECT_EQ(plates[0]->GetMesh().CountTriangles(), 0u);
    EXPECT_EQ(plates[1]->GetMesh().CountTriangles(), box->CountTriangles());

    SupportGeneration::CorvanSAXVolumeSupportBasePlate persist;
    MSAXReader unused;
    EXPECT_TRUE(persist.HandleTag(L"VolumeSupportBasePlate", unused));
    EXPECT_FALSE(persist.HandleTag(L"Mesh", unused)) << "another child is a format error";
}

TEST_F(SupportItemsScene, AClonedPlateHasAMeshOfItsOwn)
{
    VolumeSupportBasePlate source(*supporttest::MakeBox());
    std::unique_ptr<VolumeSupportBasePlate> copy(source.Clone());
    const uint32_t triangles = source.GetMesh().CountTriangles();
    // Emptying the copy would also empty the source if the two shared a mesh, so the source's
    // count is taken beforehand.
    copy->GetMesh().Clear(true);
    EXPECT_EQ(source.GetMesh().CountTriangles(), triangles);
    CorvanCore::IntegerBox box;
    source.GetBoundingBox(box, true, MMTransformMatrix());
    // These are the lowest and highest z. The default box stands from 5 mm to 15 mm, and at 10000
    // units per mm that is 50000 and 150000.
    EXPECT_EQ(box.v[4], 50000);
    EXPECT_EQ(box.v[5], 150000);
}

// Plates stay only while the machine asks for them and the set has a supported part. The test
// takes away one condition at a time: first the machine's setting, then, with the setting back on,
// the only part's support.
TEST_F(SupportItemsScene, UpdateDropsPlatesOfTheGivenSetWhenNoneAreWanted)
{
    auto* machine = new MachineLayer::MachineRP();
    machine->GetMachineDefinition().GetSupport().volume.BasePlate = true;
    db.MoveItemToDataSet(Main(), machine, false);
    CorvanCore::Part* part = SupportedPart();
    AddPlate();
    AddPlate();
    // The active set is another one: the given set is judged.
    auto* other = new CorvanCore::DataSet();
    db.AddDataSet(other);
    db.ActivateDataSet(other);
    // The active set has neither machine nor part, so the two plates still found afterwards show
    // that the set passed in decided, not the active one.
    SupportGeneration::UpdateVolumeSupportBasePlates(Main());
    std::vector<VolumeSupportBasePlate*> plates;
    EXPECT_EQ(SupportGeneration::CollectVolumeSupportBasePlates(Main(), plates), 2);
    EXPECT_TRUE(CorvanCore::GetPartOperationServices().hasBasePlate(Main()));

    machine->GetMachineDefinition().GetSupport().volume.BasePlate = false;
    // Even with true as the second argument no plate is returned while the machine does not want
    // one.
    EXPECT_EQ(SupportGeneration::GetVolumeSupportBasePlate(Main(), true), nullptr);

    machine->GetMachineDefinition().GetSupport().volume.BasePlate = true;
    // Adds a plate again so that there is certainly one for the tidying to remove, whatever the
    // previous step left behind.
    AddPlate();
    SupportAttachment::Remove(part->GetStl(), nullptr);
    CorvanCore::GetPartOperationServices().tidyBasePlates(Main());
    EXPECT_FALSE(SupportGeneration::HasVolumeSupportBasePlate(Main()));
}

TEST_F(SupportItemsScene, UndoBringsBackRemovedSupportsAndTakesAwayNewOnes)
{
    CorvanCore::Part* part = SupportedPart();
    // The support as it stands before anything wrote or read it; a support file would mark
    // it as written to one, so the archive goes to memory.
    const std::string b = ArchiveOf(*part->GetStl());
    {
        // The scope sits in its own block because the action has to be closed before Undo is
        // called. After the removal the mesh still has its attachment; only the support pointer in
        // it is null.
        CorvanCore::UndoableActionScope scope(2002);
        SupportAttachment::Remove(part->GetStl(), nullptr);
    }
    ASSERT_EQ(SupportAttachment::Get(part->GetStl())->support, nullptr);
    ASSERT_TRUE(manager.Undo());
    ASSERT_NE(SupportAttachment::Get(part->GetStl())->support, nullptr);
    const std::string a = ArchiveOf(*part->GetStl());
    size_t firstDifference = 0;
    // Finds the first differing byte so that a failure reports a position instead of two whole
    // archives. The archives are equal only if this reaches the shorter length and the sizes match
    // as well.
    while (firstDifference < std::min(a.size(), b.size()) && a[firstDifference] == b[firstDifference])
        ++firstDifference;
    EXPECT_EQ(a.size(), b.size());
    EXPECT_EQ(firstDifference, std::min(a.size(), b.size())) << "the archives differ from this byte";

    CorvanCore::Part* plain = Add(supporttest::MakeBox(40).release(), L"q");
    {
        CorvanCore::UndoableActionScope scope(2002);
        SupportAttachment::Create(nullptr, plain->GetStl());
    }
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(SupportAttachment::Get(plain->GetStl())->support, nullptr);
}

// A virtual copy shares the mesh of its part, and the support belongs to the mesh. Removing it
// must therefore write one undo record, not one for each part, and a single undo brings the
// support back for both.
TEST_F(SupportItemsScene, TwoPartsOnOneMeshWriteOneRecord)
{
    CorvanCore::Part* part = SupportedPart();
    CorvanCore::Part* copy = part->CreateVirtualCopy();
    db.MoveItemToDataSet(Main(), copy, false);
    copy->SetSelected(true);
    ASSERT_EQ(copy->GetStl(), part->GetStl());
    SupportGeneration::SupportUndoHooks& hooks = SupportGeneration::GetSupportUndoHooks();
    const auto write = hooks.write;
    int records = 0;
    // The wrapper counts and then forwards to the saved hook, so the record is really written and
    // the undo below has something to restore. The original has to be copied out first, or the
    // wrapper would end up calling itself.
    hooks.write = [&](MFile& file, MStlBase& mesh) {
        ++records;
        return write(file, mesh);
    };
    {
        CorvanCore::UndoableActionScope scope(2002);
        SupportAttachment::Remove(part->GetStl(), nullptr);
    }
    EXPECT_EQ(records, 1);
    ASSERT_TRUE(manager.Undo());
    EXPECT_NE(SupportAttachment::Get(copy->GetStl())->support, nullptr);
    hooks.write = write;
}
