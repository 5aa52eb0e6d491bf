/*
 * Runs the basic pieces of the Old model directly, without a project file: notifiers, counted
 * objects, part data, the part list and user coordinate systems. Most cases build their objects on
 * the stack and compare the state after each call. The part list header and its coordinate systems
 * are shared by the whole process, so cases that count entries there call ResetLegacyModel first.
 * One counter outlives even that reset, which is why the coordinate system case measures names
 * relative to the first one it gets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/legacy/model/LegacyNotifier.h"
#include "document/legacy/model/LegacyPartData.h"
#include "document/legacy/model/LegacyScenes.h"
#include "document/legacy/model/LegacyUserCoordinateSystems.h"
#include "document/legacy/tests/LegacyTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/exchange/MSaxReferences.h"

using namespace legacytest;

namespace {

// Records what arrives: the codes in order and, separately, how often a notifier reported its end.
struct Listener : Old::MListener {
    std::vector<int> codes;
    int gone = 0;
    void OnNotify(Old::MNotifier*, int code, void*) override { codes.push_back(code); }
    void OnNotifierGone(Old::MNotifier*) override { ++gone; }
};

// The flag lives outside the object, so it can still be read once the object has deleted itself.
struct Counted : Old::MSharable {
    bool* deleted;
    explicit Counted(bool* d) : deleted(d) {}
    ~Counted() override { *deleted = true; }
};

} // namespace

TEST(LegacyNotifier, ListenersOnceActiveOnlyAndToldOfTheEnd)
{
    Listener a, b;
    {
        Old::MNotifier n;
        n.AddListener(&a);
        // A second add of the same listener changes neither side's list, so two listeners remain
        // after three calls.
        n.AddListener(&a);
        n.AddListener(&b);
        EXPECT_EQ(n.GetListeners().size(), 2u);
        EXPECT_EQ(a.GetNotifiers().size(), 1u);
        // An inactive listener misses notifications but stays on the list, so it still hears of
        // the notifier's end below.
        b.listenerActive = false;
        n.Notify(7, nullptr);
        EXPECT_EQ(a.codes, std::vector<int>{7});
        EXPECT_TRUE(b.codes.empty());
        n.notifierActive = false;
        n.Notify(8, nullptr);
        EXPECT_EQ(a.codes, std::vector<int>{7});
    }
    // Leaving the block destroyed the notifier. Its end is reported although the notifier and b
    // were both switched off, and each listener drops it from its own list.
    EXPECT_EQ(a.gone, 1);
    EXPECT_EQ(b.gone, 1);
    EXPECT_TRUE(a.GetNotifiers().empty());
    EXPECT_TRUE(b.GetNotifiers().empty());
    // A listener that goes first leaves the notifier's list.
    Old::MNotifier n;
    {
        Listener c;
        n.AddListener(&c);
    }
    EXPECT_TRUE(n.GetListeners().empty());
}

TEST(LegacyNotifier, SharableDeletedWithTheLastHolder)
{
    bool deleted = false;
    // The count starts at zero, so the first Retain returns 1. There is no delete here because the
    // Release that reaches 0 does it, and the pointer is dead from then on.
    auto* object = new Counted(&deleted);
    EXPECT_EQ(object->Retain(), 1);
    EXPECT_EQ(object->Retain(), 2);
    EXPECT_EQ(object->Release(), 1);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_TRUE(deleted);
}

TEST(LegacyPartData, NamesAreCutAndMadeFileSafe)
{
    Old::ResetLegacyModel();
    Old::STL_DATA part;
    part.SetName(std::wstring(300, L'x'));
    EXPECT_EQ(part.GetName(), std::wstring(260, L'x'));
    // With this flag set, SetName replaces each of the nine characters not allowed in file names
    // by an underscore, passes the result on to the mesh, and keeps the unchanged text in
    // fileName.
    part.fileNameFollowsName = true;
    part.SetName(L"a*b:c/d\\e|f<g>h?i\"j");
    EXPECT_EQ(part.GetName(), L"a_b_c_d_e_f_g_h_i_j");
    EXPECT_EQ(std::wstring(part.GetMesh()->GetName()), L"a_b_c_d_e_f_g_h_i_j");
    EXPECT_EQ(part.fileName, L"a*b:c/d\\e|f<g>h?i\"j");
}

TEST(LegacyPartData, SupportMarkerInTheStlHeader)
{
    const struct {
        int at;
        // The marker has five characters and the header 80, so 75 is the last position where it
        // fits whole. At 76 just "ISSU" is copied, which must not count.
        bool found;
    } cases[] = {{0, true}, {40, true}, {75, true}, {76, false}};
    for (const auto& c : cases) {
        char header[80];
        // Spaces fill all 80 bytes and leave no terminating zero, so the search has to stop at the
        // header's length by itself.
        std::memset(header, ' ', sizeof(header));
        std::memcpy(header + c.at, "ISSUP", size_t(std::min(5, 80 - c.at)));
        Old::STL_DATA part;
        const char* where = part.ReadHeaderText(header);
        EXPECT_EQ(where != nullptr, c.found) << c.at;
        EXPECT_EQ(part.isSupport, c.found) << c.at;
        if (where) {
            EXPECT_EQ(where, header + c.at);
        }
    }
    // Written back after the mesh's own entries.
    Old::STL_DATA support;
    support.isSupport = true;
    char out[80] = {};
    // WriteHeaderText moves position past what it wrote, so the marker is found in the five bytes
    // just before it.
    size_t position = 0;
    support.WriteHeaderText(out, position, false);
    ASSERT_GE(position, 5u);
    EXPECT_EQ(std::string(out + position - 5, 5), "ISSUP");
}

TEST(LegacyPartData, HeaderListsInReverseReadOrder)
{
    Old::ResetLegacyModel();
    Old::STL_DATA_HEADER& header = Old::GetPartDataHeader();
    for (const wchar_t* name : {L"A", L"B", L"C"}) {
        auto* part = new Old::STL_DATA();
        part->SetName(name);
        // New parts go in at the front: A, B, C are read back as C, B, A, and A is the last.
        header.InsertPartData(part);
    }
    std::wstring order;
    for (Old::STL_DATA* p = header.GetFirst(); p; p = p->next)
        order += p->GetName();
    EXPECT_EQ(order, L"CBA");
    EXPECT_EQ(header.GetCount(), 3);
    // Indexes count from the front, so the last of three has 2. A part that is not in the list
    // gives the count, 3, and not a negative number.
    EXPECT_EQ(header.IndexOfPartData(header.last), 2);
    Old::STL_DATA stranger;
    EXPECT_EQ(header.IndexOfPartData(&stranger), 3);
    EXPECT_TRUE(header.changes & Old::STL_DATA_HEADER::PartDataAdded);
    header.Clear();
    EXPECT_EQ(header.GetCount(), 0);
    EXPECT_EQ(header.GetFirst(), nullptr);
    EXPECT_TRUE(header.changes & Old::STL_DATA_HEADER::ListEmptied);
}

TEST(LegacyPartData, HiddenPartsAreNotSelected)
{
    // No scene manager stays current for the cases after this one.
    struct Cleanup {
        // Declared before the part, so it runs after the part is destroyed, and also when the case
        // ends early.
        ~Cleanup()
        {
            Old::ResetLegacyModel();
            Old::DeleteLegacySceneManager();
        }
    } cleanup;
    Old::ResetLegacyModel();
    Old::InitLegacySceneManager();
    const uint32_t scene = Old::CurrentLegacySceneId();
    Old::STL_DATA part;
    EXPECT_TRUE(part.IsSelected()); // made visible, so selected
    part.SetVisibility(scene, false);
    EXPECT_FALSE(part.IsSelected());
    // Asking for selection has no effect while the part is hidden in the current scene.
    part.SelectIfVisible(true);
    EXPECT_FALSE(part.IsSelected());
    // Other scenes keep the default.
    EXPECT_TRUE(part.GetVisibility(scene + 100));
    part.SetVisibility(scene, true);
    part.SelectIfVisible(true);
    EXPECT_TRUE(part.IsSelected());
    part.SelectIfVisible(false);
    EXPECT_FALSE(part.IsSelected());
}

TEST(LegacyPartData, MeshLookupAndExchange)
{
    Old::STL_DATA part;
    MStlBase* read = part.GetMesh();
    EXPECT_EQ(Old::STL_DATA::FindByMesh(read), &part);
    std::unique_ptr<MStlBase> holder = std::make_unique<MStlBase>();
    MStlBase* fresh = holder.get();
    // The two meshes trade places: holder now owns the old one, which therefore stays alive for
    // the checks, and the lookup by mesh has to follow the trade.
    part.ExchangeMesh(holder);
    EXPECT_EQ(holder.get(), read);
    EXPECT_EQ(part.GetMesh(), fresh);
    EXPECT_EQ(Old::STL_DATA::FindByMesh(fresh), &part);
    EXPECT_EQ(Old::STL_DATA::FindByMesh(read), nullptr);
}

TEST(LegacyPartData, ReferencesToPartDataResolveToTheirMesh)
{
    Old::STL_DATA part;
    // Collects the reference numbers while parsing and resolves them afterwards, since a reference
    // may come before the element it names.
    struct Root : ISAXPersist {
        Old::STL_DATA* part;
        std::vector<uint32_t> numbers;
        std::vector<std::pair<bool, MStlBase*>> results;
        bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
        {
            uint32_t n = 0;
            if (tag == L"Ref" && ReadReferenceID(n, this, reader))
                numbers.push_back(n);
            if (tag == L"Part")
                reader.PushTagHandler(&holder);
            return true;
        }
        void ResolveReferences(MSAXReader& reader) override
        {
            for (uint32_t n : numbers) {
                // Starts as a non-null address that is never dereferenced, so a match with the
                // part's mesh can only come from the resolver.
                MStlBase* mesh = reinterpret_cast<MStlBase*>(this);
                const bool found = ResolveMeshReference(reader, n, mesh);
                results.emplace_back(found, mesh);
            }
        }
        // Names the part data through an "id" element.
        struct Holder : ISAXPersist {
            Old::STL_DATA* part = nullptr;
            ISAXReference* GetReference() override { return part; }
        } holder;
    } root;
    root.part = &part;
    root.holder.part = &part;
    // Both references precede the part. Number 3 is later given to the part data and yields its
    // mesh, while 8 names nothing and is reported as not found.
    Parse("<Ref>3</Ref><Ref>8</Ref><Part><id>3</id></Part>", root);
    ASSERT_EQ(root.results.size(), 2u);
    EXPECT_TRUE(root.results[0].first);
    EXPECT_EQ(root.results[0].second, part.GetMesh());
    EXPECT_FALSE(root.results[1].first);
}

TEST(LegacyUserCoordinateSystems, WorldAfterResetAndNumberedUserSystems)
{
    Old::ResetLegacyModel();
    Old::MUserCoordinateSystemData& data = Old::GetPartDataHeader().GetUserCoordinateSystemData();
    ASSERT_EQ(data.GetSystems().size(), 1u);
    EXPECT_EQ(data.GetSystems()[0]->name, L"WCS");
    EXPECT_EQ(data.GetSystems()[0]->type, Old::MUserCoordinateSystem::World);
    Old::MUserCoordinateSystem source;
    source.frame.SetTranslation(MMPoint3d<double>(1, 2, 3));
    Old::MUserCoordinateSystem* first = data.AddUserSystem(source);
    Old::MUserCoordinateSystem* second = data.AddUserSystem(source);
    ASSERT_EQ(first->name.rfind(L"UCS ", 0), 0u);
    // The starting number depends on how many systems were added earlier in the process, so it is
    // read from the name and not assumed.
    const int n = std::stoi(first->name.substr(4));
    EXPECT_EQ(second->name, L"UCS " + std::to_wstring(n + 1));
    EXPECT_EQ(first->type, Old::MUserCoordinateSystem::User);
    EXPECT_DOUBLE_EQ(first->frame.At(1, 3), 2.0);
    EXPECT_EQ(first->attachedPart, nullptr);
    // The counter survives a reset: names keep increasing over loads.
    Old::ResetLegacyModel();
    ASSERT_EQ(data.GetSystems().size(), 1u);
    EXPECT_EQ(data.GetSystems()[0]->type, Old::MUserCoordinateSystem::World);
    EXPECT_EQ(data.AddUserSystem(source)->name, L"UCS " + std::to_wstring(n + 2));
}
