#pragma once
// log4cxx appenders of the base library: the log window's (each admitted event goes to the
// window's AddLog with a level flag 8 trace, 4 debug/info, 2 warn, 1 error/fatal) and the
// debugger output's.
#include <log4cxx/appenderskeleton.h>
#include <log4cxx/helpers/classregistration.h>

#include "base/BaseExport.h"
#include "base/logging/ILogWnd.h"

class HVN_BASE_API LogWindowAppender : public log4cxx::AppenderSkeleton {
public:
    class ClazzLogWindowAppender : public log4cxx::helpers::Class {
    public:
        log4cxx::LogString getName() const override { return LOG4CXX_STR("LogWindowAppender"); }
        log4cxx::helpers::Object* newInstance() const override { return new LogWindowAppender(); }
    };

    LogWindowAppender();
    ~LogWindowAppender() override;

    const log4cxx::helpers::Class& getClass() const override;
    static const log4cxx::helpers::Class& getStaticClass();
    static const log4cxx::helpers::ClassRegistration& registerClass();
    const void* cast(const log4cxx::helpers::Class& clazz) const override;
    bool instanceof(const log4cxx::helpers::Class& clazz) const override;

    void SetLogWnd(ILogWnd* window) { m_window = window; }
    ILogWnd* GetLogWnd() const { return m_window; }

    bool requiresLayout() const override { return true; }
    void close() override {}

    // The flag the window gets for a log4cxx level.
    static LONG LevelFlag(int log4cxxLevel);

protected:
    void append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool& pool) override;

private:
    ILogWnd* m_window;
};

// Writes each admitted event, formatted by its layout, to the debugger output.
class DebugOutputAppender : public log4cxx::AppenderSkeleton {
public:
    class ClazzDebugOutputAppender : public log4cxx::helpers::Class {
    public:
        log4cxx::LogString getName() const override { return LOG4CXX_STR("DebugOutputAppender"); }
        log4cxx::helpers::Object* newInstance() const override { return new DebugOutputAppender(); }
    };

    const log4cxx::helpers::Class& getClass() const override;
    static const log4cxx::helpers::Class& getStaticClass();
    const void* cast(const log4cxx::helpers::Class& clazz) const override;
    bool instanceof(const log4cxx::helpers::Class& clazz) const override { return cast(clazz) != nullptr; }

    bool requiresLayout() const override { return true; }
    void close() override {}

protected:
    void append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool& pool) override;
};
