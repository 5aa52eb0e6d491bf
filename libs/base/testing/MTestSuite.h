#pragma once
// The library's own small test-class framework: test objects fill a result (name, OK flag,
// error strings) that can be traced to a log plug-in; a suite runs its children in order.
#include <string>
#include <vector>

#include "base/BaseExport.h"

class MLogPlugIn;

class HVN_BASE_API MTestResult {
public:
    MTestResult() = default;
    // A copy takes name, verdict, error strings and log; it reads from its first error.
    MTestResult(const MTestResult& other);
    MTestResult& operator=(const MTestResult& other);
    virtual ~MTestResult();

    void SetName(const std::wstring& name) { m_name = name; }
    // Valid while the result lives and its name is unchanged.
    const wchar_t* GetName() const { return m_name.c_str(); }
    void SetOK(bool ok) { m_ok = ok; }
    bool IsOK() const { return m_ok; }

    // Adds the text and clears the OK flag.
    void AddErrorString(const std::wstring& text);
    // False: adds "Assert failed : " + text. Returns condition.
    bool Assert(bool condition, const std::wstring& text);
    void ErrorStringsSetBegin() const { m_read = 0; }
    // The next error string, null after the last until ErrorStringsSetBegin.
    const wchar_t* GetNextErrorString() const;
    size_t GetErrorCount() const { return m_errors.size(); }

    void SetLog(MLogPlugIn* log) { m_log = log; }
    MLogPlugIn* GetLog() const { return m_log; }
    // The name, then " - " and each error string, one line each, to the log plug-in;
    // leaves the read position after the last error string, log or not.
    void Trace();

private:
    std::wstring m_name;
    bool m_ok = true;
    std::vector<std::wstring> m_errors;
    mutable size_t m_read = 0;
    MLogPlugIn* m_log = nullptr;
};

class HVN_BASE_API MTestClass {
public:
    MTestClass() = default;
    MTestClass(const MTestClass&) = default;
    MTestClass& operator=(const MTestClass&) = default;
    virtual ~MTestClass();
    virtual void Test(MTestResult& result) = 0;
};

// Checks the framework itself: always fails, with one error string under "Meta Test",
// so that seeing the string in the log proves error strings reach it.
class HVN_BASE_API MTestTestClass : public MTestClass {
public:
    void Test(MTestResult& result) override;
};

class HVN_BASE_API MTestSuite : public MTestClass {
public:
    MTestSuite() = default;
    ~MTestSuite() override;
    MTestSuite(const MTestSuite&) = delete;
    MTestSuite& operator=(const MTestSuite&) = delete;

    // Takes ownership.
    void Add(MTestClass* test);
    // Each child with a fresh result on the parent's log plug-in, traced after it ran. The
    // children's outcomes are not folded into parent.
    void Test(MTestResult& parent) override;
    // Runs the children without a log.
    void Test();

private:
    std::vector<MTestClass*> m_tests;
};
