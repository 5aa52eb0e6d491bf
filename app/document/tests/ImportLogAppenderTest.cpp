// The import's log appender: known to the logging library by its name, it keeps every
// message with a line feed and passes it on to the program's log.
#include <gtest/gtest.h>

#include <log4cxx/logger.h>

#include <memory>

#include "base/tests/LogCapture.h"
#include "document/import/ImportLogAppender.h"

namespace {

std::shared_ptr<ImportLogAppender> MadeByName()
{
    ImportLogAppender::registerClass();
    const log4cxx::helpers::Class& found = log4cxx::helpers::Class::forName(LOG4CXX_STR("ImportLogAppender"));
    return std::shared_ptr<ImportLogAppender>(dynamic_cast<ImportLogAppender*>(found.newInstance()));
}

TEST(ImportLogAppender, IsMadeByItsNameAndKeepsEveryMessageWhilePassingItOn)
{
    const std::shared_ptr<ImportLogAppender> appender = MadeByName();
    ASSERT_NE(appender, nullptr);
    for (const log4cxx::helpers::Class* kind :
         {&log4cxx::Appender::getStaticClass(), &log4cxx::spi::OptionHandler::getStaticClass(),
          &log4cxx::helpers::Object::getStaticClass(), &ImportLogAppender::getStaticClass()})
        EXPECT_TRUE(appender->instanceof (*kind)) << kind->getName();

    testlog::Capture program("Log");
    const log4cxx::LoggerPtr import = log4cxx::Logger::getLogger("ImportLogAppenderTest");
    import->setLevel(log4cxx::Level::getAll());
    import->setAdditivity(false);
    import->addAppender(appender);
    import->warn(std::string(""));
    import->warn(std::string("ends with a line feed\n"));
    import->error(std::string("two\nlines"));
    import->removeAppender(appender);

    EXPECT_EQ(appender->CollectedText(), L"\nends with a line feed\n\ntwo\nlines\n");
    EXPECT_TRUE(program.Has(log4cxx::Level::WARN_INT, "ends with a line feed"));
    EXPECT_TRUE(program.Has(log4cxx::Level::ERROR_INT, "two"));
    EXPECT_TRUE(program.Has(log4cxx::Level::ERROR_INT, "lines"));
    EXPECT_EQ(program.Events().size(), 3u) << "an empty message adds no line to the log";
}

// On the program's log itself, or on a parent of the logger the messages go on to, each
// message is kept once and the log shows it once.
TEST(ImportLogAppender, OnTheProgramsOwnLogOrAParentEachMessageIsKeptAndLoggedOnce)
{
    const std::shared_ptr<ImportLogAppender> appender = MadeByName();
    ASSERT_NE(appender, nullptr);
    testlog::Capture program("Log");
    const log4cxx::LoggerPtr log = log4cxx::Logger::getLogger("Log");
    log->addAppender(appender);
    log->info(std::string("once"));
    log->removeAppender(appender);
    EXPECT_EQ(appender->CollectedText(), L"once\n");
    EXPECT_EQ(program.Events().size(), 1u);

    const std::shared_ptr<ImportLogAppender> onRoot = MadeByName();
    const log4cxx::LoggerPtr root = log4cxx::Logger::getRootLogger();
    const log4cxx::LoggerPtr other = log4cxx::Logger::getLogger("ImportLogAppenderOther");
    other->setLevel(log4cxx::Level::getAll());
    root->addAppender(onRoot);
    other->info(std::string("from elsewhere"));
    root->removeAppender(onRoot);
    EXPECT_EQ(onRoot->CollectedText(), L"from elsewhere\n");
    EXPECT_EQ(program.Events().size(), 2u) << "passed on once";
}

} // namespace
