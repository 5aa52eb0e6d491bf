/*
 * Writes the log lines of operations, their parameters and part names, and of titled scopes,
 * through the logger that MLogManager hands out. Begin pushes the operation's kind on a stack that
 * is mirrored in the log context, and the end line pops it, so nested operations each print their
 * own kind. The stack and the last logged kind are shared by all scopes. The first of End,
 * LogCancelled or the destructor to find a scope active writes its end line and makes it inactive,
 * so the others add none.
 */
#include "model/operations/undo/LogUtilities.h"

#include <deque>
#include <map>

#include <log4cxx/logger.h>
#include <log4cxx/mdc.h>

#include "base/logging/MLogManager.h"
#include "model/operations/undo/Operation.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

namespace CorvanCore::LogUtilities {

namespace {

const std::wstring kOperationKey = L"operation";
const std::wstring kTypeKey = L"type";

// Set by each begin line, whether it belongs to an execution, an undo or a redo. Begin compares
// mergeable operations with it.
int32_t g_lastLoggedKind = 0;

// Values of the context key "operation", so that a nested operation's end puts the outer
// operation's value back.
std::map<std::wstring, std::deque<std::wstring>>& ContextStacks()
{
    // Created on first use and never deleted, so no static destructor tears the map down at exit.
    static auto* stacks = new std::map<std::wstring, std::deque<std::wstring>>();
    return *stacks;
}

void PushOperation(int32_t kind)
{
    const std::wstring value = std::to_wstring(kind);
    ContextStacks()[kOperationKey].push_back(value);
    log4cxx::MDC::put(kOperationKey, value);
}

void PopOperation()
{
    std::deque<std::wstring>& stack = ContextStacks()[kOperationKey];
    // Calling pop_back on an empty deque is undefined, hence the test.
    if (!stack.empty())
        stack.pop_back();
    // Removed first, so that the key is gone after the outermost operation. With kind 40 nested in
    // kind 6 the stack goes from 6, 40 to 6, and the context shows 6 again.
    log4cxx::MDC::remove(kOperationKey);
    if (!stack.empty())
        log4cxx::MDC::put(kOperationKey, stack.back());
}

log4cxx::LoggerPtr Log()
{
    return MLogManager::GetLogger();
}

} // namespace

ScopedLogOperation::ScopedLogOperation(int32_t mode) : m_mode(mode) {}

ScopedLogOperation::~ScopedLogOperation()
{
    try {
        if (m_active)
            WriteEnd(L"?", L"Finished");
    } catch (...) {
        // Logging never stops an unwinding.
    }
    // Kept apart from the end line's try block, so the action runs even if writing that line
    // threw. An exception leaving a destructor would end the program.
    if (m_atEnd) {
        try {
            m_atEnd();
        } catch (...) {
            // Neither does what follows the operation.
        }
    }
}

void ScopedLogOperation::Begin(IOperation* operation, int32_t sequenceNumber, const std::wstring& stepName)
{
    if (!operation)
        return;
    const int32_t kind = operation->GetKind();
    // After a logged kind 70, another mergeable 70 returns here, before its sequence number is
    // stored, so GetSequenceNumber stays 0 and LogInfo prints "0|". After 70, 34, 70 the last one
    // does write, because 34 was logged in between.
    if (operation->IsMergeable() && kind == g_lastLoggedKind)
        return;
    g_lastLoggedKind = kind;
    m_sequenceNumber = sequenceNumber;
    // Pushed before the begin line, which must already carry this kind.
    PushOperation(kind);
    std::wstring name = stepName;
    if (name.empty())
        operation->GetName(name);
    switch (m_mode) {
    case Execution:
        LogOperation(L"D", name);
        break;
    case Undo:
        LogOperation(L"U", L"Undo - " + name);
        break;
    case Redo:
        LogOperation(L"R", L"Redo - " + name);
        break;
    default:
        LogOperation(L" ", name);
        break;
    }
    m_active = true;
}

void ScopedLogOperation::End(bool ok)
{
    if (m_active)
        WriteEnd(ok ? L"S" : L"F", ok ? L"Succeeded" : L"Failed");
}

void ScopedLogOperation::LogCancelled()
{
    if (m_active)
        WriteEnd(L"C", L"Cancelled");
}

void ScopedLogOperation::LogInfo(const std::wstring& text)
{
    LogOperation(L"I", text);
}

void ScopedLogOperation::WriteEnd(const wchar_t* type, const wchar_t* message)
{
    // Cleared before writing, so that an exception from the write does not make the destructor try
    // a second end line.
    m_active = false;
    LogOperation(type, message);
    // Popped last, because the end line still needs this operation's kind in the context.
    PopOperation();
}

void ScopedLogOperation::LogOperation(const std::wstring& type, const std::wstring& message)
{
    const std::wstring previous = log4cxx::MDC::get(kTypeKey);
    log4cxx::MDC::put(kTypeKey, type);
    log4cxx::LoggerPtr logger = Log();
    if (logger->isInfoEnabled())
        logger->forcedLog(log4cxx::Level::getInfo(), std::to_wstring(m_sequenceNumber) + L"|" + message,
                          log4cxx::spi::LocationInfo("ScopedLogOperation", "ScopedLogOperation", "LogOperation", 0));
    // MDC::get gives an empty string for a key that is not set, so in that case the key is removed
    // instead of being put back empty.
    if (previous.empty())
        log4cxx::MDC::remove(kTypeKey);
    else
        log4cxx::MDC::put(kTypeKey, previous);
}

namespace {

void Write(const log4cxx::LoggerPtr& logger, const log4cxx::LevelPtr& level, const std::wstring& message)
{
    // forcedLog does not check the level, so callers test it first.
    logger->forcedLog(level, message, log4cxx::spi::LocationInfo("LogUtilities", "LogUtilities", "Write", 0));
}

void Trace(const log4cxx::LoggerPtr& logger, const std::wstring& message)
{
    Write(logger, log4cxx::Level::getTrace(), message);
}

// INFO when the scope guard can write, tested first so nothing is built in vain.
void Info(const std::wstring& message)
{
    log4cxx::LoggerPtr logger = Log();
    if (logger->isInfoEnabled())
        Write(logger, log4cxx::Level::getInfo(), message);
}

} // namespace

void LogParameters(const std::wstring& text)
{
    log4cxx::LoggerPtr logger = Log();
    if (!logger->isTraceEnabled())
        return;
    std::wstring line = L"... " + text;
    // The replacement is two characters long, so the search goes on at + 2, just behind it. The
    // text "a", line feed, "b" becomes "... a; b".
    for (size_t at = line.find(L'\n'); at != std::wstring::npos; at = line.find(L'\n', at + 2))
        line.replace(at, 1, L"; ");
    Trace(logger, line);
}

void LogPartNames(const std::vector<Part*>& parts)
{
    // The heading appears even when the list is empty. Null parts are passed over below.
    if (Log()->isTraceEnabled())
        Trace(Log(), L"... on Parts:");
    for (const Part* part : parts) {
        log4cxx::LoggerPtr logger = Log();
        if (part && logger->isTraceEnabled())
            Trace(logger, L"... - " + part->GetName());
    }
}

void LogSelectedPartNames()
{
    std::vector<Part*> parts;
    Application* app = Application::Instance();
    Database* db = app ? app->GetDatabase() : nullptr;
    // Without an application, database or active data set the list stays empty, and LogPartNames
    // still writes its heading.
    if (db && db->GetActiveDataSet())
        CollectSelectedPartsOfDataSet(parts, db->GetActiveDataSet());
    LogPartNames(parts);
}

void LogMultilineMessage(const std::wstring& text, int level)
{
    // log4cxx turns a number that is none of its levels into DEBUG.
    const log4cxx::LevelPtr levelPtr = log4cxx::Level::toLevel(level);
    size_t start = 0;
    // The last piece has no line feed and ends at size(). Then start becomes size() + 1, which
    // ends the loop. An empty text makes one pass and writes nothing.
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        if (end > start) {
            log4cxx::LoggerPtr logger = Log();
            if (logger->isEnabledFor(levelPtr))
                Write(logger, levelPtr, text.substr(start, end - start));
        }
        start = end + 1;
    }
}

ScopedLog::ScopedLog(const wchar_t* title) : m_title(title ? title : L"")
{
    Info(L"Started: " + m_title);
}

ScopedLog::~ScopedLog()
{
    try {
        Info(L"Finished: " + m_title);
    } catch (...) {
        // Logging never stops an unwinding.
    }
}

} // namespace CorvanCore::LogUtilities
