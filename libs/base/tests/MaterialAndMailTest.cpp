/*
 * Covers two separate parts: the packing of MMaterial colours into a DWORD, and mail sending
 * through MEmail and EMailSender. Mail goes to a globally installed transport, which the fixture
 * replaces with a recorder, so no mail client is opened. The recorder keeps each message, returns
 * an answer chosen by the test, and can note the state of the owner window during the call. The
 * senders translate that answer into their own error values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ScratchFolder.h"
#include "base/system/MEmail.h"
#include "base/MMaterial.h"
#include "platform/win/window/Input.h"
#include "platform/win/shell/Mail.h"
#include "platform/win/window/RecordingWindow.h"

namespace {

TEST(MMaterialTest, DefaultsPack)
{
    const MMaterial m;
    EXPECT_EQ(m.GetAmbient(), 0xFF7F7F7Fu);
    EXPECT_EQ(m.GetDiffuse(), 0xFFBFBFBFu);
    EXPECT_EQ(m.GetSpecular(), 0xFF7F7F7Fu);
    EXPECT_EQ(m.GetEmissive(), 0xFF000000u);
    EXPECT_FLOAT_EQ(m.GetShininess(), 20.0f);
}

TEST(MMaterialTest, PackedColoursReadBackAsBytesOver255)
{
    MMaterial m;
    m.SetDiffuse(0xFF7F7F7Fu);
    float r, g, b, a;
    m.GetDiffuse(r, g, b, a);
    // The result is exactly 127 / 255, not 0.5: a colour set as a packed value keeps only the
    // precision of its bytes.
    EXPECT_EQ(r, 127.0f / 255.0f);
    EXPECT_EQ(g, 127.0f / 255.0f);
    EXPECT_EQ(b, 127.0f / 255.0f);
    EXPECT_EQ(a, 1.0f);
    m.SetSpecular(0x80402010u, 7.0f);
    EXPECT_EQ(m.GetSpecular(), 0x80402010u);
    EXPECT_FLOAT_EQ(m.GetShininess(), 7.0f);
}

TEST(MMaterialTest, ColorRgbaSetsTheDiffuseRedFromTheLowByte)
{
    MMaterial m;
    const DWORD ambient = m.GetAmbient();
    m.SetColorRGBA(0x40302010u);
    float r, g, b, a;
    m.GetDiffuse(r, g, b, a);
    // Red is in the lowest byte and alpha in the highest, so 0x40302010 gives red 0x10, green
    // 0x20, blue 0x30 and alpha 0x40.
    EXPECT_EQ(r, 0x10 / 255.0f);
    EXPECT_EQ(g, 0x20 / 255.0f);
    EXPECT_EQ(b, 0x30 / 255.0f);
    EXPECT_EQ(a, 0x40 / 255.0f);
    EXPECT_EQ(m.GetAmbient(), ambient);
}

TEST(MMaterialTest, OutOfRangeComponentsAreClamped)
{
    MMaterial m;
    // Components are limited to 0..1, scaled by 255 and cut to whole numbers: 2.0 becomes 0xFF,
    // -1.0 becomes 0, and 0.5 gives 127.5 and so 0x7F.
    const struct {
        float r, g, b, a;
        DWORD packed;
    } cases[] = {
        {2.0f, 0.0f, 0.0f, 1.0f, 0xFF0000FFu},
        {-1.0f, 0.5f, 0.0f, 0.0f, 0x00007F00u},
        {0.0f, 0.0f, 1.5f, -3.0f, 0x00FF0000u},
    };
    for (const auto& c : cases) {
        m.SetEmissive(c.r, c.g, c.b, c.a);
        EXPECT_EQ(m.GetEmissive(), c.packed);
    }
}

TEST(MMaterialTest, EqualityIsBitwise)
{
    MMaterial a, b;
    EXPECT_TRUE(a == b);
    a.SetEmissive(0.0f, 0.0f, 0.0f, 1.0f);
    // -0.0f equals 0.0f as a number but differs in its sign bit, so the two materials count as
    // different.
    b.SetEmissive(-0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(a != b);
    MMaterial c = a;
    EXPECT_TRUE(c == a);
}

// Takes the place of the mail system. With an owner set, Send also captures the window state at
// that moment, since the sender restores it before returning to the test.
class RecordingTransport : public hvn::win::IMailTransport {
public:
    ULONG Send(const hvn::win::MailMessage& message) override
    {
        sent.push_back(message);
        if (owner) {
            // What the user meets while the mail client's window is up.
            ownerEnabled = IsWindowEnabled(owner) != FALSE;
            captured = GetCapture() == owner;
            focus = GetFocus();
            cursor = hvn::win::CursorName(GetCursor());
        }
        return answer;
    }
    std::vector<hvn::win::MailMessage> sent;
    ULONG answer = SUCCESS_SUCCESS;
    HWND owner = nullptr;
    bool ownerEnabled = true;
    bool captured = false;
    HWND focus = nullptr;
    std::wstring cursor;
};

class MailTest : public ::testing::Test {
protected:
    void SetUp() override { hvn::win::SetMailTransport(&m_transport); }
    // The installed pointer refers to a member of the fixture, so it must be withdrawn before the
    // fixture is destroyed.
    void TearDown() override { hvn::win::SetMailTransport(nullptr); }
    RecordingTransport m_transport;
};

TEST_F(MailTest, MessageReachesTheTransport)
{
    MEmail mail;
    mail.SetSubject(L"Build \u00E9");
    mail.SetBody(L"Body");
    mail.AddRecipient(L"a@example.com", 1);
    mail.AddRecipient(L"b@example.com", 3);
    EXPECT_EQ(mail.Send(), MEmail::ERR_OK);
    ASSERT_EQ(m_transport.sent.size(), 1u);
    const auto& m = m_transport.sent[0];
    EXPECT_EQ(m.subject, L"Build \u00E9");
    EXPECT_TRUE(m.showDialog);
    ASSERT_EQ(m.recipients.size(), 2u);
    // The second argument of AddRecipient arrives unchanged as the recipient class.
    EXPECT_EQ(m.recipients[1].recipientClass, 3u);
    EXPECT_FALSE(m.fileArray); // no attachments, no array
    mail.AddAttachment(MFileName(L"C:\\data\\part.stl"), MFileName(L"Part.stl"));
    // Sending does not use up the mail: the same object goes out again, now with the attachment
    // added.
    EXPECT_EQ(mail.Send(), MEmail::ERR_OK);
    ASSERT_TRUE(m_transport.sent[1].fileArray);
    // The second file name is the one the recipient sees, in place of the name on disk.
    EXPECT_EQ(m_transport.sent[1].attachments[0].name, L"Part.stl");
}

TEST_F(MailTest, ResultsMapAndCopiesAreIndependent)
{
    // Pairs a transport answer with the error expected from MEmail. The last code, 99, shows that
    // an answer without its own mapping becomes ERR_GENERAL.
    const struct {
        ULONG simple;
        MEmail::ERR_VALUE mapped;
    } cases[] = {{MAPI_USER_ABORT, MEmail::ERR_CANCELLED},     {MAPI_E_LOGIN_FAILURE, MEmail::ERR_LOGON},
                 {MAPI_E_TOO_MANY_RECIPIENTS, MEmail::ERR_RECIPIENT}, {MAPI_E_ATTACHMENT_NOT_FOUND, MEmail::ERR_ATTACHMENT},
                 {MAPI_E_BAD_RECIPTYPE, MEmail::ERR_UNKNOWN_RECIPIENT}, {99, MEmail::ERR_GENERAL}};
    std::unique_ptr<MEmail> source = std::make_unique<MEmail>();
    source->AddRecipient(L"x@example.com", 1);
    source->AddAttachment(MFileName(L"/tmp/a.txt"));
    MEmail copy(*source);
    MEmail assigned;
    assigned = *source;
    source.reset(); // the copies own their records
    for (const auto& c : cases) {
        m_transport.answer = c.simple;
        EXPECT_EQ(copy.Send(), c.mapped);
    }
    m_transport.answer = SUCCESS_SUCCESS;
    EXPECT_EQ(assigned.Send(), MEmail::ERR_OK);
    EXPECT_EQ(m_transport.sent.back().recipients[0].name, L"x@example.com");
}

TEST(MailWithoutSystem, NoTransport)
{
    hvn::win::SetMailTransport(nullptr);
    MEmail mail;
    EXPECT_EQ(mail.Send(), MEmail::ERR_NO_MAIL_SYSTEM);
    // The missing transport is noticed during construction. Each later call just returns that
    // first error.
    EMailSender sender(false);
    EXPECT_EQ(sender.GetState(), EMailSender::LOGON);
    EXPECT_EQ(sender.SetSubject(L"x"), EMailSender::LOGON);
    EXPECT_EQ(sender.Send(), EMailSender::LOGON);
}

TEST_F(MailTest, SenderStickyErrors)
{
    // The attachment must be a real file, because AddAttachment checks that it exists, as the
    // broken sender below shows.
    ScratchFolder dir;
    ScratchFolder::WriteAll(dir.File("a.bin"), {1, 2, 3});
    EMailSender quiet(false);
    EXPECT_FALSE(quiet.GetShowSendDialog());
    EXPECT_EQ(quiet.AddRecipient(L"a@example.com", EMailSender::TO), EMailSender::OK);
    EXPECT_EQ(quiet.AddAttachment(dir.WFile("a.bin")), EMailSender::OK);
    EXPECT_EQ(quiet.SetSubject(L"S"), EMailSender::OK);
    EXPECT_EQ(quiet.SetBody(L"B"), EMailSender::OK);
    EXPECT_EQ(quiet.Send(), EMailSender::OK);
    ASSERT_EQ(m_transport.sent.size(), 1u);
    // The constructor argument false turns off the send dialog, and the choice travels with the
    // message.
    EXPECT_FALSE(m_transport.sent[0].showDialog);
    // Without an explicit name the attachment is called by the last part of its path.
    EXPECT_EQ(m_transport.sent[0].attachments[0].name, L"a.bin");

    EMailSender broken;
    EXPECT_EQ(broken.AddAttachment(dir.WFile("missing.bin")), EMailSender::ATTACHMENT);
    EXPECT_EQ(broken.Send(), EMailSender::ATTACHMENT);
    // The stored error makes Send return early, so the transport saw no second message.
    EXPECT_EQ(m_transport.sent.size(), 1u);

    m_transport.answer = MAPI_USER_ABORT;
    EMailSender cancelled;
    EXPECT_EQ(cancelled.Send(), EMailSender::CANCELLED);
}


TEST_F(MailTest, TheOwnerWaitsDisabledAndCapturedBehindTheWaitCursor)
{
    hvn::win::RecordingWindow::Options o;
    o.style = WS_POPUP | WS_VISIBLE;
    hvn::win::RecordingWindow frame(o);
    o.style = WS_CHILD | WS_VISIBLE;
    o.parent = frame.Handle();
    hvn::win::RecordingWindow view(o);
    // The focus starts in the child, so the check after sending can tell the frame from the view.
    SetFocus(view.Handle());
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    // Sets a known cursor, so that its return after the wait cursor can be checked.
    SetCursor(arrow);
    m_transport.owner = frame.Handle();
    // An aborted send is used, so the window state must be restored even when no mail goes out.
    m_transport.answer = MAPI_USER_ABORT;
    MEmail mail;
    mail.AddRecipient(L"a@example.com", 1);
    EXPECT_EQ(mail.Send(), MEmail::ERR_CANCELLED);
    // During the call the owner is disabled, so the user cannot work in it while the mail dialog
    // is up.
    EXPECT_FALSE(m_transport.ownerEnabled);
    EXPECT_TRUE(m_transport.captured);
    EXPECT_EQ(m_transport.focus, nullptr);
    EXPECT_EQ(m_transport.cursor, L"IDC_WAIT");
    // Afterwards the owner is back: enabled, active, focused, not captured, the cursor as before.
    EXPECT_TRUE(IsWindowEnabled(frame.Handle()));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetActiveWindow(), frame.Handle());
    // The focus returns to the frame itself, not to the child view that had it before.
    EXPECT_EQ(GetFocus(), frame.Handle());
    EXPECT_EQ(GetCursor(), arrow);
}

} // namespace
