// The support request's texts and archives: the HTML document and the mail body against their
// golden forms, the installation history from the registry, the zip entries.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/settings/MRegKey.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "ui/mainframe/support/SupportRequestContents.h"
#include "ui/mainframe/tests/FrameTestSupport.h"
#include "xmlpersist/zip/MZipArchive.h"
#include "platform/tests/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Opened in binary mode so that line ends and zero bytes compare exactly. A file that cannot be
// opened gives an empty string.
std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::wstring Wide(const fs::path& p)
{
    return hvn::win::Utf8ToWide(p.string());
}

const SupportFacts kFacts{L"V15.1.0.7", L"", L"Debian GNU/Linux", L"Test CPU @ 3 GHz"};

// Every field is filled, with accented letters, an ampersand and angle brackets among them, since
// those are what encoding and HTML treat specially. Tests copy it and change single fields.
SupportRequest FullRequest()
{
    SupportRequest r;
    r.office = L"Support office Nord";
    r.firstName = L"Zoë";
    r.lastName = L"Ång";
    r.company = L"Parts & Co";
    r.email = L"zoe@example.com";
    r.phone = L"+49 30 1234";
    r.description = L"The <b>part</b> breaks > 2 mm";
    return r;
}

class SupportRequestContents : public ::testing::Test {
protected:
    SupportRequestContents()
    {
        // mkdtemp writes the final name into the buffer it is given, so the pattern has to be a
        // string that can be changed and that outlives the call.
        std::string folderText = testsupport::TempPattern("supportrequest");
        char* folder = folderText.data();
        root = mkdtemp(folder);
        // Temporary files made through TMP then land in this folder and go with it when the test
        // ends.
        setenv("TMP", root.c_str(), 1);
    }
    ~SupportRequestContents() override
    {
        unsetenv("TMP");
        std::error_code ignored;
        // The form with an error code does not throw, which matters in a destructor, where an
        // escaping exception would end the program.
        fs::remove_all(root, ignored);
    }
    CWinApp app{L"SupportRequestContentsTest"};
    frametest::EnglishResources english;
    frametest::PrivateRegistry registry;
    fs::path root;
};

TEST_F(SupportRequestContents, TheRequestDocumentMatchesItsGoldenFile)
{
    SupportFacts facts = kFacts;
    facts.converterVersion = L"CAD 7.1";
    const std::string html = BuildRequestHtml(FullRequest(), facts);
    EXPECT_EQ(html, Read(fs::path(CORVAN_TEST_DATA) / "SupportRequest.html"));
    EXPECT_EQ(html.find("Support office"), std::string::npos) << "the office is not part of the document";

    // No phone: its paragraph is commented out; no converter: no line for it.
    SupportRequest noPhone = FullRequest();
    noPhone.phone.clear();
    const std::string plain = BuildRequestHtml(noPhone, kFacts);
    EXPECT_NE(plain.find("\r\n<!-- <p>Phone: <span class=\"c74\"></span></p> -->\r\n"), std::string::npos);
    EXPECT_EQ(plain.find("CAD converter"), std::string::npos);
}

TEST_F(SupportRequestContents, TheMailBodyListsTheFactsAndTheFields)
{
    SupportFacts facts = kFacts;
    facts.converterVersion = L"CAD 7.1";
    // In the mail a missing converter or phone drops its whole line, while the HTML keeps the
    // phone paragraph inside a comment. The typed description goes in unchanged, tags included,
    // and no line break follows it.
    const struct {
        SupportFacts facts;
        std::wstring phone;
        std::wstring body;
    } cases[] = {
        {facts, L"+49 30 1234",
         L"Corvan: V15.1.0.7 Copyright (C) Harrowgrove\r\nCAD converter: CAD 7.1\r\nOperating system: Debian "
         L"GNU/Linux\r\nProcessor: Test CPU @ 3 GHz\r\nFirst name: Zoë\r\nLast name: Ång\r\nCompany: Parts & "
         L"Co\r\nE-mail: zoe@example.com\r\nPhone: +49 30 1234\r\nDescription: The <b>part</b> breaks > 2 mm"},
        {kFacts, L"",
         L"Corvan: V15.1.0.7 Copyright (C) Harrowgrove\r\nOperating system: Debian GNU/Linux\r\nProcessor: Test "
         L"CPU @ 3 GHz\r\nFirst name: Zoë\r\nLast name: Ång\r\nCompany: Parts & Co\r\nE-mail: "
         L"zoe@example.com\r\nDescription: The <b>part</b> breaks > 2 mm"},
    };
    for (const auto& c : cases) {
        SupportRequest r = FullRequest();
        r.phone = c.phone;
        EXPECT_EQ(BuildRequestMailBody(r, c.facts), c.body);
    }
}

// Writes one program's entry under the machine's Uninstall key. The values are written even when
// they are empty, so a test can also set up an entry without a display name.
void Uninstall(const wchar_t* name, const wchar_t* publisher, const wchar_t* display, const wchar_t* version,
               const wchar_t* date)
{
    MRegKey key((std::wstring(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + name).c_str(),
                MRegKey(HKEY_LOCAL_MACHINE, 0));
    key.SetRegStr(L"Publisher", publisher);
    key.SetRegStr(L"DisplayName", display);
    key.SetRegStr(L"DisplayVersion", version);
    key.SetRegStr(L"InstallDate", date);
}

TEST_F(SupportRequestContents, TheInstallationHistoryListsTheMakersPrograms)
{
    std::wstring text;
    EXPECT_FALSE(BuildInstallationHistory(text, false)) << "no uninstall key";

    // Only the first of these four is listed. The publisher may go on after the maker's name, as
    // with GmbH here, but capitals count, so the second entry is left out. The third has no
    // display name and the fourth has another publisher.
    Uninstall(L"Corvan", L"Harrowgrove GmbH", L"Corvan 15", L"15.1", L"20261201");
    Uninstall(L"Shout", L"HARROWGROVE", L"Not listed", L"1", L"20200101");
    Uninstall(L"Empty", L"Harrowgrove", L"", L"", L"");
    Uninstall(L"Other", L"Someone", L"Other", L"2", L"20210101");
    // Each block starts with its own line break and ends without one, so it can be appended
    // straight to the heading. The date appears as the registry stores it.
    const std::wstring block = L"\r\nApplication name:    Corvan 15\r\nApplication version: 15.1\r\nInstallation "
                               L"date:   20261201\r\n------------------------------------";
    const std::wstring head = L"------- Installation history -------";
    const struct {
        bool wow64;
        std::wstring text;
    } cases[] = {
        {false, head + L"\r\n--------- x86 applications ---------" + block},
        // Only one registry view can be read: it is listed once.
        {true, head + L"\r\n--------- x86 applications ---------" + block},
    };
    for (const auto& c : cases) {
        // The same string is used for both cases, so the exact comparison also shows that the
        // function replaces the text and does not append to it.
        ASSERT_TRUE(BuildInstallationHistory(text, c.wow64));
        EXPECT_EQ(text, c.text);
    }
}

// Names come in directory order, which lets a test check the order of packing too. An archive that
// cannot be opened gives an empty list and so fails any comparison with real entries.
std::vector<std::string> Entries(const fs::path& zipPath)
{
    MZipArchive zip;
    std::vector<std::string> names;
    if (!zip.OpenArchiveRead(Wide(zipPath)))
        return names;
    for (const auto& info : zip.GetDirectory())
        names.push_back(info.name);
    return names;
}

std::string Entry(const fs::path& zipPath, const std::string& name, const fs::path& scratch)
{
    MZipArchive zip;
    if (!zip.OpenArchiveRead(Wide(zipPath)) || !zip.ExtractFile(name, Wide(scratch)))
        return "(missing)";
    return Read(scratch);
}

TEST_F(SupportRequestContents, TheSavedZipHoldsTheRequestThenTheChosenEntries)
{
    // Without an Uninstall key the history cannot be built, as the test above shows, and this
    // request asks for it.
    Uninstall(L"Corvan", L"Harrowgrove", L"Corvan", L"1", L"2");
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before it is packed.
    std::ofstream(root / "Main.uip") << "gui";
    SupportRequest r = FullRequest();
    r.history = r.preferences = r.guiProfile = r.pictures = true;
    SupportSources sources;
    sources.haveGuiProfile = true;
    sources.guiProfileFile = Wide(root / "Main.uip");
    sources.preferenceSetKnown = true; // without a file: the default values' note
    std::vector<std::wstring> drawn;
    // Writes both picture files as the drawing code would and notes the paths it was given, so the
    // test can check later that they have been removed.
    sources.pictures = [&](const std::wstring& scene, const std::wstring& screen) {
        drawn = {scene, screen};
        std::ofstream(hvn::win::WideToUtf8(scene)) << "BMscene";
        std::ofstream(hvn::win::WideToUtf8(screen)) << "BMscreen";
        return true;
    };
    const std::string html = BuildRequestHtml(r, kFacts);
    ASSERT_TRUE(SaveSupportZip(Wide(root / "request.zip"), html, r, sources));
    // The request always leads, and the chosen entries follow in this order, not in the order
    // their options were set. The folders inside the names are separated by backslashes.
    EXPECT_EQ(Entries(root / "request.zip"),
              (std::vector<std::string>{"request.html", "GuiProfiles\\Main.uip",
                                        "InstallationHistory\\InstallationHistory.txt", "Preferences\\Info.txt",
                                        "Pictures\\Picture_scene.bmp", "Pictures\\Picture_screen.bmp"}));
    const fs::path scratch = root / "scratch";
    EXPECT_EQ(Entry(root / "request.zip", "request.html", scratch), html);
    // The note is UTF-16 with the low byte first and no byte order mark: 23 characters make 46
    // bytes. The length is passed explicitly because the string would otherwise end at its first
    // zero byte.
    EXPECT_EQ(Entry(root / "request.zip", "Preferences\\Info.txt", scratch),
              std::string("D\0e\0f\0a\0u\0l\0t\0 \0v\0a\0l\0u\0e\0s\0 \0a\0r\0e\0 \0u\0s\0e\0d\0", 46));
    EXPECT_EQ(Entry(root / "request.zip", "Pictures\\Picture_screen.bmp", scratch), "BMscreen");
    ASSERT_EQ(drawn.size(), 2u);
    for (const std::wstring& picture : drawn)
        EXPECT_FALSE(fs::exists(hvn::win::WideToUtf8(picture))) << "temporary pictures are removed";

    // The first entry that fails ends the archive: nothing is left.
    sources.pictures = nullptr;
    // The request still asks for pictures, but there is nothing to draw them. They come last in
    // the order above, so the earlier entries must not be left behind as a partial archive.
    EXPECT_FALSE(SaveSupportZip(Wide(root / "broken.zip"), html, r, sources));
    EXPECT_FALSE(fs::exists(root / "broken.zip"));
}

TEST_F(SupportRequestContents, TheAdditionalArchiveLiesBesideTheRequestFile)
{
    SupportRequest r = FullRequest();
    SupportSources sources;
    sources.preferenceSetKnown = true;
    const std::wstring html = Wide(root / "supA1.tmp.html");
    // An empty path means that no archive was needed.
    EXPECT_EQ(BuildAdditionalInfoZip(html, r, sources), L"") << "no option ticked";

    r.preferences = true;
    const std::wstring first = BuildAdditionalInfoZip(html, r, sources);
    // The name is built from the request file's: everything from ".tmp" on is dropped and the
    // suffix is added, so supA1.tmp.html gives supA1_additional_info.zip in the same folder.
    EXPECT_EQ(first, Wide(root / "supA1_additional_info.zip"));
    // Unlike the saved zip, this archive holds only the extras; the request document is not packed
    // into it.
    EXPECT_EQ(Entries(hvn::win::WideToUtf8(first)), std::vector<std::string>{"Preferences\\Info.txt"});
    // Taken already: a fresh temporary name.
    const std::wstring second = BuildAdditionalInfoZip(html, r, sources);
    EXPECT_NE(second, first);
    // The fresh name cannot be foretold, so only its ending, its difference from the first and the
    // file's existence are checked.
    EXPECT_EQ(second.substr(second.size() - 4), L".zip");
    EXPECT_TRUE(fs::exists(hvn::win::WideToUtf8(second)));
}

} // namespace
