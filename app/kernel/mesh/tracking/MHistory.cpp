/*
 * Maps event codes to the keys stored with a milestone and to its display text, and records the
 * milestones of a part. An event scope asks its history for a milestone, whose constructor fills
 * in the process-wide user, computer and application, the time and a new GUID; the scope then adds
 * key and header from a key generator. The history owns its milestones through raw pointers and
 * deletes them when it is cleared or drops duplicates. Defaults and clock share one mutex, which
 * is not recursive.
 */
#include "kernel/mesh/tracking/MHistory.h"
#include <pwd.h>
#include <unistd.h>
#include <algorithm>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>
#include "common/strings/LoadResourceText.h"
#include "platform/win/CodePage.h"

namespace {

struct Defaults {
    std::mutex lock;
    std::wstring user, computer, application;
    std::function<int64_t()> clock;
};

Defaults& Global()
{
    // Allocated once on first use and not deleted, so a milestone created while other statics are
    // being destroyed still finds the lock and the strings alive.
    static Defaults* d = new Defaults;
    return *d;
}

// A key's index is its code less one: Import at index 1 is code 2. The order must stay, since
// inserting or moving a key would give other codes a different stored key, and the assertion below
// checks only the count.
const wchar_t* const kMeshKeys[] = {
    L"StlCreate", L"Import", L"ImportIGES", L"Slice", L"SupportGeneration", L"Stitch", L"AutoFixNormals",
    L"AutoFixStitch", L"AutoFixHole", L"AutoFixTriangle", L"AutoFixShell", L"AutoFixOverlap", L"AutoFixNoise",
    L"AutoFix", L"DeleteTriangle", L"CreateTriangle", L"SeparateMarked", L"DeleteMarked", L"CopyMarked", L"Trim",
    L"Unify", L"DeleteShell", L"Shells2Parts", L"FilterSharp", L"CreatePoint", L"DeletePoint", L"DeleteAllPoints",
    L"InvertShell", L"InvertPart", L"InvertTriangle", L"IvertMarked", L"FillHole", L"Duplicate", L"Mirror",
    L"Rescale", L"ShrinkWrap", L"Perforator", L"Label", L"Intersect", L"Substract", L"Unite", L"CutNPunch",
    L"AdvancedCut", L"Extrude", L"Offset", L"Hollow", L"Smooth", L"Merge", L"TriangleReduce", L"Alignment",
    L"RemoveIdenticalTriangles", L"Surface2Solid", L"PaintPart", L"SplitByColor", L"ZCompensate", L"SavePart",
    L"CommitPart", L"MetalStructures", L"AddTexture", L"EditTexture", L"DeleteTexture",
    L"DeleteTextureFromTriangles", L"InchToMM", L"MMToInch", L"Created", L"CreateSupport", L"EditSupport",
    L"DeleteSupport", L"RefineNSmooth", L"TetraShell", L"CreateBridge", L"Extract", L"CADImport",
    L"WallThicknessAnalysis", L"InvertedTrianglesAnalysis", L"OverlappingTrianglesAnalysis",
    L"NoiseShellsAnalysis", L"FacetingScore", L"CreatedAssembly", L"AddedAssemblyComponent",
    L"DeletedAssemblyComponent", L"RenamedAssemblyComponent", L"AssemblyComponentPreprocessed",
    L"AssemblyComponentPreprocessingUndone", L"ApplyPropGeneration", L"FoamBoxCreation", L"HullAndCore",
    L"3DTextureAdded", L"3DTextureEdited", L"3DTextureDeleted", L"AssemblySliceBasedStructuresParameters"};
static_assert(sizeof(kMeshKeys) / sizeof(kMeshKeys[0]) == 91, "mesh event keys 1 to 91");

// (first code, last code, first identifier): a range of codes maps to identifiers in step.
const int32_t kMeshIds[][3] = {{1, 1, 11737},   {2, 2, 11700},   {3, 3, 11701},   {4, 6, 11705},
                               {7, 12, 11711},  {13, 13, 11735}, {14, 16, 11708}, {17, 32, 11739},
                               {33, 36, 11760}, {37, 37, 11736}, {38, 46, 11764}, {47, 47, 11704},
                               {48, 48, 11773}, {49, 49, 11703}, {50, 54, 11774}, {55, 55, 11702},
                               {56, 57, 11779}, {58, 58, 11788}, {59, 65, 11781}, {66, 69, 11717},
                               {70, 70, 11728}, {71, 78, 11789}, {79, 84, 11798}, {85, 86, 11805},
                               {87, 91, 11808}};

// Stored text: the misspellings are the keys.
const struct {
    const wchar_t* key;
    uint32_t id;
} kPlatformEvents[] = {{L"PlatformCreate", 11738},
                       {L"AddParts", 11729},
                       {L"RemoveParts", 11730},
                       {L"Rebind", 11731},
                       {L"Trasnlate", 11755},
                       {L"AdvancedTranslate", 11756},
                       {L"Rotate", 11757},
                       {L"PickNPlace", 11758},
                       {L"AutoPlacement", 11759},
                       {L"SavePlatform", 11732},
                       {L"CommitPlatform", 11733},
                       {L"Group", 11721},
                       {L"UnGroup", 11722},
                       {L"RemoveFromGroup", 11723},
                       {L"Align", 11724},
                       {L"SmallPartFilter", 11725},
                       {L"TranslateToDefault", 11726},
                       {L"PlatfromCopy", 11727},
                       {L"PlatfromDivazozodireParametersLoaded", 11804},
                       {L"Brimfold", 11807}};
constexpr int32_t kPlatformEventCount = int32_t(sizeof(kPlatformEvents) / sizeof(kPlatformEvents[0]));
static_assert(kPlatformEventCount == 20, "platform event keys 1 to 20");

std::wstring Text(uint32_t id)
{
    return id ? LoadResourceText(id) : std::wstring();
}

} // namespace

const wchar_t* MStlEventKeyGen::GetKey() const
{
    return m_code >= 1 && m_code <= 91 ? kMeshKeys[m_code - 1] : L"";
}

uint32_t MStlEventKeyGen::DisplayId(int32_t code)
{
    // The offset within a range carries over to the identifiers: code 35 falls into {33, 36,
    // 11760} and gives 11760 + 2 = 11762. The ranges cover 1 to 91 without gaps, so only codes
    // outside that reach the 0.
    for (const auto& r : kMeshIds)
        if (code >= r[0] && code <= r[1])
            return uint32_t(r[2] + (code - r[0]));
    return 0;
}

std::wstring MStlEventKeyGen::GetDisplayName() const
{
    return Text(DisplayId(m_code));
}

const wchar_t* MPlatformEventKeyGen::GetKey() const
{
    return m_code >= 1 && m_code <= kPlatformEventCount ? kPlatformEvents[m_code - 1].key : L"";
}

uint32_t MPlatformEventKeyGen::DisplayId(int32_t code)
{
    return code >= 1 && code <= kPlatformEventCount ? kPlatformEvents[code - 1].id : 0;
}

std::wstring MPlatformEventKeyGen::GetDisplayName() const
{
    return Text(DisplayId(m_code));
}

std::wstring MUserDefinedEventKeyGen::GetDisplayName() const
{
    return Text(11734) + m_comment;
}

void SetHistoryDefaults(const std::wstring& user, const std::wstring& computer, const std::wstring& application)
{
    // All three change under one lock, so a milestone created on another thread gets either the
    // old set or the new one, never a mixture.
    std::lock_guard<std::mutex> guard(Global().lock);
    Global().user = user;
    Global().computer = computer;
    Global().application = application;
}

void InitHistoryDefaultsFromSystem(const std::wstring& application)
{
    std::wstring user, computer;
    std::vector<char> buf(16384);
    passwd pw;
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
        user = hvn::win::Utf8ToWide(found->pw_name);
    // Zero-filled and offered one byte short, so the name ends in a zero even if gethostname cuts
    // it off.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        computer = hvn::win::Utf8ToWide(host);
    // A lookup that failed leaves its string empty, and that empty value replaces any earlier
    // default.
    SetHistoryDefaults(user, computer, application);
}

void SetHistoryClock(std::function<int64_t()> clock)
{
    std::lock_guard<std::mutex> guard(Global().lock);
    Global().clock = std::move(clock);
}

int64_t HistoryTime()
{
    // The clock is copied under the lock but called after its release, so an installed clock may
    // itself use these functions without blocking on the mutex.
    std::function<int64_t()> clock;
    {
        std::lock_guard<std::mutex> guard(Global().lock);
        clock = Global().clock;
    }
    return clock ? clock() : int64_t(std::time(nullptr));
}

MHistoryMilestone::MHistoryMilestone()
{
    {
        std::lock_guard<std::mutex> guard(Global().lock);
        user = Global().user;
        application = Global().application;
        computer = Global().computer;
    }
    // HistoryTime takes the same mutex, so the block above must end first, or this thread would
    // lock a mutex it already holds.
    timestamp = HistoryTime();
    guid.Generate();
}

void MHistoryMilestone::CopyFrom(const MHistoryMilestone& o)
{
    key = o.key;
    header = o.header;
    comment = o.comment;
    timestamp = o.timestamp;
    user = o.user;
    computer = o.computer;
    application = o.application;
    subEvents = o.subEvents;
    // The GUID is copied too, so the copy keeps the identity of its source in place of the one its
    // constructor generated.
    guid = o.guid;
}

bool MHistoryMilestone::operator<(const MHistoryMilestone& o) const
{
    // Header, user and GUID take no part: two Trim milestones with the same second and comment are
    // duplicates even if their GUIDs differ.
    if (timestamp != o.timestamp)
        return timestamp < o.timestamp;
    if (key != o.key)
        return key < o.key;
    return comment < o.comment;
}

void MHistory::Clear()
{
    // Pointers handed out earlier by Get or AddMilestone must not be used after this. The open
    // depth stays as it is.
    for (MHistoryMilestone* m : m_milestones)
        delete m;
    m_milestones.clear();
}

void MHistory::CopyFrom(const MHistory& other)
{
    // Without this test Clear would delete the very milestones that are about to be copied.
    if (&other == this)
        return;
    Clear();
    for (const MHistoryMilestone* m : other.m_milestones) {
        auto copy = std::make_unique<MHistoryMilestone>();
        copy->CopyFrom(*m);
        m_milestones.push_back(copy.release());
    }
}

MHistoryMilestone* MHistory::AddMilestone()
{
    // The pointer is released only after push_back has succeeded, so an exception there frees the
    // milestone instead of leaking it. From then on the history owns it and the caller merely
    // borrows it.
    auto m = std::make_unique<MHistoryMilestone>();
    m_milestones.push_back(m.get());
    return m.release();
}

MHistoryMilestone* MHistory::AddMilestone(const std::wstring& key, const std::wstring& header,
                                          const std::wstring& comment, int64_t timestamp, const std::wstring& user,
                                          const std::wstring& computer, const std::wstring& application,
                                          const MStlRevisionSystem::MGuid& guid)
{
    MHistoryMilestone* m = AddMilestone();
    m->key = key;
    m->header = header;
    m->comment = comment;
    m->timestamp = timestamp;
    m->user = user;
    m->computer = computer;
    m->application = application;
    m->guid = guid;
    return m;
}

void MHistory::RemoveDuplicates()
{
    // Sort positions by milestone (stable), keep the first of each equal run, then restore order.
    std::vector<size_t> order(m_milestones.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Positions are sorted, not the milestones themselves. Take A, B, A with A less than B: the
    // order becomes 0, 2, 1, and the stable sort guarantees that the earlier A comes first.
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return *m_milestones[a] < *m_milestones[b]; });
    std::vector<bool> keep(order.size(), false);
    // Neighbours in sorted order never descend, so a predecessor that is not less must be equal.
    // In the example position 2 equals its predecessor 0 and is dropped, which leaves A, B in
    // their original order.
    for (size_t k = 0; k < order.size(); ++k)
        keep[order[k]] = k == 0 || *m_milestones[order[k - 1]] < *m_milestones[order[k]];
    std::deque<MHistoryMilestone*> kept;
    for (size_t i = 0; i < m_milestones.size(); ++i) {
        if (keep[i])
            kept.push_back(m_milestones[i]);
        else
            delete m_milestones[i];
    }
    m_milestones.swap(kept);
}

MHistoryEventScope::MHistoryEventScope(MHistory* history, const MHistoryEvent::IKeyGen& keys, bool isSubEvent)
    : m_history(history)
{
    if (!history)
        return;
    if (!isSubEvent) {
        if (++history->m_openDepth == 1)
            m_opened = history->AddMilestone();
    } else if (history->m_openDepth > 0 && !history->m_milestones.empty()) {
        // push_back on a deque leaves references to existing elements valid, so the pointer taken
        // here survives later sub-events of the same milestone.
        history->m_milestones.back()->subEvents.push_back(MHistorySubEvent{});
        m_subEvent = &history->m_milestones.back()->subEvents.back();
    }
    if (m_subEvent)
        m_subEvent->header = keys.GetDisplayName();
    else if (m_opened) {
        m_opened->key = keys.GetKey();
        m_opened->header = keys.GetDisplayName();
    }
}

void MHistoryEventScope::SetComment(const std::wstring& text)
{
    if (m_subEvent)
        m_subEvent->comment = text;
    else if (m_opened)
        m_opened->comment = text;
}

void MHistoryEventScope::Close()
{
    // The destructor calls Close again after an explicit call; the flag makes that second call do
    // nothing.
    if (m_closed)
        return;
    m_closed = true;
    if (m_opened && m_history)
        --m_history->m_openDepth;
}
