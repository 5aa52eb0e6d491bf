/*
 * Carries out the mesh repair commands on parts: inverting, marking, deleting, separating,
 * merging, dividing into shells and unifying. Most commands follow one frame: they check the
 * parts, open a LogScope, register an undoable action in it, change the meshes and close with
 * scope.End. Triangle marks live both in a part's StlMarking and in its mesh, so steps that work
 * on the mesh's marks sync them there first and back afterwards. Virtual copies share a mesh,
 * which is why part lists are often resolved and copies are renamed, unmarked or selected
 * together. Small scope guards keep the database, view and shell manager still meanwhile and put
 * them back on early returns too.
 */
#include "ui/fix/FixCommands.h"

#include <cmath>
#include <memory>
#include <optional>
#include <set>

#include <log4cxx/logger.h>

#include "base/logging/MLogManager.h"
#include "common/progress/MProgress.h"
#include "common/strings/LoadResourceText.h"
#include "document/DocumentHooks.h"
#include "document/parts/PartHelpers.h"
#include "dyndialog/progress/MProgressController.h"
#include "kernel/boolean/arrangement/MrtPredicates.h"
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "measure/Measurements.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/ColorOperations.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartPropertySnapshot.h"
#include "model/scene/parts/PartUtilities.h"
#include "model/scene/parts/StlMarking.h"
#include "model/scene/parts/UniquePart.h"
#include "model/scene/parts/UniquePartNames.h"
#include "platform/win/Format.h"
#include "platform/win/window/Prompter.h"
#include "ui/fix/FixRunner.h"
#include "ui/fix/FixWizardRecord.h"
#include "ui/preferences/PartNamePatterns.h"

namespace Corvan::Fix {

namespace {

using CorvanCore::Part;
using LogScope = CorvanCore::LogUtilities::ScopedLogOperation;
using Event = CorvanCore::HistoryUtilities::ScopedOperationEvent;
using Status = DocumentHooks::ScopedStatusMessage;

constexpr uint32_t kInvertingNormalsText = 34877;
constexpr uint32_t kInvertingMarkedText = 34878;
constexpr uint32_t kDeletingMarkedText = 34879;
constexpr uint32_t kSeparatingText = 34881;
constexpr uint32_t kMergingTitle = 34889;
constexpr uint32_t kDividingText = 34890;
constexpr uint32_t kUnifyingTitle = 34919;
constexpr uint32_t kUnifyQuestion = 36552;
constexpr uint32_t kUnifyYesCaption = 1446;
constexpr uint32_t kUnifyNoCaption = 1447;
constexpr uint32_t kMergedRevisionLabel = 40665;
constexpr uint32_t kMergeCopiesWarning = 40682;
constexpr uint32_t kMergingPartsText = 41369;
constexpr uint32_t kWarningCaption = 57344;

// One number serves both to register the undo step and to start the fix run in UnifyParts, so the
// two agree on the kind.
constexpr int32_t kUnifyKind = 411;

// Null when there is no application or it has no database. The commands that cannot work without a
// database test this before they open a log scope.
CorvanCore::Database* Db()
{
    CorvanCore::Application* app = CorvanCore::Application::Instance();
    return app ? app->GetDatabase() : nullptr;
}

// The resource text with the part's name put in.
std::wstring PartText(uint32_t id, const Part* part)
{
    return hvn::win::FormatW(LoadResourceText(id).c_str(), part->GetName().c_str());
}

// Counts the marks kept by the part, not those in its mesh. A part without marking counts as 0, so
// a caller that got a non-zero count may dereference GetMarking().
uint32_t MarkedCount(const Part* part)
{
    return part && part->GetMarking() ? part->GetMarking()->CountMarkedTriangles() : 0;
}

void UnmarkPart(Part* part)
{
    if (part && part->GetMarking())
        part->GetMarking()->UnmarkAll();
}

// The database stays quiet for the scope; what it gathered meanwhile goes out afterwards.
class QuietDatabase {
public:
    // Keeps the state it found instead of assuming "enabled", so scopes can nest: an inner one
    // finds false and puts false back, and only the outermost turns notifications on again.
    // Without a database both ends do nothing.
    QuietDatabase()
    {
        if (CorvanCore::Database* db = Db())
            m_proxy = db->GetNotificationProxy();
        if (m_proxy) {
            m_was = m_proxy->IsEnabled();
            m_proxy->SetEnabled(false);
        }
    }
    ~QuietDatabase()
    {
        if (m_proxy)
            m_proxy->SetEnabled(m_was);
    }
    // A copy would restore the state a second time, and the first of the two restores would come
    // too early.
    QuietDatabase(const QuietDatabase&) = delete;
    QuietDatabase& operator=(const QuietDatabase&) = delete;

private:
    CorvanCore::Database::NotificationProxy* m_proxy = nullptr;
    bool m_was = true;
};

// The active view draws nothing for the scope; its former state comes back.
class ViewDrawingOff {
public:
    // One call both switches drawing off and returns the former state, which the destructor hands
    // back.
    ViewDrawingOff() : m_was(DocumentHooks::GetApplicationHost().SetActiveViewRedrawEnabled(false)) {}
    ~ViewDrawingOff() { DocumentHooks::GetApplicationHost().SetActiveViewRedrawEnabled(m_was); }
    ViewDrawingOff(const ViewDrawingOff&) = delete;
    ViewDrawingOff& operator=(const ViewDrawingOff&) = delete;

private:
    bool m_was;
};

// The shell manager keeps its shells as they are (the batch flag) for the scope.
class ShellsHeld {
public:
    // Update comes before the suspension, so that the shells frozen for the scope are those of the
    // present mesh. The destructor lifts the suspension without looking at an earlier state, so
    // two of these scopes on one manager must not overlap.
    explicit ShellsHeld(MStlShellManager* manager) : m_manager(manager)
    {
        if (m_manager) {
            m_manager->Update();
            m_manager->SetSuspended(true);
        }
    }
    ~ShellsHeld()
    {
        if (m_manager)
            m_manager->SetSuspended(false);
    }
    ShellsHeld(const ShellsHeld&) = delete;
    ShellsHeld& operator=(const ShellsHeld&) = delete;

private:
    MStlShellManager* m_manager;
};

// The progress dialog of a command, closed however the command ends.
class ProgressDialog {
public:
    explicit ProgressDialog(uint32_t titleId)
        : m_title(hvn::win::FormatW(LoadResourceText(titleId).c_str(), L"")),
          m_controller(m_title.c_str(), false, false, true, true, nullptr, false)
    {
    }

private:
    // Must stay declared before m_controller: members are built in declaration order, and the
    // controller receives a pointer to this text in its constructor.
    std::wstring m_title;
    MProgressController m_controller;
};

// The level is tested here because forcedLog writes without testing it. The caller passes its own
// function name, while the line number recorded is the one inside this helper.
void LogTrace(const std::wstring& text, const char* function)
{
    log4cxx::LoggerPtr logger = MLogManager::GetLogger();
    if (logger->isTraceEnabled())
        logger->forcedLog(log4cxx::Level::getTrace(), text,
                          log4cxx::spi::LocationInfo("FixUtility", "FixUtility", function, __LINE__));
}

// The part itself comes first and its copies follow, so a part A with copies B and C gives A, B,
// C. The part is dereferenced and must not be null.
std::vector<Part*> WithVirtualCopies(Part* part)
{
    std::vector<Part*> all;
    part->GetOtherVirtualCopies(all);
    all.insert(all.begin(), part);
    return all;
}

// Each part has a material of its own, so the colours are set on every virtual copy as well;
// otherwise copies of one mesh would look different.
void GiveColours(Part* part, const MMaterial& colours)
{
    for (Part* p : WithVirtualCopies(part))
        if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*p))
            material->SetColors(colours);
}

// The view mode (1 to 6) of the part's material; 0 for none.
int32_t MaterialKind(Part* part)
{
    // The cast gives null both when the part has no such property and when the property is of
    // another type; either way the mode becomes 0.
    auto* material = dynamic_cast<CorvanCore::PartMaterial*>(part->GetProperty(L"Material"));
    const int32_t kind = material ? material->GetViewMode() : 0;
    // A mode outside 1 to 6, such as 7, folds to 0, which the merge reads as "no common mode to
    // pass on".
    return kind >= 1 && kind <= 6 ? kind : 0;
}

// Fallback for when no askYesNoCancel service is set. It shows the standard buttons, so the two
// button captions are taken only to match the service's signature and are not used.
YesNoCancelAnswer AskByPrompter(const std::wstring& text, const std::wstring&, const std::wstring&)
{
    hvn::win::Prompt question;
    question.kind = L"YesNoCancel";
    question.text = text;
    question.caption = LoadResourceText(kWarningCaption);
    question.type = MB_YESNOCANCEL | MB_ICONQUESTION;
    question.buttons = MB_YESNOCANCEL;
    question.icon = MB_ICONQUESTION;
    const hvn::win::Prompt answered = hvn::win::Ask(question, IDYES);
    return {answered.answer, answered.answerText == L"all"};
}

// The service is looked up at each question, so a host can set or replace it at any time.
YesNoCancelAnswer AskYesNoCancel(const std::wstring& text, const std::wstring& yes, const std::wstring& no)
{
    const auto& ask = GetFixCommandServices().askYesNoCancel;
    return ask ? ask(text, yes, no) : AskByPrompter(text, yes, no);
}

// Every shell of the mesh as its own new mesh, numbered by shell index; one walk.
std::vector<std::unique_ptr<MStlBase>> CopyShellsToMeshes(MStlShellManager& manager, MStlBase& source)
{
    const uint32_t count = MStlShellManager::GetShellCount(&manager);
    std::vector<std::unique_ptr<MStlBase>> meshes(count);
    // Plain pointers for the shell manager, in the same order as the owners in meshes. Ownership
    // stays with meshes, so the new meshes are freed if the copying throws.
    std::vector<MStlBase*> targets(count);
    for (uint32_t i = 0; i < count; ++i) {
        meshes[i].reset(source.CreateEmpty());
        targets[i] = meshes[i].get();
    }
    manager.CopyCollectionsToMeshes(targets);
    return meshes;
}

} // namespace

// The single set of hooks, built on the first call and returned by reference, so that what one
// caller sets is seen by all the commands. Code that uses a hook tests whether it is set first.
FixCommandServices& GetFixCommandServices()
{
    static FixCommandServices services;
    return services;
}

// Accepts a null part and a part without original file info; both are left alone, so callers need
// not test.
void MarkPartChanged(Part* part)
{
    if (CorvanCore::OriginalFileInfo* file = part ? part->GetOriginalFileInfo() : nullptr)
        file->SetSyncState(true);
}

bool InvertNormalsOfParts(const std::vector<Part*>& parts)
{
    // Checked before the log scope opens, so a refused list leaves no undo step behind. The other
    // commands keep the same order.
    if (!ValidateFixParts(parts))
        return false;
    LogScope scope(LogScope::Execution);
    CorvanCore::RegisterUndoableAction(83, scope);
    CorvanCore::LogUtilities::LogPartNames(parts);
    for (Part* part : parts) {
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (!mesh)
            continue;
        // The event and the status message last until the end of this pass of the loop, so they
        // enclose the inversion of just this one mesh.
        Event event(mesh, 29);
        Status status(PartText(kInvertingNormalsText, part));
        mesh->InvertNormals();
        MarkPartChanged(part);
    }
    scope.End(true);
    return true;
}

bool InvertMarkedTrianglesOfParts(const std::vector<Part*>& parts)
{
    if (!ValidateFixParts(parts))
        return false;
    LogScope scope(LogScope::Execution);
    CorvanCore::RegisterUndoableAction(82, scope);
    CorvanCore::LogUtilities::LogPartNames(parts);
    for (Part* part : parts) {
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (!mesh)
            continue;
        Event event(mesh, 31);
        Status status(PartText(kInvertingMarkedText, part));
        // Counted before the marks are handled: only a part that had marked triangles on entry is
        // noted as changed.
        if (MarkedCount(part) > 0)
            MarkPartChanged(part);
        // The mesh inverts by its own marks, so the part's marks go in first. They are read back
        // after UpdateAll, so that the part's marking matches the finished mesh.
        Part::SyncMarkingToMesh(part);
        mesh->InvertMarked();
        mesh->UpdateAll(true);
        Part::SyncMarkingFromMesh(part);
    }
    // A separate pass on purpose. The list may hold several copies of one part, and clearing a
    // copy's marks inside the loop above would empty them before its own turn came.
    for (Part* part : parts)
        if (part)
            for (Part* p : WithVirtualCopies(part))
                UnmarkPart(p);
    scope.End(true);
    return true;
}

// Takes the wizard's parts while it runs, otherwise the selected parts of the active data set. No
// log scope is opened here; the result is that of ExecuteClearTriangleColors, which also receives
// an empty list when there is no database.
bool ClearTriangleColors()
{
    std::vector<Part*> parts;
    if (IsFixWizardRunning()) {
        GetPartsToFix(parts);
    } else {
        CorvanCore::Application* app = CorvanCore::Application::Instance();
        if (app && app->GetDatabase())
            CorvanCore::CollectSelectedPartsOfDataSet(parts, app->GetDatabase()->GetActiveDataSet());
    }
    return CorvanCore::ExecuteClearTriangleColors(parts);
}

bool UnmarkParts(const std::vector<Part*>& parts)
{
    if (!ValidateFixParts(parts))
        return false;
    LogScope scope(LogScope::Execution);
    CorvanCore::RegisterUndoableAction(127, scope);
    CorvanCore::LogUtilities::LogPartNames(parts);
    for (Part* part : parts) {
        if (!part || !part->GetStl())
            continue;
        Event event(part->GetStl(), 20);
        MarkPartChanged(part);
        // The marks are cleared on the main part when one is found, and on the given part only if
        // there is none.
        Part* main = CorvanCore::Database::FindMainPart(part, Db());
        UnmarkPart(main ? main : part);
    }
    scope.End(true);
    return true;
}

bool DeleteMarkedTrianglesOfParts(const std::vector<Part*>& parts)
{
    if (!ValidateFixParts(parts))
        return false;
    LogScope scope(LogScope::Execution);
    CorvanCore::RegisterUndoableAction(92, scope);
    std::vector<Part*> working;
    const auto& module = GetFixCommandServices().activeModule;
    // With module 1 active the parts are taken as given. In every other case, including when no
    // module hook is set, shared meshes are resolved first and the resolved list is the one logged
    // and changed.
    if (module && module() == 1)
        working = parts;
    else
        CorvanCore::ResolveSharedMeshesBySameMarking(working, parts);
    CorvanCore::LogUtilities::LogPartNames(working);
    for (Part* part : working) {
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (!mesh)
            continue;
        Status status(PartText(kDeletingMarkedText, part));
        // Leaves before the event and the change note, so an untouched part gets neither. It also
        // guarantees that the part has a marking, which is dereferenced below.
        if (MarkedCount(part) == 0)
            continue;
        Event event(mesh, 18);
        MarkPartChanged(part);
        CorvanCore::StlMarking& marking = *part->GetMarking();
        MStlTriangleCursor cursor(mesh);
        while (MStlTriangle* t = cursor.Take())
            if (marking.IsMarked(t))
                mesh->RemoveTriangle(t);
        // Done once after the loop rather than per triangle, since a point may serve several
        // triangles and is known to be unused only when all the marked ones are gone.
        mesh->RemoveUnusedPointsAndUpdate(false);
    }
    scope.End(true);
    return true;
}

// With keep the marked triangles are copied and the source stays unchanged; without it they move
// out, and both meshes are recorded as pieces of a split. Parts without marks are passed over, and
// the result is true even if none had marks.
bool SeparateMarkedTriangles(const std::vector<Part*>& parts, const MMaterial& colours, bool keep)
{
    CorvanCore::Database* db = Db();
    if (!db || !ValidateFixParts(parts))
        return false;
    LogScope scope(LogScope::Execution);
    CorvanCore::RegisterUndoableAction(keep ? 98 : 91, scope);
    QuietDatabase quiet;
    for (Part* part : parts) {
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (!mesh || MarkedCount(part) == 0)
            continue;
        Status status(PartText(kSeparatingText, part));
        Part::SyncMarkingToMesh(part);
        std::vector<Part*> copies;
        Part::GetVirtualCopiesInDataSet(copies, part, db->GetActiveDataSet());
        for (Part* copy : copies)
            if (copy != part)
                UnmarkPart(copy);
        // Taken before the mesh changes and applied to the new part once that has its mesh and its
        // place in the database.
        CorvanCore::CFreeControlInfo snapshot(part);

        // The source's card has a new revision and is held for the whole separation.
        MStlRevisionSystem::MStlIDCard* card = MStlRevisionSystem::GetIDCard(mesh);
        // Held by value from before the extraction. The split links below need this old revision
        // as their origin, next to the revisions the two meshes have afterwards.
        const MStlRevisionSystem::MRevGuid source = MStlRevisionSystem::GetRevisionGuid(mesh, true);
        std::optional<MStlRevisionSystem::RevisionFreezeScope> held;
        if (card)
            held.emplace(card);

        // The unique_ptr owns the new mesh until ReplaceMesh takes it over; newMesh keeps the
        // address for the identity and history steps that follow.
        std::unique_ptr<MStlBase> extracted(mesh->ExtractMarked(!keep));
        mesh->RemoveUnusedPointsAndUpdate(false);
        Part* main = CorvanCore::Database::FindMainPart(part, db);
        // The new part begins as a virtual copy and so shares the source's mesh. It has to be
        // detached before it receives the extracted mesh, or the replacement would concern the
        // shared one.
        Part* made = (main ? main : part)->CreateVirtualCopy();
        made->DetachToEmptyMesh();
        MStlBase* newMesh = extracted.get();
        made->ReplaceMesh(extracted.release());
        Part::SyncMarkingFromMesh(part);

        if (keep) {
            MStlRevisionSystem::CopyIdentity(newMesh, mesh);
            CorvanCore::HistoryUtilities::CopyHistory(newMesh, mesh);
        } else {
            // The hold is lifted before the source mesh is asked for its revision again. The split
            // has two pieces: 1 is the extracted mesh, 2 is what remains of the source.
            held.reset();
            MStlRevisionSystem::MSplitGuid* split = MStlRevisionSystem::CreateSplitGuid(2);
            CorvanCore::HistoryUtilities::CopyHistory(newMesh, mesh);
            MStlRevisionSystem::AddSplitLink(source, MStlRevisionSystem::GetRevisionGuid(newMesh, true), split, 1);
            MStlRevisionSystem::AddSplitLink(source, MStlRevisionSystem::GetRevisionGuid(mesh, true), split, 2);
            MarkPartChanged(part);
        }

        db->MoveItemToDataSet(db->GetMainDataSet(), made, true);
        snapshot.ApplyTo(made);
        partnames::RenamePartsUnique(made);
        // The new part always gets a history entry; the source gets one only when it lost
        // triangles.
        std::vector<Part*> recorded{made};
        if (!keep)
            recorded.push_back(part);
        CorvanCore::HistoryUtilities::BatchOfScopedEvents history(recorded, keep ? 19 : 17);
        std::vector<Part*> sharing;
        Part::GetVirtualCopiesInDataSet(sharing, part, part->GetDataSet());
        sharing.push_back(part);
        for (Part* p : sharing)
            p->SetSelected(true);
        CorvanCore::SetZCompensationStatusFrom(made, part);
        mesh->UnmarkAllTriangles();
        GiveColours(made, colours);
    }
    scope.End(true);
    return true;
}

bool FixTriangleMergeParts(const std::vector<Part*>& parts)
{
    CorvanCore::Database* db = Db();
    if (!db || parts.size() < 2)
        return false;
    // Asked at most once, for the first part that has copies, and before anything is changed, so
    // that Cancel can simply return.
    if (db->GetActiveDataSet() == db->GetMainDataSet())
        for (Part* part : parts)
            if (part && part->CountOtherVirtualCopies() > 0) {
                const std::wstring text = LoadResourceText(kMergeCopiesWarning);
                const std::wstring caption = LoadResourceText(kWarningCaption);
                if (MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_ICONWARNING | MB_OKCANCEL) != IDOK)
                    return false;
                break;
            }
    ViewDrawingOff drawing;
    if (!ValidateFixParts(parts))
        return false;
    // Ends as the view mode shared by all the parts, or 0. Modes 3, 5, 3 give 0 at the second
    // part, and the third cannot bring 3 back because it differs from 0.
    int32_t kind = MaterialKind(parts.front());
    for (Part* part : parts)
        if (MaterialKind(part) != kind)
            kind = 0;

    LogScope scope(LogScope::Execution);
    CorvanCore::RegisterUndoableActionForParts(55, scope, parts);
    ProgressDialog dialog(kMergingTitle);
    MProgress progress(0, double(parts.size()));
    progress.SetText(LoadResourceText(kMergingPartsText).c_str());
    QuietDatabase quiet;

    auto* merged = new Part();
    merged->SetName(partnames::ExpandNamePattern(partnames::GetNamePattern(partnames::Merge),
                                                 parts.front()->GetName(), std::wstring(), 0, 0));
    db->MoveItemToDataSet(db->GetActiveDataSet(), merged, true);
    CorvanCore::LogUtilities::LogParameters(L"Resulting part: " + merged->GetName());
    CorvanCore::SetZCompensationStatus(merged, ZCompensation::NotCompensated);
    MStlBase* target = merged->GetStl();

    std::vector<MStlRevisionSystem::MRevGuid> revisions;
    size_t done = 0;
    for (Part* part : parts) {
        // Tested between parts, never in the middle of one. Parts already merged have left the
        // database by then, so the step is undone to bring them back, and the abort flag is reset
        // so that it does not cancel the next command.
        if (MProgress::GetAbortFlag()) {
            scope.LogCancelled();
            if (OperationManager* manager = GetGlobalOperationManager())
                manager->Undo();
            MProgressManager::ResetAbortFlag();
            return false;
        }
        CorvanCore::LogUtilities::LogParameters(L"process part: " + part->GetName());
        MStlBase* mesh = part->GetStl();
        if (mesh) {
            // Collected now because the part is removed at the end of this pass, while the links
            // can be written only when the merged mesh is complete.
            revisions.push_back(MStlRevisionSystem::GetRevisionGuid(mesh, true));
            CorvanCore::HistoryUtilities::CopyHistory(target, mesh);
            // Declared before the temporary placement on purpose: locals are destroyed in reverse
            // order, so the source's triangles are moved back while both cards are still held. A
            // mesh without a card is simply not held.
            std::optional<MStlRevisionSystem::RevisionFreezeScope> heldSource, heldTarget;
            if (MStlRevisionSystem::MStlIDCard* card = MStlRevisionSystem::GetIDCard(mesh))
                heldSource.emplace(card);
            if (MStlRevisionSystem::MStlIDCard* card = MStlRevisionSystem::GetIDCard(target))
                heldTarget.emplace(card);
            CorvanCore::SetZCompensationStatusFrom(merged, part);
            // The merged part stands at the identity: the part's own placement takes its
            // triangles there, and back afterwards.
            CorvanCore::Utilities::TempTransformedStl placed(part, true);
            target->AppendMesh(mesh, nullptr);
        }
        // Attached systems and measured features are dealt with while the part is still in the
        // database; RemoveItem must stay last.
        if (const auto& handOver = CorvanCore::GetPartOperationServices().handOverAttachedSystems)
            handOver(part, merged);
        Measure::UnlinkFeaturesOf(*part, nullptr, db);
        db->RemoveItem(part, true);
        // Progress moves in steps of 100 parts: a merge of 250 reports after the 100th and the
        // 200th.
        if (++done % 100 == 0)
            progress.Increment(100);
    }

    {
        Event event(target, 48);
        const MStlRevisionSystem::MRevGuid& now = MStlRevisionSystem::GetRevisionGuid(target, true);
        std::wstring lines;
        for (const MStlRevisionSystem::MRevGuid& revision : revisions) {
            std::wstring line;
            lines += CorvanCore::FormatParameterLine(line, LoadResourceText(kMergedRevisionLabel), revision.ToString());
            // Every source revision is linked to the one revision of the finished mesh, and the
            // same revisions, one line each, become the event's description.
            MStlRevisionSystem::AddMergeLink(revision, now);
        }
        event.SetDescription(lines);
        target->UpdateAll(true);
        merged->SetSelected(true);
        MarkPartChanged(merged);
        if (kind != 0)
            if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*merged))
                material->SetViewMode(kind);
    }
    scope.End(true);
    return true;
}

bool DeleteShells(const std::vector<uint32_t>& shells, Part* part)
{
    if (!part || !part->GetStl())
        return false;
    LogScope scope(LogScope::Execution);
    // Resolving may put another part in place of the given one, so the undo step is registered for
    // the resolved part and all further work is done on that one.
    std::vector<Part*> resolved;
    CorvanCore::ResolveSharedMeshesSecondMode(resolved, {part});
    Part* target = resolved.empty() ? part : resolved.front();
    CorvanCore::RegisterUndoableActionForParts(92, scope, {target});
    MStlBase* mesh = target->GetStl();
    {
        Event event(mesh, 22);
        MStlShellManager* manager = MStlShellManager::Get(mesh);
        {
            ShellsHeld held(manager);
            const uint32_t count = MStlShellManager::GetShellCount(manager);
            // Flags absorb repeated indexes and the test drops those out of range: with 4 shells,
            // the list 1, 1, 9 chooses only shell 1.
            std::vector<bool> chosen(count, false);
            for (uint32_t index : shells)
                if (index < count)
                    chosen[index] = true;
            manager->DeleteCollectionsTriangles(chosen);
        }
        // Runs after the hold has ended, so that the shell manager is no longer suspended when the
        // mesh is updated.
        mesh->RemoveUnusedPointsAndUpdate(false);
    }
    scope.End(true);
    return true;
}

bool MarkIntersectingTriangles(Part* part)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh || !part->GetMarking())
        return false;
    LogScope scope(LogScope::Execution);
    CorvanCore::RegisterUndoableAction(417, scope);
    CorvanCore::LogUtilities::LogSelectedPartNames();
    MrtOperandSet set;
    // The marker is given only the address of the set, so the set has to outlive it.
    set.AddMesh(mesh, true, false, 255);
    MrtOperatorMarkIntersections marker;
    marker.SetOperandSet(&set);
    const bool ran = marker.Execute() == MrtOperatorBoolean::kDone;
    CorvanCore::StlMarking& marking = *part->GetMarking();
    // Adds to the marks already there. Triangles whose corners lie on one line are marked even if
    // the operator did not finish; its own marks are read only if it did.
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        if ((ran && marker.IsMarked(*t)) || MrtCollinear(t->points[0], t->points[1], t->points[2]))
            marking.Mark(t);
    });
    // The log scope records whether the operator finished; the return value only says that the
    // command was carried out.
    scope.End(ran);
    return true;
}

bool DivideInShells(const std::vector<Part*>& parts)
{
    CorvanCore::Database* db = Db();
    if (!db || !ValidateFixParts(parts))
        return false;
    LogScope scope(LogScope::Execution);
    CorvanCore::RegisterUndoableActionForParts(54, scope, parts);
    ViewDrawingOff drawing;
    QuietDatabase quiet;
    Status dividing(kDividingText);
    // Chooses between two ways of working. The simple one puts the new parts in the active data
    // set and copies the material; the other uses the main data set and adds split links, history
    // and selection.
    const bool simple = GetFixProfileProductCode() == kProductCodeAllParts;

    std::vector<Part*> working;
    CorvanCore::ResolveSharedMeshes(working, parts);
    // One set of taken names for the whole run: each new name is looked up, never the
    // database scanned again.
    CorvanCore::UniquePartNames names;
    names.InitUniquePartNames(db, 1, true, 1);
    const std::wstring pattern = partnames::GetNamePattern(partnames::ShellsToParts);

    for (Part* part : working) {
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (!mesh)
            continue;
        CorvanCore::CFreeControlInfo snapshot;
        MStlRevisionSystem::MRevGuid source;
        if (!simple) {
            snapshot.Take(part);
            // Read before the shells are copied out, as the common origin of all the split links
            // below.
            source = MStlRevisionSystem::GetRevisionGuid(mesh, true);
        }
        Status status(PartText(kSeparatingText, part));
        mesh->UnmarkAllTriangles();
        UnmarkPart(part);
        MStlShellManager* manager = MStlShellManager::Get(mesh);
        const uint32_t count = MStlShellManager::GetShellCount(manager);
        // A part with fewer than two shells stays in place under its own name, though its marks
        // have been cleared by now.
        if (count < 2)
            continue;
        // The number of digits in count, so that all numbers of a part get the same width: 9
        // shells give 1, 10 give 2, 250 give 3.
        const int32_t width = int32_t(std::log10(double(count))) + 1;
        std::vector<std::unique_ptr<MStlBase>> meshes;
        {
            // Only the copying needs steady shell numbers; afterwards meshes[i] stands for shell i
            // and the manager is released.
            ShellsHeld held(manager);
            meshes = CopyShellsToMeshes(*manager, *mesh);
        }
        Part* main = CorvanCore::Database::FindMainPart(part, db);
        const std::wstring baseName = (main ? main : part)->GetName();
        std::vector<Part*> made;
        made.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            // The new part takes over the mesh. It also gets the source's transformation, so the
            // shell stays where it was in the scene.
            auto* shellPart = new Part(meshes[i].release());
            shellPart->SetTransformation(part->GetTransformation());
            std::wstring name = baseName;
            if (simple) {
                db->MoveItemToDataSet(db->GetActiveDataSet(), shellPart, true);
                names.MakeUniquePartName(name);
            }
            shellPart->SetName(name);
            if (!simple)
                db->MoveItemToDataSet(db->GetMainDataSet(), shellPart, true);
            snapshot.ApplyTo(shellPart);
            // Numbers start at 1: the first of 12 shells gets number 1 at width 2. The expanded
            // name may already be taken, so it is made unique once more before use.
            std::wstring numbered = partnames::ExpandNamePattern(pattern, name, std::wstring(), int64_t(i) + 1, width);
            names.MakeUniquePartName(numbered);
            for (Part* p : WithVirtualCopies(shellPart))
                p->SetName(numbered);
            LogTrace(L"Extracted shell to part: " + numbered, "Corvan::Fix::DivideInShells");
            MStlBase* shellMesh = shellPart->GetStl();
            RemoveUnusedTextures(nullptr, shellMesh);
            shellMesh->UpdateAll(true);
            MarkPartChanged(shellPart);
            CorvanCore::SetZCompensationStatusFrom(shellPart, part);
            // A temporary event, opened and closed at once, when the shell's mesh and name are
            // already final.
            if (!simple)
                Event(shellMesh, 23).Close();
            // Keeps made in shell order, so that the index serves as the piece number in the split
            // links.
            made.push_back(shellPart);
        }
        if (simple) {
            if (CorvanCore::PartMaterial* from = CorvanCore::GetOrCreatePartMaterial(*part))
                for (Part* p : made)
                    if (CorvanCore::PartMaterial* to = CorvanCore::GetOrCreatePartMaterial(*p))
                        *to = *from;
        } else {
            MStlRevisionSystem::MSplitGuid* split = MStlRevisionSystem::CreateSplitGuid(int32_t(count));
            for (uint32_t i = 0; i < count; ++i) {
                MStlBase* shellMesh = made[i]->GetStl();
                MStlRevisionSystem::AddSplitLink(source, MStlRevisionSystem::GetRevisionGuid(shellMesh, true), split,
                                                 int16_t(i + 1));
                CorvanCore::HistoryUtilities::CopyHistory(shellMesh, mesh);
                // The parts were put in the main data set, so the ones to select are their copies
                // in the active data set.
                std::vector<Part*> sharing;
                Part::GetVirtualCopiesInDataSet(sharing, made[i], db->GetActiveDataSet());
                for (Part* p : sharing)
                    p->SetSelected(true);
            }
        }
        snapshot.Release();
        // The source goes last, when every shell has its own part and the material or history has
        // been copied from it. Where there is a main part, that is the item removed.
        Measure::UnlinkFeaturesOf(*part, nullptr, db);
        db->RemoveItem(main ? main : part, true);
    }
    scope.End(true);
    return true;
}

// Drops the parts the user declines. The list is replaced only on success, so after false the
// caller still has its original one.
bool ConfirmPartsForUnify(std::vector<Part*>& parts)
{
    std::vector<Part*> working;
    {
        // This scope ends before the first question, so the preparation is registered apart from
        // the unify step and no log scope of this function is open while the user decides.
        LogScope scope(LogScope::Execution);
        RegisterFixAction(kPrepareFixKind, scope, true);
        CorvanCore::ResolveSharedMeshes(working, parts);
    }
    const std::wstring question = LoadResourceText(kUnifyQuestion);
    const std::wstring yes = LoadResourceText(kUnifyYesCaption);
    const std::wstring no = LoadResourceText(kUnifyNoCaption);
    // Empty until an answer is given for all. If the first of three doubtful parts is answered No
    // for all, the other two are declined without a question.
    std::optional<int> forAll;
    std::vector<Part*> kept;
    for (Part* part : working) {
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (!mesh)
            continue;
        MStlAnalyser& analyser = GetMeshAnalyser(mesh);
        if (analyser.CanBeBooleaned()) {
            kept.push_back(part);
            continue;
        }
        int answer = forAll.value_or(0);
        if (!forAll) {
            const YesNoCancelAnswer given = AskYesNoCancel(question, yes, no);
            // Cancel, or any other way out of the question, ends the whole command. Marks set for
            // parts declined earlier remain.
            if (given.button != IDYES && given.button != IDNO)
                return false;
            answer = given.button;
            if (given.applyToAll)
                forAll = answer;
        }
        if (answer == IDYES) {
            kept.push_back(part);
            continue;
        }
        // A declined part is left out of the run, but its problem triangles are marked in the mesh
        // and the marks passed to the part and all its copies, so the user can find them.
        IStlMarkTriangles& marks = mesh->GetMarking();
        for (MStlTriangle* t : analyser.problemTriangles)
            marks.Mark(t);
        std::vector<Part*> copies;
        part->GetOtherVirtualCopies(copies);
        copies.push_back(part);
        for (Part* p : copies)
            Part::SyncMarkingFromMesh(p);
    }
    if (kept.empty())
        return false;
    parts = std::move(kept);
    return true;
}

// Runs the automatic fix with only the unify step on and returns the OperationResult as a number.
// A refused list and a cancelled question both count as Failed.
int UnifyParts(const std::vector<Part*>& parts, int32_t historyEvent)
{
    if (!ValidateFixParts(parts))
        return int(OperationResult::Failed);
    ViewDrawingOff drawing;
    // Optional, so that the dialog can be closed before the notification goes out instead of at
    // the end of the function.
    std::optional<ProgressDialog> dialog;
    dialog.emplace(kUnifyingTitle);
    std::vector<Part*> working = parts;
    if (!ConfirmPartsForUnify(working))
        return int(OperationResult::Failed);

    LogScope scope(LogScope::Execution);
    CorvanCore::RegisterUndoableAction(kUnifyKind, scope);
    CorvanCore::LogUtilities::LogPartNames(working);
    CorvanCore::HistoryUtilities::BatchOfScopedEvents history(working, historyEvent);

    MStlBaseOperatorFixerProfile* current = GetCurrentFixProfile();
    MStlBaseOperatorFixerProfile own;
    // A reference: where there is a current profile the settings below are made in that object
    // itself, and own serves only when there is none.
    MStlBaseOperatorFixerProfile& profile = current ? *current : own;
    FixProfileAutomatic& steps = profile.automatic;
    steps.normals = steps.stitch = steps.holes = steps.sharpTriangles = false;
    steps.unify = true;
    steps.removeNoiseShellsBeforeHoles = steps.removeNoiseShellsAfterFilter = false;
    profile.triangles.conditionalUnify = false;

    // The run joins the step registered above: one command, one step.
    JoinedFixRuns joined;
    const OperationResult result = FixParts(profile, working, kUnifyKind, false);
    if (result == OperationResult::Cancelled) {
        // The history entries are dropped before the undo. Because the run joined the step
        // registered above, a single Undo takes back all its work.
        history.Discard();
        scope.LogCancelled();
        if (OperationManager* manager = GetGlobalOperationManager())
            manager->Undo();
        MProgressManager::ResetAbortFlag();
        return int(result);
    }
    dialog.reset();
    if (result == OperationResult::Succeeded)
        CorvanCore::PostDocumentNotification(17, nullptr);
    scope.End(result == OperationResult::Succeeded);
    return int(result);
}

} // namespace Corvan::Fix
