#pragma once
// Where the project exchange reader and writer send their problems and notes. The receiver
// is installed from above (the auto-testing suite installs itself); until one is, reports
// go nowhere, so the exchange code depends on nothing above it.

class IHvnSaxProjectReporting {
public:
    virtual ~IHvnSaxProjectReporting() = default;
    // Something went wrong (error level).
    virtual void ReportProblem(const wchar_t* text) const = 0;
    // A step went as it should (information level).
    virtual void ReportIssue(const wchar_t* text) const = 0;
};

// The installed receiver, or one that drops everything; never null.
const IHvnSaxProjectReporting& GetHvnSaxProjectReporting();
// The receiver must stay alive while installed; installing replaces any earlier one.
void InstallHvnSaxProjectReporting(const IHvnSaxProjectReporting* reporting);
// Uninstalls the receiver only when it is the installed one, so a later receiver stays.
void RemoveHvnSaxProjectReporting(const IHvnSaxProjectReporting* reporting);
