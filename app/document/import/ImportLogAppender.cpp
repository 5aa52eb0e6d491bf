#include "document/import/ImportLogAppender.h"

#include <log4cxx/level.h>
#include <log4cxx/spi/loggingevent.h>

#include "base/logging/MLogManager.h"
#include "model/operations/undo/LogUtilities.h"
#include "platform/win/CodePage.h"

namespace {

std::wstring Wide(const log4cxx::LogString& text)
{
#if LOG4CXX_LOGCHAR_IS_WCHAR
    return text;
#else
    return hvn::win::Utf8ToWide(text);
#endif
}

} // namespace

const log4cxx::helpers::Class& ImportLogAppender::getClass() const
{
    return getStaticClass();
}

const log4cxx::helpers::Class& ImportLogAppender::getStaticClass()
{
    static ClazzImportLogAppender theClass;
    return theClass;
}

const log4cxx::helpers::ClassRegistration& ImportLogAppender::registerClass()
{
    static log4cxx::helpers::ClassRegistration registration(ImportLogAppender::getStaticClass);
    return registration;
}

const void* ImportLogAppender::cast(const log4cxx::helpers::Class& clazz) const
{
    if (&clazz == &log4cxx::helpers::Object::getStaticClass())
        return static_cast<const log4cxx::helpers::Object*>(this);
    if (&clazz == &getStaticClass())
        return this;
    return log4cxx::AppenderSkeleton::cast(clazz);
}

void ImportLogAppender::append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool&)
{
    // The copy passed on comes back here when the appender hangs on the program's log or one
    // of its parents: it is neither kept again nor passed on again.
    thread_local bool forwarding = false;
    if (forwarding)
        return;
    const std::wstring message = Wide(event->getRenderedMessage());
    m_text += message + L"\n";
    // A message of the program's log is there already.
    const log4cxx::LoggerPtr program = MLogManager::GetLogger();
    if (program && event->getLoggerName() == program->getName())
        return;
    forwarding = true;
    try {
        CorvanCore::LogUtilities::LogMultilineMessage(message, event->getLevel()->toInt());
    } catch (...) {
        forwarding = false;
        throw;
    }
    forwarding = false;
}
