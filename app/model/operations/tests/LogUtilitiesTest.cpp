// The operation log utilities: parameter and multi-line texts, part names, the scope guard
// and their level tests.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/tests/LogCapture.h"
#include "base/logging/MLogManager.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "../../scene/tests/SceneTestSupport.h"

using namespace CorvanCore;

namespace {

std::vector<std::string> Messages(const testlog::Capture& log)
{
    std::vector<std::string> out;
    // Only the texts are kept, in the order logged; levels have to be checked on the events
    // themselves.
    for (const testlog::Event& e : log.Events())
        out.push_back(e.message);
    return out;
}

using Strings = std::vector<std::string>;

TEST(LogUtilities, TheLoggerIsLog)
{
    // log4cxx hands out one logger per name, so equality here means that a capture on "Log" sees
    // what the utilities write.
    EXPECT_EQ(MLogManager::GetLogger(), log4cxx::Logger::getLogger("Log"));
}

TEST(LogUtilities, ParametersAndMultilineTexts)
{
    struct Case {
        std::wstring text;
        Strings parameters; // one line at trace
        Strings multiline;  // the lines at warn
    };
    // The parameter form stays on one line and turns each line feed into "; ", so "a\nb\n" ends in
    // "; " and three line feeds give three of them. The multi-line form splits at line feeds and
    // drops empty lines. Carriage returns, blanks and tabs are kept as text by both.
    const Case cases[] = {
        {L"", {"... "}, {}},
        {L"a\nb\n", {"... a; b; "}, {"a", "b"}},
        {L"a\n\nb", {"... a; ; b"}, {"a", "b"}},
        {L"\n\n\n", {"... ; ; ; "}, {}},
        {L"a\r\nb\r\n", {"... a\r; b\r; "}, {"a\r", "b\r"}},
        {L" x \t", {"...  x \t"}, {" x \t"}},
    };
    for (const Case& c : cases) {
        testlog::Capture log("Log");
        LogUtilities::LogParameters(c.text);
        EXPECT_EQ(Messages(log), c.parameters);
        // Even the empty text logs one line, so there is a first event to look at.
        EXPECT_EQ(log.Events()[0].level, log4cxx::Level::TRACE_INT);
        testlog::Capture multi("Log");
        LogUtilities::LogMultilineMessage(c.text, log4cxx::Level::WARN_INT);
        EXPECT_EQ(Messages(multi), c.multiline);
        for (const testlog::Event& e : multi.Events())
            EXPECT_EQ(e.level, log4cxx::Level::WARN_INT);
    }
}

TEST(LogUtilities, PartNamesAndLevels)
{
    Application app;
    Database& db = *app.GetDatabase();
    // The blanks around the name must survive: "... - " followed by "  first " gives the three
    // spaces expected below.
    Part* a = scenetest::NewPart(L"  first ");
    Part* b = scenetest::NewPart(L"second");
    db.MoveItemToDataSet(db.GetMainDataSet(), a, false);
    db.MoveItemToDataSet(db.GetMainDataSet(), b, false);
    db.ActivateDataSet(db.GetMainDataSet());
    b->SetSelected(true);
    {
        testlog::Capture log("Log");
        // An empty list still writes its heading line.
        LogUtilities::LogPartNames({});
        LogUtilities::LogPartNames({a, b});
        // Takes no list and finds the selected parts itself; b is the only one selected, so a must
        // not appear.
        LogUtilities::LogSelectedPartNames();
        EXPECT_EQ(Messages(log), (Strings{"... on Parts:", "... on Parts:", "... -   first ", "... - second",
                                          "... on Parts:", "... - second"}));
    }
    {
        // Above trace: only the guard's info lines.
        testlog::Capture log("Log", log4cxx::Level::getInfo());
        LogUtilities::LogPartNames({a});
        LogUtilities::LogSelectedPartNames();
        LogUtilities::LogParameters(L"x");
        // Debug lies below info just as trace does, so this message is dropped too.
        LogUtilities::LogMultilineMessage(L"debug", log4cxx::Level::DEBUG_INT);
        { LogUtilities::ScopedLog step(L"Step"); }
        // The guard has a block of its own, so its closing line is already logged when the
        // messages are compared.
        EXPECT_EQ(Messages(log), (Strings{"Started: Step", "Finished: Step"}));
    }
}

TEST(LogUtilities, TheScopeGuardEndsAlsoByAnException)
{
    testlog::Capture log("Log");
    try {
        LogUtilities::ScopedLog step(L"Export Platform::Check");
        LogUtilities::LogParameters(L"inside");
        // Unwinding destroys the guard before the handler is entered, so "Finished" is in the log
        // by the time it is checked.
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Messages(log),
              (Strings{"Started: Export Platform::Check", "... inside", "Finished: Export Platform::Check"}));
    EXPECT_EQ(log.Events()[0].level, log4cxx::Level::INFO_INT);
}

} // namespace
