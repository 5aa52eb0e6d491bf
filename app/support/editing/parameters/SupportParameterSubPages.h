#pragma once
// The sub-pages the grouped support parameter pages hold in the program: each shows a few
// values of the support parameter set as rows of a label, a field and its unit (or a check
// box). Lengths show in the display unit; a field the person did not touch gives back the
// exact value it was loaded with, so switching units back and forth changes nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "common/MUserUnit.h"
#include "support/editing/parameters/SupportParametersPage.h"

enum class SupportFieldKind { Length, Angle, Plain, Flag };

// Where a value lives in a set; the pointer's type says how it is read and written.
using SupportFieldRef = std::variant<int32_t*, float*, double*, uint16_t*, bool*>;

struct SupportField {
    uint32_t label;
    SupportFieldKind kind;
    std::function<SupportFieldRef(SupportBuildParameters&)> at;
};

struct SupportSubPageSpec {
    int32_t id;
    uint32_t title;
    std::vector<SupportField> fields;
};

// The sub-pages of a grouped page, in list order; none for a number outside the table.
std::vector<SupportSubPageSpec> SupportSubPagesOfPage(int32_t pageNumber);
// Adds them to the page (its window made).
void AddStandardSupportSubPages(CToolPageSupportParameters& page);

class CSupportFieldSubPage : public CSupportParameterSubPage, public IUserUnitDependent {
public:
    // Row r: its label r + kLabel, its field or check box r + kValue, its unit r + kUnit.
    static constexpr UINT kLabel = 2000, kValue = 2100, kUnit = 2200;
    // The empty child dialog the rows are made on.
    static constexpr UINT kTemplate = 48702;
    // "... is not a number", shown when a field's text cannot be taken.
    static constexpr uint32_t kNotANumber = 48700;

    explicit CSupportFieldSubPage(SupportSubPageSpec spec);

    bool CreateSubPage(CWnd* page) override;
    uint32_t GetTitleId() const override { return m_spec.title; }
    int32_t GetSubPageId() const override { return m_spec.id; }
    void StoreTo(SupportBuildParameters& set) override;
    void LoadFrom(const SupportBuildParameters& set) override;
    void OnUserUnitChanged() override;

    const SupportSubPageSpec& Spec() const { return m_spec; }
    // The text a value shows with in the display unit.
    static std::wstring Format(const SupportField& field, const SupportBuildParameters& set);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowValues();
    // The row's control into the kept values; false (the value kept) for a text that is no
    // fitting number.
    bool TakeRow(size_t row);

    SupportSubPageSpec m_spec;
    SupportBuildParameters m_values;
    std::vector<std::wstring> m_written;
};
