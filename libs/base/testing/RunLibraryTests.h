#pragma once
// The library's built-in UnitTest++ tests, run in place on the caller's reporter.
#include "base/BaseExport.h"

namespace UnitTest {
class TestReporter;
}

// filter: null runs every test in the library's order; "Suite.Test" one test of one suite; "Test" the
// tests of that name in any suite (exact, case-sensitive). Results reach the caller through
// the reporter only.
extern "C" HVN_BASE_API void RunLibraryTests(UnitTest::TestReporter& reporter, const wchar_t* filter);
