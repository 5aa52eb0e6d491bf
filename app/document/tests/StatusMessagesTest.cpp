// A command's status text: which text goes out, sent or posted, and the scope's flags.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/strings/LoadResourceText.h"
#include "document/DocumentHooks.h"
#include "document/StatusMessages.h"

namespace {

class RecordingStatus : public DocumentHooks::IStatusMessages {
public:
    RecordingStatus() { DocumentHooks::InstallStatusMessages(this); }
    ~RecordingStatus() override { DocumentHooks::InstallStatusMessages(nullptr); }
    void BeginStatusMessage(const std::wstring& text) override { lines.push_back(L"send " + text); }
    void SetStatusMessage(const std::wstring& text) override { lines.push_back(L"send " + text); }
    void PostIdleStatusMessage() override { lines.push_back(L"post idle"); }
    void PostStatusMessage(const std::wstring& text) override { lines.push_back(L"post " + text); }
    std::vector<std::wstring> lines;
};

std::wstring SentIdle()
{
    return L"send " + LoadResourceText(kIdleStatusText);
}

TEST(StatusMessages, ScopeSendsItsTextAndGivesTheIdleTextBackOnce)
{
    struct Case {
        bool post;
        std::wstring idle;
    };
    for (const Case& c : {Case{false, SentIdle()}, Case{true, L"post idle"}}) {
        RecordingStatus status;
        StatusMessageScope scope;
        scope.postIdleAtEnd = true;
        BeginStatusText(scope, L"Cutting %d parts of %s", 3, L"plate");
        // Beginning clears the caller's flag.
        EXPECT_TRUE(scope.active);
        EXPECT_FALSE(scope.postIdleAtEnd);
        scope.postIdleAtEnd = c.post;
        UpdateStatusText(scope, L"%d%%", 50);
        EndStatusMessage(scope);
        EndStatusMessage(scope);
        EXPECT_FALSE(scope.active);
        EXPECT_EQ(status.lines, (std::vector<std::wstring>{L"send Cutting 3 parts of plate", L"send 50%", c.idle}));
    }
}

// A standing note outlives the drawing passes' texts, which give the note back instead of the
// idle text, until a command's own status begins.
TEST(StatusMessages, AStandingNoteStaysUntilTheNextCommand)
{
    RecordingStatus status;
    PostStandingStatusNote(L"2 facets left out.");
    for (const bool post : {false, true}) {
        StatusMessageScope pass;
        BeginStatusText(pass, L"Drawing");
        pass.postIdleAtEnd = post;
        EndStatusMessage(pass);
    }
    EXPECT_EQ(status.lines,
              (std::vector<std::wstring>{L"post 2 facets left out.", L"send Drawing", L"send 2 facets left out.",
                                         L"send Drawing", L"post 2 facets left out."}));
    status.lines.clear();
    {
        DocumentHooks::ScopedStatusMessage command(L"Importing");
    }
    StatusMessageScope pass;
    BeginStatusText(pass, L"Drawing");
    EndStatusMessage(pass);
    EXPECT_EQ(status.lines, (std::vector<std::wstring>{L"send Importing", L"post idle", L"send Drawing", SentIdle()}));
}

TEST(StatusMessages, UpdateNeedsAnActiveScopeAndResumeAnInactiveOne)
{
    RecordingStatus status;
    StatusMessageScope scope;
    UpdateStatusText(scope, L"not shown");
    EXPECT_TRUE(status.lines.empty());
    EXPECT_FALSE(scope.active);

    ResumeStatusMessage(scope, kIdleStatusText);
    EXPECT_TRUE(scope.active);
    ASSERT_EQ(status.lines.size(), 1u);
    ResumeStatusMessage(scope, kIdleStatusText);
    EXPECT_EQ(status.lines.size(), 1u);
}

TEST(StatusMessages, WithoutAStatusHookTheFlagsStillMove)
{
    StatusMessageScope scope;
    BeginStatusMessage(scope, kIdleStatusText);
    EXPECT_TRUE(scope.active);
    EndStatusMessage(scope);
    EXPECT_FALSE(scope.active);
    SetStatusMessage(kIdleStatusText);
    PostIdleStatusMessage();
}

TEST(StatusMessages, AnExceptionLeavingTheScopedMessageBringsTheIdleTextBack)
{
    RecordingStatus status;
    try {
        DocumentHooks::ScopedStatusMessage message(L"100% done");
        EXPECT_TRUE(message.IsActive());
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    // The text is shown as given, not taken as a format.
    EXPECT_EQ(status.lines, (std::vector<std::wstring>{L"send 100% done", L"post idle"}));
}

} // namespace
