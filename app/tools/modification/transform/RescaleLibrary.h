#pragma once
// The rescale factor library: its entries ("rescale_items" of "Rescale_Part") read as
// working copies and written back, the manager that adds, edits and deletes them, and the
// dialog that edits one entry.
#include <string>
#include <vector>

#include "tools/modification/transform/RescaleValues.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

// In collection order; empty without the collection.
std::vector<RescaleFactorInfo> ReadRescaleLibrary();
// The collection made to hold exactly these entries, in this order.
void WriteRescaleLibrary(const std::vector<RescaleFactorInfo>& entries);

// One entry: name, three factors and the uniform rule (X on all three axes, Y and Z greyed).
class CDlgRescaleFactor : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1002, kName = 1170, kFactors[3] = {1167, 1168, 1169}, kUniform = 3366;
    static constexpr UINT kDropContainer = 5915;

    // A new entry starts from the given one (or "Default", 1, 1, 1, uniform) under the next
    // "Factor %d" name; an existing one is edited in place.
    CDlgRescaleFactor(bool newEntry, CWnd* parent);
    void SetItem(RescaleFactorInfo* item);
    RescaleFactorInfo* GetItem() { return m_item; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void ApplyUniformRule(UINT typed);

    bool m_new;
    RescaleFactorInfo m_own;
    RescaleFactorInfo* m_item = &m_own;
    bool m_updating = false;
};

// The list of entries with Add, Edit and Delete; changes go to the library at once.
class CDlgUserDataManager2 : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1005, kList = 1340, kAdd = 1039, kEdit = 4158, kDelete = 4723;
    static constexpr UINT kDropContainer = 5915, kColumnTitle = 33941, kNoSelection = 36701;

    CDlgUserDataManager2(const std::wstring& caption, CWnd* parent);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Fill();
    std::vector<int> SelectedRows() const;
    void OnAdd();
    void OnEdit();
    void OnDelete();

    std::wstring m_caption;
};
