/*
 * Answers, for an operation's kind number, whether it merges, whether it is a recovery point, what
 * caption it has, and which items and state records its undo file covers. The answers come from
 * tables of inclusive kind ranges. BuildKindUndoState takes the first fitting scope row, lets
 * AddItems collect the items from the database and adds the row's records. Questions about
 * measurements, coordinate systems, slices and supports go through the hooks in KindScopeServices,
 * which must be set beforehand to have an effect. After a restore, AfterKindUndoFileRestored
 * refreshes the support display where needed and posts the notifications.
 */
#include "model/operations/undo/OperationKinds.h"

#include <algorithm>
#include <vector>

#include "common/strings/LoadResourceText.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "platform/win/Format.h"

namespace CorvanCore {

// The main data set comes first and is not repeated when GetDataSets lists it too. Null entries
// are dropped, so callers can use the pointers without a test.
std::vector<DataSet*> AllDataSets(Database& db)
{
    std::vector<DataSet*> sets;
    if (db.GetMainDataSet())
        sets.push_back(db.GetMainDataSet());
    for (DataSet* s : db.GetDataSets())
        if (s && s != db.GetMainDataSet())
            sets.push_back(s);
    return sets;
}

namespace {

// Both ends belong to the range, so {70, 70} is the single kind 70.
struct KindRange {
    int32_t first;
    int32_t last;
};

bool InRanges(int32_t kind, const std::vector<KindRange>& ranges)
{
    for (const KindRange& r : ranges)
        if (kind >= r.first && kind <= r.last)
            return true;
    return false;
}

// {34, 36} covers 34, 35 and 36, while 37 does not merge. Widening a range changes the behaviour
// of each kind that falls inside it.
const std::vector<KindRange> kMergeable = {{34, 36}, {70, 70}, {80, 80}, {85, 87}, {99, 99},
                                          {164, 166}, {300, 300}, {2002, 2002}};

// The gaps count: {54, 56} and {58, 61} leave 57 out.
const std::vector<KindRange> kRecoveryPoint = {
    {6, 7},       {50, 50},     {54, 56},     {58, 61},     {88, 89},     {91, 92},     {95, 98},
    {100, 103},   {106, 109},   {122, 125},   {127, 127},   {134, 134},   {136, 140},   {160, 162},
    {250, 259},   {304, 304},   {308, 308},   {411, 411},   {414, 419},   {424, 424},   {500, 500},
    {604, 604},   {1046, 1046}, {1048, 1060}, {1063, 1067}, {2002, 2005}, {3001, 3001}, {4000, 4000}};

// Caption id of kind k in [first, last]: base + (k - first).
struct CaptionRow {
    int32_t first;
    int32_t last;
    uint32_t base;
};

// A row that spans several kinds needs caption ids that follow each other in the resources: {34,
// 38, 35079} gives kind 36 the id 35081. Kinds may share a caption, as 58 and 134 do with 35100. A
// kind that has no row here is looked up in kOwnCaptions next.
const std::vector<CaptionRow> kCaptions = {
    {0, 0, 35053},         {5, 5, 35058},         {6, 6, 35059},         {8, 8, 35061},         {34, 38, 35079},
    {40, 43, 35085},       {44, 44, 35090},       {45, 45, 35091},       {46, 46, 35089},       {52, 56, 35094},
    {58, 58, 35100},       {134, 134, 35100},     {59, 59, 35101},       {61, 61, 35103},       {70, 83, 35105},
    {85, 89, 35120},       {91, 93, 35126},       {95, 97, 35130},       {98, 98, 36525},       {99, 99, 41009},
    {100, 103, 35133},     {106, 108, 35139},     {109, 109, 36371},     {110, 127, 35142},     {133, 133, 35165},
    {136, 141, 35167},     {143, 143, 35174},     {145, 145, 36307},     {146, 146, 36321},     {147, 147, 36359},
    {148, 148, 36404},     {150, 150, 36764},     {151, 151, 36765},     {152, 152, 37106},     {154, 154, 34606},
    {155, 155, 34607},     {158, 158, 34784},     {159, 159, 34713},     {160, 160, 37543},     {161, 161, 38816},
    {162, 162, 37881},     {163, 163, 1421},      {164, 164, 1460},      {165, 165, 1453},      {166, 166, 1454},
    {250, 253, 35181},     {254, 254, 34527},     {255, 255, 35185},     {256, 259, 35504},     {300, 300, 35190},
    {304, 304, 35194},     {305, 305, 35195},     {308, 308, 35198},     {309, 309, 35199},     {400, 403, 35200},
    {411, 411, 35205},     {414, 414, 36224},     {415, 415, 36223},     {416, 416, 36718},     {417, 417, 36719},
    {418, 418, 37144},     {419, 419, 37311},     {420, 424, 37473},     {500, 500, 35208},     {604, 604, 37874},
    {1040, 1044, 36382},   {1045, 1045, 36979},   {1047, 1047, 37319},   {1048, 1050, 37441},   {1051, 1051, 37463},   {1052, 1052, 40009},
    {1053, 1053, 38606},   {1054, 1060, 40625},   {1063, 1063, 40640},   {1064, 1064, 40654},   {1066, 1066, 1487},
    {1067, 1067, 34},      {2000, 2000, 37430},   {2002, 2002, 37493},   {2003, 2003, 40222},   {2004, 2004, 2155},
    {2005, 2005, 40589},   {3000, 3000, 41004},   {3004, 3006, 2177},    {4000, 4000, 1484}};

constexpr uint32_t kUnknownKindCaption = 35210;

// Kinds the caption rows leave out that a person still meets as undo steps: the add-parts,
// unload, duplicate, boolean, hollow, import and prop steps, the part list's mesh flags,
// names, transparency and wireframe angles, and the wizards' steps. Without these rows their step would read "Operation 60".
const std::vector<CaptionRow> kOwnCaptions = {
    {7, 7, 35060},       {9, 9, 35062},       {32, 32, 35077},       {50, 50, 35092},     {60, 60, 48100},
    {62, 62, 35104},     {1046, 1046, 35060}, {1065, 1065, 1450},    {2101, 2101, 48101}, {2102, 2102, 48102}, {2103, 2105, 48106},
    {3001, 3003, 48103}};

// The first row that holds the kind wins. Kind 42 in {40, 43, 35085} gives 35085 + 2 = 35087. A
// result of 0 means that no row matched, so 0 cannot serve as a caption id.
uint32_t CaptionIdIn(const std::vector<CaptionRow>& rows, int32_t kind)
{
    for (const CaptionRow& r : rows)
        if (kind >= r.first && kind <= r.last)
            return r.base + uint32_t(kind - r.first);
    return 0;
}

// Item sets of the scope rows: every data item (AI) or part (AP) of every data set, the
// selected parts of the active data set (SP), SP with the other parts of their meshes
// (SPC), measurements (MS), coordinate systems with their manager (CS), the data sets
// themselves (DS), the selected imported slices (SL), the operation's own scope (OWN), the
// active (A) and the main (M) data set.
enum class Items { AI, AP, SP, SPC, MS, CS, DS, SL, OWN, A, M };
// Records: P(m), U(f), U(1) only when a selected part carries a support, D, ME, SLI(m).
enum class Rec { P, U, USupport, D, ME, SLI };
// The mask is handed unchanged to the constructor of the undo state info. ME is the exception: its
// info takes no argument, so the 0 in those rows has no effect.
struct Record {
    Rec kind;
    int32_t mask;
};
// Kind 32 saves differently when the active data set is the main one.
enum class When { Always, ActiveIsMain, ActiveIsOther };

// One rule: for these kinds, under this condition, these items and these records. The order of the
// items does not matter because they go into a set, while the records are added in the order
// listed. The records may be empty, as for kind 250, which adds items only.
struct ScopeRow {
    std::vector<KindRange> kinds;
    When when;
    std::vector<Items> items;
    std::vector<Record> records;
};

// Kind 166 saves the meshes (U(1)) too: it restores the data sets' item lists over every
// part, and a part brought back that way without a mesh record would come back empty.
const std::vector<ScopeRow>& ScopeRows()
{
    using I = Items;
    // Built once, on the first call, and searched from the top. Kind 32 stands in two rows, and
    // the one for an active main data set must stay above the unconditional one, which would
    // otherwise always be taken. With the main set active, kind 32 covers all parts; otherwise it
    // covers the selected ones.
    static const std::vector<ScopeRow> rows = {
        {{{6, 6}}, When::Always, {I::OWN, I::A}, {{Rec::P, 140}, {Rec::U, 1}, {Rec::D, 1}}},
        {{{9, 9}, {159, 159}, {2003, 2005}},
         When::Always,
         {I::SP, I::CS, I::MS, I::M, I::A},
         {{Rec::P, 141}, {Rec::U, 1}, {Rec::ME, 0}, {Rec::D, 1}}},
        {{{32, 32}}, When::ActiveIsMain, {I::AP, I::MS, I::A}, {{Rec::P, 141}, {Rec::U, 1}, {Rec::ME, 0}, {Rec::D, 1}}},
        {{{32, 32}, {41, 41}, {46, 46}},
         When::Always,
         {I::SP, I::MS, I::A},
         {{Rec::P, 141}, {Rec::U, 1}, {Rec::ME, 0}, {Rec::D, 1}}},
        {{{34, 34}, {141, 141}}, When::Always, {I::AI}, {{Rec::P, 140}, {Rec::SLI, 14}}},
        {{{35, 35}}, When::Always, {I::SP, I::MS, I::A}, {{Rec::P, 141}, {Rec::USupport, 1}, {Rec::ME, 0}, {Rec::D, 1}}},
        {{{40, 40}}, When::Always, {I::AP, I::SL, I::CS, I::MS, I::A}, {{Rec::P, 141}, {Rec::SLI, 1}, {Rec::ME, 0}, {Rec::D, 1}}},
        {{{164, 164}},
         When::Always,
         {I::SL, I::SP, I::MS, I::A},
         {{Rec::SLI, 1}, {Rec::P, 141}, {Rec::USupport, 1}, {Rec::ME, 0}, {Rec::D, 1}}},
        {{{36, 36}, {38, 38}, {165, 165}},
         When::Always,
         {I::SP, I::MS, I::A},
         {{Rec::P, 141}, {Rec::U, 1}, {Rec::ME, 0}, {Rec::D, 1}}},
        {{{37, 37}, {70, 76}, {133, 133}, {308, 308}, {416, 416}, {1040, 1045}}, When::Always, {I::AP}, {{Rec::P, 142}}},
        {{{42, 42}},
         When::Always,
         {I::SPC, I::CS, I::MS, I::M, I::A},
         {{Rec::P, 132}, {Rec::U, 1}, {Rec::ME, 0}, {Rec::D, 1}}},
        {{{43, 43}},
         When::Always,
         {I::SPC, I::CS, I::MS, I::M, I::A},
         {{Rec::P, 141}, {Rec::U, 1}, {Rec::ME, 0}, {Rec::D, 1}}},
        {{{44, 44}, {52, 52}, {59, 59}, {61, 61}, {102, 102}, {123, 123}, {127, 127}, {140, 140}, {415, 415},
          {418, 419}, {1051, 1051}, {1053, 1053}},
         When::Always,
         {I::AI, I::CS},
         {{Rec::P, 143}, {Rec::U, 1}}},
        {{{45, 45}, {54, 54}, {124, 125}, {309, 309}, {414, 414}, {1052, 1052}, {1064, 1064}},
         When::Always,
         {I::AI, I::CS, I::M, I::A},
         {{Rec::P, 141}, {Rec::U, 1}, {Rec::D, 1}}},
        {{{50, 50}, {55, 56}},
         When::Always,
         {I::AP, I::CS, I::MS, I::M, I::A},
         {{Rec::P, 141}, {Rec::U, 1}, {Rec::ME, 0}, {Rec::D, 1}}},
        {{{58, 58}, {134, 134}},
         When::Always,
         {I::AP, I::MS, I::A},
         {{Rec::P, 141}, {Rec::U, 1}, {Rec::ME, 0}, {Rec::D, 1}}},
        {{{62, 62}, {3001, 3003}, {4000, 4000}}, When::Always, {I::AP, I::M, I::A}, {{Rec::P, 140}, {Rec::U, 1}, {Rec::D, 1}}},
        // Shrink wrap replaces the mesh in place: every part on it comes back with it.
        {{{160, 160}}, When::Always, {I::SPC, I::A}, {{Rec::P, 140}, {Rec::U, 1}, {Rec::D, 1}}},
        {{{77, 79}}, When::Always, {I::AP}, {{Rec::P, 142}, {Rec::U, 4}}},
        {{{80, 83}, {85, 89}, {92, 93}, {95, 97}, {99, 99}, {400, 403}},
         When::Always,
         {I::AI, I::CS},
         {{Rec::P, 140}, {Rec::U, 1}}},
        {{{126, 126}}, When::Always, {I::A, I::AI, I::CS}, {{Rec::D, 1}, {Rec::P, 140}, {Rec::U, 1}}},
        {{{91, 91}}, When::Always, {I::AI}, {{Rec::P, 143}, {Rec::U, 1}}},
        {{{98, 98}, {500, 500}}, When::Always, {I::AI, I::CS, I::A}, {{Rec::P, 140}, {Rec::U, 1}, {Rec::D, 1}}},
        {{{100, 101}, {1054, 1060}, {1063, 1063}}, When::Always, {I::AP, I::M, I::A}, {{Rec::P, 255}, {Rec::U, 7}, {Rec::D, 1}}},
        {{{103, 103}, {110, 114}, {117, 122}, {145, 147}, {152, 152}, {420, 424}, {2002, 2002}},
         When::Always,
         {I::AP},
         {{Rec::P, 140}, {Rec::U, 2}}},
        {{{106, 106}, {108, 109}, {116, 116}, {136, 139}, {148, 148}, {161, 161}},
         When::Always,
         {I::AP, I::A},
         {{Rec::P, 140}, {Rec::U, 2}, {Rec::D, 1}}},
        {{{107, 107}, {162, 162}}, When::Always, {I::AP, I::M, I::A}, {{Rec::P, 255}, {Rec::U, 7}, {Rec::D, 1}}},
        {{{143, 143}, {300, 300}, {304, 305}, {604, 604}}, When::Always, {I::AP}, {{Rec::P, 156}, {Rec::U, 1}}},
        {{{150, 151}}, When::Always, {I::MS}, {{Rec::ME, 0}}},
        {{{154, 155}, {158, 158}}, When::Always, {I::AI, I::DS}, {{Rec::P, 255}, {Rec::U, 7}, {Rec::D, 1}}},
        {{{166, 166}}, When::Always, {I::AP, I::MS, I::A}, {{Rec::P, 141}, {Rec::U, 1}, {Rec::ME, 0}, {Rec::D, 1}}},
        {{{250, 250}, {252, 255}, {257, 258}}, When::Always, {I::CS}, {}},
        {{{251, 251}, {256, 256}}, When::Always, {I::AI, I::CS}, {{Rec::P, 1}}},
        {{{259, 259}}, When::Always, {I::AI, I::CS, I::A}, {{Rec::P, 140}, {Rec::U, 1}, {Rec::D, 1}}},
        {{{411, 411}}, When::Always, {I::AI}, {{Rec::P, 140}, {Rec::U, 7}}},
        {{{417, 417}, {1047, 1047}}, When::Always, {I::AP}, {{Rec::P, 142}, {Rec::U, 1}}},
        {{{1048, 1050}}, When::Always, {I::SP}, {{Rec::P, 34}, {Rec::U, 1}}},
        {{{1066, 1066}}, When::Always, {I::SP}, {{Rec::P, 2}, {Rec::U, 1}}},
        {{{1067, 1067}, {3004, 3006}}, When::Always, {I::SP}, {{Rec::P, 32}, {Rec::U, 1}}},
        {{{2000, 2000}}, When::Always, {I::AI}, {{Rec::P, 140}, {Rec::U, 1}}},
    };
    return rows;
}

// Offers every non-null item of every data set to the test, which therefore need not check for
// null. The scope is a set, so an item met twice is kept once.
template <class Test>
void AddItemsOfAllSets(Database& db, UndoScope& scope, Test test)
{
    for (DataSet* set : AllDataSets(db))
        for (IDataItem* item : set->GetItems())
            if (item && test(item))
                scope.insert(item);
}

// Calling an empty std::function throws, so a hook that is not set counts as "no" here.
bool Call(const std::function<bool(IDataItem*)>& f, IDataItem* item)
{
    return f && f(item);
}

std::vector<Part*> SelectedParts(DataSet* set)
{
    std::vector<Part*> parts;
    for (Part* p : DataSetQuery<Part>(set))
        if (p->IsSelected())
            parts.push_back(p);
    return parts;
}

// Only adds to the scope, so the results of several calls pile up. The operation's own items are
// used for OWN alone.
void AddItems(Items which, Database& db, const UndoScope& own, UndoScope& scope)
{
    const KindScopeServices& services = GetKindScopeServices();
    DataSet* active = db.GetActiveDataSet();
    DataSet* main = db.GetMainDataSet();
    switch (which) {
    case Items::AI:
        AddItemsOfAllSets(db, scope, [](IDataItem*) { return true; });
        break;
    case Items::AP:
        AddItemsOfAllSets(db, scope, [](IDataItem* i) { return dynamic_cast<Part*>(i) != nullptr; });
        break;
    case Items::SP:
        for (Part* p : SelectedParts(active))
            scope.insert(p);
        break;
    case Items::SPC: {
        const std::vector<Part*> selected = SelectedParts(active);
        for (Part* p : selected)
            scope.insert(p);
        // Where the other users of a mesh are looked up depends on the active data set. In the
        // main set they are the virtual copies: one selected part with two copies puts three parts
        // in the scope. In any other set the part's counterpart in the main set is added, or
        // nothing when FindMainPart returns null.
        if (active == main) {
            for (Part* p : selected) {
                std::vector<Part*> copies;
                p->GetOtherVirtualCopies(copies);
                for (Part* c : copies)
                    scope.insert(c);
            }
        } else {
            for (Part* p : selected)
                if (Part* m = Database::FindMainPart(p, &db))
                    scope.insert(m);
        }
        break;
    }
    case Items::MS:
        AddItemsOfAllSets(db, scope, [&](IDataItem* i) { return Call(services.isMeasurement, i); });
        break;
    case Items::CS:
        // Coordinate systems are taken from the main data set only, whichever set is active.
        if (main)
            for (IDataItem* i : main->GetItems())
                if (i && Call(services.isCoordinateSystem, i))
                    scope.insert(i);
        // Does not depend on the search above: the manager is added even when no coordinate system
        // was found. A hook that is not set or returns null adds nothing.
        if (services.getOrCreateCoordinateSystemManager)
            if (IDataItem* manager = services.getOrCreateCoordinateSystemManager(db))
                scope.insert(manager);
        break;
    case Items::DS:
        for (DataSet* s : AllDataSets(db))
            scope.insert(s);
        break;
    case Items::SL:
        if (active)
            for (IDataItem* i : active->GetItems()) {
                // dynamic_cast on a null pointer gives null, so the cast can stand before the test
                // of the item. An item counts only if it is an imported slice, can be selected and
                // is selected.
                auto* selectable = dynamic_cast<ISelectable*>(i);
                if (i && Call(services.isImportedSlice, i) && selectable && selectable->IsSelected())
                    scope.insert(i);
            }
        break;
    case Items::OWN:
        scope.insert(own.begin(), own.end());
        break;
    case Items::A:
        if (active)
            scope.insert(active);
        break;
    case Items::M:
        if (main)
            scope.insert(main);
        break;
    }
}

// One selected part with a support is enough. Without the hook the answer is no, and the rows of
// kinds 35 and 164 then go without their unique part record.
bool SelectedPartCarriesSupport(Database& db)
{
    const KindScopeServices& services = GetKindScopeServices();
    if (!services.hasSupport)
        return false;
    for (Part* p : SelectedParts(db.GetActiveDataSet()))
        if (services.hasSupport(p))
            return true;
    return false;
}

} // namespace

bool IsMergeableKind(int32_t kind)
{
    return InRanges(kind, kMergeable);
}

bool IsRecoveryPointKind(int32_t kind)
{
    return InRanges(kind, kRecoveryPoint);
}

// Looks in kCaptions only. Kind 60 gives 0 here, although GetOperationKindCaption finds 48100 for
// it in kOwnCaptions.
uint32_t GetOperationKindCaptionId(int32_t kind)
{
    return CaptionIdIn(kCaptions, kind);
}

// The union of all tables in ascending order, so a kind added to any one of them shows up here
// without further work. Kind 0 is included through its caption row.
std::vector<int32_t> UndoableOperationKinds()
{
    std::vector<KindRange> ranges = kMergeable;
    ranges.insert(ranges.end(), kRecoveryPoint.begin(), kRecoveryPoint.end());
    for (const std::vector<CaptionRow>* rows : {&kCaptions, &kOwnCaptions})
        for (const CaptionRow& r : *rows)
            ranges.push_back({r.first, r.last});
    for (const ScopeRow& row : ScopeRows())
        ranges.insert(ranges.end(), row.kinds.begin(), row.kinds.end());
    std::vector<int32_t> kinds;
    for (const KindRange& r : ranges)
        for (int32_t k = r.first; k <= r.last; ++k)
            kinds.push_back(k);
    // std::unique drops only neighbouring duplicates, so the sort must come first. Kind 34 is
    // collected from the mergeable, caption and scope tables and comes out once.
    std::sort(kinds.begin(), kinds.end());
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    return kinds;
}

void GetOperationKindCaption(int32_t kind, std::wstring& caption)
{
    uint32_t id = GetOperationKindCaptionId(kind);
    // The fallback is asked only when kCaptions has no row, so a kind present in both tables keeps
    // its id from kCaptions. Kind 2104 is found here as 48106 + 1 = 48107.
    if (!id)
        id = CaptionIdIn(kOwnCaptions, kind);
    if (id) {
        caption = LoadResourceText(id);
        return;
    }
    // Reached by kinds without any caption row, such as 57. The resource text serves as a format
    // string that receives the kind number.
    caption = hvn::win::FormatW(LoadResourceText(kUnknownKindCaption).c_str(), kind);
}

// Returns the one shared instance by reference, so that other code can fill in the hooks. It is
// created on first use and never deleted.
KindScopeServices& GetKindScopeServices()
{
    static auto* services = new KindScopeServices();
    return *services;
}

// Adds to the scope and the infos without clearing them, so the caller decides what they hold at
// the start. A kind without a scope row leaves both as they were.
void BuildKindUndoState(int32_t kind, Database& database, const UndoScope& own, UndoScope& scope, UndoStateInfo& infos)
{
    const bool activeIsMain = database.GetActiveDataSet() == database.GetMainDataSet();
    for (const ScopeRow& row : ScopeRows()) {
        bool match = false;
        for (const KindRange& r : row.kinds)
            match = match || (kind >= r.first && kind <= r.last);
        // For kind 32 with another data set active, the first row matches by number but is skipped
        // by its condition, and the search goes on to the unconditional row.
        if (!match || (row.when == When::ActiveIsMain && !activeIsMain) ||
            (row.when == When::ActiveIsOther && activeIsMain))
            continue;
        for (Items which : row.items)
            AddItems(which, database, own, scope);
        for (const Record& r : row.records) {
            switch (r.kind) {
            case Rec::P:
                infos.Add(new UndoStateInfoPart(r.mask));
                break;
            case Rec::U:
                infos.Add(new UndoStateInfoUniquePart(r.mask));
                break;
            // The question is put to the database at the time of this call and concerns the
            // selected parts of the active data set, not the items collected in the scope.
            case Rec::USupport:
                if (SelectedPartCarriesSupport(database))
                    infos.Add(new UndoStateInfoUniquePart(r.mask));
                break;
            case Rec::D:
                infos.Add(new UndoStateInfoDataSet(r.mask));
                break;
            case Rec::ME:
                infos.Add(new UndoStateInfoMeasurements());
                break;
            case Rec::SLI:
                infos.Add(new SliceViewer::UndoStateInfoSlices(r.mask));
                break;
            }
        }
        // Only one row applies. Without this return, kind 32 with the main set active would also
        // run its second row and add its records twice.
        return;
    }
}

// Runs after the undo file was read back. The result of the read matters only for the support
// refresh, while the notifications are posted either way.
void AfterKindUndoFileRestored(int32_t kind, bool restored)
{
    // All of these kinds have the scope row that saves U(2). Others in that row, such as 110 to
    // 113 and 122, do not trigger the refresh, so a new kind there must be added here if it needs
    // one.
    const bool supportKind = (kind == 114) || (kind >= 117 && kind <= 121) || (kind >= 145 && kind <= 147) ||
                             kind == 152 || (kind >= 420 && kind <= 424);
    // The refresh also needs the hook, an application and an active data set. If one of them is
    // missing it is left out, and the notifications below still go out.
    if (supportKind && restored)
        if (const auto& refresh = GetKindScopeServices().refreshSupportRenderer)
            if (Application* app = Application::Instance())
                if (DataSet* active = app->GetDatabase()->GetActiveDataSet())
                    for (Part* first : DataSetQuery<Part>(active)) {
                        if (first->GetStl())
                            refresh(first->GetStl());
                        // The loop serves only to reach the first part. It stops here even when
                        // that part has no mesh, so the hook is called at most once.
                        break;
                    }
    // Posted ahead of the general notification, so with immediate delivery its receivers run
    // first.
    if (kind == 154 || kind == 155)
        PostDocumentNotificationValue(DocPartsCut, 0);
    // Goes out for every kind, also when nothing was restored. The value is the kind, not the
    // result, so receivers cannot tell success from failure by it.
    PostDocumentNotificationValue(DocUndoFileRestored, kind);
}

} // namespace CorvanCore
