#pragma once
// The Kyvern tray container's pages that hand the tray to the printer maker's job manager:
// nesting, the consumption estimate and the job export. The job manager does the work; the
// pages check what the user typed, prepare the parts and show its answer.
#include <cstdint>
#include <string>
#include <vector>

#include "machines/editions/pages/subpages/SubPageDialog.h"

namespace CorvanCore {
struct IntegerBox;
class Part;
}

namespace Corvan::Editions {

inline constexpr int kJobEdit1 = 5835, kJobEdit2 = 5836, kJobEdit3 = 5837, kJobUnitLabel = 5422, kJobCheck1 = 5855,
                     kJobCheck2 = 5856, kJobBrowse = 5815, kJobBusyText = 1002;
inline constexpr unsigned kNestingStatusText = 37457, kDistanceTooSmallText = 37381, kDistanceTooLargeText = 37383,
                          kBuildPlatformStatusText = 37359, kJobTargetMissingText = 37401,
                          kJobFolderMissingText = 37360, kJobNameInvalidText = 37416;
inline constexpr double kMaxNestingDistance = 100000.0;
inline constexpr UINT_PTR kJobBusyTimer = 1000;

// Build time in seconds as hours and minutes, the minutes rounded (60 carries to an hour).
void SplitBuildTime(double seconds, int& hours, int& minutes);

// 0 for a distance the nesting takes, else the text that refuses it.
unsigned NestingDistanceRefusal(double distance);

// The axis of the box's smallest extent (0 X, 1 Y, 2 Z); ties go to X before Y and to X or
// Y before Z. The part is turned about the other horizontal axis to lie on it.
int FlattestAxis(const CorvanCore::IntegerBox& box);

// The name without its trailing decimal digits.
std::wstring NameStem(const std::wstring& name);

// The name the next job takes in the folder: the preferred name unchanged when no file there
// starts with the stem of the current name, else the preferred name and one more than the
// largest number that follows it in those files' names (before their extension).
std::wstring NextFreeJobName(const std::wstring& folder, const std::wstring& currentName,
    const std::wstring& preferredName);

// 0 when the job can be written as folder\name, else the text that refuses it.
unsigned JobTargetRefusal(const std::wstring& folder, const std::wstring& name);

class CDlgKyvernSubAutoNesting final : public SubPageDialog {
public:
    CDlgKyvernSubAutoNesting(unsigned dialogTemplate, CWnd& container) : SubPageDialog(dialogTemplate, container) {}
    void Apply() override;
    void Refresh() override { Reenter(); }

protected:
    BOOL OnInitDialog() override;
    void OnEnter() override;
    void OnLeave() override;

private:
    // The distance edit in the user unit; false when it holds no number.
    bool ReadDistance(double& distance) const;
    void StoreChoices(double distance);
};

// What the job pages share while the job manager works: the alternating busy text on timer
// 1000, the container and the main window disabled, the wait cursor.
class JobPageDialog : public SubPageDialog {
public:
    JobPageDialog(unsigned dialogTemplate, CWnd& container, unsigned busyText1, unsigned busyText2)
        : SubPageDialog(dialogTemplate, container), m_busyTexts{busyText1, busyText2}
    {
    }
    bool Busy() const { return m_busy; }

protected:
    void StartBusy();
    void StopBusy();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Before the job manager gets the tray: the parts are checked and put on the tray level.
    struct Preparation {
        std::vector<CorvanCore::Part*> selected;
        bool partsReported = false;
        int steps = 0;
    };
    Preparation Prepare();
    // Takes the preparation back after a request that did not succeed.
    void UndoPreparation(const Preparation& preparation, unsigned reportedText);
    // A failing call of the job manager: the page says so and takes the preparation back.
    void JobManagerFailed(const Preparation& preparation, unsigned reportedText);

private:
    unsigned m_busyTexts[2];
    bool m_busy = false;
    bool m_alternate = false;
};

class CDlgKyvernSubEstimateConsumptions final : public JobPageDialog {
public:
    CDlgKyvernSubEstimateConsumptions(unsigned dialogTemplate, CWnd& container)
        : JobPageDialog(dialogTemplate, container, 37414, 37415)
    {
    }
    void Apply() override;
    void ForgetResult() override;

protected:
    BOOL OnInitDialog() override;
    void OnEnter() override;
    void OnLeave() override;

private:
    void ShowAmounts(bool known);
    double m_modelAmount = 0.0, m_supportAmount = 0.0;
    int m_hours = 0, m_minutes = 0;
};

class CDlgKyvernSubBuildPlatform final : public JobPageDialog {
public:
    CDlgKyvernSubBuildPlatform(unsigned dialogTemplate, CWnd& container)
        : JobPageDialog(dialogTemplate, container, 37495, 37496)
    {
    }
    void Apply() override;

protected:
    BOOL OnInitDialog() override;
    void OnEnter() override;
    void OnLeave() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Browse();
    // 1 exported, 0 failed, -1 the user declined to overwrite a file.
    int Export(const std::wstring& base, const Preparation& preparation);
};

} // namespace Corvan::Editions
