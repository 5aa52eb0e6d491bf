#pragma once
// The trunk and branch dialogs of the tree-support tool: diameters and heights used when
// trunks and branches are made or edited, each row an edit with a spin in the user's unit,
// kept as named profiles. Both are destroyed on close and start again from their settings.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mfc/AfxControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/ModelessDialogSingleton.h"
#include "ui/tooldialogs/supports/TreeSupportController.h"

namespace TreeSupport {

// The allowed lengths in the current user unit: 0.001 to 200000 mm, 0.0001 to 8000 inches.
void LengthRange(double& minimum, double& maximum);
// A spin step of `delta` from `value` (internal units): 0.1 mm or 0.01 inch on the step grid,
// held within the allowed range.
double SpinLength(double value, int delta);
// Nearest integer, halves away from zero; not finite gives 0, beyond 32 bits saturates.
int32_t RoundLength(double value);

} // namespace TreeSupport

class CDlgTreeSupportBase : public CDialogCorvan, public TreeSupport::IParametersView {
public:
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/TreeSupport";
    static constexpr UINT kApply = 6090, kCreateButton = 6088, kRangeMessage = 1486, kEmptyProfileName = 1504;

    struct Row {
        UINT edit, spin, label;
        double TreeSupport::TreeSupportParameters::*field;
        const wchar_t* key;
    };

    void Close() override { DestroyWindow(); }
    bool IsEditing() const { return m_editing; }
    // In [minimum, maximum] (user unit) the edit's value goes to `value`; else, unless
    // quiet, the range message, the value in force back in the edit, selected and focused.
    bool ValidateEditRange(double& value, UINT edit, int precision, bool quiet, double minimum, double maximum);
    // The shared parameters shown in the edits.
    void ShowParameters();
    void SaveProfile();
    void FillProfiles();
    void ChooseProfile();

protected:
    CDlgTreeSupportBase(UINT templateId, CWnd* parent) : CDialogCorvan(templateId, parent) {}
    void Configure(std::vector<Row> rows, UINT profileCombo, UINT saveButton, int editingState, UINT editingTitle);
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void LoadSettings() override;
    void SaveSettings() override;

    // The profiles of the dialog's collection.
    virtual std::vector<std::wstring> ProfileNames() const = 0;
    // The named profile's values into the parameters; false when there is none.
    virtual bool LoadProfile(const std::wstring& name) = 0;
    // The parameters into the named profile, added when there is none.
    virtual void StoreProfile(const std::wstring& name) = 0;
    virtual void OnParametersShown() {}
    virtual void OnEditingForm() {}
    virtual void Closed() = 0;
    virtual uint32_t ElementKind() const = 0;
    virtual double TopDiameter() const = 0;
    virtual double BottomDiameter() const = 0;

    TreeSupport::TreeSupportParameters& Parameters() const;
    const std::vector<Row>& Rows() const { return m_rows; }

private:
    const Row* RowOf(UINT id) const;
    void OnTyped(const Row& row);
    void OnLeft(const Row& row);
    void OnSpin(const Row& row, int delta);
    void Store(const Row& row, double userValue);
    void Show(const Row& row);
    void Apply();

    std::vector<Row> m_rows;
    UINT m_profileCombo = 0, m_saveButton = 0;
    int m_editingState = 0;
    UINT m_editingTitle = 0;
    bool m_editing = false;
    // Set while the range message is up: the focus it takes must not validate again.
    bool m_validating = false;
};

class CDlgTreeSupportCreateTrunk : public ModelessDialogSingleton<CDlgTreeSupportCreateTrunk, CDlgTreeSupportBase> {
public:
    static constexpr UINT kTemplate = 1479, kProfiles = 6929, kSave = 6942;
    CDlgTreeSupportCreateTrunk();

protected:
    std::vector<std::wstring> ProfileNames() const override;
    bool LoadProfile(const std::wstring& name) override;
    void StoreProfile(const std::wstring& name) override;
    void Closed() override;
    // Saves and tells the controller rather than only destroying the window.
    void OnCancel() override { CDlgTreeSupportBase::OnCancel(); }
    uint32_t ElementKind() const override { return TreeSupport::Trunk; }
    double TopDiameter() const override { return Parameters().trunkDiameterTop; }
    double BottomDiameter() const override { return Parameters().trunkDiameterBottom; }
};

class CDlgTreeSupportCreateBranch : public ModelessDialogSingleton<CDlgTreeSupportCreateBranch, CDlgTreeSupportBase> {
public:
    static constexpr UINT kTemplate = 6913, kProfiles = 6944, kSave = 6962, kMiddlePoint = 6953;
    CDlgTreeSupportCreateBranch();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void LoadSettings() override;
    void SaveSettings() override;
    std::vector<std::wstring> ProfileNames() const override;
    bool LoadProfile(const std::wstring& name) override;
    void StoreProfile(const std::wstring& name) override;
    void OnParametersShown() override;
    void OnEditingForm() override;
    void Closed() override;
    void OnCancel() override { CDlgTreeSupportBase::OnCancel(); }
    uint32_t ElementKind() const override { return TreeSupport::Branch; }
    double TopDiameter() const override { return Parameters().branchDiameterTop; }
    double BottomDiameter() const override { return Parameters().branchDiameterBottom; }

private:
    void EnableMiddlePointRows();
};
