#pragma once
// The library's built-in UnitTest++ tests, run in place on the caller's reporter.
#include "stdbase/StdBaseExport.h"

namespace UnitTest {
class TestReporter;
}

// filter: null runs every test in the library's order; "Suite.Test" one test of one
// suite; "Test" the tests of that name in any suite. Exact and case-sensitive. Results
// reach the caller through the reporter only. Not to be run concurrently: some tests
// change process-wide state (string provider, internal units) and put it back.
extern "C" HVN_STDBASE_API void RunLibraryTests(UnitTest::TestReporter& reporter, const wchar_t* filter);

extern "C" {
// Keeps HvnGlobal loaded with this library: the address of its marker.
HVN_STDBASE_API extern const void* const explicit_import_HvnGlobal;
}
