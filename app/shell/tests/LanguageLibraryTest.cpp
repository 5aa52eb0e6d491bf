// Loading the language library by the product's language code.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "shell/startup/LanguageLibrary.h"
#include "shell/startup/MProductDefinition.h"

namespace {

// Drains the prompt log: it returns the texts shown since the last call, in the order they
// appeared, and clears the log so that the next check sees its own prompts only.
std::vector<std::wstring> Asked()
{
    std::vector<std::wstring> texts;
    for (const hvn::win::Prompt& p : hvn::win::Prompter::Log())
        texts.push_back(p.text);
    hvn::win::Prompter::ClearLog();
    return texts;
}

TEST(LanguageLibrary, CodesLibrariesAndTheIdentityCheck)
{
    CWinApp app(L"LanguageTest");
    // The log belongs to the class and not to this test, so prompts left by an earlier test would
    // otherwise count against the first case.
    hvn::win::Prompter::ClearLog();
    struct Case {
        int32_t code;
        bool ok;
        std::wstring message;
    };
    const Case cases[] = {
        {1, true, L""},
        {0, false, L"Resource Dll not found!"},
        {8, false, L"Resource Dll not found!"}, // Polish: a name, no library
        {10, false, L"Resource Dll not found!"},
        {-1, false, L"Resource Dll not found!"},
        {2, false, L"Resource Dll not found!"}, // French: not installed
        {7, false, L"Resource Dll is not the Dutch Dll!"}, // its string 139 is "dutch"
    };
    // A successful load has to be silent, and a failed one has to show exactly one message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(LoadLanguageLibrary(c.code), c.ok);
        const std::vector<std::wstring> asked = Asked();
        if (c.ok)
            EXPECT_TRUE(asked.empty());
        else
            EXPECT_EQ(asked, std::vector<std::wstring>{c.message});
    }
    // The misspelled library stays the resource source.
    CString text;
    // This holds only because code 7 is the last row tried: a failed identity check does not put
    // the former library back.
    EXPECT_EQ(std::wstring(LoadResourceString(text, 139).GetString()), L"dutch");
    ASSERT_TRUE(LoadLanguageLibrary(1));
    EXPECT_EQ(std::wstring(LoadResourceString(text, 57344).GetString()), L"Corvan");
    // The old text is there to show that an unknown id empties the string instead of leaving it
    // alone.
    text = L"old";
    EXPECT_EQ(std::wstring(LoadResourceString(text, 60001).GetString()), L"");
    EXPECT_TRUE(Asked().empty());

    // Without an argument the product definition's language decides.
    MProductDefinition::GetInstance().SetLanguageCode(8);
    EXPECT_FALSE(LoadLanguageLibrary());
    MProductDefinition::GetInstance().SetLanguageCode(1);
    EXPECT_TRUE(LoadLanguageLibrary());
    // The resource handle is shared by the whole process, so it is reset for the tests that
    // follow.
    AfxSetResourceHandle(nullptr);
}

TEST(LanguageLibrary, Names)
{
    // Names come without a library: 8 has one although loading it fails. An unknown code gives an
    // empty name, an unknown name gives -1, and the lookup respects case.
    EXPECT_EQ(std::wstring(GetLanguageName(8)), L"Polish");
    EXPECT_EQ(std::wstring(GetLanguageName(10)), L"");
    EXPECT_EQ(FindLanguageCode(L"Chinese"), 9);
    EXPECT_EQ(FindLanguageCode(L"chinese"), -1);
}

} // namespace
