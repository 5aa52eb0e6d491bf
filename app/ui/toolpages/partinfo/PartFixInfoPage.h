#pragma once
// The docked fix information page: the mesh defects of one part, each kind behind its own
// check box, since several are costly; the analyser of the part's mesh keeps what it found
// until the mesh changes.
#include "ui/toolpages/partinfo/PartInfoPage.h"

class CToolPagePartFixInfo : public CToolPagePartInfoHelper {
public:
    static constexpr const wchar_t* kToolSheetId = L"View.Toolsheet.Part.FixInfo";
    static constexpr UINT kTemplate = 271;
    static constexpr const wchar_t* kChapter = L"View/PartFixing";
    static constexpr UINT kInverted = 1297, kBadEdges = 1141, kNearBadEdges = 5855, kPlanarHoles = 5856,
                          kShells = 1025, kOverlapping = 5857, kIntersecting = 5272;
    static constexpr UINT kNotClosed = 34378, kTestFailed = 40601, kComputing = 1551;

    struct Option {
        UINT box;
        const wchar_t* key;
        // The value controls it fills.
        UINT values[2];
        // Needs the bad-edge box too.
        bool needsBadEdges;
    };
    static const Option kOptions[7];

    CToolPagePartFixInfo();

    void SetAutoUpdate(bool on) override;
    bool IsAutoUpdate() const override;
    void UpdateInfo(bool force) override;
    void ClearInfo() override;
    void OnUpdateCmdUI() override;
    // The boxes into the preferences.
    void SaveOptions();

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool Ticked(UINT box) const;
    bool OptionOn(const Option& option) const;
    void EnableDependentBoxes();

    // The part whose counts were last measured (compared only, never followed).
    const CorvanCore::Part* m_measured = nullptr;
};
