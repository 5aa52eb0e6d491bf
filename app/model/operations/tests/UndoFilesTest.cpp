// Undo files: the kind tables, the scope and records each kind saves, undo and redo of
// undo-file operations through the manager, the document notifications after a restore,
// the plug-in sections, and the private folder with its instance numbers and file names.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cwctype>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OperationsTestSupport.h"
#include "base/tests/LogCapture.h"
#include "common/strings/LoadResourceText.h"
#include "common/files/MFile.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPosition.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/OperationTemplates.h"
#include "model/operations/commands/OperationUndoTooling.h"
#include "model/operations/parts/OperationUnloadPart.h"
#include "model/operations/undo/PluginUndoProviders.h"
#include "model/operations/undo/UndoRecoveryManager.h"
#include "model/operations/undo/UndoableAction.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/files/Paths.h"
#include "platform/win/modules/Module.h"
#include "../../scene/tests/SceneTestSupport.h"

using namespace CorvanCore;

namespace {

// "a-b, c" lists of kinds.
std::set<int32_t> Kinds(const std::string& text)
{
    // Splits the list at commas and turns a piece such as "54-56" into 54, 55 and 56. A piece
    // without a dash is a range of one. The first dash is taken as the range sign, so kinds in
    // these lists must not be negative. Blanks after a comma do no harm, since stoi skips them.
    std::set<int32_t> kinds;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const size_t dash = item.find('-');
        const int32_t a = std::stoi(item.substr(0, dash));
        const int32_t b = dash == std::string::npos ? a : std::stoi(item.substr(dash + 1));
        for (int32_t k = a; k <= b; ++k)
            kinds.insert(k);
    }
    return kinds;
}

TEST(KindTables, MergeAndRecoveryKindsWhole)
{
    const std::set<int32_t> merge = Kinds("34,35,36,70,80,85,86,87,99,164,165,166,300,2002");
    const std::set<int32_t> recovery =
        Kinds("6,7,50,54-56,58-61,88,89,91,92,95-98,100-103,106-109,122-125,127,134,136-140,160-162,250-259,304,308,"
              "411,414-419,424,500,604,1046,1048-1060,1063-1067,2002-2005,3001,4000");
    // The sweep runs well past the listed kinds on both sides, so a kind added to a table by
    // mistake fails as surely as one dropped from it. ASSERT stops at the first mismatch, which
    // keeps a shifted range from printing thousands of failures.
    for (int32_t k = -5; k <= 20000; ++k) {
        ASSERT_EQ(IsMergeableKind(k), merge.count(k) == 1) << k;
        ASSERT_EQ(IsRecoveryPointKind(k), recovery.count(k) == 1) << k;
    }
}

TEST(KindTables, CaptionsWhole)
{
    // Rows read "kinds:caption id of the first kind" and are separated by blanks. The string
    // pieces are joined into one literal, so the blank at the end of each inner piece is what
    // keeps the last row of one line apart from the first row of the next.
    const char* table =
        "0:35053 5:35058 6:35059 8:35061 34-38:35079 40-43:35085 44:35090 45:35091 46:35089 52-56:35094 58:35100 "
        "134:35100 59:35101 61:35103 70-83:35105 85-89:35120 91-93:35126 95-97:35130 98:36525 99:41009 "
        "100-103:35133 106-108:35139 109:36371 110-127:35142 133:35165 136-141:35167 143:35174 145:36307 "
        "146:36321 147:36359 148:36404 150:36764 151:36765 152:37106 154:34606 155:34607 158:34784 159:34713 "
        "160:37543 161:38816 162:37881 163:1421 164:1460 165:1453 166:1454 250-253:35181 254:34527 255:35185 "
        "256-259:35504 300:35190 304:35194 305:35195 308:35198 309:35199 400-403:35200 411:35205 414:36224 "
        "415:36223 416:36718 417:36719 418:37144 419:37311 420-424:37473 500:35208 604:37874 1040-1044:36382 "
        "1045:36979 1047:37319 1048-1050:37441 1051:37463 1052:40009 1053:38606 1054-1060:40625 1063:40640 1064:40654 "
        "1066:1487 1067:34 2000:37430 2002:37493 2003:40222 2004:2155 2005:40589 3000:41004 3004-3006:2177 "
        "4000:1484";
    std::map<int32_t, uint32_t> expected;
    std::stringstream in(table);
    std::string row;
    while (in >> row) {
        const size_t colon = row.find(':');
        const uint32_t base = uint32_t(std::stoul(row.substr(colon + 1)));
        const std::set<int32_t> kinds = Kinds(row.substr(0, colon));
        // Caption ids go up by one with the kind inside a row. The row 40-43:35085 gives 35085 to
        // kind 40 and 35087 to kind 42. The set is sorted, so begin() is the row's lowest kind.
        // Captions that do not run on like this need rows of their own.
        for (int32_t k : kinds)
            expected[k] = base + uint32_t(k - *kinds.begin());
    }
    for (int32_t k = -5; k <= 20000; ++k) {
        auto it = expected.find(k);
        // A kind that no row names must report 0, the value that makes the caption text fall back
        // to the general wording checked below with kind 1.
        ASSERT_EQ(GetOperationKindCaptionId(k), it == expected.end() ? 0u : it->second) << k;
    }
    // A small text table stands in for the resource library, so the expected captions do not
    // depend on a language. Kind 1 has no caption id and takes text 35210 with its number filled
    // in, while kind 59 maps to 35101.
    ResourceTextTable texts;
    texts.Set(35210, L"Operation %d");
    texts.Set(35101, L"Reduce");
    ScopedResourceTextProvider provider(&texts);
    std::wstring caption;
    GetOperationKindCaption(1, caption);
    EXPECT_EQ(caption, L"Operation 1");
    GetOperationKindCaption(59, caption);
    EXPECT_EQ(caption, L"Reduce");
    EXPECT_EQ(OperationUndoFile<ParametersDummy>(59).IsMergeable(), false);
}

// Every kind the tables know names its step in words in the English library, so Edit > Undo
// never reads a bare "Undo" nor "Operation 60".
TEST(KindTables, EveryKindHasCaptionInWords)
{
    // The resource handle is global to the process. It points to the English library for this test
    // and is set back to null before the final check, so that later tests do not read their texts
    // from it.
    AfxSetResourceHandle(LoadLibraryW(L"Corvan_English.dll"));
    const std::wstring fallback = LoadResourceText(35210);
    ASSERT_FALSE(fallback.empty());
    // The fallback text up to its placeholder, for example "Operation " out of "Operation %d". A
    // caption that begins with it was built from the fallback and does not count as the kind's own
    // wording.
    const std::wstring fallbackStem = fallback.substr(0, fallback.find(L'%'));
    const std::vector<int32_t> kinds = UndoableOperationKinds();
    // The binary searches below are valid only on a sorted list, hence an ASSERT here and not an
    // EXPECT.
    ASSERT_TRUE(std::is_sorted(kinds.begin(), kinds.end()));
    for (int32_t k : {0, 7, 9, 34, 60, 110, 424, 1067, 2101, 3001, 4000})
        EXPECT_TRUE(std::binary_search(kinds.begin(), kinds.end(), k)) << k;
    // Failing kinds are collected, not asserted inside the loop, so the loop runs to its end and
    // the resource handle is restored before the result is judged.
    std::vector<int32_t> bare;
    for (int32_t k : kinds) {
        std::wstring caption;
        GetOperationKindCaption(k, caption);
        const bool words = std::any_of(caption.begin(), caption.end(), [](wchar_t c) { return iswalpha(c); });
        if (!words || caption.rfind(fallbackStem, 0) == 0)
            bare.push_back(k);
    }
    AfxSetResourceHandle(nullptr);
    EXPECT_TRUE(bare.empty()) << "kinds without a caption, first " << (bare.empty() ? 0 : bare.front());
}

// Takes kinds from the listed special cases and from just beside them: 1000, 1023, 10120 and 10122
// lie next to tooling kinds or ranges. The class of the created operation matters because it
// decides how a later undo of that kind behaves.
TEST(KindTables, FactoryKinds)
{
    for (int32_t kind : {7, 32, 9, 1001, 1007, 1011, 1022, 10121, 0, 1, 6, 34, 1000, 1023, 10120, 10122}) {
        SCOPED_TRACE(kind);
        std::unique_ptr<IOperation> op = CreateUndoOperationForKind(kind);
        ASSERT_TRUE(op);
        EXPECT_EQ(op->GetKind(), kind);
        const bool addParts = dynamic_cast<OperationUndoFileToAddParts<ParametersDummy>*>(op.get()) != nullptr;
        const bool unload = dynamic_cast<OperationUnloadPart*>(op.get()) != nullptr;
        auto* tooling = dynamic_cast<OperationUndoTooling*>(op.get());
        EXPECT_EQ(addParts, kind == 7 || kind == 32);
        EXPECT_EQ(unload, kind == 9);
        EXPECT_EQ(tooling != nullptr, OperationUndoTooling::IsToolingKind(kind));
        if (tooling) {
            EXPECT_EQ(tooling->GetToolingField(), 0);
            // Among the tooling operations only the kinds 1007 to 1011 may merge with the step
            // before them. Kinds such as 1001, 1022 and 10121 must remain separate steps.
            EXPECT_EQ(tooling->IsMergeable(), kind >= 1007 && kind <= 1011);
        }
        if (!addParts && !unload) {
            EXPECT_NE(dynamic_cast<OperationUndoFile<ParametersDummy>*>(op.get()), nullptr);
        }
    }
}

TEST(KindTables, ToolingKindsCaptionsAndRecords)
{
    using R = ToolingUndoRecord;
    // The two flags tell which cavity halves a kind saves: 1001 the lower, 1002 the upper, 1003
    // both, and 1004 to 1006 repeat the pattern. They are compared only for CavityFields rows; in
    // the other rows the false values are just fillers.
    struct Row {
        int32_t kind;
        uint32_t caption;
        R record;
        bool lower, upper;
    } rows[] = {
        {1001, 35175, R::CavityFields, true, false}, {1002, 35176, R::CavityFields, false, true},
        {1003, 35177, R::CavityFields, true, true},  {1004, 35178, R::CavityFields, true, false},
        {1005, 35179, R::CavityFields, false, true}, {1006, 35180, R::CavityFields, true, true},
        {1007, 36182, R::Tree, false, false},        {1011, 36186, R::Tree, false, false},
        {1012, 36187, R::Tree, false, false},        {1013, 36188, R::CurrentSurface, false, false},
        {1014, 36189, R::BorderPoints, false, false}, {1016, 36191, R::Tree, false, false},
        {1017, 36192, R::BorderPoints, false, false}, {1019, 36194, R::BorderPoints, false, false},
        {1021, 36196, R::Tree, false, false},        {1022, 36366, R::Tree, false, false},
        {10121, 36369, R::Tree, false, false},       {1000, 36121, R::Tree, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        EXPECT_EQ(OperationUndoTooling::CaptionId(r.kind), r.caption);
        EXPECT_EQ(OperationUndoTooling::RecordOf(r.kind), r.record);
        bool lower = false, upper = false;
        OperationUndoTooling::CavityHalvesOf(r.kind, lower, upper);
        if (r.record == R::CavityFields) {
            EXPECT_EQ(lower, r.lower);
            EXPECT_EQ(upper, r.upper);
        }
    }
}

// Items other subsystems bring: coordinate systems, measurements, imported slices.
class Item : public IDataItem, public ISelectable {
public:
    explicit Item(std::wstring name) : m_name(std::move(name)) {}
    std::wstring GetDescription() const override { return m_name; }

private:
    std::wstring m_name;
};

// A prefix test that takes a null item as no match. The prefix "cs" also fits "csm", so the
// coordinate system manager counts as a coordinate system too, as the CS item set below expects.
bool Described(IDataItem* item, const wchar_t* prefix)
{
    return item && item->GetDescription().rfind(prefix, 0) == 0;
}

// A main data set with A (selected), B, a coordinate system, a measurement and C's main
// part; a platform with A' (a selected virtual copy of A), C' and a selected slice.
struct World : ::testing::Test {
    // The order of these members matters: db is taken from app, and main from db, while the
    // fixture is being initialised. Since app is declared first it is also destroyed last, after
    // the members that refer to it.
    Application app;
    Database& db = *app.GetDatabase();
    DataSet* main = db.GetMainDataSet();
    DataSet* platform = new DataSet();
    Part* a = scenetest::NewPart(L"A");
    Part* b = scenetest::NewPart(L"B");
    Part* a2 = nullptr;
    Part* c2 = scenetest::NewPart(L"C");
    Item* manager = new Item(L"csm");
    bool support = false;

    // The parts and items get names that differ from one another, because the tests compare scopes
    // as sets of names. The copies on the platform are renamed after they are moved, so A and A',
    // and C and C', can be told apart there.
    World()
    {
        db.AddDataSet(platform);
        db.MoveItemToDataSet(main, a, false);
        db.MoveItemToDataSet(main, b, false);
        db.MoveItemToDataSet(main, new Item(L"cs"), false);
        db.MoveItemToDataSet(main, new Item(L"measure"), false);
        a2 = a->CreateVirtualCopy();
        db.MoveItemToDataSet(platform, a2, false);
        a2->SetName(L"A'");
        db.MoveItemToDataSet(platform, c2, false);
        c2->SetName(L"C'");
        auto* slice = new Item(L"slice");
        db.MoveItemToDataSet(platform, slice, false);
        slice->SetSelected(true);
        a->SetSelected(true);
        a2->SetSelected(true);
        // These services are global and the lambdas hold a pointer to this fixture, so the
        // destructor has to reset them. hasSupport reads the flag when it is called, which lets a
        // test switch supports on or off between two scopes.
        KindScopeServices& s = GetKindScopeServices();
        s.isCoordinateSystem = [](IDataItem* i) { return Described(i, L"cs"); };
        s.isMeasurement = [](IDataItem* i) { return Described(i, L"measure"); };
        s.isImportedSlice = [](IDataItem* i) { return Described(i, L"slice"); };
        s.hasSupport = [this](Part*) { return support; };
        s.getOrCreateCoordinateSystemManager = [this](Database& d) -> IDataItem* {
            // The manager is put into the main data set on the first request, and later requests
            // return the same object. Without the check it would be moved again for each kind that
            // asks for it.
            if (!manager->GetDataSet())
                d.MoveItemToDataSet(d.GetMainDataSet(), manager, false);
            return manager;
        };
    }
    ~World() override
    {
        GetKindScopeServices() = KindScopeServices();
        // Until a scope has asked for the manager, no data set holds it and the fixture must
        // delete it. Once it is in a data set it must not be deleted here as well.
        if (!manager->GetDataSet())
            delete manager;
    }

    std::string NameOf(IUndoPersist* o) const
    {
        // Data sets are recognised by address, before the cast to a data item is tried. The
        // conversion to a narrow string copies character by character and works because the names
        // used here are plain ASCII.
        if (o == main)
            return "main";
        if (o == platform)
            return "platform";
        std::wstring w = scenetest::NameOf(dynamic_cast<IDataItem*>(o));
        return std::string(w.begin(), w.end());
    }
};

// Turns the records into text such as "P140 U7 D1": a tag, then the mask in decimal, with blanks
// between. The measurements record has no mask and reads "ME". The order of the list is kept, so a
// row in the table also fixes the order of the records.
std::string Describe(const UndoStateInfo& infos)
{
    std::string out;
    for (const auto& r : infos.GetRecords()) {
        std::string one;
        if (auto* s = dynamic_cast<SliceViewer::UndoStateInfoSlices*>(r.get()))
            one = "SLI" + std::to_string(s->GetMask());
        else if (auto* p = dynamic_cast<UndoStateInfoPart*>(r.get()))
            one = "P" + std::to_string(p->GetMask());
        else if (auto* u = dynamic_cast<UndoStateInfoUniquePart*>(r.get()))
            one = "U" + std::to_string(u->GetMask());
        else if (auto* d = dynamic_cast<UndoStateInfoDataSet*>(r.get()))
            one = "D" + std::to_string(d->GetMask());
        else if (dynamic_cast<UndoStateInfoMeasurements*>(r.get()))
            one = "ME";
        out += (out.empty() ? "" : " ") + one;
    }
    return out;
}

// The item sets of the rows in this world, active data set the platform.
std::set<std::string> ItemsOf(const std::string& codes)
{
    // Each code stands for the names it must bring in, and ItemsOf returns the union: "SPC,A"
    // gives A', A and platform. The sets hold for an active platform only. OWN is B because the
    // test passes B as the operation's own scope. A code that is not listed makes at() throw, so a
    // typing error in a row cannot pass unnoticed.
    const std::map<std::string, std::set<std::string>> sets = {
        {"AI", {"A", "B", "cs", "csm", "measure", "C", "A'", "C'", "slice"}},
        {"AP", {"A", "B", "C", "A'", "C'"}},
        {"SP", {"A'"}},
        {"SPC", {"A'", "A"}},
        {"MS", {"measure"}},
        {"CS", {"cs", "csm"}},
        {"DS", {"main", "platform"}},
        {"SL", {"slice"}},
        {"OWN", {"B"}},
        {"A", {"platform"}},
        {"M", {"main"}},
    };
    std::set<std::string> items;
    std::stringstream in(codes);
    std::string code;
    while (std::getline(in, code, ','))
        if (!code.empty())
            items.insert(sets.at(code).begin(), sets.at(code).end());
    return items;
}

TEST_F(World, KindScopeAndRecordRowsWhole)
{
    // kinds | item sets | records (U(1) is kept with bits 1 and 2, so it reads U7).
    // Kind 166 also saves the meshes, unlike its row in the table it comes from.
    const char* table[] = {
        "6|OWN,A|P140 U7 D1",
        "9,159,2003-2005|SP,CS,MS,M,A|P141 U7 ME D1",
        "32,41,46|SP,MS,A|P141 U7 ME D1",
        "34,141|AI|P140 SLI14",
        "35|SP,MS,A|P141 ME D1",
        "40|AP,SL,CS,MS,A|P141 SLI1 ME D1",
        "164|SL,SP,MS,A|SLI1 P141 ME D1",
        "36,38,165|SP,MS,A|P141 U7 ME D1",
        "37,70-76,133,308,416,1040-1045|AP|P142",
        "42|SPC,CS,MS,M,A|P132 U7 ME D1",
        "43|SPC,CS,MS,M,A|P141 U7 ME D1",
        "44,52,59,61,102,123,127,140,415,418,419,1051,1053|AI,CS|P143 U7",
        "45,54,124,125,309,414,1052,1064|AI,CS,M,A|P141 U7 D1",
        "50,55,56|AP,CS,MS,M,A|P141 U7 ME D1",
        "58,134|AP,MS,A|P141 U7 ME D1",
        "62,3001-3003,4000|AP,M,A|P140 U7 D1",
        "160|SPC,A|P140 U7 D1",
        "77-79|AP|P142 U4",
        "80-83,85-89,92,93,95-97,99,400-403|AI,CS|P140 U7",
        "126|A,AI,CS|D1 P140 U7",
        "91|AI|P143 U7",
        "98,500|AI,CS,A|P140 U7 D1",
        "100,101,1054-1060,1063|AP,M,A|P255 U7 D1",
        "103,110-114,117-122,145-147,152,420-424,2002|AP|P140 U2",
        "106,108,109,116,136-139,148,161|AP,A|P140 U2 D1",
        "107,162|AP,M,A|P255 U7 D1",
        "143,300,304,305,604|AP|P156 U7",
        "150,151|MS|ME",
        "154,155,158|AI,DS|P255 U7 D1",
        "166|AP,MS,A|P141 U7 ME D1",
        "250,252-255,257,258|CS|",
        "251,256|AI,CS|P1",
        "259|AI,CS,A|P140 U7 D1",
        "411|AI|P140 U7",
        "417,1047|AP|P142 U7",
        "1048-1050|SP|P34 U7",
        "1066|SP|P2 U7",
        "1067,3004-3006|SP|P32 U7",
        "2000|AI|P140 U7",
    };
    std::map<int32_t, std::pair<std::set<std::string>, std::string>> expected;
    for (const char* row : table) {
        const std::string text = row;
        const size_t bar1 = text.find('|'), bar2 = text.find('|', bar1 + 1);
        for (int32_t k : Kinds(text.substr(0, bar1)))
            expected[k] = {ItemsOf(text.substr(bar1 + 1, bar2 - bar1 - 1)), text.substr(bar2 + 1)};
    }
    db.ActivateDataSet(platform);
    UndoScope own;
    own.insert(b);
    // Every call starts with an empty scope and an empty record list, so nothing carries over from
    // the kind before. EXPECT is used so that one run reports all the rows that differ.
    auto check = [&](int32_t kind, const std::set<std::string>& items, const std::string& records) {
        UndoScope scope;
        UndoStateInfo infos;
        BuildKindUndoState(kind, db, own, scope, infos);
        std::set<std::string> names;
        for (IUndoPersist* o : scope)
            names.insert(NameOf(o));
        EXPECT_EQ(names, items) << kind;
        EXPECT_EQ(Describe(infos), records) << kind;
    };
    // Kinds without a row are checked as well: they must give neither items nor records, even
    // though an own scope with B is passed in.
    for (int32_t kind = -5; kind <= 11000; ++kind) {
        auto it = expected.find(kind);
        if (it == expected.end())
            check(kind, {}, "");
        else
            check(kind, it->second.first, it->second.second);
    }
    // What depends on the situation: kind 32 on the main data set, supports, SPC there.
    support = true;
    // With supports present, kinds 35 and 164 gain the unique part record U7, while their item
    // sets stay the same.
    check(35, ItemsOf("SP,MS,A"), "P141 U7 ME D1");
    check(164, ItemsOf("SL,SP,MS,A"), "SLI1 P141 U7 ME D1");
    // With the main data set active, kind 32 takes all the parts and not just the selected one,
    // and kind 42 still brings A' along with A. The active and the main data set are now the same
    // object, so "main" appears once and the platform drops out.
    db.ActivateDataSet(main);
    check(32, {"A", "B", "C", "A'", "C'", "measure", "main"}, "P141 U7 ME D1");
    check(42, {"A", "A'", "cs", "csm", "measure", "main"}, "P132 U7 ME D1");
}

// Rescales the mesh of the selected part of the active data set, moves its base position
// and renames it; fails on request after changing everything.
class Rescale : public OperationUndoFile<ParametersDummy> {
public:
    // Kind 42 saves the selected parts of the active data set together with their counterparts,
    // and its U7 record covers the mesh. The part passed in must therefore be selected in the
    // active data set, as A' is on the platform, or its change would not be in the undo file.
    explicit Rescale(Part* part, bool fail = false) : OperationUndoFile(42), m_part(part), m_fail(fail) {}
    bool _DoOperation() override
    {
        MMTransformMatrix scale;
        scale.SetScale(2, 2, 2);
        m_part->GetStl()->Transform(scale);
        m_part->SetName(L"scaled");
        return !m_fail;
    }

private:
    Part* m_part;
    bool m_fail;
};

std::vector<std::array<int32_t, 3>> Points(MStlBase& mesh)
{
    std::vector<std::array<int32_t, 3>> out;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        out.push_back({p->x, p->y, p->z});
    // Sorting makes the comparison independent of the order in which the point list holds its
    // points. Coordinates are integers, so equality is exact.
    std::sort(out.begin(), out.end());
    return out;
}

struct ManagedWorld : World {
    MNotifier document;
    optest::Heard heard{document};
    OperationManager manager;

    ManagedWorld()
    {
        // The notifier set here is global and points to a member of this fixture. The destructor
        // clears it before the members are destroyed, so nothing is sent to a document that no
        // longer exists.
        document.SetEnabled(true);
        SetDocumentNotifier(&document);
    }
    ~ManagedWorld() override { SetDocumentNotifier(nullptr); }

    bool Run(IOperation* op)
    {
        // The raw pointer gets an owner at once. ExecuteOperation receives that owner by
        // reference, so an operation it leaves there is deleted on return, for instance after a
        // failed run.
        std::unique_ptr<IOperation> owned(op);
        return ExecuteOperation(owned);
    }
    std::vector<std::string> OwnFiles() const
    {
        std::vector<std::string> files;
        // The underscore after the number matters: for instance 3 the prefix "rps_3_" leaves out
        // "rps_30_0.tmp". The prefix is cut off, so the tests compare short names such as "0.tmp".
        const std::string prefix = "rps_" + std::to_string(Recovery().GetInstanceNumber()) + "_";
        for (const std::string& f : optest::UndoFolderFiles())
            if (f.rfind(prefix, 0) == 0)
                files.push_back(f.substr(prefix.size()));
        return files;
    }
    UndoRecoveryManagerFile& Recovery() const
    {
        return *dynamic_cast<UndoRecoveryManagerFile*>(manager.GetRecoveryManager());
    }
};

TEST_F(ManagedWorld, UndoOfAPlatformPartRestoresMeshPositionAndName)
{
    db.ActivateDataSet(platform);
    // The reference is held across undo and redo, so the test relies on the restore filling the
    // same mesh object and not putting a new one in its place.
    MStlBase& mesh = *a2->GetStl();
    const auto points = Points(mesh);
    const MMTransformMatrix position = mesh.GetPosition().GetPreferredPosition();
    ASSERT_TRUE(Run(new Rescale(a2)));
    EXPECT_NE(Points(mesh), points);
    EXPECT_EQ(OwnFiles(), (std::vector<std::string>{"0.tmp"}));
    // Discards what the operation itself announced, so that the next Take shows the notifications
    // of the undo alone.
    heard.Take();

    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(Points(mesh), points);
    EXPECT_TRUE(AreTransformsEqual(mesh.GetPosition().GetPreferredPosition(), position));
    EXPECT_EQ(a2->GetName(), L"A'");
    EXPECT_EQ(heard.Take(), (std::vector<std::string>{"doc:6:42"}));
    // The undo saves the current state into a second file before it goes back; that file is what
    // the redo reads.
    EXPECT_EQ(OwnFiles(), (std::vector<std::string>{"0.tmp", "1.tmp"}));

    ASSERT_TRUE(manager.Redo());
    EXPECT_EQ(a2->GetName(), L"scaled");
    EXPECT_NE(Points(mesh), points);
    EXPECT_EQ(heard.Take(), (std::vector<std::string>{"doc:6:42"}));
    // Undo and redo again reuse the two files; dropping the entry deletes them.
    manager.Undo();
    EXPECT_EQ(OwnFiles().size(), 2u);
    manager.ClearUndoHistory();
    EXPECT_TRUE(OwnFiles().empty());
}

TEST_F(ManagedWorld, AFailedMainStepLeavesTheModelAsItWas)
{
    db.ActivateDataSet(platform);
    const auto points = Points(*a2->GetStl());
    // The step reports failure only after it has changed mesh and name, so the old values can come
    // back only from the saved state. A failed operation must not leave an entry in the undo list
    // either.
    EXPECT_FALSE(Run(new Rescale(a2, true)));
    EXPECT_EQ(Points(*a2->GetStl()), points);
    EXPECT_EQ(a2->GetName(), L"A'");
    EXPECT_TRUE(manager.GetUndoList().empty());
}

class Done : public OperationUndoFile<ParametersDummy> {
public:
    explicit Done(int32_t kind, std::function<void()> step = {}) : OperationUndoFile(kind), m_step(std::move(step)) {}
    bool _DoOperation() override
    {
        // The step is optional, and calling an empty std::function would throw.
        if (m_step)
            m_step();
        return true;
    }

private:
    std::function<void()> m_step;
};

class AddPart : public OperationUndoFileToAddParts<ParametersDummy> {
public:
    AddPart(Database& db, Part*& added) : OperationUndoFileToAddParts(32), m_db(db), m_added(added) {}
    bool _DoOperation() override
    {
        m_added = scenetest::NewPart(L"added", 20);
        m_db.MoveItemToDataSet(m_db.GetMainDataSet(), m_added, false);
        return true;
    }

private:
    Database& m_db;
    Part*& m_added;
};

TEST_F(ManagedWorld, DocumentHearsTheRestoredKind)
{
    ASSERT_TRUE(Run(new Done(154)));
    heard.Take();
    manager.Undo();
    // The order counts: for kind 154 the general notification comes first and the one that carries
    // the kind follows.
    EXPECT_EQ(heard.Take(), (std::vector<std::string>{"doc:33:0", "doc:6:154"}));

    Part* added = nullptr;
    ASSERT_TRUE(Run(new AddPart(db, added)));
    ASSERT_TRUE(added);
    // The part is still used after the undo, which must therefore mark it as removed and keep the
    // object alive. The triangle count shows that the redo brings back the same mesh.
    const uint32_t triangles = added->GetStl()->CountTriangles();
    manager.Undo();
    EXPECT_TRUE(added->IsRemoved());
    // The list was not emptied after the operation ran, so this covers both steps: neither adding
    // the part nor undoing it may notify the document.
    EXPECT_TRUE(heard.Take().empty());
    manager.Redo();
    EXPECT_FALSE(added->IsRemoved());
    EXPECT_EQ(added->GetStl()->CountTriangles(), triangles);
}

// Writes a marker word into every undo file and reads it back.
class Marker : public IPluginUndoProvider {
public:
    explicit Marker(uint32_t word, std::vector<uint32_t>& read) : m_word(word), m_read(read) {}
    void SaveUndo(UndoStreamOut& stream, const UndoStateInfo&, const UndoScope&) override { stream.WriteDword(m_word); }
    // Must read exactly what SaveUndo wrote, one 32-bit word. The sections follow one another in
    // the file, so a provider that reads too much or too little shifts the start of the next one.
    void RestoreUndo(UndoStreamIn& stream, const UndoStateInfo&) override
    {
        uint32_t w = 0;
        stream.ReadValue(w);
        m_read.push_back(w);
    }

private:
    uint32_t m_word;
    std::vector<uint32_t>& m_read;
};

TEST_F(ManagedWorld, UndoFilesEndWithThePluginSectionsInOrder)
{
    std::vector<std::shared_ptr<IPluginUndoProvider>> providers;
    manager.GetPluginUndoProviders(providers);
    ASSERT_EQ(providers.size(), 2u);
    EXPECT_TRUE(dynamic_cast<SupportGeneration::SupportUndoProvider*>(providers[0].get()));
    EXPECT_TRUE(dynamic_cast<ZCompensation::ZCompensateUndoProvider*>(providers[1].get()));

    std::vector<uint32_t> read;
    // Providers added later go behind the two that the manager already has, so the two markers are
    // expected as the last eight bytes of the file, in the order they were added.
    manager.AddPluginUndoProvider(std::make_shared<Marker>(0x11111111, read));
    manager.AddPluginUndoProvider(std::make_shared<Marker>(0x22222222, read));
    ASSERT_TRUE(Run(new Done(250)));
    const std::string file = optest::TempFolderEnvironment::folder + "/recovery/rps_" +
                             std::to_string(Recovery().GetInstanceNumber()) + "_" + OwnFiles().front();
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Guards the step back of eight bytes from the end, which would be invalid on a shorter file.
    ASSERT_GE(bytes.size(), 8u);
    const std::vector<uint32_t> tail = scenetest::Words(std::vector<unsigned char>(bytes.end() - 8, bytes.end()));
    EXPECT_EQ(tail, (std::vector<uint32_t>{0x11111111, 0x22222222}));
    manager.Undo();
    EXPECT_EQ(read, (std::vector<uint32_t>{0x11111111, 0x22222222}));
}

TEST_F(ManagedWorld, ARestoreReadsWithTheRecordsItsFileWasWrittenWith)
{
    db.ActivateDataSet(platform);
    support = true; // kind 35 saves the meshes only while a selected part has supports
    const auto points = Points(*a2->GetStl());
    ASSERT_TRUE(Run(new Done(35, [&] {
        MMTransformMatrix t;
        t.SetScale(3, 3, 3);
        a2->GetStl()->Transform(t);
    })));
    // From here on, kind 35 would build records without U7. A restore that built its records anew
    // would not match the file, which was written with U7, and the mesh would stay scaled.
    support = false;
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(Points(*a2->GetStl()), points);
}

TEST_F(ManagedWorld, UndoableActionsByKind)
{
    {
        // Something else logged last, so the first selection change opens a block.
        UndoableActionScope other(250);
    }
    testlog::Capture log("Log");
    for (int i = 0; i < 2; ++i) {
        // Kind 34 may merge, so the second change joins the first step. The part starts out
        // selected and ends deselected; a single undo has to return to the state before both
        // changes.
        UndoableActionScope selection(34);
        a->SetSelected(i == 0);
    }
    {
        // Kind 0 stands for no undoable action: it adds neither a step nor a log event, as the two
        // counts below show.
        UndoableActionScope none(0);
    }
    // Two merged selection changes: one step, one log block that ends as "Finished".
    ASSERT_EQ(manager.GetUndoList().size(), 2u);
    ASSERT_EQ(log.Events().size(), 2u);
    EXPECT_EQ(log.Events()[0].type, "D");
    // Only the event type and the text from the bar onwards are compared, so the part of the
    // message before the bar may vary.
    EXPECT_EQ(log.Events()[1].type + log.Events()[1].message.substr(log.Events()[1].message.find('|')), "?|Finished");
    manager.Undo();
    EXPECT_TRUE(a->IsSelected());

    // The items of an action join the file only for kind 6.
    auto scopeOf = [&](int32_t kind) {
        std::unique_ptr<IOperation> op = CreateUndoOperationForKind(kind);
        auto* undoFile = dynamic_cast<OperationUndoFile<ParametersDummy>*>(op.get());
        undoFile->AddToUndoScope(b);
        UndoScope scope;
        UndoStateInfo infos;
        BuildKindUndoState(kind, db, undoFile->GetUndoScope(), scope, infos);
        std::set<std::string> names;
        for (IUndoPersist* o : scope)
            names.insert(NameOf(o));
        return names;
    };
    // The main data set is active here, so kind 6 gives B and main. For kind 150 the item that was
    // added is ignored and only the measurement is saved.
    EXPECT_EQ(scopeOf(6), (std::set<std::string>{"B", "main"}));
    EXPECT_EQ(scopeOf(150), (std::set<std::string>{"measure"}));
}

TEST(RecoveryFolder, PrivateFolderInstanceNumbersAndNames)
{
    UndoRecoveryManagerFile first(CreateRecoveryClient());
    // Both managers are alive at the same time, so the second cannot reuse the first one's number
    // and has to take the next.
    UndoRecoveryManagerFile second(CreateRecoveryClient());
    EXPECT_EQ(second.GetInstanceNumber(), first.GetInstanceNumber() + 1);
    struct stat st {};
    // lstat does not follow links, so a symbolic link in place of the folder would fail the
    // directory check. Mode 0700 and the matching user id mean that only the owner has access.
    ASSERT_EQ(::lstat((optest::TempFolderEnvironment::folder + "/recovery").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    // Names are still handed out when the manager is disabled, and the number at the end grows
    // with each request, from _0 to _1.
    first.SetEnabled(false);
    MFileName a, b;
    ASSERT_TRUE(first.GetNextUndoFileName(a));
    ASSERT_TRUE(first.GetNextUndoFileName(b));
    const std::string n = std::to_string(first.GetInstanceNumber());
    EXPECT_NE(std::wstring(a.GET()).find(L"rps_" + std::wstring(n.begin(), n.end()) + L"_0.tmp"), std::wstring::npos);
    EXPECT_NE(std::wstring(b.GET()).find(L"_1.tmp"), std::wstring::npos);
}

TEST(RecoveryFolder, ProvidersCreateExclusivelyAndDeleteOnlyTheirOwnFiles)
{
    Application app;
    auto recovery = std::make_shared<UndoRecoveryManagerFile>(CreateRecoveryClient());
    const std::string folder = recovery->GetFolder();
    const std::string n = std::to_string(recovery->GetInstanceNumber());
    // A file of the next name already there (left by someone): it is skipped and kept.
    std::ofstream(folder + "rps_" + n + "_0.tmp") << "foreign";
    {
        // The inner block ends the provider's life before the files are looked at: its destructor
        // has to delete the file it created, _1, and leave the foreign _0 alone.
        UndoProviderFile provider;
        provider.SetRecoveryManager(recovery.get());
        ASSERT_TRUE(provider.SaveState(true, UndoStateInfo(), UndoScope()));
        EXPECT_NE(std::wstring(provider.GetFileName(true).GET()).find(L"_1.tmp"), std::wstring::npos);
        EXPECT_GT(provider.GetUndoDataSize(), 0u);
        EXPECT_TRUE(provider.RestoreState(true, UndoStateInfo()));
        // A provider that was never written has nothing to read.
        EXPECT_FALSE(provider.RestoreState(false, UndoStateInfo()));
    }
    std::ifstream kept(folder + "rps_" + n + "_0.tmp");
    EXPECT_TRUE(kept.good());
    std::ifstream gone(folder + "rps_" + n + "_1.tmp");
    EXPECT_FALSE(gone.good());
}

// Answers the recovery question and records what it is asked to read.
class Client : public IRecoveryClient {
public:
    explicit Client(bool accept) : m_accept(accept) {}
    bool SaveRecoveryFile(const std::wstring& path) override
    {
        // The file gets some content on purpose, since an empty recovery file is not offered for
        // recovery.
        std::ofstream(hvn::win::ToFsPath(std::wstring_view(path))) << "project";
        return true;
    }
    RecoveryAnswer AskToRecover() override
    {
        ++asked;
        return m_accept ? RecoveryAnswer::Recover : RecoveryAnswer::Discard;
    }
    bool RestoreRecoveryFile(const std::wstring& path) override
    {
        restored = path;
        return true;
    }
    std::wstring restored;
    int asked = 0;

private:
    bool m_accept;
};

TEST(RecoveryFolder, ACrashedInstanceIsOfferedAndEitherTakenOverOrCleanedUp)
{
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        uint32_t crashed = 0;
        std::string folder;
        {
            // An instance that "crashes": its files stay, its lock goes.
            UndoRecoveryManagerFile gone(std::make_unique<Client>(true));
            crashed = gone.GetInstanceNumber();
            folder = gone.GetFolder();
            ASSERT_TRUE(gone.SaveRecoveryPoint());
        }
        const std::string c = std::to_string(crashed);
        // The files are written after the instance has gone, so they are there whatever its
        // destructor removed.
        std::ofstream(folder + "CorvanRecoveryFile_" + c + ".tmp") << "project";
        std::ofstream(folder + "rps_" + c + "_3.tmp") << "undo";
        // This belongs to an instance whose number merely begins with the same digits: if 4
        // crashed, it is "rps_40_1.tmp". The clean-up must not take it for a file of instance 4.
        std::ofstream(folder + "rps_" + c + "0_1.tmp") << "other instance";

        auto client = std::make_unique<Client>(accept);
        // The manager takes over the client, so a plain pointer is kept to read its records. It is
        // valid as long as next lives.
        Client* raw = client.get();
        UndoRecoveryManagerFile next(std::move(client));
        // The crashed number is skipped while its recovery file is there.
        EXPECT_NE(next.GetInstanceNumber(), crashed);
        EXPECT_EQ(next.CheckForRecovery(), accept);
        std::ifstream undo(folder + "rps_" + c + "_3.tmp");
        std::ifstream other(folder + "rps_" + c + "0_1.tmp");
        EXPECT_TRUE(other.good());
        // When recovery is accepted, the new instance takes over the crashed number and with it
        // the undo files, which must survive. When it is refused, both the undo file and the
        // recovery file of that number are deleted.
        if (accept) {
            EXPECT_EQ(next.GetInstanceNumber(), crashed);
            EXPECT_NE(raw->restored.find(L"CorvanRecoveryFile_" + std::wstring(c.begin(), c.end()) + L".tmp"),
                      std::wstring::npos);
            EXPECT_TRUE(undo.good());
        } else {
            EXPECT_FALSE(undo.good());
            std::ifstream recoveryFile(folder + "CorvanRecoveryFile_" + c + ".tmp");
            EXPECT_FALSE(recoveryFile.good());
        }
        // Removes the other instance's file by hand, as the manager rightly leaves it, so the next
        // pass and later tests start without it.
        std::remove((folder + "rps_" + c + "0_1.tmp").c_str());
    }
}

TEST(RecoveryFolder, AnEmptyRecoveryFileIsNoWorkToOffer)
{
    uint32_t crashed = 0;
    std::string folder;
    {
        UndoRecoveryManagerFile gone(std::make_unique<Client>(true));
        crashed = gone.GetInstanceNumber();
        folder = gone.GetFolder();
    }
    // The run ended before its first recovery point was written.
    const std::string c = std::to_string(crashed);
    // The temporary stream creates the file and closes it at once, which leaves it with zero
    // length.
    std::ofstream(folder + "CorvanRecoveryFile_" + c + ".tmp");
    std::ofstream(folder + "rps_" + c + "_1.tmp") << "undo";
    auto client = std::make_unique<Client>(true);
    Client* raw = client.get();
    UndoRecoveryManagerFile next(std::move(client));
    EXPECT_FALSE(next.CheckForRecovery());
    // The client would have accepted, so the false result comes from the empty file and not from
    // an answer. The user is not asked, and the leftover files of that number are still cleared
    // away.
    EXPECT_EQ(raw->asked, 0);
    EXPECT_TRUE(raw->restored.empty());
    EXPECT_FALSE(std::ifstream(folder + "CorvanRecoveryFile_" + c + ".tmp").good());
    EXPECT_FALSE(std::ifstream(folder + "rps_" + c + "_1.tmp").good());
}

} // namespace
