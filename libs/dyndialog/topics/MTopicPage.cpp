/*
 * Gives a dialog page its typed rows: the methods that add a row create a control, hand it to
 * _AddControl and return the handle by which later calls name it. Setters and getters cast the
 * control behind the handle to the kind they serve; for another kind a setter does nothing and a
 * getter falls back to a neutral result such as false, 0 or an empty text. Lengths, areas and
 * volumes are stored in the rows as shown but cross this interface in millimetres, converted by a
 * unit flag that the pages share. UnitsChanged carries a switch of that flag to the registered
 * pages.
 */
#include "dyndialog/topics/MTopicPage.h"

#include <type_traits>

#include "dyndialog/topics/MControlCheck.h"
#include "dyndialog/topics/MControlComboBox.h"
#include "dyndialog/topics/MControlPermaWnd.h"
#include "dyndialog/topics/MControlRadio.h"
#include "dyndialog/topics/MControlTrackWnd.h"
#include "dyndialog/topics/MControlTrackWndEditMM.h"
#include "dyndialog/topics/MControlTrackWndEditSlider.h"
#include "dyndialog/topics/MControlTrackWndFlipEditDim.h"
#include "dyndialog/topics/MControlTrackWndNumberBand.h"
#include "dyndialog/topics/MControlTrackWndTextEdits.h"
#include "platform/win/controls/Controls.h"

using namespace MControls;

// The live pages in the order they were made: the constructor adds a page and the destructor takes
// it out, so UnitsChanged can tell a page that has gone.
std::list<MTopicPage*> MTopicPage::m_pages;
// One flag for the whole process: the length, area and volume rows show millimetres while it is
// true and inches while it is false.
bool MTopicPage::m_units_in_mm = true;

namespace {

constexpr double kMillimetresPerInch = 25.4;

// 25.4 to the given power, by repeated multiplication: 1 gives 25.4, 2 gives 645.16 and 0 gives 1.
// A negative power gives the reciprocal.
double InchPower(int power)
{
    double factor = 1;
    for (int i = 0; i < (power < 0 ? -power : power); ++i)
        factor *= kMillimetresPerInch;
    return power < 0 ? 1 / factor : factor;
}

} // namespace

MTopicPage::MTopicPage()
{
    m_pages.push_back(this);
}

MTopicPage::~MTopicPage()
{
    // Needed before the object goes: UnitsChanged would otherwise call into a page that no longer
    // exists.
    m_pages.remove(this);
}

// Millimetres pass unchanged; in inches the power picks the factor. With power 1, 50.8 mm is shown
// as 2; with power 2, 1290.32 square millimetres are shown as 2 square inches.
double MTopicPage::_ToUserUnits(double value, int power) const
{
    return m_units_in_mm ? value : value / InchPower(power);
}

// The inverse of _ToUserUnits as long as the flag and the power are the same in both calls: in
// inches a shown 2 with power 1 gives 50.8.
double MTopicPage::_ToInternalUnits(double value, int power) const
{
    return m_units_in_mm ? value : value * InchPower(power);
}

void MTopicPage::UnitsChanged()
{
    // A page may go while another one's hooks run: walk a copy, checking each is still live.
    const std::list<MTopicPage*> pages = m_pages;
    for (MTopicPage* page : pages) {
        // The search compares addresses only and stands before the m_hWnd test, so a page that
        // went before its turn is not dereferenced. A page without a window is passed over.
        if (std::find(m_pages.begin(), m_pages.end(), page) == m_pages.end() || !page->m_hWnd)
            continue;
        // On entry the flag already holds the new unit. It is turned back while _UpdateValues
        // runs, so that a hook reading its rows there takes the shown numbers in the old unit, and
        // is turned forward again before _UpdateControls writes them. A length shown as 25.4 in
        // millimetres is thus read as 25.4 and comes back as 1 in inches.
        m_units_in_mm = !m_units_in_mm;
        page->_UpdateValues();
        m_units_in_mm = !m_units_in_mm;
        page->_UpdateControls();
    }
}

// ---- single values ----------------------------------------------------------------------

namespace {

// The edit of T behind a handle stores a value given as V.
template <class T, class V>
void Write(IControlNotify::ControlHandle h, V value)
{
    // T must match the row's own value type exactly: a LONG row is not found as ULONG. A handle
    // without a control, or with one of another type, fails the cast and nothing is written.
    if (auto* c = dynamic_cast<MControlTrackWndEdit<T>*>(h.Get()))
        c->SetValue(T(value));
}

template <class T, class V>
bool Read(IControlNotify::ControlHandle h, V& value)
{
    // On a failed cast value is left as the caller had it; only a true result means it was filled.
    auto* c = dynamic_cast<MControlTrackWndEdit<T>*>(h.Get());
    if (!c)
        return false;
    // MUnsignedReal keeps its number in a member and has to be unwrapped. The choice is made at
    // compile time, because the plain number types have no such member and the line would not
    // compile for them.
    if constexpr (std::is_same_v<T, MUnsignedReal>)
        value = c->GetValue().value;
    else
        value = c->GetValue();
    return true;
}

// Components written in order, each followed by a repaint; Convert maps a given value to
// the stored one (a unit conversion or none).
template <class T, int N, class V, class Convert>
void WriteDim(IControlNotify::ControlHandle h, const V (&values)[N], Convert convert)
{
    // The number of components is part of the type, so a 2D setter does nothing to a 3D row.
    // Callers pass a braced list such as {x, y}, whose order is the component order.
    auto* c = dynamic_cast<MControlTrackWndEditDim<T, N>*>(h.Get());
    if (!c)
        return;
    for (int i = 0; i < N; ++i) {
        c->SetValue(T(convert(values[i])), i);
        c->Invalidate();
    }
}
template <class T, int N, class V, class Convert>
bool ReadDim(IControlNotify::ControlHandle h, V* const (&values)[N], Convert convert)
{
    // The outputs are given as pointers in component order. All of them are filled or, when the
    // cast fails, none.
    auto* c = dynamic_cast<MControlTrackWndEditDim<T, N>*>(h.Get());
    if (!c)
        return false;
    for (int i = 0; i < N; ++i) {
        if constexpr (std::is_same_v<T, MUnsignedReal>)
            *values[i] = V(convert(c->GetValue(i).value));
        else
            *values[i] = V(convert(c->GetValue(i)));
    }
    return true;
}
// Stands in for a conversion where stored and given values are the same, so that plain and length
// rows share one template.
constexpr auto kAsIs = [](auto v) { return v; };

template <class T, class V>
V ReadOr0(IControlNotify::ControlHandle h)
{
    // value{} is zero and the result of Read is ignored, so a row of another type reads as 0. Use
    // the bool overload where that has to be told from a stored 0.
    V value{};
    Read<T>(h, value);
    return value;
}

} // namespace

IControlNotify::ControlHandle MTopicPage::AddReal(const CString& label)
{
    // The new control goes straight to _AddControl and no pointer to it is kept here; the returned
    // handle is the way back to the row. The other methods that add a row do the same.
    return _AddControl(new MControlReal(this), label);
}

void MTopicPage::SetReal(ControlHandle h, double value)
{
    Write<double>(h, value);
}

bool MTopicPage::GetReal(ControlHandle h, double& value) const
{
    return Read<double>(h, value);
}

double MTopicPage::GetReal(ControlHandle h) const
{
    return ReadOr0<double, double>(h);
}

IControlNotify::ControlHandle MTopicPage::AddUnsignedReal(const CString& label)
{
    return _AddControl(new MControlUnsignedReal(this), label);
}

void MTopicPage::SetUnsignedReal(ControlHandle h, double value)
{
    Write<MUnsignedReal>(h, value);
}

bool MTopicPage::GetUnsignedReal(ControlHandle h, double& value) const
{
    return Read<MUnsignedReal>(h, value);
}

double MTopicPage::GetUnsignedReal(ControlHandle h) const
{
    return ReadOr0<MUnsignedReal, double>(h);
}

IControlNotify::ControlHandle MTopicPage::AddInteger(const CString& label)
{
    return _AddControl(new MControlInteger(this), label);
}

void MTopicPage::SetInteger(ControlHandle h, LONG value)
{
    // Number band rows derive from MControlTrackWndEdit<LONG>, so this reaches them too; they
    // ignore a value outside their band.
    Write<LONG>(h, value);
}

bool MTopicPage::GetInteger(ControlHandle h, LONG& value) const
{
    return Read<LONG>(h, value);
}

LONG MTopicPage::GetInteger(ControlHandle h) const
{
    return ReadOr0<LONG, LONG>(h);
}

IControlNotify::ControlHandle MTopicPage::AddUnsignedInteger(const CString& label)
{
    return _AddControl(new MControlUnsignedInteger(this), label);
}

void MTopicPage::SetUnsignedInteger(ControlHandle h, ULONG value)
{
    Write<ULONG>(h, value);
}

bool MTopicPage::GetUnsignedInteger(ControlHandle h, ULONG& value) const
{
    return Read<ULONG>(h, value);
}

ULONG MTopicPage::GetUnsignedInteger(ControlHandle h) const
{
    return ReadOr0<ULONG, ULONG>(h);
}

// ---- checks and colour ------------------------------------------------------------------

IControlNotify::ControlHandle MTopicPage::AddBoolean(const CString& label)
{
    // The second argument tells the two check rows apart: false here, true for a three-state row.
    // Both are the same class, so the boolean and the three-state calls find either.
    return _AddControl(new MControlCheck(this, false), label);
}

void MTopicPage::SetBoolean(ControlHandle h, bool value)
{
    if (auto* c = As<MControlCheck>(h))
        c->SetCheck(value ? 1 : 0);
}

bool MTopicPage::GetBoolean(ControlHandle h) const
{
    auto* c = As<MControlCheck>(h);
    // Only state 1 counts as set, so a three-state row in another state reads as false.
    return c && c->GetCheck() == 1;
}

bool MTopicPage::GetBoolean(ControlHandle h, bool& value) const
{
    // The result is the check state itself and does not tell whether the row was found; value is
    // overwritten in either case.
    value = GetBoolean(h);
    return value;
}

IControlNotify::ControlHandle MTopicPage::AddTriState(const CString& label)
{
    return _AddControl(new MControlCheck(this, true), label);
}

void MTopicPage::SetTriState(ControlHandle h, int state)
{
    if (auto* c = As<MControlCheck>(h))
        c->SetCheck(state);
}

int MTopicPage::GetTriState(ControlHandle h) const
{
    auto* c = As<MControlCheck>(h);
    // 0 is also what SetBoolean stores for false, so a row of another kind looks like an unchecked
    // one.
    return c ? c->GetCheck() : 0;
}

IControlNotify::ControlHandle MTopicPage::AddColor(const CString& label)
{
    return _AddControl(new MControlColor(this), label);
}

void MTopicPage::SetColor(ControlHandle h, COLORREF colour)
{
    if (auto* c = As<MControlColor>(h))
        c->SetColor(colour);
}

COLORREF MTopicPage::GetColor(ControlHandle h) const
{
    auto* c = As<MControlColor>(h);
    // 0 is also the COLORREF of black, so a row of another kind cannot be told from a black one.
    return c ? c->GetColor() : 0;
}

// ---- combo box --------------------------------------------------------------------------

IControlNotify::ControlHandle MTopicPage::AddComboBox(const CString& label)
{
    // CBS_DROPDOWNLIST offers the listed items only, without free typing. The items come later
    // through AddComboItem, each with the key by which it is selected, changed and removed.
    return _AddControl(new MControlComboBox(this, WS_CHILD | WS_TABSTOP | CBS_DROPDOWNLIST), label);
}

CComboBox* MTopicPage::GetComboBox(ControlHandle h) const
{
    auto* c = As<MControlComboBox>(h);
    // Gives the MFC control itself, or null for a row of another kind, so callers have to test it.
    // Items put in through the pointer do not pass through the row's AddItem and its keys.
    return c ? c->GetComboBox() : nullptr;
}

void MTopicPage::AddComboItem(ControlHandle h, UINT key, const CString& label)
{
    if (auto* c = As<MControlComboBox>(h))
        c->AddItem(label, key);
}

void MTopicPage::ChangeComboItemKey(ControlHandle h, UINT oldKey, UINT newKey)
{
    if (auto* c = As<MControlComboBox>(h))
        c->SetItemKey(oldKey, newKey);
}

void MTopicPage::RemoveComboItem(ControlHandle h, UINT key)
{
    if (auto* c = As<MControlComboBox>(h))
        c->RemoveItem(key);
}

void MTopicPage::RemoveAllComboItems(ControlHandle h)
{
    if (auto* c = As<MControlComboBox>(h))
        c->RemoveAllItems();
}

void MTopicPage::SetComboItem(ControlHandle h, UINT key)
{
    if (auto* c = As<MControlComboBox>(h))
        c->SelectItem(key, true);
}

UINT MTopicPage::GetComboItem(ControlHandle h) const
{
    auto* c = As<MControlComboBox>(h);
    // kNoItem and not 0 marks a missing row, since 0 could be the key of an item.
    return c ? c->GetSelectedItem() : IItemContainer::kNoItem;
}

UINT MTopicPage::GetComboItemCount(ControlHandle h) const
{
    auto* c = As<MControlComboBox>(h);
    return c ? c->GetItemCount() : 0;
}

// ---- list box and rich text -------------------------------------------------------------

IControlNotify::ControlHandle MTopicPage::AddListBox(const CString& label, bool multiSelect, bool ownerDraw)
{
    return _AddControl(new MControlPermaListBox(this, multiSelect, ownerDraw), label);
}

CListBox* MTopicPage::GetListBox(ControlHandle h) const
{
    auto* c = As<MControlPermaListBox>(h);
    return c ? c->GetListBox() : nullptr;
}

void MTopicPage::AddListItem(ControlHandle h, UINT key, const CString& label)
{
    if (auto* c = As<MControlPermaListBox>(h))
        c->AddItem(label, key);
}

void MTopicPage::RemoveListItem(ControlHandle h, UINT key)
{
    if (auto* c = As<MControlPermaListBox>(h))
        c->RemoveItem(key);
}

void MTopicPage::RemoveAllListItems(ControlHandle h)
{
    if (auto* c = As<MControlPermaListBox>(h))
        c->RemoveAllItems();
}

bool MTopicPage::SelectListItem(ControlHandle h, UINT key, bool select)
{
    auto* c = As<MControlPermaListBox>(h);
    return c && c->SelectItem(key, select);
}

UINT MTopicPage::GetSelectedListItems(ControlHandle h, std::vector<UINT>& keys) const
{
    auto* c = As<MControlPermaListBox>(h);
    // For a row of another kind the result is 0 and keys is left as it was, old entries included,
    // so go by the result when a vector is reused.
    return c ? c->GetSelectedItems(keys) : 0;
}

void MTopicPage::GetListItems(ControlHandle h, std::vector<UINT>& keys) const
{
    if (auto* c = As<MControlPermaListBox>(h))
        c->GetItems(keys);
}

UINT MTopicPage::GetListItemCount(ControlHandle h) const
{
    auto* c = As<MControlPermaListBox>(h);
    return c ? c->GetItemCount() : 0;
}

void MTopicPage::SetListBoxHeight(ControlHandle h, LONG rows)
{
    if (auto* c = As<MControlPermaListBox>(h))
        c->SetMinHeight(rows);
}

IControlNotify::ControlHandle MTopicPage::AddRichEdit(const CString& label)
{
    return _AddControl(new MControlPermaRichEdit(this), label);
}

// ---- radio group ------------------------------------------------------------------------

IControlNotify::ControlHandle MTopicPage::AddRadioGroup(const CString& label)
{
    return _AddControl(new MControlRadio(this), label);
}

void MTopicPage::AddRadioItem(const CString& label, UINT key)
{
    // Items join the row added last, so these calls have to follow AddRadioGroup before another
    // row is added; with a different row last the item is dropped without notice. The test for an
    // empty page comes first because there would be no last control to ask for.
    if (m_controls.empty())
        return;
    if (auto* radio = dynamic_cast<MControlRadio*>(_GetLastControl()))
        radio->AddItem(label, key);
}

UINT MTopicPage::GetRadioItem(ControlHandle h) const
{
    auto* c = As<MControlRadio>(h);
    return c ? c->GetSelectedItem() : IItemContainer::kNoItem;
}

void MTopicPage::SetRadioItem(ControlHandle h, UINT key)
{
    if (auto* c = As<MControlRadio>(h))
        c->SelectItem(key, true);
}

void MTopicPage::SetRadioItemReadOnly(ControlHandle h, UINT key, bool readOnly)
{
    if (auto* c = As<MControlRadio>(h))
        c->SetItemReadOnly(key, readOnly);
}

bool MTopicPage::IsRadioItemReadOnly(ControlHandle h, UINT key) const
{
    auto* c = As<MControlRadio>(h);
    return c && c->IsItemReadOnly(key);
}

void MTopicPage::SetRadioItemLabel(ControlHandle h, UINT key, const CString& label)
{
    if (auto* c = As<MControlRadio>(h))
        c->SetItemLabel(key, label);
}

// ---- files, folders, fonts --------------------------------------------------------------

IControlNotify::ControlHandle MTopicPage::AddFileSelection(const CString& label, bool open, bool multiple)
{
    return _AddControl(new MControlFileSelection(this, open, multiple), label);
}

IControlNotify::ControlHandle MTopicPage::AddFileEdit(const CString& label, bool open, bool multiple)
{
    // There are two kinds of file row, this typed one and the one made by AddFileSelection. The
    // calls below that go through OnFileRow take both; SetFileNames takes only this one.
    return _AddControl(new MControlTrackWndFileEdit(this, open, multiple), label);
}

namespace {

// Runs `call` on the file row (chosen or typed) behind a handle; `otherwise` for a row of
// another kind.
template <class Result, class Call>
Result OnFileRow(IControlNotify::ControlHandle h, Call call, Result otherwise = Result())
{
    // The callers pass generic lambdas, compiled once for each of the two classes, so a method
    // used in one has to exist under the same name in both.
    if (auto* chosen = dynamic_cast<MControlFileSelection*>(h.Get()))
        return call(*chosen);
    if (auto* typed = dynamic_cast<MControlTrackWndFileEdit*>(h.Get()))
        return call(*typed);
    return otherwise;
}

} // namespace

int MTopicPage::GetNumberOfFileNames(ControlHandle h) const
{
    // With otherwise left out, a row of another kind gives int(), that is 0; the name getter below
    // gives an empty text in the same way.
    return OnFileRow<int>(h, [](auto& c) { return c.GetNumberOfFileNames(); });
}

CString MTopicPage::GetFileName(ControlHandle h, int index) const
{
    return OnFileRow<CString>(h, [&](auto& c) { return c.GetFileName(index); });
}

void MTopicPage::SetFileName(ControlHandle h, const CString& name, int index)
{
    // The comma expression turns a void call into a bool, because OnFileRow has to return a value;
    // the true itself is not used.
    OnFileRow<bool>(h, [&](auto& c) { return c.SetFileName(name, index), true; });
}

void MTopicPage::SetFileNames(ControlHandle h, const std::vector<std::wstring>& names)
{
    // Only the typed row can take a whole list; for a row from AddFileSelection the call does
    // nothing.
    if (auto* c = As<MControlTrackWndFileEdit>(h))
        c->SetFileNames(names);
}

void MTopicPage::SetFileFilters(ControlHandle h, const CString& filters)
{
    OnFileRow<bool>(h, [&](auto& c) { return c.SetFilter(filters), true; });
}

void MTopicPage::SetFileDefaultExtension(ControlHandle h, const CString& extension)
{
    OnFileRow<bool>(h, [&](auto& c) { return c.SetDefaultExtension(extension), true; });
}

void MTopicPage::SetFileInitialDirectory(ControlHandle h, const CString& folder)
{
    OnFileRow<bool>(h, [&](auto& c) { return c.SetInitialDirectory(folder), true; });
}

IControlNotify::ControlHandle MTopicPage::AddPathSelection(const CString& label, bool flag)
{
    return _AddControl(new MControlPathSelection(this, flag), label);
}

IControlNotify::ControlHandle MTopicPage::AddPathEdit(const CString& label, bool flag)
{
    return _AddControl(new MControlTrackWndPathEdit(this, flag), label);
}

CString MTopicPage::GetPathName(ControlHandle h) const
{
    // The chosen and the typed path row are separate classes, so both are tried; a row of neither
    // kind gives an empty text.
    if (auto* chosen = As<MControlPathSelection>(h))
        return chosen->GetPathName();
    if (auto* typed = As<MControlTrackWndPathEdit>(h))
        return typed->GetValue();
    return CString();
}

void MTopicPage::SetPathName(ControlHandle h, const CString& path)
{
    if (auto* chosen = As<MControlPathSelection>(h))
        chosen->SetPathName(path);
    else if (auto* typed = As<MControlTrackWndPathEdit>(h))
        typed->SetValue(path);
}

// ---- texts ------------------------------------------------------------------------------

IControlNotify::ControlHandle MTopicPage::AddString(const CString& label, bool multiLine)
{
    return _AddControl(new MControlTrackWndString(this, multiLine), label);
}

void MTopicPage::SetString(ControlHandle h, const CString& text)
{
    // The text is stored as given: line ends are turned into LF when the row's edit box is used
    // and not here, so a text of several lines should come with LF.
    if (auto* c = As<MControlTrackWndString>(h))
        c->SetValue(text);
}

bool MTopicPage::GetString(ControlHandle h, CString& text) const
{
    auto* c = As<MControlTrackWndString>(h);
    if (!c)
        return false;
    // While the edit box is open the value can hold CR LF line ends; the row turns them into LF in
    // StopTracking.
    text = c->GetValue();
    return true;
}

CString MTopicPage::GetString(ControlHandle h) const
{
    CString text;
    GetString(h, text);
    return text;
}

IControlNotify::ControlHandle MTopicPage::AddFontSelection(const CString& label, bool effects)
{
    return _AddControl(new MControlFont(this, effects), label);
}

void MTopicPage::SetFont(ControlHandle h, const LOGFONTW& font)
{
    if (auto* c = As<MControlFont>(h))
        c->SetLOGFONT(font);
}

void MTopicPage::SetFontColor(ControlHandle h, COLORREF colour)
{
    if (auto* c = As<MControlFont>(h))
        c->SetColor(colour);
}

const LOGFONTW& MTopicPage::GetFont(ControlHandle h) const
{
    // The result is a reference, so the fallback has to outlive the call: one static, zeroed
    // LOGFONTW serves every failed lookup.
    static const LOGFONTW none{};
    auto* c = As<MControlFont>(h);
    return c ? c->GetLOGFONT() : none;
}

COLORREF MTopicPage::GetFontColor(ControlHandle h) const
{
    auto* c = As<MControlFont>(h);
    return c ? c->GetColor() : 0;
}

// ---- histogram --------------------------------------------------------------------------

IControlNotify::ControlHandle MTopicPage::AddQuantityHistogram(const CString& label)
{
    return _AddControl(new MControlQuantityHistogram(this), label);
}

IControlNotify::ControlHandle MTopicPage::AddQuantityHistogram(const CString& label, const std::vector<unsigned long>& values)
{
    return _AddControl(new MControlQuantityHistogram(this, values), label);
}

void MTopicPage::SetQuantityHistogram(ControlHandle h, const std::vector<unsigned long>& values)
{
    if (auto* c = As<MControlQuantityHistogram>(h))
        c->SetQuantities(values);
}

void MTopicPage::GetQuantityHistogram(ControlHandle h, std::vector<unsigned long>& values) const
{
    // For a row of another kind values stays untouched and nothing is returned to tell so; start
    // from an empty vector.
    if (auto* c = As<MControlQuantityHistogram>(h))
        c->GetQuantities(values);
}

void MTopicPage::SetQuantityHistogramSelection(ControlHandle h, unsigned first, unsigned last)
{
    // The bounds may be unsigned or double, and their types pick the overload; a mixed pair fits
    // both equally well and does not compile.
    if (auto* c = As<MControlQuantityHistogram>(h))
        c->SetSelection(first, last);
}

void MTopicPage::SetQuantityHistogramSelection(ControlHandle h, double first, double last)
{
    if (auto* c = As<MControlQuantityHistogram>(h))
        c->SetSelection(first, last);
}

void MTopicPage::GetQuantityHistogramSelection(ControlHandle h, unsigned& first, unsigned& last) const
{
    // The variables passed in choose the overload, as a reference binds only to its own type. They
    // keep their values when the row is of another kind, so give them a start value.
    if (auto* c = As<MControlQuantityHistogram>(h))
        c->GetSelection(first, last);
}

void MTopicPage::GetQuantityHistogramSelection(ControlHandle h, double& first, double& last) const
{
    if (auto* c = As<MControlQuantityHistogram>(h))
        c->GetSelection(first, last);
}

unsigned MTopicPage::GetQuantityHistogramSelectionMin(ControlHandle h) const
{
    auto* c = As<MControlQuantityHistogram>(h);
    // 0 can also be the lower end of a real selection, so it does not prove that the row is
    // missing.
    return c ? c->GetSelectionMin() : 0;
}

unsigned MTopicPage::GetQuantityHistogramSelectionMax(ControlHandle h) const
{
    auto* c = As<MControlQuantityHistogram>(h);
    return c ? c->GetSelectionMax() : 0;
}

void MTopicPage::SetGradient(ControlHandle h, int part, const std::vector<COLORREF>& colours)
{
    auto* c = As<MControlQuantityHistogram>(h);
    // An empty list is ignored, so the part keeps its present gradient.
    if (!c || colours.empty())
        return;
    // 0 is the left part, 1 the middle, and any other number the right; the wrappers below pass 0,
    // 1 and 2.
    if (part == 0)
        c->SetColorLeft(colours);
    else if (part == 1)
        c->SetColorMiddle(colours);
    else
        c->SetColorRight(colours);
}

void MTopicPage::SetQuantityHistogramGradientColorLeft(ControlHandle h, COLORREF colour)
{
    // The braces make a list of one colour, not a list with that many entries.
    SetGradient(h, 0, {colour});
}

void MTopicPage::SetQuantityHistogramGradientColorLeft(ControlHandle h, const std::vector<unsigned long>& colours)
{
    SetGradient(h, 0, std::vector<COLORREF>(colours.begin(), colours.end()));
}

void MTopicPage::SetQuantityHistogramGradientColorMiddle(ControlHandle h, COLORREF colour)
{
    SetGradient(h, 1, {colour});
}

void MTopicPage::SetQuantityHistogramGradientColorMiddle(ControlHandle h, const std::vector<unsigned long>& colours)
{
    SetGradient(h, 1, std::vector<COLORREF>(colours.begin(), colours.end()));
}

void MTopicPage::SetQuantityHistogramGradientColorRight(ControlHandle h, COLORREF colour)
{
    SetGradient(h, 2, {colour});
}

void MTopicPage::SetQuantityHistogramGradientColorRight(ControlHandle h, const std::vector<unsigned long>& colours)
{
    SetGradient(h, 2, std::vector<COLORREF>(colours.begin(), colours.end()));
}

// ---- units column -----------------------------------------------------------------------

namespace {

// A single length, area or volume as it is shown; false for a row of another kind.
template <class Control>
bool ReadShown(IControlNotify::ControlHandle h, double& shown)
{
    // The cast asks for the length, area or volume class itself rather than for the edit of a
    // number type, since only the numbers of such rows may be converted.
    const auto* c = dynamic_cast<const Control*>(h.Get());
    if (!c)
        return false;
    // The test matches only a GetValue that returns MUnsignedReal by value; returned by reference,
    // the types would differ and the other branch be compiled.
    if constexpr (std::is_same_v<decltype(c->GetValue()), MUnsignedReal>)
        shown = c->GetValue().value;
    else
        shown = c->GetValue();
    return true;
}

} // namespace

template <class Control>
void MTopicPage::WriteQuantity(ControlHandle h, double internal, int power)
{
    // The row stores the number as shown, so the conversion happens here, at the moment of
    // writing. After a change of unit the stored numbers have to be renewed, which UnitsChanged
    // sets off.
    if (auto* c = As<Control>(h))
        c->SetValue(_ToUserUnits(internal, power));
}

template <class Control>
bool MTopicPage::ReadQuantity(ControlHandle h, double& internal, int power) const
{
    double shown = 0;
    if (!ReadShown<Control>(h, shown))
        return false;
    internal = _ToInternalUnits(shown, power);
    return true;
}

// For one quantity this makes the add, the set and both get methods. Power is the exponent of the
// unit: 1 for a length, 2 for an area, 3 for a volume. The short getter starts at 0 and so gives 0
// for a row of another kind.
#define HVN_QUANTITY(Name, Control, Power)                                                                      \
    IControlNotify::ControlHandle MTopicPage::Add##Name(const CString& label)                                  \
    {                                                                                                           \
        return _AddControl(new Control(this), label);                                                           \
    }                                                                                                           \
    void MTopicPage::Set##Name(ControlHandle h, double value) { WriteQuantity<Control>(h, value, Power); }     \
    bool MTopicPage::Get##Name(ControlHandle h, double& value) const                                           \
    {                                                                                                           \
        return ReadQuantity<Control>(h, value, Power);                                                          \
    }                                                                                                           \
    double MTopicPage::Get##Name(ControlHandle h) const                                                         \
    {                                                                                                           \
        double value = 0;                                                                                       \
        ReadQuantity<Control>(h, value, Power);                                                                 \
        return value;                                                                                           \
    }
// In inches, SetRealAreaMM with 1290.32 divides by 645.16 and stores 2, and GetRealAreaMM
// multiplies 2 back to 1290.32. A wrong power in this table would not show while the unit is
// millimetres.
HVN_QUANTITY(RealMM, MControlTrackWndEditMM<double>, 1)
HVN_QUANTITY(UnsignedRealMM, MControlTrackWndEditMM<MUnsignedReal>, 1)
HVN_QUANTITY(RealAreaMM, MControlTrackWndEditAreaMM, 2)
HVN_QUANTITY(RealVolumeMM, MControlTrackWndEditVolumeMM, 3)
#undef HVN_QUANTITY

#define HVN_DIM_ROWS(Name, T, V)                                                                                \
    void MTopicPage::Set##Name##2D(ControlHandle h, V x, V y) { WriteDim<T, 2>(h, {x, y}, kAsIs); }            \
    void MTopicPage::Set##Name##3D(ControlHandle h, V x, V y, V z) { WriteDim<T, 3>(h, {x, y, z}, kAsIs); }    \
    bool MTopicPage::Get##Name##2D(ControlHandle h, V& x, V& y) const { return ReadDim<T, 2>(h, {&x, &y}, kAsIs); } \
    bool MTopicPage::Get##Name##3D(ControlHandle h, V& x, V& y, V& z) const                                    \
    {                                                                                                           \
        return ReadDim<T, 3>(h, {&x, &y, &z}, kAsIs);                                                           \
    }
HVN_DIM_ROWS(Real, double, double)
HVN_DIM_ROWS(UnsignedReal, MUnsignedReal, double)
HVN_DIM_ROWS(Integer, LONG, LONG)
HVN_DIM_ROWS(UnsignedInteger, ULONG, ULONG)
HVN_DIM_ROWS(FlippableReal, double, double)
#undef HVN_DIM_ROWS

IControlNotify::ControlHandle MTopicPage::AddReal2D(const CString& label, bool normalised)
{
    // Setting and reading go through the methods generated by HVN_DIM_ROWS, which look for
    // MControlTrackWndEditDim with this very number type and component count.
    return _AddControl(new MControlTrackWndEditDim<double, 2>(this, normalised), label);
}

IControlNotify::ControlHandle MTopicPage::AddReal3D(const CString& label, bool normalised)
{
    return _AddControl(new MControlTrackWndEditDim<double, 3>(this, normalised), label);
}

IControlNotify::ControlHandle MTopicPage::AddUnsignedReal2D(const CString& label, bool normalised)
{
    return _AddControl(new MControlTrackWndEditDim<MUnsignedReal, 2>(this, normalised), label);
}

IControlNotify::ControlHandle MTopicPage::AddUnsignedReal3D(const CString& label, bool normalised)
{
    return _AddControl(new MControlTrackWndEditDim<MUnsignedReal, 3>(this, normalised), label);
}

IControlNotify::ControlHandle MTopicPage::AddInteger2D(const CString& label)
{
    return _AddControl(new MControlTrackWndEditDim<LONG, 2>(this, false), label);
}

IControlNotify::ControlHandle MTopicPage::AddInteger3D(const CString& label)
{
    return _AddControl(new MControlTrackWndEditDim<LONG, 3>(this, false), label);
}

IControlNotify::ControlHandle MTopicPage::AddUnsignedInteger2D(const CString& label)
{
    return _AddControl(new MControlTrackWndEditDim<ULONG, 2>(this, false), label);
}

IControlNotify::ControlHandle MTopicPage::AddUnsignedInteger3D(const CString& label)
{
    return _AddControl(new MControlTrackWndEditDim<ULONG, 3>(this, false), label);
}

IControlNotify::ControlHandle MTopicPage::AddRealMM2D(const CString& label)
{
    // The row has a class of its own, but its setters look for MControlTrackWndEditDim<double, 2>.
    // SetReal2D asks for the same type and so finds it too, but writes without converting; use
    // SetRealMM2D, which takes millimetres.
    return _AddControl(new MControlTrackWndEditDimMM<double, 2>(this), label);
}

IControlNotify::ControlHandle MTopicPage::AddRealMM3D(const CString& label)
{
    return _AddControl(new MControlTrackWndEditDimMM<double, 3>(this), label);
}

IControlNotify::ControlHandle MTopicPage::AddUnsignedRealMM2D(const CString& label)
{
    return _AddControl(new MControlTrackWndEditDimMM<MUnsignedReal, 2>(this), label);
}

IControlNotify::ControlHandle MTopicPage::AddUnsignedRealMM3D(const CString& label)
{
    return _AddControl(new MControlTrackWndEditDimMM<MUnsignedReal, 3>(this), label);
}

// The length rows are found as their multi-component base, so the conversion is all they add.
#define HVN_DIM_MM_ROWS(Name, T)                                                                                \
    void MTopicPage::Set##Name##2D(ControlHandle h, double x, double y)                                        \
    {                                                                                                           \
        WriteDim<T, 2>(h, {x, y}, [this](double v) { return _ToUserUnits(v, 1); });                            \
    }                                                                                                           \
    void MTopicPage::Set##Name##3D(ControlHandle h, double x, double y, double z)                              \
    {                                                                                                           \
        WriteDim<T, 3>(h, {x, y, z}, [this](double v) { return _ToUserUnits(v, 1); });                         \
    }                                                                                                           \
    bool MTopicPage::Get##Name##2D(ControlHandle h, double& x, double& y) const                                \
    {                                                                                                           \
        return ReadDim<T, 2>(h, {&x, &y}, [this](double v) { return _ToInternalUnits(v, 1); });                \
    }                                                                                                           \
    bool MTopicPage::Get##Name##3D(ControlHandle h, double& x, double& y, double& z) const                     \
    {                                                                                                           \
        return ReadDim<T, 3>(h, {&x, &y, &z}, [this](double v) { return _ToInternalUnits(v, 1); });            \
    }
// Only the number type differs between these: the signed and the flippable length rows both use
// double and so get the same bodies. Shown in inches, a component given as 25.4 is stored as 1 and
// read back as 25.4.
HVN_DIM_MM_ROWS(RealMM, double)
HVN_DIM_MM_ROWS(UnsignedRealMM, MUnsignedReal)
HVN_DIM_MM_ROWS(FlippableRealMM, double)
#undef HVN_DIM_MM_ROWS

IControlNotify::ControlHandle MTopicPage::AddFlippableReal2D(const CString& label, bool normalised)
{
    // HVN_DIM_ROWS looks for flippable rows as MControlTrackWndEditDim<double, N>, so the flipping
    // class has to stay derived from it, or its setters and getters would silently find nothing.
    return _AddControl(new MControlTrackWndFlipEditDim<double, 2>(this, normalised), label);
}

IControlNotify::ControlHandle MTopicPage::AddFlippableReal3D(const CString& label, bool normalised)
{
    return _AddControl(new MControlTrackWndFlipEditDim<double, 3>(this, normalised), label);
}

IControlNotify::ControlHandle MTopicPage::AddFlippableRealMM2D(const CString& label)
{
    return _AddControl(new MControlTrackWndFlipEditDimMM<double, 2>(this), label);
}

IControlNotify::ControlHandle MTopicPage::AddFlippableRealMM3D(const CString& label)
{
    return _AddControl(new MControlTrackWndFlipEditDimMM<double, 3>(this), label);
}

namespace {

// Value then range per field; ranges is min, max pairs, one per field.
template <class T, int N, class Convert>
void WriteRanges(IControlNotify::ControlHandle h, const double (&ranges)[2 * N], Convert convert)
{
    // For N of 2 the array has four entries, and field 1 takes ranges[2] as its minimum and
    // ranges[3] as its maximum.
    if (auto* c = dynamic_cast<MControlTrackWndEditSlider<T, N>*>(h.Get()))
        for (int i = 0; i < N; ++i)
            c->SetMinMax(T(convert(ranges[2 * i])), T(convert(ranges[2 * i + 1])), i);
}
template <class T, int N>
void WriteIncrements(IControlNotify::ControlHandle h, bool fixed, double increment)
{
    if (auto* c = dynamic_cast<MControlTrackWndEditSlider<T, N>*>(h.Get()))
        c->SetHasFixedIncrements(fixed, increment);
}
template <class T, class Convert>
void WriteRanged(IControlNotify::ControlHandle h, double value, double min, double max, Convert convert)
{
    // All three numbers pass through the same conversion, so the value keeps its place between the
    // limits in either unit.
    if (auto* c = dynamic_cast<MControlTrackWndEditSlider<T, 1>*>(h.Get())) {
        c->SetValue(T(convert(value)), 0);
        c->SetMinMax(T(convert(min)), T(convert(max)), 0);
    }
}

} // namespace

IControlNotify::ControlHandle MTopicPage::AddRealRanged(const CString& label, bool showSlider)
{
    return _AddControl(new MControlTrackWndEditSlider<double, 1>(this, showSlider), label);
}

IControlNotify::ControlHandle MTopicPage::AddRealRanged2D(const CString& label, bool showSlider)
{
    return _AddControl(new MControlTrackWndEditSlider<double, 2>(this, showSlider), label);
}

IControlNotify::ControlHandle MTopicPage::AddRealRanged3D(const CString& label, bool showSlider)
{
    return _AddControl(new MControlTrackWndEditSlider<double, 3>(this, showSlider), label);
}

IControlNotify::ControlHandle MTopicPage::AddIntegerRanged(const CString& label, bool showSlider)
{
    return _AddControl(new MControlTrackWndEditSlider<LONG, 1>(this, showSlider), label);
}

IControlNotify::ControlHandle MTopicPage::AddIntegerRanged2D(const CString& label, bool showSlider)
{
    return _AddControl(new MControlTrackWndEditSlider<LONG, 2>(this, showSlider), label);
}

IControlNotify::ControlHandle MTopicPage::AddIntegerRanged3D(const CString& label, bool showSlider)
{
    return _AddControl(new MControlTrackWndEditSlider<LONG, 3>(this, showSlider), label);
}

IControlNotify::ControlHandle MTopicPage::AddRealRangedMM(const CString& label, bool showSlider)
{
    return _AddControl(new MControlTrackWndEditSliderMM<1>(this, showSlider), label);
}

IControlNotify::ControlHandle MTopicPage::AddRealRanged2DMM(const CString& label, bool showSlider)
{
    return _AddControl(new MControlTrackWndEditSliderMM<2>(this, showSlider), label);
}

IControlNotify::ControlHandle MTopicPage::AddRealRanged3DMM(const CString& label, bool showSlider)
{
    return _AddControl(new MControlTrackWndEditSliderMM<3>(this, showSlider), label);
}

void MTopicPage::SetRealRanged(ControlHandle h, double value, double min, double max)
{
    WriteRanged<double>(h, value, min, max, kAsIs);
}

void MTopicPage::SetIntegerRanged(ControlHandle h, LONG value, LONG min, LONG max)
{
    WriteRanged<LONG>(h, value, min, max, kAsIs);
}

void MTopicPage::SetRealRangedMM(ControlHandle h, double value, double min, double max)
{
    // The row is looked up as the same type as in SetRealRanged; only the conversion differs. In
    // inches, 50.8 within 0 to 254 is stored as 2 within 0 to 10.
    WriteRanged<double>(h, value, min, max, [this](double v) { return _ToUserUnits(v, 1); });
}

void MTopicPage::SetRealRanged(ControlHandle h, bool fixed, double increment)
{
    // This overload is picked by a bool as second argument and sets only the step, without writing
    // the value or the limits.
    WriteIncrements<double, 1>(h, fixed, increment);
}

void MTopicPage::SetIntegerRanged(ControlHandle h, bool fixed, LONG increment)
{
    WriteIncrements<LONG, 1>(h, fixed, increment);
}

void MTopicPage::SetRealRangedMM(ControlHandle h, bool fixed, double increment)
{
    WriteIncrements<double, 1>(h, fixed, increment);
}

bool MTopicPage::GetRealRanged(ControlHandle h, double& value) const
{
    // The read looks for MControlTrackWndEditDim with one component and not for the slider class
    // that the writers ask for, so the slider rows have to stay derived from it.
    return ReadDim<double, 1>(h, {&value}, kAsIs);
}

double MTopicPage::GetRealRanged(ControlHandle h) const
{
    double value = 0;
    GetRealRanged(h, value);
    return value;
}

bool MTopicPage::GetIntegerRanged(ControlHandle h, LONG& value) const
{
    return ReadDim<LONG, 1>(h, {&value}, kAsIs);
}

LONG MTopicPage::GetIntegerRanged(ControlHandle h) const
{
    LONG value = 0;
    GetIntegerRanged(h, value);
    return value;
}

bool MTopicPage::GetRealRangedMM(ControlHandle h, double& value) const
{
    // Converts the shown number back to millimetres: a stored 2 in inches gives 50.8. The result
    // tells whether value was filled.
    return ReadDim<double, 1>(h, {&value}, [this](double v) { return _ToInternalUnits(v, 1); });
}

double MTopicPage::GetRealRangedMM(ControlHandle h) const
{
    double value = 0;
    GetRealRangedMM(h, value);
    return value;
}

// The 2D and 3D ranged rows of one kind: Suffix is "" or "MM", Convert/Back the conversions
// of values, minima and maxima (none, or millimetres for the length rows).
#define HVN_RANGED_ROWS(Name, Suffix, T, V, Inc, Convert, Back)                                                 \
    void MTopicPage::Set##Name##2D##Suffix(ControlHandle h, V x, V y) { WriteDim<T, 2>(h, {x, y}, Convert); } \
    void MTopicPage::Set##Name##3D##Suffix(ControlHandle h, V x, V y, V z)                                      \
    {                                                                                                           \
        WriteDim<T, 3>(h, {x, y, z}, Convert);                                                                  \
    }                                                                                                           \
    void MTopicPage::Set##Name##2D##Suffix(ControlHandle h, bool fixed, Inc increment)                         \
    {                                                                                                           \
        WriteIncrements<T, 2>(h, fixed, increment);                                                             \
    }                                                                                                           \
    void MTopicPage::Set##Name##3D##Suffix(ControlHandle h, bool fixed, Inc increment)                         \
    {                                                                                                           \
        WriteIncrements<T, 3>(h, fixed, increment);                                                             \
    }                                                                                                           \
    void MTopicPage::Set##Name##MinMax2D##Suffix(ControlHandle h, V min1, V max1, V min2, V max2)              \
    {                                                                                                           \
        WriteRanges<T, 2>(h, {double(min1), double(max1), double(min2), double(max2)}, Convert);               \
    }                                                                                                           \
    void MTopicPage::Set##Name##MinMax2D##Suffix(ControlHandle h, V min, V max)                                \
    {                                                                                                           \
        Set##Name##MinMax2D##Suffix(h, min, max, min, max);                                                     \
    }                                                                                                           \
    void MTopicPage::Set##Name##MinMax3D##Suffix(ControlHandle h, V min1, V max1, V min2, V max2, V min3, V max3) \
    {                                                                                                           \
        WriteRanges<T, 3>(                                                                                      \
            h, {double(min1), double(max1), double(min2), double(max2), double(min3), double(max3)}, Convert); \
    }                                                                                                           \
    void MTopicPage::Set##Name##MinMax3D##Suffix(ControlHandle h, V min, V max)                                \
    {                                                                                                           \
        Set##Name##MinMax3D##Suffix(h, min, max, min, max, min, max);                                           \
    }                                                                                                           \
    bool MTopicPage::Get##Name##2D##Suffix(ControlHandle h, V& x, V& y) const                                  \
    {                                                                                                           \
        return ReadDim<T, 2>(h, {&x, &y}, Back);                                                                \
    }                                                                                                           \
    bool MTopicPage::Get##Name##3D##Suffix(ControlHandle h, V& x, V& y, V& z) const                            \
    {                                                                                                           \
        return ReadDim<T, 3>(h, {&x, &y, &z}, Back);                                                            \
    }
// The first two lines leave Suffix empty. A lambda passes as one macro argument only because its
// comma stands inside parentheses; a capture list with a comma would split it. Limits travel as
// double, which holds a LONG exactly, and become T again in WriteRanges. The MinMax methods with a
// single pair give each field the same limits.
HVN_RANGED_ROWS(RealRanged, , double, double, double, kAsIs, kAsIs)
HVN_RANGED_ROWS(IntegerRanged, , LONG, LONG, double, kAsIs, kAsIs)
HVN_RANGED_ROWS(RealRanged, MM, double, double, double, [this](double v) { return _ToUserUnits(v, 1); },
                [this](double v) { return _ToInternalUnits(v, 1); })
#undef HVN_RANGED_ROWS

IControlNotify::ControlHandle MTopicPage::AddIntegerBand(const CString& label)
{
    // No limits are given here; they can follow through SetIntegerBand. The value itself is set
    // and read with SetInteger and GetInteger, since the row is a MControlTrackWndEdit<LONG>.
    return _AddControl(new MControlTrackWndNumberBand(this), label);
}

IControlNotify::ControlHandle MTopicPage::AddIntegerBand(const CString& label, LONG from, LONG to)
{
    return _AddControl(new MControlTrackWndNumberBand(this, from, to), label);
}

void MTopicPage::SetIntegerBand(ControlHandle h, LONG from, LONG to)
{
    // The row clamps its present value into the new band and sends no change notice, so a caller
    // that mirrors the value has to read it again.
    if (auto* c = As<MControlTrackWndNumberBand>(h))
        c->SetValueBand(from, to);
}

void MTopicPage::SetIntegerBand(ControlHandle h, LONG from, LONG to, LONG value)
{
    // Band and value go in together. With separate calls the band has to come first, because a
    // value outside the old band is ignored.
    if (auto* c = As<MControlTrackWndNumberBand>(h))
        c->SetValueBand(from, to, value);
}

bool MTopicPage::GetIntegerBand(ControlHandle h, LONG& from, LONG& to) const
{
    const auto* c = As<MControlTrackWndNumberBand>(h);
    // from and to are filled only for a band row; the result tells whether they were.
    if (c)
        c->GetValueBand(from, to);
    return c != nullptr;
}

void MTopicPage::SetUnitsDegrees(ControlHandle h)
{
    // The escape is the degree sign, written so that the literal does not depend on the encoding
    // of the source file.
    SetUnitsCustom(h, ResourceTextOr(802, L"\u00B0"));
}

void MTopicPage::SetUnitsCount(ControlHandle h)
{
    SetUnitsCustom(h, ResourceTextOr(803, L"#"));
}

void MTopicPage::SetUnitsCustom(ControlHandle h, const CString& units)
{
    // The cast asks only for MControl, the base of the rows, so units can be put on a row of any
    // kind and not just on number rows.
    if (auto* c = As<MControl>(h))
        c->SetUnitsString(units);
}
