/*
 * Sends parts of a small scene by mail to a recording transport that stands in for the mail
 * program. Five of the tests go through SendPartsByMail: the attachment choice comes from a
 * service slot or the prompter, files are written or picked, and the transport receives the
 * message. The last one drives CMapiMessage directly. Files made for a mail exist just for the
 * length of the send, so the transport inspects them while it is being called and the tests check
 * afterwards that they are gone. Transport, services, prompter script and built-in modules are
 * process-wide and have to be put back after use.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "../../scene/tests/SaxTestSupport.h"
#include "../../scene/tests/SceneTestSupport.h"
#include "OperationsTestSupport.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/commands/PartsByMail.h"
#include "model/scene/core/Application.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/win/CodePage.h"
#include "platform/win/modules/BuiltInModules.h"
#include "platform/win/shell/Mail.h"
#include "platform/win/window/Prompter.h"

using namespace CorvanCore;

namespace {

// Keeps a copy of each message together with what was found on disk during the call. The entries
// of present and sizes follow the attachments in order, across messages, so they have to be
// cleared along with sent.
struct Recording : hvn::win::IMailTransport {
    ULONG Send(const hvn::win::MailMessage& message) override
    {
        sent.push_back(message);
        // The files must be there while the mail program takes them.
        for (const auto& a : message.attachments) {
            present.push_back(!a.path.empty() && ::access(hvn::win::WideToUtf8(a.path).c_str(), R_OK) == 0);
            // Opening at the end makes the read position the file size; a file that cannot be
            // opened is recorded as -1.
            std::ifstream in(hvn::win::WideToUtf8(a.path), std::ios::binary | std::ios::ate);
            sizes.push_back(in ? int64_t(in.tellg()) : -1);
        }
        return SUCCESS_SUCCESS;
    }
    std::vector<hvn::win::MailMessage> sent;
    std::vector<bool> present;
    std::vector<int64_t> sizes;
};

bool Exists(const std::wstring& path)
{
    return ::access(hvn::win::WideToUtf8(path).c_str(), F_OK) == 0;
}

// The transport is registered by address, so the destructor body takes it out again before the
// members are destroyed. Clearing the services also drops lambdas that refer to locals of a
// finished test.
class Mail : public ::testing::Test {
protected:
    Mail() { previous = hvn::win::SetMailTransport(&transport); }
    ~Mail() override
    {
        hvn::win::SetMailTransport(previous);
        GetPartsByMailServices() = {};
    }
    void Choose(MailAttachmentChoice choice)
    {
        // The choice is captured by value, so the slot stays usable after the caller's variable is
        // gone. Returning true means the user confirmed; false is a cancel.
        GetPartsByMailServices().chooseAttachments = [choice](const std::vector<Part*>&, MailAttachmentChoice& out) {
            out = choice;
            return true;
        };
    }
    Part* Add(const std::wstring& name)
    {
        Part* p = scenetest::NewPart(name);
        p->SetName(name);
        db.MoveItemToDataSet(db.GetMainDataSet(), p, false);
        return p;
    }

    saxtest::MapPreferences prefs;
    Application app;
    Database& db = *app.GetDatabase();
    OperationManager manager;
    Recording transport;
    hvn::win::IMailTransport* previous = nullptr;
};

} // namespace

TEST_F(Mail, DisabledWithoutPartsAndCancelLeavesNothing)
{
    EXPECT_FALSE(CanSendPartsByMail());
    Part* p = Add(L"gear");
    EXPECT_TRUE(CanSendPartsByMail());
    // The cancel comes at the first question, before there is anything to write or send.
    GetPartsByMailServices().chooseAttachments = [](const std::vector<Part*>&, MailAttachmentChoice&) { return false; };
    EXPECT_FALSE(SendPartsByMail());
    EXPECT_TRUE(transport.sent.empty());
    (void)p;
    DIR* d = ::opendir(optest::TempFolderEnvironment::folder.c_str());
    ASSERT_NE(d, nullptr);
    int entries = 0;
    // Counts the entries whose name starts with corvan-mail: rfind with position 0 can match at
    // the start only, and the comparison adds 1 or 0.
    while (dirent* e = ::readdir(d))
        entries += std::string(e->d_name).rfind("corvan-mail", 0) == 0;
    ::closedir(d);
    EXPECT_EQ(entries, 0);
}

TEST_F(Mail, AttachmentsByFormatAreSentWithFlagsNineAndRemoved)
{
    // A colon cannot stand in a Windows file name; the expected names show it replaced by an
    // underscore.
    Part* a = Add(L"gear:1");
    Part* b = Add(L"shaft");
    std::vector<std::wstring> containers;
    // Stands in for the container writer. It creates a real file, because the transport looks for
    // one on disk, and checks that the password from the choice arrives unchanged.
    GetPartsByMailServices().writePartContainer = [&](const std::vector<Part*>& parts, const std::wstring& path,
                                                      const std::wstring& password, bool) {
        containers.push_back(path);
        EXPECT_EQ(password, L"secret");
        std::ofstream(hvn::win::WideToUtf8(path)) << parts.size();
        return true;
    };
    // The file name bundle is used just when the parts share one file; otherwise each attachment
    // is named after its part. The self-extracting form changes the extension to exe, and the STL
    // case needs no container writer.
    const struct {
        int32_t format;
        bool oneFile, selfExtracting;
        std::vector<std::wstring> names;
    } cases[] = {
        {MailAttachmentChoice::Stl, false, false, {L"gear_1.stl", L"shaft.stl"}},
        {MailAttachmentChoice::Compressed, true, false, {L"bundle.cvx"}},
        {MailAttachmentChoice::Compressed, true, true, {L"bundle.exe"}},
        {MailAttachmentChoice::Compressed, false, false, {L"gear_1.cvx", L"shaft.cvx"}},
    };
    for (const auto& c : cases) {
        // The transport lives as long as the fixture, so records of the previous case would spoil
        // the counts of this one.
        transport.sent.clear();
        transport.present.clear();
        transport.sizes.clear();
        MailAttachmentChoice choice;
        choice.parts = {a, b};
        choice.format = c.format;
        choice.oneFile = c.oneFile;
        choice.selfExtracting = c.selfExtracting;
        choice.fileName = L"bundle";
        choice.password = L"secret";
        Choose(choice);
        CMapiMessage message;
        ASSERT_TRUE(SendPartsByMail(&message));
        // 9 is MAPI_LOGON_UI (1) plus MAPI_DIALOG (8), so the mail program may ask for a logon and
        // shows the message before it goes out.
        EXPECT_EQ(message.lastFlags, 9u);
        ASSERT_EQ(transport.sent.size(), 1u);
        EXPECT_TRUE(transport.sent[0].showDialog);
        std::vector<std::wstring> names;
        for (const auto& att : transport.sent[0].attachments) {
            names.push_back(att.name);
            // The send has returned, so the file must be gone, although present below shows that
            // it was readable during the call.
            EXPECT_FALSE(Exists(att.path)) << "left behind: " << hvn::win::WideToUtf8(att.path);
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(transport.present, std::vector<bool>(c.names.size(), true));
        if (c.format == MailAttachmentChoice::Stl) { // binary STL of the 12 triangles of each cube
            // A binary STL has an 80-byte header, a 4-byte triangle count and 50 bytes per
            // triangle, here 684 bytes.
            EXPECT_EQ(transport.sizes, (std::vector<int64_t>{84 + 12 * 50, 84 + 12 * 50}));
        }
    }
}

TEST_F(Mail, OnlyAnUnchangedOriginalIsAttachedAsItIs)
{
    // A file the part's name points at but that the part was not loaded from is never sent.
    const std::string secret = optest::TempFolderEnvironment::folder + "/secret.stl";
    std::ofstream(secret) << "not a part";
    // The part's name is the full path of an existing file, yet nothing in its original file
    // information ties it to that file.
    Part* named = Add(hvn::win::Utf8ToWide(secret));
    // A part still equal to the file it came from is attached from there.
    const std::string original = optest::TempFolderEnvironment::folder + "/original.stl";
    std::ofstream(original) << "original";
    Part* loaded = Add(hvn::win::Utf8ToWide(original));
    OriginalFileInfo* info = loaded->GetOriginalFileInfo();
    // With the folder empty, the path of the original has to come from name and extension: the
    // name set below is the full path without .stl.
    info->folder.clear();
    info->extension = L".stl";
    loaded->SetName(hvn::win::Utf8ToWide(optest::TempFolderEnvironment::folder + "/original"));
    // Marks the part as unchanged since loading, the condition for attaching the original instead
    // of writing a new file.
    info->SetSyncState(false);

    MailAttachmentChoice choice;
    choice.parts = {named, loaded};
    Choose(choice);
    ASSERT_TRUE(SendPartsByMail());
    ASSERT_EQ(transport.sent.size(), 1u);
    const auto& files = transport.sent[0].attachments;
    ASSERT_EQ(files.size(), 2u);
    // The attachments keep the order of the chosen parts, so index 0 is the part that was merely
    // named like a file.
    EXPECT_NE(hvn::win::WideToUtf8(files[0].path), secret);
    EXPECT_EQ(hvn::win::WideToUtf8(files[1].path), original);
    EXPECT_TRUE(Exists(files[1].path)); // the user's own file stays
}

TEST_F(Mail, WithoutAMailSystemTheFailureIsKeptAndTheFilesGo)
{
    Part* a = Add(L"gear");
    // No transport at all plays the missing mail system. The fixture's destructor still puts the
    // earlier one back.
    hvn::win::SetMailTransport(nullptr);
    MailAttachmentChoice choice;
    choice.parts = {a};
    Choose(choice);
    CMapiMessage message;
    // True says that the mail was put together and handed over; whether it went out is told by the
    // message's result alone.
    EXPECT_TRUE(SendPartsByMail(&message));
    EXPECT_EQ(message.result, ULONG(MAPI_E_FAILURE));
    // The message keeps its list of names and paths after the files are deleted, which lets the
    // test look for them.
    ASSERT_EQ(message.Attachments().size(), 1u);
    EXPECT_EQ(message.Attachments()[0].first, L"gear.stl");
    EXPECT_FALSE(Exists(message.Attachments()[0].second));
}

TEST_F(Mail, TheAttachmentQuestionGoesThroughThePrompter)
{
    Add(L"gear");
    Add(L"shaft");
    GetPartsByMailServices().writePartContainer = [](const std::vector<Part*>& parts, const std::wstring& path,
                                                     const std::wstring&, bool selfExtracting) {
        EXPECT_EQ(parts.size(), 2u);
        EXPECT_TRUE(selfExtracting);
        std::ofstream(hvn::win::WideToUtf8(path)) << "x";
        return true;
    };
    hvn::win::Prompter::ClearLog();
    // Choose is not called here, so the question reaches the prompter. The scripted OK with
    // exe|both selects one self-extracting file called both, hence both.exe below.
    hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, L"exe|both"}});
    ASSERT_TRUE(SendPartsByMail());
    ASSERT_EQ(transport.sent.size(), 1u);
    ASSERT_EQ(transport.sent[0].attachments.size(), 1u);
    EXPECT_EQ(transport.sent[0].attachments[0].name, L"both.exe");
    EXPECT_EQ(hvn::win::Prompter::Log().at(0).kind, L"AttachmentSelect");
    // The question lists the names of the parts to be sent, one per line.
    EXPECT_EQ(hvn::win::Prompter::Log().at(0).text, L"gear\nshaft\n");
    hvn::win::Prompter::ClearScript();
}

TEST_F(Mail, TheMailLibraryIsLoadedOnSendAndItsAbsenceSendsNothing)
{
    // A missing library and a library without the MAPISendMail entry must end alike: loading
    // fails, nothing reaches the transport and the result is a failure.
    const struct {
        bool moduleMissing, entryMissing, sent;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases) {
        transport.sent.clear();
        hvn::win::SetBuiltInModuleMissing(L"MAPI32.DLL", c.moduleMissing);
        hvn::win::SetBuiltInEntryMissing(L"MAPI32.DLL", "MAPISendMail", c.entryMissing);
        CMapiMessage message;
        message.subject = L"Teile f\u00fcr Stra\u00dfe \u20ac";
        message.Attachments().push_back({L"gro\u00df.stl", L"/tmp/gro\u00df.stl"});
        message.Attachments().push_back({L"", L"/tmp/plain.stl"});
        EXPECT_EQ(message.LoadMapi(), c.sent);
        EXPECT_EQ(message.Send(nullptr), c.sent);
        ASSERT_EQ(transport.sent.size(), c.sent ? 1u : 0u);
        if (!c.sent) {
            EXPECT_EQ(message.result, ULONG(MAPI_E_FAILURE));
            // Nothing was recorded in this case, so there is no message to compare.
            continue;
        }
        const hvn::win::MailMessage& mail = transport.sent[0];
        EXPECT_EQ(mail.flags, 9u);
        // Windows-1252 carries these; the second attachment has no display name.
        EXPECT_EQ(mail.subject, L"Teile f\u00fcr Stra\u00dfe \u20ac");
        ASSERT_EQ(mail.attachments.size(), 2u);
        EXPECT_EQ(mail.attachments[0].name, L"gro\u00df.stl");
        EXPECT_EQ(mail.attachments[0].path, L"/tmp/gro\u00df.stl");
        // An empty display name is passed on as it is and is not filled in from the path.
        EXPECT_EQ(mail.attachments[1].name, L"");
    }
    // The missing marks are process-wide and would make later sends fail.
    hvn::win::ResetBuiltInModules();
}
