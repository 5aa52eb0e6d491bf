#pragma once
// The tetrahedral shell (command 32770): one modeless dialog over one part in three steps,
// hollow, support lattice and holes, each on its own page. Every step is undoable; Finish
// joins the run into one undo step, Cancel rolls it back. Settings in "TetraShell", lengths
// in the user unit of the moment.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace CorvanCore {
class Part;
}
class MStlBase;

namespace TetraShell {

constexpr const wchar_t* kChapter = L"Dialog_Settings/TetraShell";
constexpr uint32_t kNotOnePart = 40587, kNoPart = 40600, kOpenBorders = 40588, kLegTooThick = 40585,
                   kNoMemory = 40586, kActionKind = 2005, kHistoryKind = 70;

// A page of the shell: its values loaded when it is made, its unit statics in the user unit;
// Enter and Escape belong to the dialog around it.
class ShellPage : public CDialogCorvan {
public:
    ShellPage(UINT templateId, CWnd* parent, std::array<UINT, 2> units)
        : CDialogCorvan(templateId, parent), m_units(units)
    {
    }
    virtual void Load() = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    std::array<UINT, 2> m_units;
};

class CDlgTetraShellHollow : public ShellPage {
public:
    static constexpr UINT kTemplate = 279;
    static constexpr UINT kWall = 1374, kDetail = 1375, kReduce = 1379, kSmooth = 1398, kEstimate = 1411;
    explicit CDlgTetraShellHollow(CWnd* parent) : ShellPage(kTemplate, parent, {1406, 1407}) {}
    void Load() override;
    void Store() const;
    void UpdateEstimate();
    std::wstring Log() const;

    float wall = 2.0f, detail = 2.0f;
    int reduce = 0, smooth = 0;
    bool skipped = false;
    int32_t extents[3] = {0, 0, 0};
    double surfaceArea = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

class CDlgTetraShellSupport : public ShellPage {
public:
    static constexpr UINT kTemplate = 280;
    static constexpr UINT kThickness = 40563, kLength = 40564, kEstimate = 1411, kSecond = 40617;
    explicit CDlgTetraShellSupport(CWnd* parent) : ShellPage(kTemplate, parent, {40565, 40566}) {}
    void Load() override;
    void Store() const;
    // The estimate for the legs shown, over the rotated extents of the part.
    void UpdateEstimate(const std::vector<std::array<int32_t, 3>>& extents, size_t triangles);
    bool HasMemory() const;
    std::wstring Log() const;

    float thickness = 2.0f, length = 2.0f;
    double memoryMb = 0;
    bool skipped = false;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

class CDlgTetraShellHoles : public ShellPage {
public:
    static constexpr UINT kTemplate = 281;
    static constexpr UINT kOuter = 6093, kInner = 6094, kAngle = 2414, kInnerRadio = 6091, kAngleRadio = 6092,
                          kKeep = 6085, kPreview = 5666, kPlace = 6088, kRemove = 6089;
    explicit CDlgTetraShellHoles(CWnd* parent) : ShellPage(kTemplate, parent, {6096, 6097}) {}
    void Load() override;
    void Store() const;
    std::wstring Log() const;

    float outer = 1.0f, inner = 0.5f, angle = 3.0f;
    int mutableParameter = 0, keep = 0, preview = 1;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CDlgTetraShell : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 278;
    static constexpr UINT kFrame = 6352, kNext = 40607, kFinish = 40608, kSkip = 40609;
    static constexpr UINT kStepLabels[3] = {40556, 40557, 40558};
    static constexpr UINT kLogHeads[3] = {40684, 40685, 40686};

    // The open dialog, or null.
    static CDlgTetraShell* Instance();
    // Checks the selection and opens the dialog over its one part; null when it cannot.
    static CDlgTetraShell* Open(CWnd* parent);
    // Exactly one part selected and no shell open.
    static bool CanStart();

    int GetStep() const { return m_step; }
    bool HasInnerShell() const { return m_hasInnerShell; }
    CDlgTetraShellHollow& HollowPage() { return *m_hollow; }
    CDlgTetraShellSupport& SupportPage() { return *m_support; }
    bool RunStep();
    // The element count of the support lattice for the support page's legs.
    long double EstimateSupport();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;

private:
    explicit CDlgTetraShell(CorvanCore::Part* part, CWnd* parent);
    ~CDlgTetraShell() override;
    void ApplyStep();
    void OnNext();
    void OnFinish();
    void OnSkip();
    bool RunHollow();
    bool RunSupport();
    bool RunHoles();
    // Undoes what the run did, newest first, as far as its own entries reach.
    void RollBack();
    // The cones placed on the holes page leave the model, and mode 52 is left.
    void DropCones();
    // The part is still in the active data set.
    bool PartAlive() const;
    void ShowSupport();

    CorvanCore::Part* m_part = nullptr;
    bool m_hasInnerShell = false;
    int m_step = 0;
    bool m_busy = false;
    int32_t m_markBefore = 0, m_markAfter = 0;
    std::vector<CorvanCore::Part*> m_hidden;
    std::vector<std::array<int32_t, 3>> m_rotatedExtents;
    // The part's solid as it came in, which the lattice is trimmed to.
    std::unique_ptr<MStlBase> m_solid;
    std::unique_ptr<CDlgTetraShellHollow> m_hollow;
    std::unique_ptr<CDlgTetraShellSupport> m_support;
    std::unique_ptr<CDlgTetraShellHoles> m_holes;
};

} // namespace TetraShell
