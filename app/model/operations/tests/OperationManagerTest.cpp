// The operation manager with fake operations: the slot order of execute, undo and redo,
// refusals, failures, merging, grouping, the undo budget, the release of removed items,
// the log lines and the global entry.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OperationsTestSupport.h"
#include "base/tests/LogCapture.h"
#include "common/progress/MProgress.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "../../scene/tests/SceneTestSupport.h"

using namespace CorvanCore;
using optest::FakeOperation;

namespace {

// The members' order matters: operations still held by the manager write their "~" entry into
// `trace` when they are destroyed, so `trace` is declared before `manager` and outlives it.
// `heard` listens to the manager and is declared last, so it goes first. Tests run operations
// through Run, then compare and empty both records with the two Take calls.
struct ManagerTest : ::testing::Test {
    std::vector<std::string> trace;
    OperationManagerBase manager;
    optest::Heard heard{manager};

    // The returned pointer doesn't own the operation. It stays valid only while `holder`, or later
    // the manager's entry, keeps the operation alive, so it serves for setting up the fake before
    // it is executed.
    FakeOperation* Make(const std::string& name, int32_t kind, std::unique_ptr<IOperation>& holder)
    {
        auto op = std::make_unique<FakeOperation>(trace, name, kind);
        FakeOperation* raw = op.get();
        holder = std::move(op);
        return raw;
    }
    // Executes a fake operation set up by `setup`; the manager's result.
    bool Run(const std::string& name, int32_t kind, const std::function<void(FakeOperation&)>& setup = {})
    {
        std::unique_ptr<IOperation> op;
        FakeOperation* raw = Make(name, kind, op);
        if (setup)
            setup(*raw);
        const bool ok = manager.Execute(op);
        // Execute takes the operation over whatever the outcome, so the holder has to be empty
        // after a refusal or a failure too. When the main step throws, this check isn't reached.
        EXPECT_EQ(op, nullptr);
        return ok;
    }
    // Hands out the calls since the last Take and leaves the record empty. The vector is swapped
    // out rather than replaced because the living operations go on appending to this same `trace`.
    std::vector<std::string> Take()
    {
        std::vector<std::string> t;
        t.swap(trace);
        return t;
    }
};

using Strings = std::vector<std::string>;

TEST_F(ManagerTest, ExecuteUndoAndRedoCallTheSlotsInOrder)
{
    EXPECT_TRUE(Run("a", 50));
    // SaveStateBefore has to come ahead of _DoOperation, as it records what undo will restore;
    // both checks come earlier still, so a refused operation saves nothing.
    EXPECT_EQ(Take(), (Strings{"a:CanExecute", "a:_PreOperation", "a:SaveStateBefore", "a:_DoOperation"}));
    EXPECT_EQ(heard.Take(), (Strings{"before-execute", "after-execute"}));
    ASSERT_EQ(manager.GetUndoList().size(), 1u);
    EXPECT_EQ(manager.GetUndoList().back()->GetSequenceNumber(), 1);

    EXPECT_TRUE(manager.Undo());
    // The after-state is only saved now, at the undo, and before the old state comes back, since
    // it is what Redo restores.
    EXPECT_EQ(Take(), (Strings{"a:SaveStateAfter", "a:RestoreStateBefore"}));
    EXPECT_EQ(heard.Take(), (Strings{"before-undo", "after-undo"}));
    EXPECT_TRUE(manager.Redo());
    EXPECT_EQ(Take(), (Strings{"a:RestoreStateAfter"}));
    // Redo sends the same pair of notifications as Undo, so a listener can't tell the two apart by
    // these names.
    EXPECT_EQ(heard.Take(), (Strings{"before-undo", "after-undo"}));
    // The main step never runs twice; the after-state is saved at every undo.
    EXPECT_TRUE(manager.Undo());
    EXPECT_EQ(Take(), (Strings{"a:SaveStateAfter", "a:RestoreStateBefore"}));

    // With nothing to undo: true, and no notification.
    heard.Take();
    EXPECT_TRUE(manager.Undo());
    EXPECT_TRUE(heard.Take().empty());
}

TEST_F(ManagerTest, RefusalsFailuresAndKindZeroLeaveNoEntry)
{
    struct Case {
        const char* what;
        std::function<void(FakeOperation&)> setup;
        int32_t kind;
        bool result;
        Strings calls;
    };
    // A false result comes with OnExecuteFailed only once the main step has run; a refusal just
    // destroys the operation. The cancelled row leaves the fake's own result alone, so the raised
    // abort flag by itself turns the run into a failure. Kind 0 and a switched-off provider skip
    // SaveStateBefore but still run the main step.
    const Case cases[] = {
        {"CanExecute refuses", [](FakeOperation& o) { o.canExecute = false; }, 50, false,
         {"x:CanExecute", "x:~"}},
        {"_PreOperation refuses", [](FakeOperation& o) { o.preOperation = false; }, 50, false,
         {"x:CanExecute", "x:_PreOperation", "x:~"}},
        {"main step fails", [](FakeOperation& o) { o.doResult = false; }, 50, false,
         {"x:CanExecute", "x:_PreOperation", "x:SaveStateBefore", "x:_DoOperation", "x:OnExecuteFailed", "x:~"}},
        {"cancelled", [](FakeOperation& o) { o.onDo = [] { MProgress::SetAbortFlag(true); }; }, 50, false,
         {"x:CanExecute", "x:_PreOperation", "x:SaveStateBefore", "x:_DoOperation", "x:OnExecuteFailed", "x:~"}},
        {"discarded after execute", [](FakeOperation& o) { o.discarded = true; }, 50, true,
         {"x:CanExecute", "x:_PreOperation", "x:SaveStateBefore", "x:_DoOperation", "x:~"}},
        {"kind 0", {}, 0, true, {"x:CanExecute", "x:_PreOperation", "x:_DoOperation", "x:~"}},
        {"provider off", [](FakeOperation& o) { o.provider.enabled = false; }, 50, true,
         {"x:CanExecute", "x:_PreOperation", "x:_DoOperation", "x:~"}},
    };
    // All rows share one manager, so each has to leave the lists and the entry map empty for the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testlog::Capture log("Log");
        manager.SetTimingLog(true);
        const int32_t counter = manager.GetSequenceCounter();
        EXPECT_EQ(Run("x", c.kind, c.setup), c.result);
        EXPECT_EQ(Take(), c.calls);
        EXPECT_TRUE(manager.GetUndoList().empty());
        EXPECT_EQ(manager.GetEntryMapSize(), 0u);
        // The manager has to lower the flag itself after a cancelled run: the flag is static, and
        // the next row would otherwise start with it raised.
        EXPECT_FALSE(MProgress::GetAbortFlag());
        EXPECT_EQ(heard.Take(), (Strings{"before-execute", "after-execute"}));
        // The row's label decides which checks apply, so a new refusal row needs the word
        // "refuses" in its text, or its log and counter go unchecked.
        const bool refused = std::string(c.what).find("refuses") != std::string::npos;
        // Refusals and kind 0 neither number, nor log, nor time the operation.
        if (refused || c.kind == 0) {
            EXPECT_TRUE(log.Events().empty());
            EXPECT_EQ(manager.GetSequenceCounter(), counter);
        }
    }
}

TEST_F(ManagerTest, LogLinesCarryTypeKindAndVirtualTimes)
{
    // The tick count wraps during the first operation: differences stay right.
    hvn::win::VirtualClockScope clock(0xFFFFFFFFull - 60);
    // The clock starts at 2^32 - 61. The 5 ms and 30 ms steps bring it to 2^32 - 26, and the 90 ms
    // main step carries it over the wrap to 64. In unsigned 32-bit arithmetic 64 - (2^32 - 61) is
    // still 125, the total expected below.
    testlog::Capture log("Log");
    manager.SetTimingLog(true);
    Run("Hollow", 57, [](FakeOperation& o) {
        o.preMs = 5;
        o.saveMs = 30;
        o.doMs = 90;
    });
    manager.Undo();
    manager.Redo();
    Run("Broken", 58, [](FakeOperation& o) { o.doResult = false; });
    Run("Stopped", 59, [](FakeOperation& o) { o.onDo = [] { MProgress::SetAbortFlag(true); }; });
    {
        // The scope is begun but never ended, so its destructor writes the "?" line. `op` is
        // declared after `open` and is destroyed first, so that line, with its kind 61, is written
        // when the operation no longer exists. The braces make this happen before the log is read.
        LogUtilities::ScopedLogOperation open(LogUtilities::ScopedLogOperation::Execution);
        FakeOperation op(trace, "Open", 61);
        open.Begin(&op, 9);
    }
    struct Line {
        std::string type, operation, message;
    };
    // The number before the bar is the operation's sequence number; undo and redo repeat it, and
    // failed or cancelled operations use one up as well. The first total is 30 + 90 = 120 ms, and
    // the 5 ms pre-operation makes it 125. Undo and redo write no timing line although the timing
    // log is on.
    const std::vector<Line> expected = {
        {"D", "57", "1|Hollow"},
        {"S", "57", "1|Succeeded"},
        // The timing line follows the end line, which gave the operation's context back.
        {"I", "",
         "1|Operation time: Total (without pre operation) 120ms (pre operation 5ms, undo and autorecovery 30ms, "
         "operation 90ms). Total (with pre operation) 125ms."},
        {"U", "57", "1|Undo - Hollow"},
        {"S", "57", "1|Succeeded"},
        {"R", "57", "1|Redo - Hollow"},
        {"S", "57", "1|Succeeded"},
        {"D", "58", "2|Broken"},
        {"F", "58", "2|Failed"},
        {"I", "", "2|Operation time: Total (without pre operation) 0ms (pre operation 0ms, undo and autorecovery "
                    "0ms, operation 0ms). Total (with pre operation) 0ms."},
        {"D", "59", "3|Stopped"},
        {"C", "59", "3|Cancelled"},
        {"I", "", "3|Operation time: Total (without pre operation) 0ms (pre operation 0ms, undo and autorecovery "
                    "0ms, operation 0ms). Total (with pre operation) 0ms."},
        {"D", "61", "9|Open"},
        {"?", "61", "9|Finished"},
    };
    // An assertion rather than an expectation, because the loop below indexes both lists by the
    // same `i`.
    ASSERT_EQ(log.Events().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log.Events()[i].type, expected[i].type);
        EXPECT_EQ(log.Events()[i].operation, expected[i].operation);
        EXPECT_EQ(log.Events()[i].message, expected[i].message);
    }
}

TEST_F(ManagerTest, AnExceptionLeavesTheScopeFinishedAndStillNotifies)
{
    testlog::Capture log("Log");
    // A type local to the test, so that EXPECT_THROW can only be satisfied by the exception thrown
    // in the main step.
    struct Thrown {};
    EXPECT_THROW(Run("Throws", 57, [](FakeOperation& o) { o.onDo = [] { throw Thrown(); }; }), Thrown);
    ASSERT_EQ(log.Events().size(), 2u);
    EXPECT_EQ(log.Events()[0].type + log.Events()[0].message, "D1|Throws");
    // The three fields run together: type "?", kind 57, message "1|Finished". The scope was left
    // without a result, so it reports neither success nor failure.
    EXPECT_EQ(log.Events()[1].type + log.Events()[1].operation + log.Events()[1].message, "?571|Finished");
    EXPECT_EQ(heard.Take(), (Strings{"before-execute", "after-execute"}));
    // The recorded entry stays; the operation was never asked to clean up.
    EXPECT_EQ(manager.GetUndoList().size(), 1u);
    EXPECT_EQ(manager.GetEntryMapSize(), 1u);
    // _DoOperation is absent because the fake records that call after its `onDo` hook returns, and
    // here the hook throws. Neither OnExecuteFailed nor "~" follows, as the entry still holds the
    // operation.
    EXPECT_EQ(Take(), (Strings{"Throws:CanExecute", "Throws:_PreOperation", "Throws:SaveStateBefore"}));
}

TEST_F(ManagerTest, FailedRestoresAreReportedAndTheHistoryMovesOn)
{
    testlog::Capture log("Log");
    Run("a", 50);
    Run("b", 51, [](FakeOperation& o) { o.restoreResult = false; });
    EXPECT_FALSE(manager.Undo());
    // The entry moves to the redo list although its restore failed; otherwise a failing entry
    // would block every older one.
    EXPECT_EQ(manager.GetRedoList().size(), 1u);
    EXPECT_EQ(log.Events()[log.Events().size() - 2].message, "2|Undo - b");
    EXPECT_EQ(log.Events().back().type + log.Events().back().message, "F2|Failed");
    EXPECT_FALSE(manager.Redo());
    EXPECT_EQ(manager.GetUndoList().size(), 2u);
    // Reverting to null takes back the whole history. The failing `b` makes the result false but
    // doesn't stop the walk, so `a` goes too.
    EXPECT_FALSE(manager.RevertTo(nullptr));
    EXPECT_TRUE(manager.GetUndoList().empty());
}

// Each case runs operations a, b, c (kinds 50, 51, 52) and then the steps; the lists'
// operations by name afterwards.
TEST_F(ManagerTest, HistoryStepsAsATable)
{
    using Step = std::function<bool(OperationManagerBase&, IOperation* a, IOperation* b)>;
    // The steps get the operations `a` and `b` as the positions to group or revert to. `undo` and
    // `redo` list names from the front, so the entry that moves next is the last one in each.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Strings undo, redo;
        bool lastGrouped;
    };
    const Step undo = [](OperationManagerBase& m, IOperation*, IOperation*) { return m.Undo(); };
    const Step redo = [](OperationManagerBase& m, IOperation*, IOperation*) { return m.Redo(); };
    const Step discard = [](OperationManagerBase& m, IOperation*, IOperation*) { return m.UndoAndDiscard(); };
    const Step join = [](OperationManagerBase& m, IOperation*, IOperation*) {
        m.JoinLastEntryWithPrevious();
        return true;
    };
    const Step groupSinceA = [](OperationManagerBase& m, IOperation* a, IOperation*) {
        m.GroupEntriesSince(a);
        return true;
    };
    const Step groupSinceNone = [](OperationManagerBase& m, IOperation*, IOperation*) {
        m.GroupEntriesSince(nullptr);
        return true;
    };
    const Step revertToA = [](OperationManagerBase& m, IOperation* a, IOperation*) { return m.RevertTo(a); };
    const Step revertToB = [](OperationManagerBase& m, IOperation*, IOperation* b) { return m.RevertTo(b); };
    const Step clear = [](OperationManagerBase& m, IOperation*, IOperation*) {
        m.ClearUndoHistory();
        return true;
    };
    // With join and undo, `c` is taken back first and `b` after it, so the redo list reads c, b
    // and a redo starts with `b`. Discarding also empties the redo list: after one undo, `c` waits
    // there, and discarding `b` drops both and leaves only `a`. Reverting keeps the named
    // operation itself and leaves nothing to redo. An empty history counts as success for every
    // step.
    const Case cases[] = {
        {"nothing", {}, {"a", "b", "c"}, {}, false},
        {"undo", {undo}, {"a", "b"}, {"c"}, false},
        {"undo twice, redo", {undo, undo, redo}, {"a", "b"}, {"c"}, false},
        {"undo and discard", {discard}, {"a", "b"}, {}, false},
        {"undo then discard drops the redo", {undo, discard}, {"a"}, {}, false},
        {"join: one undo takes two", {join, undo}, {"a"}, {"c", "b"}, false},
        {"join: one redo brings both", {join, undo, redo}, {"a", "b", "c"}, {}, true},
        {"group since a: down to and with a", {groupSinceA, undo}, {}, {"c", "b", "a"}, false},
        {"group since b: a stays", {[](OperationManagerBase& m, IOperation*, IOperation* b) {
                                        m.GroupEntriesSince(b);
                                        return true;
                                    },
                                    undo},
         {"a"}, {"c", "b"}, false},
        {"group since none: everything", {groupSinceNone, undo}, {}, {"c", "b", "a"}, false},
        {"revert to a", {revertToA}, {"a"}, {}, false},
        {"revert to b after an undo", {undo, revertToB}, {"a", "b"}, {}, false},
        {"revert to an absent operation", {clear, revertToA}, {}, {}, false},
        {"empty history: undo and redo succeed", {clear, undo, redo}, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The manager is shared by all rows, so the entries of the previous row are cleared before
        // a, b and c are recorded again.
        manager.ClearUndoHistory();
        Run("a", 50);
        IOperation* a = manager.GetLastOperation();
        Run("b", 51);
        IOperation* b = manager.GetLastOperation();
        Run("c", 52);
        for (const Step& step : c.steps)
            EXPECT_TRUE(step(manager, a, b));
        auto names = [](const OperationManagerBase::EntryList& list) {
            Strings out;
            for (const auto& e : list) {
                std::wstring name;
                // The names are plain ASCII, so copying them character by character from wide to
                // narrow loses nothing.
                e->GetOperation()->GetName(name);
                out.emplace_back(name.begin(), name.end());
            }
            return out;
        };
        EXPECT_EQ(names(manager.GetUndoList()), c.undo);
        EXPECT_EQ(names(manager.GetRedoList()), c.redo);
        EXPECT_EQ(manager.IsLastEntryGrouped(), c.lastGrouped);
        // The map holds one item for each entry in either list, so a discarded entry that stayed
        // in it would show up here as a larger size.
        EXPECT_EQ(manager.GetEntryMapSize(), c.undo.size() + c.redo.size());
    }
}

TEST_F(ManagerTest, NestedLogScopesRestoreTheOuterKind)
{
    testlog::Capture log("Log");
    FakeOperation outer(trace, "Outer", 70), inner(trace, "Inner", 71);
    LogUtilities::ScopedLogOperation a(LogUtilities::ScopedLogOperation::Execution);
    a.Begin(&outer, 1);
    {
        LogUtilities::ScopedLogOperation b(LogUtilities::ScopedLogOperation::Undo);
        b.Begin(&inner, 2);
        b.End(false);
        // After End the scope `b` still logs under its own number 2, but the kind is back to that
        // of the outer operation. That gives "I702|after": type I, kind 70, message "2|after".
        b.LogInfo(L"after");
    }
    a.LogInfo(L"outer again");
    // `a` is still open at this point, so its closing line isn't among the five events: two
    // openings, one end and two info lines.
    ASSERT_EQ(log.Events().size(), 5u);
    EXPECT_EQ(log.Events()[1].message, "2|Undo - Inner");
    EXPECT_EQ(log.Events()[2].type + log.Events()[2].operation + log.Events()[2].message, "F712|Failed");
    EXPECT_EQ(log.Events()[3].type + log.Events()[3].operation + log.Events()[3].message, "I702|after");
    EXPECT_EQ(log.Events()[4].operation, "70");
}

TEST_F(ManagerTest, MergeableRunsOfOneKindAreOneStep)
{
    // Makes 50 the kind logged last, so that m1 of kind 34 opens a log block of its own. Clearing
    // the history then keeps this entry out of the counts below.
    Run("other kind logged last", 50);
    manager.ClearUndoHistory();
    testlog::Capture log("Log");
    auto mergeable = [](FakeOperation& o) { o.mergeable = true; };
    Run("m1", 34, mergeable);
    Run("m2", 34, mergeable);
    Run("m3", 34, mergeable);
    Take();
    ASSERT_EQ(manager.GetUndoList().size(), 1u);
    // One log block for the run.
    EXPECT_EQ(log.Events().size(), 2u);
    manager.Undo();
    // Only m1 has an entry. Its before-state predates the whole run, and its after-state, saved at
    // this undo, takes in what m2 and m3 did, so those two need no saved state of their own.
    EXPECT_EQ(Take(), (Strings{"m1:SaveStateAfter", "m1:RestoreStateBefore"}));

    // Another kind in between starts a new block and a new step.
    Run("n", 50);
    Run("m4", 34, mergeable);
    // The two entries are `n` and `m4`; m1 left the undo list with the Undo above.
    EXPECT_EQ(manager.GetUndoList().size(), 2u);
}

TEST_F(ManagerTest, MergingDropsWhatCouldBeRedone)
{
    Run("other kind logged last", 50);
    manager.ClearUndoHistory();
    Take();
    auto mergeable = [](FakeOperation& o) { o.mergeable = true; };
    Run("m1", 34, mergeable);
    Run("x", 50);
    manager.Undo();
    ASSERT_EQ(manager.GetRedoList().size(), 1u);
    Take();
    Run("m2", 34, mergeable);
    EXPECT_EQ(manager.GetUndoList().size(), 1u);
    EXPECT_TRUE(manager.GetRedoList().empty());
    EXPECT_EQ(manager.GetEntryMapSize(), 1u);
    // The dropped redo entry and the merged operation are gone.
    EXPECT_EQ(Take(), (Strings{"m2:CanExecute", "m2:_PreOperation", "x:~", "m2:_DoOperation", "m2:~"}));
}

TEST_F(ManagerTest, GroupedEntriesUndoAndRedoTogether)
{
    Run("a", 50);
    Run("b", 51);
    IOperation* b = manager.GetLastOperation();
    Run("c", 52);
    Run("d", 53);
    // Ties `c` and `d` to `b`, which becomes the oldest member of the step; `a` stays a step of
    // its own. The undo below therefore walks d, c, b and the redo goes the other way, so each
    // state is restored on top of the one it was saved from.
    manager.GroupEntriesSince(b);
    Take();
    manager.Undo();
    EXPECT_EQ(Take(), (Strings{"d:SaveStateAfter", "d:RestoreStateBefore", "c:SaveStateAfter",
                               "c:RestoreStateBefore", "b:SaveStateAfter", "b:RestoreStateBefore"}));
    EXPECT_EQ(manager.GetUndoList().size(), 1u);
    manager.Redo();
    EXPECT_EQ(Take(), (Strings{"b:RestoreStateAfter", "c:RestoreStateAfter", "d:RestoreStateAfter"}));

    // Reverting keeps the given entry and discards everything newer.
    manager.RevertTo(b);
    EXPECT_EQ(manager.GetLastOperation(), b);
    EXPECT_TRUE(manager.GetRedoList().empty());
    // Reverting can stop inside a group: `b` stays although `c` and `d` were tied to it. No
    // after-state is saved, because these entries can't be redone, and each one is destroyed
    // before the next is restored.
    EXPECT_EQ(Take(), (Strings{"d:RestoreStateBefore", "d:~", "c:RestoreStateBefore", "c:~"}));
    manager.UndoAndDiscard();
    EXPECT_EQ(Take(), (Strings{"b:RestoreStateBefore", "b:~"}));
    EXPECT_EQ(manager.GetUndoList().size(), 1u);
}

// What one command records is one step, named by its first entry in Undo and Redo; a
// command that records one entry or none changes nothing.
TEST_F(ManagerTest, WhatOneCommandRecordsIsOneStepNamedByItsFirstEntry)
{
    Run("a", 50);
    {
        OneUndoStep command(&manager);
        Run("b", 51);
        Run("c", 52);
    }
    {
        OneUndoStep command(&manager);
        Run("d", 53);
    }
    { OneUndoStep nothing(&manager); }
    // The flag sits on the later entry of a pair, so only `c` carries it. `d` is alone in its
    // command and must not be tied to `c`, which belongs to the command before.
    std::vector<bool> grouped;
    for (const auto& entry : manager.GetUndoList())
        grouped.push_back(entry->IsGroupedWithPrevious());
    EXPECT_EQ(grouped, (std::vector<bool>{false, false, true, false}));
    // Each row is read before the undo that follows it. The second undo takes back `c` and `b`
    // together, and Redo then offers "b", the first entry of that step. The fourth undo meets an
    // empty history and changes nothing.
    const struct {
        std::wstring undo, redo;
    } steps[] = {{L"d", L""}, {L"b", L"d"}, {L"a", L"b"}, {L"", L"a"}};
    for (const auto& step : steps) {
        EXPECT_EQ(manager.GetUndoStepName(), step.undo);
        EXPECT_EQ(manager.GetRedoStepName(), step.redo);
        manager.Undo();
    }
    EXPECT_TRUE(manager.GetUndoList().empty());
}

// A command that runs another's operations (a paste runs an import) names its step in its
// own words: the Edit menu's names, the undo list and the log lines say them, undo and redo
// too; a named step inside it keeps the outer name, and the name ends with the command.
TEST_F(ManagerTest, ANamedCommandNamesItsStepWhateverOperationsItRuns)
{
    testlog::Capture log("Log");
    {
        OneUndoStep paste(&manager, L"Paste");
        Run("Import Parts", 7);
        {
            // The outer name is still in force here, so "Load" is recorded as "Paste" and not as
            // "Inner".
            OneUndoStep inner(&manager, L"Inner");
            Run("Load", 8);
        }
    }
    Run("Rotate", 41);
    {
        // An empty name counts as no name, so the entry keeps that of its operation.
        OneUndoStep unnamed(&manager, L"");
        Run("Fill Hole", 97);
    }
    std::vector<std::wstring> names;
    for (const auto& entry : manager.GetUndoList())
        names.push_back(entry->GetName());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Paste", L"Paste", L"Rotate", L"Fill Hole"}));
    EXPECT_TRUE(manager.GetStepName().empty());
    manager.Undo();
    manager.Undo();
    // The first undo took Fill Hole and the second Rotate. The next one takes both Paste entries
    // at once, which is why the log shows two undo lines for it, 2 before 1, and two redo lines in
    // the opposite order.
    EXPECT_EQ(manager.GetUndoStepName(), L"Paste");
    manager.Undo();
    EXPECT_EQ(manager.GetRedoStepName(), L"Paste");
    manager.Redo();
    std::vector<std::string> lines;
    // Keeps only the lines that open an execution, an undo or a redo; the end lines carry no name.
    for (const auto& event : log.Events())
        if (event.type == "D" || event.type == "U" || event.type == "R")
            lines.push_back(event.message);
    EXPECT_EQ(lines, (Strings{"1|Paste", "2|Paste", "3|Rotate", "4|Fill Hole", "4|Undo - Fill Hole",
                              "3|Undo - Rotate", "2|Undo - Paste", "1|Undo - Paste", "1|Redo - Paste",
                              "2|Redo - Paste"}));
}

// A progress window pumps messages, so Undo or Redo can arrive while an operation or an
// undo step is still running. Stepping over what it stands on would free the model under it.
TEST_F(ManagerTest, UndoAndRedoWaitForTheRunningStepButItsOwnNewerEntriesMayGo)
{
    Run("a", 50);
    Take();
    // The running b refuses to step back to itself or a, or forward, and its own nested c may go.
    bool undo = true, redo = true, nested = false, back = false, forward = true;
    // The five flags start with the opposite of what is expected, so the test also fails if the
    // hook never runs. Inside the hook the entries of `a` and `b` are both recorded, and `b` is
    // the one being executed. `c` is newer than `b`, so undoing it leaves the state `b` stands on
    // untouched.
    EXPECT_TRUE(Run("b", 52, [&](FakeOperation& o) {
        o.onDo = [&] {
            back = manager.CanStepBack();
            forward = manager.CanStepForward();
            undo = manager.Undo();
            redo = manager.Redo();
            Run("c", 53);
            nested = manager.Undo();
        };
    }));
    EXPECT_FALSE(back);
    EXPECT_FALSE(forward);
    EXPECT_FALSE(undo);
    EXPECT_FALSE(redo);
    EXPECT_TRUE(nested);
    EXPECT_EQ(Take(), (Strings{"b:CanExecute", "b:_PreOperation", "b:SaveStateBefore", "c:CanExecute",
                               "c:_PreOperation", "c:SaveStateBefore", "c:_DoOperation", "c:SaveStateAfter",
                               "c:RestoreStateBefore", "b:_DoOperation"}));
    EXPECT_TRUE(manager.CanStepBack());

    // Undo during an undo step's restore is refused too; afterwards the history works again.
    FakeOperation* d = nullptr;
    // The pointer is kept for the hook set below; it is good as long as the entry of `d` is in the
    // history.
    Run("d", 54, [&](FakeOperation& o) { d = &o; });
    // The chain goes on to the next call only when the previous one returned false, so a final
    // false shows that all three were refused.
    d->onRestore = [&] { undo = manager.Undo() || manager.RevertTo(nullptr) || manager.Redo(); };
    Take();
    EXPECT_TRUE(manager.Undo());
    EXPECT_FALSE(undo);
    EXPECT_EQ(Take(), (Strings{"d:SaveStateAfter", "d:RestoreStateBefore"}));
    d->onRestore = {};
    EXPECT_TRUE(manager.Undo());
    EXPECT_EQ(Take(), (Strings{"b:SaveStateAfter", "b:RestoreStateBefore"}));
}

TEST_F(ManagerTest, UndoBudgetCountsSixtyFourBitSizes)
{
    // Three and two GiB add up to 5368709120 bytes, which doesn't fit in 32 bits: a 32-bit sum
    // would wrap to 1 GiB and never exceed the budget.
    const uint64_t gib = 1ull << 30;
    manager.SetUndoBudget(5 * gib);
    Run("a", 50, [&](FakeOperation& o) { o.provider.size = 3 * gib; });
    Run("b", 51, [&](FakeOperation& o) { o.provider.size = 2 * gib; });
    EXPECT_EQ(manager.GetUndoList().size(), 2u); // exactly the budget: nothing dropped
    Run("c", 52, [&](FakeOperation& o) { o.provider.size = 1; });
    // One byte over the budget drops the oldest entry, number 1 with its 3 GiB. What is left, 2
    // GiB and one byte, fits again.
    ASSERT_EQ(manager.GetUndoList().size(), 2u);
    EXPECT_EQ(manager.GetUndoList().front()->GetSequenceNumber(), 2);
    // A budget below one entry drops it at once.
    manager.SetUndoBudget(0);
    Run("d", 53, [&](FakeOperation& o) { o.provider.size = 1; });
    EXPECT_TRUE(manager.GetUndoList().empty());
    EXPECT_EQ(manager.GetEntryMapSize(), 0u);
}

TEST_F(ManagerTest, SwitchingUndoEmptiesTheHistory)
{
    testlog::Capture log("Log");
    Run("a", 50);
    manager.EnableUndo(false);
    // With undo switched off these calls return false, unlike with an empty history, where they
    // succeed without doing anything.
    EXPECT_FALSE(manager.Undo());
    EXPECT_FALSE(manager.Redo());
    EXPECT_FALSE(manager.RevertTo(nullptr));
    Run("b", 51);
    manager.EnableUndo(true);
    EXPECT_TRUE(manager.GetUndoList().empty());
    EXPECT_TRUE(log.Has(log4cxx::Level::INFO_INT, "Undo Disabled"));
    EXPECT_TRUE(log.Has(log4cxx::Level::INFO_INT, "Undo Enabled"));
}

// Copies the whole call record at each save, so a test can see both how many points were written
// and how far the operations had got at that moment.
struct RecordingRecovery : UndoRecoveryNone {
    bool IsEnabled() override { return enabled; }
    bool SaveRecoveryPoint() override
    {
        saved.push_back(*trace);
        return true;
    }
    bool enabled = true;
    // What the operations had done when each point was written.
    std::vector<Strings> saved;
    // Has to be set before the first save, which reads through it.
    const Strings* trace = nullptr;
};

TEST_F(ManagerTest, RecoveryPointsFollowCompletedOperationsEvenWithoutUndo)
{
    auto recovery = std::make_shared<RecordingRecovery>();
    recovery->trace = &trace;
    manager.SetRecoveryManager(recovery);
    // A point holds the model after the operation: it is written once the operation ended.
    Run("a", 50, [](FakeOperation& o) { o.recoveryPoint = true; });
    ASSERT_EQ(recovery->saved.size(), 1u);
    EXPECT_EQ(recovery->saved[0].back(), "a:_DoOperation");
    // An operation outside the recovery kinds counts too, unless its runs merge.
    Run("b", 51);
    Run("c", 52, [](FakeOperation& o) { o.mergeable = true; });
    // Two and not three: `b` wrote a point, the mergeable `c` didn't.
    EXPECT_EQ(recovery->saved.size(), 2u);
    manager.EnableUndo(false);
    Run("d", 53);
    EXPECT_EQ(recovery->saved.size(), 3u);
    manager.EnableUndo(true);
    // An operation run inside another writes nothing of its own: the outer one's end does.
    Run("outer", 54, [&](FakeOperation& o) { o.onDo = [&] { Run("inner", 55); }; });
    ASSERT_EQ(recovery->saved.size(), 4u);
    // The fake records its main step after the hook, so this last entry shows that the point was
    // written after the outer operation had finished and not when the inner one did.
    EXPECT_EQ(recovery->saved[3].back(), "outer:_DoOperation");
    // Undo and redo change the model as well.
    manager.Undo();
    EXPECT_EQ(recovery->saved.size(), 5u);
    manager.Redo();
    EXPECT_EQ(recovery->saved.size(), 6u);
    // A model changed outside any operation (a project opened) asks for one itself.
    manager.SaveRecoveryPointAfterChange();
    EXPECT_EQ(recovery->saved.size(), 7u);
    recovery->enabled = false;
    Run("e", 56, [](FakeOperation& o) { o.recoveryPoint = true; });
    EXPECT_EQ(recovery->saved.size(), 7u);
}

// Listeners hear once that the outermost piece of work ended, whatever ran inside it, and
// not at all when an exception leaves it.
TEST_F(ManagerTest, TheEndOfTheOutermostWorkIsHeardOnce)
{
    struct Ends : MListener {
        int count = 0;
        void OnNotify(INotification* n) override { count += dynamic_cast<Notifications::WorkEnded*>(n) != nullptr; }
    } ends;
    manager.AddListener(&ends);
    ends.SetEnabled(true);
    struct Thrown {};
    // The rows run in this order on one manager: the undo row needs the entries left by the rows
    // above it, and the redo row needs the undo.
    const struct {
        const char* what;
        std::function<void()> work;
        int heard;
    } cases[] = {
        {"an execution", [&] { Run("a", 50); }, 1},
        {"one inside another", [&] { Run("outer", 54, [&](FakeOperation& o) { o.onDo = [&] { Run("inner", 55); }; }); },
         1},
        {"an undo", [&] { manager.Undo(); }, 1},
        {"a redo", [&] { manager.Redo(); }, 1},
        {"a scope around two",
         [&] {
             // BeginOperation and EndOperation must be paired. While the scope is open, the two
             // executions inside it aren't outermost, and the notification comes with
             // EndOperation.
             manager.BeginOperation();
             Run("b", 51);
             Run("c", 52);
             manager.EndOperation();
         },
         1},
        {"an exception",
         [&] { EXPECT_THROW(Run("Throws", 57, [](FakeOperation& o) { o.onDo = [] { throw Thrown(); }; }), Thrown); },
         0},
    };
    for (const auto& c : cases) {
        ends.count = 0;
        c.work();
        EXPECT_EQ(ends.count, c.heard) << c.what;
    }
    // `ends` is a local that is destroyed before the fixture's manager, so it has to be taken off
    // the listeners first.
    manager.RemoveListener(&ends);
}

// An operation that takes a part out of the model.
TEST(ManagerItems, RemovedPartsLiveUntilNoEntryCanBringThemBack)
{
    Application app;
    OperationManagerBase manager;
    Database& db = *app.GetDatabase();
    Part* part = scenetest::NewPart(L"gone");
    db.MoveItemToDataSet(db.GetMainDataSet(), part, false);
    // Declared after the manager and so destroyed before it. The operations write to it as they
    // go, so the history has to be emptied before the test ends, which ClearUndoHistory below
    // does.
    std::vector<std::string> trace;
    auto op = std::make_unique<FakeOperation>(trace, "remove", 9);
    op->onDo = [&] { db.RemoveItem(part, false); };
    std::unique_ptr<IOperation> owned(std::move(op));
    manager.Execute(owned);
    // Copied while the part surely exists. After the history is cleared `part` may no longer be
    // used, and this reference is the way left to ask for it.
    const UndoReference reference = part->GetUndoReference();
    // Closing the entry attributes the removal to it; the part is kept for undo.
    std::unique_ptr<IOperation> next = std::make_unique<FakeOperation>(trace, "next", 50);
    manager.Execute(next);
    ASSERT_EQ(manager.GetUndoList().size(), 2u);
    EXPECT_EQ(manager.GetUndoList().front()->GetRemovedItems().count(reference), 1u);
    EXPECT_TRUE(db.GetUndoPersistItems()->IsRemoved(part));
    // Expiring the entry releases the part for good.
    manager.ClearUndoHistory();
    EXPECT_EQ(db.GetUndoPersistItems()->Find(reference), nullptr);
}

TEST(GlobalManager, ExecuteOperationOwnsAndReleases)
{
    std::vector<std::string> trace;
    std::unique_ptr<IOperation> orphan = std::make_unique<FakeOperation>(trace, "orphan", 50);
    EXPECT_EQ(GetGlobalOperationManager(), nullptr);
    // Without a global manager the operation is neither asked nor run, only destroyed; its sole
    // recorded call is "~".
    EXPECT_FALSE(ExecuteOperation(orphan));
    EXPECT_EQ(orphan, nullptr);
    EXPECT_EQ(trace, (Strings{"orphan:~"}));
    trace.clear();
    {
        // The constructor registers the manager as the global one and the destructor withdraws it,
        // so the block limits how long ExecuteOperation can reach it. `trace` lies outside the
        // block because "kept" is released, and recorded, only when the manager goes.
        OperationManager manager;
        EXPECT_EQ(GetGlobalOperationManager(), &manager);
        // The preference's budget: 1000 MB without preferences.
        EXPECT_EQ(manager.GetUndoBudget(), 1000ull * 1024 * 1024);
        std::unique_ptr<IOperation> kept = std::make_unique<FakeOperation>(trace, "kept", 50);
        std::unique_ptr<IOperation> refused = std::make_unique<FakeOperation>(trace, "refused", 50);
        static_cast<FakeOperation*>(refused.get())->canExecute = false;
        EXPECT_TRUE(ExecuteOperation(kept));
        EXPECT_FALSE(ExecuteOperation(refused));
        EXPECT_EQ(trace.back(), "refused:~");
        EXPECT_EQ(manager.GetUndoList().size(), 1u);
    }
    EXPECT_EQ(GetGlobalOperationManager(), nullptr);
    EXPECT_EQ(trace.back(), "kept:~");
}

} // namespace
