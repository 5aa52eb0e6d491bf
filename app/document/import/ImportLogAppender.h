#pragma once
// A log appender that keeps a copy of every message it is handed while passing each on to
// the program's log, so that what one import logged can be shown as one text and still be in
// the session log. A logging configuration gets one by the class name "ImportLogAppender".
#include <log4cxx/appenderskeleton.h>
#include <log4cxx/helpers/classregistration.h>

#include <string>

class ImportLogAppender : public log4cxx::AppenderSkeleton {
public:
    class ClazzImportLogAppender : public log4cxx::helpers::Class {
    public:
        log4cxx::LogString getName() const override { return LOG4CXX_STR("ImportLogAppender"); }
        log4cxx::helpers::Object* newInstance() const override { return new ImportLogAppender(); }
    };

    const log4cxx::helpers::Class& getClass() const override;
    static const log4cxx::helpers::Class& getStaticClass();
    // Start-up: the logging library knows the class by its name from then on.
    static const log4cxx::helpers::ClassRegistration& registerClass();
    const void* cast(const log4cxx::helpers::Class& clazz) const override;
    bool instanceof (const log4cxx::helpers::Class& clazz) const override { return cast(clazz) != nullptr; }

    bool requiresLayout() const override { return false; }
    void close() override {}

    // Every message so far, each followed by a line feed.
    const std::wstring& CollectedText() const { return m_text; }

protected:
    void append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool& pool) override;

private:
    std::wstring m_text;
};
