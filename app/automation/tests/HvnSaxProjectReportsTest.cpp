/*
 * Runs project exchange reads and writes and compares the complete, ordered list of levels and
 * messages that reaches the suite's logger. Each case is a closure, so its reader or writer is
 * constructed only once a fresh capture is in place. The order of the cases matters: the first
 * writes the file that the "read" case parses.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/tests/LogCapture.h"
#include "automation/HvnAutoTestingSuite.h"
#include "model/exchange/HvnSaxProjectReader.h"
#include "model/exchange/HvnSaxProjectWriter.h"
#include "kernel/formats/tests/MeshXmlTestSupport.h"
#include "platform/win/CodePage.h"

namespace {

using Lines = std::vector<std::pair<int, std::string>>;

// What the suite logs for one reader or writer run, in order.
Lines Logged(const std::function<void()>& run)
{
    testlog::Capture capture(HvnAutoTestingSuite::LoggerName);
    run();
    Lines lines;
    for (const testlog::Event& e : capture.Events())
        lines.emplace_back(e.level, e.message);
    return lines;
}

} // namespace

TEST(HvnSaxProjectReports, ExchangeFilesLogThroughTheSuite)
{
    // Called only to have the suite built before the first case runs.
    HvnAutoTestingSuite::Instance();
    const int error = log4cxx::Level::ERROR_INT;
    const int info = log4cxx::Level::INFO_INT;
    meshxml::Scratch dir;
    // The name goes beyond ASCII, so the path in the log also shows the conversion to UTF-8.
    const std::wstring written = dir.File("gr\xC3\xBC\xC3\x9F" "e.xml");
    const std::wstring missing = dir.File("missing.qvkn");
    const std::wstring unwritable = dir.File("no/folder/x.qvkn");
    const std::string w8 = hvn::win::WideToUtf8(written);

    struct Case {
        const char* what;
        std::function<void()> run;
        Lines expected;
    };
    const Case cases[] = {
        {"write",
         [&] { HvnSaxProjectWriter().Write(written.c_str(), true); },
         {{info, "HvnSaxProjectWriter::Write - successful"}}},
        {"write where no folder is",
         [&] { HvnSaxProjectWriter().Write(unwritable.c_str(), true); },
         {{error, "HvnSaxProjectWriter::Write - cannot open " + hvn::win::WideToUtf8(unwritable) + " for writing "}}},
        {"read",
         [&] { HvnSaxProjectReader().Read(written.c_str()); },
         {{info, "HvnSaxProjectReader::Read - parsing " + w8}, {info, "HvnSaxProjectReader::Read - parse successful"}}},
        {"read a missing file",
         [&] { HvnSaxProjectReader().Read(missing.c_str()); },
         {{info, "HvnSaxProjectReader::Read - parsing " + hvn::win::WideToUtf8(missing)},
          {error, "The error has occured during project file reading"}}},
        {"read with logging off",
         [&] {
             // The flag has to be set before Read. The same missing file gives an info and an
             // error line in the case above; here the list must stay empty.
             HvnSaxProjectReader reader;
             reader.LogEnabled = false;
             reader.Read(missing.c_str());
         },
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Logged(c.run), c.expected) << c.what;
}
