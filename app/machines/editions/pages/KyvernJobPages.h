#pragma once
// The Kyvern tray container's pages that hand the tray to the printer maker's job manager:
// nesting, the consumption estimate and the job export. The job manager does the work; the
// pages check what the user typed, prepare the parts and show its answer.
#include <cstdint>
#include <string>

#include "machines/editions/pages/SubPageDialog.h"

namespace CorvanCore {
struct IntegerBox;
}

namespace Corvan::Editions {

inline constexpr int kJobEdit1 = 5835, kJobEdit2 = 5836, kJobEdit3 = 5837, kJobUnitLabel = 5422, kJobCheck1 = 5855,
                     kJobCheck2 = 5856, kJobBrowse = 5815, kJobBusyText = 1002;
inline constexpr unsigned kNestingStatusText = 37457, kDistanceTooSmallText = 37381, kDistanceTooLargeText = 37383,
                          kBuildPlatformStatusText = 37359, kJobTargetMissingText = 37401,
                          kJobFolderMissingText = 37360, kJobNameInvalidText = 37416;
inline constexpr double kMaxNestingDistance = 100000.0;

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

// The estimate and the export need the job manager's answers, which this program cannot
// get: their Apply stays greyed and the status says why.
class CDlgKyvernSubEstimateConsumptions final : public SubPageDialog {
public:
    CDlgKyvernSubEstimateConsumptions(unsigned dialogTemplate, CWnd& container)
        : SubPageDialog(dialogTemplate, container)
    {
    }
    void Apply() override {}
    bool ApplyAvailable() const override { return false; }

protected:
    BOOL OnInitDialog() override;
};

class CDlgKyvernSubBuildPlatform final : public SubPageDialog {
public:
    CDlgKyvernSubBuildPlatform(unsigned dialogTemplate, CWnd& container) : SubPageDialog(dialogTemplate, container) {}
    void Apply() override {}
    bool ApplyAvailable() const override { return false; }

protected:
    BOOL OnInitDialog() override;
    void OnEnter() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Browse();
};

} // namespace Corvan::Editions
