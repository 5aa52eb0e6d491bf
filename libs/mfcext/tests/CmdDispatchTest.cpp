// Handler chains and command dispatch on a command target derived from the adapter.
#include <gtest/gtest.h>

#include "platform/win/window/Prompter.h"

#include <functional>
#include <list>
#include <stdexcept>
#include <string>
#include <vector>

#include "mfcext/Extras.h"

using namespace MFCA;

namespace {

std::vector<std::string> g_trace;

using AdaptedTarget = CmdTargetAdapter<CCmdTarget>;

class Target : public AdaptedTarget {
public:
    void OnMfcCommand() { g_trace.push_back("mfc"); }
    void OnMfcUpdate(CCmdUI*) { g_trace.push_back("mfc-ui"); }
    void OnBound() { g_trace.push_back("bound"); }
    BOOL Send(UINT id, int code = 0, void* extra = nullptr, AFX_CMDHANDLERINFO* info = nullptr)
    {
        return OnCmdMsg(id, code, extra, info);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Target, AdaptedTarget)
ON_COMMAND(100, OnMfcCommand)
ON_UPDATE_COMMAND_UI(100, OnMfcUpdate)
ON_CONTROL(0x8001, 300, OnMfcCommand)
END_MESSAGE_MAP()

// A chain entry whose behaviour each test writes.
struct Entry {
    std::string name;
    std::function<bool(const CmdMessageCall&)> body;

    CmdMessageFunctor Functor()
    {
        CmdMessageFunctor f;
        f.object = this;
        f.invoker = [](const CmdMessageFunctor& self, const CmdMessageCall& call) {
            auto* e = static_cast<Entry*>(self.object);
            g_trace.push_back(e->name);
            return e->body ? e->body(call) : false;
        };
        f.Store(f.invoker);
        return f;
    }
};

class Chain : public ::testing::Test {
protected:
    void SetUp() override { g_trace.clear(); }
    Entry& Add(const std::string& name, std::function<bool(const CmdMessageCall&)> body = {})
    {
        entries.push_back(Entry{name, std::move(body)});
        target->GetCmdMessageHandlerChain().AppendHandlerFunctor(entries.back().Functor());
        return entries.back();
    }
    CmdMessageHandlerChain& chain() { return target->GetCmdMessageHandlerChain(); }
    std::list<Entry> entries;
    Target* target = new Target;
    void TearDown() override { delete target; }
};

using Trace = std::vector<std::string>;

TEST_F(Chain, NewestFirstAndMfcOnceWhenNobodyTakesIt)
{
    Add("A");
    Add("B");
    EXPECT_TRUE(target->Send(100));
    EXPECT_EQ(g_trace, (Trace{"B", "A", "mfc"}));
    g_trace.clear();
    EXPECT_FALSE(target->Send(999));
    EXPECT_EQ(g_trace, (Trace{"B", "A"}));
}

TEST_F(Chain, EntriesRemovedOrAppendedMidWalk)
{
    Add("A");
    Entry* b = &Add("B");
    bool appended = false;
    Add("C", [&](const CmdMessageCall&) {
        chain().RemoveHandlerFunctor(b->Functor()); // the entry after this one
        if (!appended)
            Add("late");
        appended = true;
        return false;
    });
    target->Send(100);
    EXPECT_EQ(g_trace, (Trace{"C", "A", "mfc"})) << "B skipped, the late entry unseen";
    g_trace.clear();
    target->Send(100);
    EXPECT_EQ(g_trace, (Trace{"late", "C", "A", "mfc"}));
}

TEST_F(Chain, AnEntryThatRemovesItselfLetsTheNextRun)
{
    Add("A");
    Entry* b = nullptr;
    b = &Add("B", [&](const CmdMessageCall&) {
        chain().RemoveHandlerFunctor(b->Functor());
        return false;
    });
    target->Send(100);
    EXPECT_EQ(g_trace, (Trace{"B", "A", "mfc"}));
}

TEST_F(Chain, CallNextRunsTheRestOnceAndItsAnswerIsKept)
{
    Add("A");
    bool first = false, second = false;
    Add("B", [&](const CmdMessageCall& call) {
        first = call.CallNext();
        second = call.CallNext();
        g_trace.push_back("B-after");
        return first;
    });
    EXPECT_TRUE(target->Send(100));
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(g_trace, (Trace{"B", "A", "mfc", "B-after"}));
}

TEST_F(Chain, ATargetDestroyedInAHandlerIsNotTouched)
{
    Add("A");
    Add("B", [&](const CmdMessageCall& call) {
        delete target;
        target = nullptr;
        call.CallNext(); // nothing left to call
        return false;
    });
    Target* t = target;
    t->Send(100);
    EXPECT_EQ(g_trace, (Trace{"B"})) << "neither A nor the framework ran";
}

TEST_F(Chain, ExceptionsUnlinkEveryFrame)
{
    Add("A");
    Entry* thrower = nullptr;
    int depth = 0;
    thrower = &Add("B", [&](const CmdMessageCall&) -> bool {
        // A nested message for the same target inside the walk, then a failure.
        if (depth++ == 0)
            target->Send(999);
        throw std::runtime_error("handler failed");
    });
    EXPECT_THROW(target->Send(100), std::runtime_error);
    EXPECT_EQ(g_trace, (Trace{"B", "B"})) << "the nested walk failed as well; MFC never ran";
    // Stale frames or cursors would be touched here (the sanitizer would report them).
    chain().RemoveHandlerFunctor(thrower->Functor());
    g_trace.clear();
    EXPECT_TRUE(target->Send(100));
    EXPECT_EQ(g_trace, (Trace{"A", "mfc"}));
}

// ---------------------------------------------------------------- dispatch

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override { g_trace.clear(); }
    Target target;
    CmdMessageDispatcher& d() { return target._GetDefaultCmdMessageDispatcher(); }
};

void FreeCommand(unsigned id, int code) { g_trace.push_back("free " + std::to_string(id) + " " + std::to_string(code)); }

TEST_F(Dispatch, CodesAreClassifiedAsTheFrameworkEncodesThem)
{
    SetCommandHandler<Param::Identifier, Param::NotificationCode>(d(), 100, 0, &FreeCommand);
    SetCommandHandler<Param::Identifier, Param::NotificationCode>(d(), 300, -32767, &FreeCommand);
    SetCommandHandler<Param::Identifier, Param::NotificationCode>(d(), 100, -2, &FreeCommand);
    SetNotificationHandler<Param::Identifier, Param::NotificationCode>(d(), 7, -2, &FreeCommand);
    SetUIStatusHandler<Param::Identifier, Param::NotificationCode>(d(), 100, &FreeCommand);

    NMHDR header{reinterpret_cast<HWND>(1), 7, static_cast<UINT>(-2)};
    LRESULT result = 0;
    AFX_NOTIFY notify{&result, &header};
    CCmdUI ui;
    struct Row {
        int code;
        void* extra;
        UINT id;
        std::string expected;
    } rows[] = {
        {0, nullptr, 100, "free 100 0"},
        {-1, &ui, 100, "free 100 -1"},
        {-2, nullptr, 100, "mfc-none"},                        // straight to the framework
        {int((WM_COMMAND << 16) | 0x8001), nullptr, 300, "free 300 -32767"},
        {int((WM_NOTIFY << 16) | 0xFFFE), &notify, 7, "free 7 -2"}, // the full NMHDR code
    };
    for (const Row& r : rows) {
        g_trace.clear();
        EXPECT_TRUE(target.Send(r.id, r.code, r.extra) || r.expected == "mfc-none") << r.expected;
        EXPECT_EQ(g_trace, (r.expected == "mfc-none" ? Trace{} : Trace{r.expected})) << r.code;
    }
    // A push-button click is a command; other notifications of the id are not.
    g_trace.clear();
    EXPECT_FALSE(target.Send(100, int((WM_COMMAND << 16) | 5)));
    EXPECT_TRUE(g_trace.empty());
}

TEST_F(Dispatch, HandlerQueriesAreAnsweredWithoutRunning)
{
    SetCommandHandler<>(d(), 200, 0, &Target::OnBound);
    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    EXPECT_TRUE(target.Send(200, 0, nullptr, &info));
    EXPECT_EQ(info.pTarget, static_cast<CCmdTarget*>(&target));
    EXPECT_TRUE(g_trace.empty());
    EXPECT_TRUE(target.Send(200));
    EXPECT_EQ(g_trace, (Trace{"bound"}));
}

TEST_F(Dispatch, ContinueRoutingReachesTheFrameworksUpdate)
{
    bool carryOn = true;
    std::function<void(CCmdUI&)> status = [&](CCmdUI& ui) {
        g_trace.push_back("bound-ui");
        if (carryOn)
            ui.ContinueRouting();
    };
    static std::function<void(CCmdUI&)>* current;
    current = &status;
    SetUIStatusHandler<Param::CmdUI>(d(), 100, +[](CCmdUI& ui) { (*current)(ui); });
    CCmdUI ui;
    EXPECT_TRUE(target.Send(100, -1, &ui));
    EXPECT_EQ(g_trace, (Trace{"bound-ui", "mfc-ui"}));
    EXPECT_FALSE(ui.m_bContinueRouting) << "the request is cleared";
    g_trace.clear();
    carryOn = false;
    EXPECT_TRUE(target.Send(100, -1, &ui));
    EXPECT_EQ(g_trace, (Trace{"bound-ui"}));
}

struct Stranger : CCmdTarget {
    void OnCommand() { g_trace.push_back("stranger"); }
};

TEST_F(Dispatch, EmptyBindingsAreIgnoredAndWrongClassesFail)
{
    SetCommandHandler<>(d(), 200, 0, &Target::OnBound);
    SetCommandHandler<>(d(), 200, 0, static_cast<void (Target::*)()>(nullptr));
    EXPECT_TRUE(target.Send(200));
    EXPECT_EQ(g_trace, (Trace{"bound"}));

    // A handler of the wrong class fails its command, which the dispatch reports and abandons.
    SetCommandHandler<>(d(), 201, 0, &Stranger::OnCommand);
    hvn::win::Prompter::ClearLog();
    EXPECT_TRUE(target.Send(201));
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_NE(hvn::win::Prompter::Log()[0].text.find(L"bad cast"), std::wstring::npos);
    Stranger stranger;
    SetCommandHandler<>(d(), 201, 0, &Stranger::OnCommand, &stranger);
    EXPECT_TRUE(target.Send(201));
    EXPECT_EQ(g_trace.back(), "stranger");
    d().RemoveCommandHandler(201, 0);
    EXPECT_FALSE(target.Send(201));
}

TEST_F(Dispatch, AnAppendedDispatcherIsAskedFirst)
{
    SetCommandHandler<>(d(), 100, 0, &Target::OnBound);
    CmdMessageDispatcher extra;
    SetCommandHandler<>(extra, 100, 0, +[] { g_trace.push_back("extra"); });
    target.GetCmdMessageHandlerChain().AppendMessageDispatcher(&extra);
    EXPECT_TRUE(target.Send(100));
    target.GetCmdMessageHandlerChain().RemoveMessageDispatcher(&extra);
    target.GetCmdMessageHandlerChain().RemoveMessageDispatcher(&extra);
    EXPECT_TRUE(target.Send(100));
    EXPECT_EQ(g_trace, (Trace{"extra", "bound"}));
}

} // namespace
