#include "base/testing/MTestSuite.h"

#include "base/logging/MLogPlugIn.h"

MTestResult::MTestResult(const MTestResult& other)
    : m_name(other.m_name), m_ok(other.m_ok), m_errors(other.m_errors), m_read(0), m_log(other.m_log)
{
}

MTestResult& MTestResult::operator=(const MTestResult& other)
{
    if (this != &other) {
        m_name = other.m_name;
        m_ok = other.m_ok;
        m_errors = other.m_errors;
        m_log = other.m_log;
    }
    m_read = 0;
    return *this;
}

MTestResult::~MTestResult() = default;

void MTestResult::AddErrorString(const std::wstring& text)
{
    m_errors.push_back(text);
    m_ok = false;
}

bool MTestResult::Assert(bool condition, const std::wstring& text)
{
    if (!condition)
        AddErrorString(L"Assert failed : " + text);
    return condition;
}

const wchar_t* MTestResult::GetNextErrorString() const
{
    if (m_read >= m_errors.size())
        return nullptr;
    return m_errors[m_read++].c_str();
}

void MTestResult::Trace()
{
    if (m_log)
        m_log->TraceF(L"%s\n", m_name.c_str());
    ErrorStringsSetBegin();
    while (const wchar_t* error = GetNextErrorString())
        if (m_log)
            m_log->TraceF(L" - %s\n", error);
}

MTestClass::~MTestClass() = default;

void MTestTestClass::Test(MTestResult& result)
{
    result.SetName(L"Meta Test");
    result.SetOK(true);
    result.AddErrorString(L"Testing if errorstrings work (if you don't see this, it doesn't)");
}

MTestSuite::~MTestSuite()
{
    for (MTestClass* test : m_tests)
        delete test;
}

void MTestSuite::Add(MTestClass* test)
{
    if (test)
        m_tests.push_back(test);
}

void MTestSuite::Test(MTestResult& parent)
{
    for (MTestClass* test : m_tests) {
        MTestResult result;
        result.SetLog(parent.GetLog());
        test->Test(result);
        result.Trace();
    }
}

void MTestSuite::Test()
{
    MTestResult result;
    Test(result);
}
