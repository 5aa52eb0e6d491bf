#pragma once
// Collects what one log4cxx logger receives while the capture lives.
#include <log4cxx/appenderskeleton.h>
#include <log4cxx/level.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

#include <string>
#include <vector>

namespace testlog {

struct Event {
    int level;
    std::string message;
    std::string file;
    std::string method;
    // The mapped diagnostic context keys "type" and "operation" of the line.
    std::string type;
    std::string operation;
};

class CaptureAppender : public log4cxx::AppenderSkeleton {
public:
    class Clazz : public log4cxx::helpers::Class {
    public:
        log4cxx::LogString getName() const override { return LOG4CXX_STR("CaptureAppender"); }
    };
    const log4cxx::helpers::Class& getClass() const override { return getStaticClass(); }
    static const log4cxx::helpers::Class& getStaticClass()
    {
        static Clazz c;
        return c;
    }
    const void* cast(const log4cxx::helpers::Class& clazz) const override
    {
        if (&clazz == &getStaticClass())
            return this;
        return log4cxx::AppenderSkeleton::cast(clazz);
    }
    bool instanceof(const log4cxx::helpers::Class& clazz) const override { return cast(clazz) != nullptr; }

    void close() override {}
    bool requiresLayout() const override { return false; }

    std::vector<Event> events;

protected:
    void append(const log4cxx::spi::LoggingEventPtr& e, log4cxx::helpers::Pool&) override
    {
        const log4cxx::spi::LocationInfo& where = e->getLocationInformation();
        std::string type, operation;
        e->getMDC("type", type);
        e->getMDC("operation", operation);
        events.push_back({e->getLevel()->toInt(), e->getMessage(), where.getFileName(), where.getMethodName(), type,
                          operation});
    }
};

class Capture {
public:
    explicit Capture(const char* loggerName, log4cxx::LevelPtr level = log4cxx::Level::getAll())
        : m_logger(log4cxx::Logger::getLogger(loggerName)), m_appender(std::make_shared<CaptureAppender>())
    {
        m_previous = m_logger->getLevel();
        m_logger->setLevel(level);
        m_logger->addAppender(m_appender);
    }
    ~Capture()
    {
        m_logger->removeAppender(m_appender);
        m_logger->setLevel(m_previous);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const std::vector<Event>& Events() const { return m_appender->events; }
    bool Has(int level, const std::string& message) const
    {
        for (const Event& e : m_appender->events)
            if (e.level == level && e.message == message)
                return true;
        return false;
    }

private:
    log4cxx::LoggerPtr m_logger;
    std::shared_ptr<CaptureAppender> m_appender;
    log4cxx::LevelPtr m_previous;
};

} // namespace testlog
