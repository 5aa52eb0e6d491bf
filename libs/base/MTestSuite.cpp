#include "base/MTestSuite.h"

#include "base/MLogPlugIn.h"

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

const wchar_t* MTestResult::GetNextErrorString()
{
    if (m_read >= m_errors.size())
        return nullptr;
    return m_errors[m_read++].c_str();
}

void MTestResult::Trace()
{
    if (!m_log)
        return;
    m_log->TraceF(L"%s\n", m_name.c_str());
    for (const std::wstring& error : m_errors)
        m_log->TraceF(L" - %s\n", error.c_str());
}

MTestClass::~MTestClass() = default;

void MTestTestClass::Test(MTestResult& result)
{
    result.SetName(L"Meta Test");
    result.AddErrorString(L"Meta test error");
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
