/*
 * Keeps print labels in three forms: preference items, plain Label values and the rows of an
 * editing list. Read and Write convert between items and labels, and Publish turns what the
 * collection holds into the part columns of the page. The list works on rows in memory only, so
 * its edits take effect once the result of ToLabels is passed to Write. Rows hold a type as
 * bracketed text rather than a number, and it is matched against the type texts on the way back.
 */
#include "reports/printing/PrintLabels.h"

#include <memory>

#include "document/parts/PartColumns.h"
#include "platform/mfc/CString.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/GeneralChapters.h"

namespace PrintLabels {

namespace {

// The index is the type number that labels store, so reordering the entries would change the
// meaning of saved labels.
constexpr UINT kTypeTexts[kTypeCount] = {34264, 34267, 34268, 34673, 34671, 34672, 36437, 34382, 34599, 37456, 34270};

CPreferencesElementCollectionChapterRP<CPreferencesElementPrintLabel>* Collection()
{
    CPreferencesRP* preferences = CPreferencesRP::GetInstance();
    CPreferencesRPGeneral* general = preferences ? preferences->GetGeneral() : nullptr;
    return general && general->other ? general->other->printLabels : nullptr;
}

// Null when the item is no chapter, lacks the tag or holds another value type; callers then skip
// that field.
template <class T>
CPreferenceElementSimple<T>* Field(CPreferenceItem* item, const wchar_t* tag)
{
    auto* chapter = dynamic_cast<CPreferenceChapter*>(item);
    return chapter ? dynamic_cast<CPreferenceElementSimple<T>*>(chapter->FindElement(tag)) : nullptr;
}

std::wstring LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text.GetString();
}

} // namespace

UINT TypeTextId(int type)
{
    return type >= 0 && type < kTypeCount ? kTypeTexts[type] : 0;
}

std::wstring TypeText(int type)
{
    const UINT id = TypeTextId(type);
    return id ? LoadText(id) : std::wstring();
}

int TypeOfText(const std::wstring& text)
{
    for (int type = 0; type < kOfferedTypes; ++type)
        if (TypeText(type) == text)
            return type;
    return 0;
}

std::vector<Label> Read()
{
    std::vector<Label> out;
    if (auto* collection = Collection())
        for (CPreferenceItem* item : collection->GetItems()) {
            Label label;
            if (auto* name = Field<std::wstring>(item, L"label"))
                label.name = name->GetValue();
            if (auto* type = Field<int32_t>(item, L"type"))
                label.type = type->GetValue();
            // An item with a missing field still yields a label, with an empty name or type 0, so
            // the order and count match the collection.
            out.push_back(label);
        }
    return out;
}

void Write(const std::vector<Label>& labels)
{
    if (auto* collection = Collection()) {
        collection->Clear();
        for (const Label& label : labels) {
            CPreferenceItem* item = collection->CreateItem();
            if (auto* name = Field<std::wstring>(item, L"label"))
                name->SetValue(label.name);
            if (auto* type = Field<int32_t>(item, L"type"))
                type->SetValue(label.type);
        }
    }
    // Publish reads the collection again, so the columns show what was really stored.
    Publish();
}

void Publish()
{
    std::vector<PartColumn> columns;
    for (const Label& label : Read())
        columns.push_back({label.name, label.type});
    SetPartColumns(std::move(columns));
}

bool MakeDefaults()
{
    auto* collection = Collection();
    if (!collection || !collection->GetItems().empty()) {
        Publish();
        return false;
    }
    // Names are resource ids that are loaded once and stored as text, so a later change of
    // language leaves them as they are. Types 3, 4 and 5 have names apart from their type texts;
    // the others share the id, as 34267 does for type 1.
    const struct {
        UINT name;
        int32_t type;
    } defaults[] = {{34267, 1}, {34126, 3}, {518, 4}, {34077, 5}, {36437, 6}, {34382, 7}, {34599, 8}};
    std::vector<Label> labels;
    for (const auto& d : defaults)
        labels.push_back({LoadText(d.name), d.type});
    Write(labels);
    return true;
}

} // namespace PrintLabels

namespace {

bool SameWithoutCase(const std::wstring& a, const std::wstring& b)
{
    return CString(a.c_str()).CompareNoCase(b.c_str()) == 0;
}

bool StartsWithoutCase(const std::wstring& text, const std::wstring& prefix)
{
    return text.size() >= prefix.size() && SameWithoutCase(text.substr(0, prefix.size()), prefix);
}

std::wstring Bracketed(int type)
{
    return L"<" + PrintLabels::TypeText(type) + L">";
}

std::wstring Unbracketed(const std::wstring& text)
{
    // The size test comes first because front and back are undefined on an empty string.
    if (text.size() >= 2 && text.front() == L'<' && text.back() == L'>')
        return text.substr(1, text.size() - 2);
    return text;
}

} // namespace

PrintLabelList::PrintLabelList(const std::vector<PrintLabels::Label>& labels)
{
    for (const PrintLabels::Label& label : labels)
        m_rows.push_back({label.name, Bracketed(label.type), false});
}

int& PrintLabelList::Counter()
{
    static int counter = 0;
    return counter;
}

void PrintLabelList::Select(size_t row, bool on)
{
    if (row < m_rows.size())
        m_rows[row].selected = on;
}

void PrintLabelList::SelectOnly(size_t row)
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].selected = i == row;
}

size_t PrintLabelList::SelectedCount() const
{
    size_t n = 0;
    for (const Row& row : m_rows)
        n += row.selected;
    return n;
}

int PrintLabelList::SingleSelected() const
{
    if (SelectedCount() != 1)
        return -1;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].selected)
            return int(i);
    return -1;
}

bool PrintLabelList::NameInUse(const std::wstring& name, size_t except) const
{
    // An except value equal to the row count leaves no row out, as NewLabel needs.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (i != except && SameWithoutCase(m_rows[i].name, name))
            return true;
    return false;
}

size_t PrintLabelList::NewLabel()
{
    for (Row& row : m_rows)
        row.selected = false;
    std::wstring name;
    // The counter moves on past taken numbers: from 0, with "<new label 1>" in the list, the new
    // row is "<new label 2>" and the counter stays at 2.
    do
        name = L"<new label " + std::to_wstring(++Counter()) + L">";
    while (NameInUse(name, m_rows.size()));
    m_rows.push_back({name, Bracketed(0), true});
    return m_rows.size() - 1;
}

void PrintLabelList::DeleteSelected()
{
    std::vector<Row> kept;
    for (Row& row : m_rows)
        if (!row.selected)
            kept.push_back(std::move(row));
    m_rows = std::move(kept);
}

bool PrintLabelList::CanMoveUp() const
{
    return SingleSelected() > 0;
}

bool PrintLabelList::CanMoveDown() const
{
    const int at = SingleSelected();
    // The sign test must come first: size_t(-1) + 1 wraps to 0 and would pass as a valid position.
    return at >= 0 && size_t(at) + 1 < m_rows.size();
}

bool PrintLabelList::MoveSelected(int step)
{
    if (step < 0 ? !CanMoveUp() : !CanMoveDown())
        return false;
    const size_t at = size_t(SingleSelected());
    // Whole rows change places, so the selection travels with the row and the call can be
    // repeated.
    std::swap(m_rows[at], m_rows[step < 0 ? at - 1 : at + 1]);
    return true;
}

void PrintLabelList::SetTypeOfSelected(int type)
{
    for (Row& row : m_rows)
        if (row.selected)
            row.typeText = Bracketed(type);
}

int PrintLabelList::CommonType() const
{
    const Row* first = nullptr;
    for (const Row& row : m_rows)
        if (row.selected) {
            if (first && row.typeText != first->typeText)
                return -1;
            first = &row;
        }
    if (!first)
        return -1;
    const std::wstring shown = Unbracketed(first->typeText);
    // A type out of range shows as "<>"; its empty text is a prefix of everything, so type 0 is
    // returned.
    for (int type = 0; type < PrintLabels::kOfferedTypes; ++type)
        if (StartsWithoutCase(PrintLabels::TypeText(type), shown))
            return type;
    return -1;
}

PrintLabelList::Rename PrintLabelList::RenameRow(size_t row, const std::wstring& name)
{
    if (row >= m_rows.size() || m_rows[row].name == name)
        return Rename::Unchanged;
    // The row itself is left out, so a change of case alone, "Weight" to "weight", is Done.
    if (NameInUse(name, row))
        return Rename::Duplicate;
    m_rows[row].name = name;
    return Rename::Done;
}

std::vector<PrintLabels::Label> PrintLabelList::ToLabels() const
{
    std::vector<PrintLabels::Label> out;
    for (const Row& row : m_rows)
        out.push_back({row.name, PrintLabels::TypeOfText(Unbracketed(row.typeText))});
    return out;
}
