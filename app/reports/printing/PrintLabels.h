#pragma once
// The print labels: the preference collection of named, typed labels printed above the view
// ("General/Other/print_labels"), the default set made at start, their type texts, and the
// label page's list as a model of rows that the sheet shows.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/Types.h"

namespace PrintLabels {

struct Label {
    std::wstring name;
    int32_t type = 0;
    bool operator==(const Label&) const = default;
};

// Types 0 (user-defined) to 10 (build time); the label page offers the first ten.
constexpr int kTypeCount = 11;
constexpr int kOfferedTypes = 10;
// The resource text of the type; 0 outside the range.
UINT TypeTextId(int type);
std::wstring TypeText(int type);
// The type whose text is exactly the text among the offered ones; 0 when none is.
int TypeOfText(const std::wstring& text);

// The collection in order; empty without preferences.
std::vector<Label> Read();
// Replaces the collection and hands the labels to the printed page's label values.
void Write(const std::vector<Label>& labels);
// The collection's labels become the printed page's label columns.
void Publish();
// At start: an empty collection gets the seven default labels (names in the language in
// use); one that holds labels is left alone. Publishes either way; true when made.
bool MakeDefaults();

} // namespace PrintLabels

// The label page's rows: names unique without regard to case, types shown as "<text>".
class PrintLabelList {
public:
    struct Row {
        std::wstring name;
        std::wstring typeText; // with the angle brackets
        bool selected = false;
    };
    enum class Rename { Done, Unchanged, Duplicate };

    explicit PrintLabelList(const std::vector<PrintLabels::Label>& labels = {});

    const std::vector<Row>& Rows() const { return m_rows; }
    void Select(size_t row, bool on);
    void SelectOnly(size_t row);
    size_t SelectedCount() const;

    // Deselects all and appends "<new label N>" of the user-defined type, N counted on from
    // a process-wide counter past names in use; its index.
    size_t NewLabel();
    void DeleteSelected();
    // One selected row one place up (-1) or down (+1); false when that is not possible.
    bool MoveSelected(int step);
    // Every selected row gets the type.
    void SetTypeOfSelected(int type);
    // The type every selected row shows (by prefix of the type texts, without regard to
    // case); -1 when they differ or none is selected.
    int CommonType() const;
    Rename RenameRow(size_t row, const std::wstring& name);

    bool CanDelete() const { return SelectedCount() >= 1; }
    bool CanRename() const { return SelectedCount() == 1; }
    bool CanMoveUp() const;
    bool CanMoveDown() const;
    bool CanChooseType() const { return SelectedCount() >= 1; }

    // The labels in row order, each type from its exact text (0 when none matches).
    std::vector<PrintLabels::Label> ToLabels() const;
    // The counter new labels number from (tests reset it).
    static int& Counter();

private:
    bool NameInUse(const std::wstring& name, size_t except) const;
    int SingleSelected() const;

    std::vector<Row> m_rows;
};
