#pragma once
// The docked page of one support surface's geometry: its box (minimum, maximum and size in
// x, y and z), border length, area and slenderness in the user's length unit. The surface
// list hands it the current surface; a support or surface that went since is never read.
// Below, the surface list's number row: a number typed here and Enter make that surface
// current, and the "SkipNone" check box is the list's.
#include <array>
#include <cstdint>
#include <string>

#include "ui/controlkit/docking/CDockToolBox.h"

class MSupport;
class MSupportSurface;

class CToolPageSupportSurfaceInfo : public CDockToolPage {
public:
    static constexpr const wchar_t* kToolSheetId = L"Support.View.Toolsheet.SurfaceInfo";
    static constexpr UINT kTemplate = 1175;
    static constexpr int kHeight = 235;
    // The value controls in the order of the values: x min, max, size; y ...; z ...; border
    // length, area, slenderness.
    static constexpr UINT kValueControls[12] = {1063, 1069, 5529, 1064, 1070, 1379,
                                                1065, 1071, 1382, 5524, 4529, 1385};
    static constexpr UINT kLengthUnit = 3816, kAreaUnit = 4526;
    static constexpr UINT kNumber = 2531, kCount = 2894, kSkipNone = 5427;
    using Values = std::array<double, 12>;

    CToolPageSupportSurfaceInfo();
    ~CToolPageSupportSurfaceInfo() override;
    // The live page, null while none exists.
    static CToolPageSupportSurfaceInfo* Instance();

    // The twelve values of a surface in the current user unit.
    static Values ComputeValues(const MSupportSurface& surface);

    int GetHeight() const override { return kHeight; }
    BOOL OnInitDialog() override;
    void OnUpdateCmdUI() override;
    bool IsToolpageAvailable() const override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

public:

    // The number row as the surface list shows it: the current number, the count text and the
    // "SkipNone" check.
    void ShowNumber(int32_t number, const std::wstring& count, bool skipNone);
    int32_t GetNumber() const { return m_number; }
    void OnOK() override;

    virtual void Refresh();
    virtual void SetSurface(MSupport* support, MSupportSurface* surface);
    virtual void Clear();
    const Values& GetValues() const { return m_values; }

private:
    // The surface while the first part's support still holds it, else none (then cleared).
    MSupportSurface* ValidSurface() const;
    void ShowValues();

    Values m_values{};
    int32_t m_number = 0;
    MSupport* m_support = nullptr;
    MSupportSurface* m_surface = nullptr;
};
