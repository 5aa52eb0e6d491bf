#pragma once
// Begin and end lines of every recorded operation, undo and redo in the application log
// (logger "Log"). Each line carries the type letter and the operation's kind in the log
// context keys "type" and "operation", which the layout prints; the message is the entry's
// sequence number, "|" and the text.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

namespace CorvanCore {

class IOperation;
class Part;

namespace LogUtilities {

class ScopedLogOperation : private boost::noncopyable {
public:
    enum Mode : int32_t { Execution = 0, Undo = 1, Redo = 2 };

    explicit ScopedLogOperation(int32_t mode);
    // Still active: the end line "Finished" with type "?".
    virtual ~ScopedLogOperation();

    // The begin line ("D", "U" with "Undo - ", "R" with "Redo - " before the name). A
    // mergeable operation of the kind logged last writes nothing and stays inactive. A name
    // given stands for the operation's own (the step's name when a command named it).
    void Begin(IOperation* operation, int32_t sequenceNumber, const std::wstring& name = std::wstring());
    // "Succeeded" ("S") or "Failed" ("F") when active.
    void End(bool ok);
    // "Cancelled" ("C") when active.
    void LogCancelled();
    // An information line ("I"), active or not.
    void LogInfo(const std::wstring& text);
    bool IsActive() const { return m_active; }
    int32_t GetSequenceNumber() const { return m_sequenceNumber; }

    // The one writer of every line: type into the context for the line, then back.
    void LogOperation(const std::wstring& type, const std::wstring& message);
    // Runs when the scope goes (after its end line), also by an exception: the operation
    // the scope stands for is over then.
    void CallAtEnd(std::function<void()> action) { m_atEnd = std::move(action); }

private:
    void WriteEnd(const wchar_t* type, const wchar_t* message);

    int32_t m_mode;
    bool m_active = false;
    int32_t m_sequenceNumber = 0;
    std::function<void()> m_atEnd;
};

// At trace level on "Log": "... " and the text as one line, every line feed turned into
// "; ".
void LogParameters(const std::wstring& text);
// At trace level: "... on Parts:", then "... - " and each part's name.
void LogPartNames(const std::vector<Part*>& parts);
// As LogPartNames for the selected parts of the active data set, in its order.
void LogSelectedPartNames();
// One line at `level` (a log4cxx level number) for each non-empty piece between line
// feeds; nothing else separates or is trimmed.
void LogMultilineMessage(const std::wstring& text, int level);

// "Started: " and the title at info level now, "Finished: " and the title when the scope
// ends, also by an exception.
class ScopedLog : private boost::noncopyable {
public:
    explicit ScopedLog(const wchar_t* title);
    ~ScopedLog();

private:
    std::wstring m_title;
};

} // namespace LogUtilities

} // namespace CorvanCore
