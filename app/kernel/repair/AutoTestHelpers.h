#pragma once
// Small entry points of the operator automation: reports to the automated-test log, a named
// numeric parameter read as a double, lists of owned handler objects, and registered handles.
//
// The reports go through a receiver that the automation installs from above (as a source
// that builds its suite on first use); until one is installed they go nowhere, so the kernel
// depends on nothing above it.
#include <list>
#include "kernel/mesh/tracking/MRegisteredID.h"

class IDynamicParameter;

class IAutoTestReporting {
public:
    virtual ~IAutoTestReporting() = default;
    // Something went wrong (error level).
    virtual void ReportProblem(const wchar_t* text) const = 0;
    // A step went as it should (information level).
    virtual void ReportIssue(const wchar_t* text) const = 0;
};

// Gives the receiver, made on first call; null when there is none (any longer).
using AutoTestReportingSource = const IAutoTestReporting* (*)();
// Installing replaces the earlier source; null uninstalls.
void InstallAutoTestReportingSource(AutoTestReportingSource source);
AutoTestReportingSource GetAutoTestReportingSource();

// The text is UTF-16 (a null pointer reports an empty text).
void ReportTestProblem(const char16_t* text);
void ReportTestIssue(const char16_t* text);

// A double, a long or an unsigned long parameter (tried in that order) gives its value as a
// double and true; any other kind answers false and leaves `out` alone.
bool GetDynamicParameterAsDouble(const IDynamicParameter* parameter, double& out);

// Deletes every object of the list in list order, then empties it.
template <class T>
void ClearOwnedList(std::list<T*>& list)
{
    for (T* object : list)
        delete object;
    list.clear();
}

// ClearOwnedList, then the list itself.
template <class T>
void DestroyOwnedList(std::list<T*>* list)
{
    if (!list)
        return;
    ClearOwnedList(*list);
    delete list;
}

// A handle to the object's registered identity (given one when it has none yet); an empty
// handle for none.
template <class T>
MRegisteredHandleBase<T> MakeRegisteredHandle(T* object)
{
    return MRegisteredHandleBase<T>(object);
}
