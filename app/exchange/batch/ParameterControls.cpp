/*
 * Turns import parameters into native dialog controls and carries what the user enters back into
 * the parameters. Load fills two stores, the converter's format lists and the three built-in sets,
 * and must run before BuildPages, which walks both and creates hidden controls page by page;
 * ShowPage then reveals one page and fills in its values. A control's command enters through
 * Dispatch, reaches the widget that owns the id, and goes on to SetParameter, which stores the
 * text and refills the page. The page names, the two stores and the container are shared by all
 * these steps. SaveSettings and SaveConverterParameters write the stores back, and ConvertFile
 * uses the format lists for a conversion.
 */
#include "exchange/batch/ParameterControls.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <cwchar>

#include "common/MUserUnit.h"
#include "document/dialogs/SmallDialogs.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/files/Paths.h"

namespace BatchImport {
namespace ControlWrapper {

namespace {
// The notification codes of a button click and of an edit losing the focus, the values of
// BN_CLICKED and EN_KILLFOCUS.
constexpr UINT kClicked = 0, kLostFocus = 0x200;
constexpr int kCheckWidth = 16; // room for the check mark or the radio circle before a label
UINT g_nextId = 1000;

CString Text(const std::wstring& s) { return CString(s.c_str()); }

// Reads the text from the window itself, which may differ from the widget's stored value while the
// user is typing.
std::wstring WindowText(const CWnd* window)
{
    CString text;
    window->GetWindowText(text);
    return std::wstring(static_cast<const wchar_t*>(text));
}

// The extra size an edit's client edge adds around its text.
CSize EditBorder()
{
    // Growing an empty rectangle by the window frame leaves just the frame, so its width is the
    // left and right edges together and its height the top and bottom ones.
    CRect r(0, 0, 0, 0);
    ::AdjustWindowRectEx(&r, WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL, FALSE, WS_EX_CLIENTEDGE);
    return CSize(r.Width(), r.Height());
}
} // namespace

// Hands out ids from 1000 to 65535, because a command message carries the control id in 16 bits.
// After 65535 has been returned the next call returns 1000 again.
UINT NextControlId()
{
    const UINT id = g_nextId;
    g_nextId = g_nextId >= 65535 ? 1000 : g_nextId + 1;
    return id;
}

// Stores the text before Refresh, which draws from the stored value. The second argument names a
// child and matters only in the group's override.
void UIWidget::SetValue(const std::wstring& text, const std::wstring&)
{
    value = text;
    Refresh();
}

CWnd* MFCWidget::Parent() const { return owner->parent; }

// Measures in the parent's font, since Finish gives the controls that same font; a size taken in
// another font would cut labels off. Without a parent the screen's device context serves, and
// without any context a rough 6 by 13 pixels per character is assumed, so 10 characters give 60 by
// 13.
CSize MFCWidget::TextSize(const std::wstring& text) const
{
    CWnd* parent = Parent();
    HWND window = parent ? parent->GetSafeHwnd() : nullptr;
    HDC dc = ::GetDC(window);
    if (!dc)
        return CSize(int(text.size()) * 6, 13);
    HGDIOBJ old = nullptr;
    if (CFont* font = parent ? parent->GetFont() : nullptr)
        old = ::SelectObject(dc, font->m_hObject);
    SIZE size{0, 0};
    // An empty text is measured as one blank to get a real line height; the width is set back to 0
    // on return. Callers build control heights from this, so an empty label still yields a usable
    // row.
    const std::wstring measured = text.empty() ? L" " : text;
    ::GetTextExtentPoint32W(dc, measured.c_str(), int(measured.size()), &size);
    // The previous font goes back into the context before the release, so the parent's font does
    // not stay selected in it.
    if (old)
        ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return CSize(text.empty() ? 0 : size.cx, size.cy);
}

// Acts on the windows this widget made itself. A group's children keep their own windows and have
// to be reached separately.
void MFCWidget::ShowAll(bool on)
{
    for (auto& w : windows)
        w->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

void MFCWidget::EnableAll(bool on)
{
    for (auto& w : windows)
        w->EnableWindow(on);
}

// Every new control passes through here: it takes the dialog's font and is hidden, though created
// with the visible style, so that building several pages shows none of them until ShowLayer does.
// The parent must not be null at this point.
void MFCWidget::Finish(CWnd* window)
{
    window->SetFont(Parent()->GetFont());
    window->ShowWindow(SW_HIDE);
}

// --- check box and radio button

void MFCWidgetBooleanButton::Create()
{
    const CSize text = TextSize(label);
    // Room for the mark is added to the label's width and 4 pixels to its height: a label of 60 by
    // 13 gives a control of 76 by 17. The position is still 0,0 and comes with the layout.
    rectangle = CRect(0, 0, kCheckWidth + text.cx, text.cy + 4);
    button = Make<CButton>();
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (kind == kOption ? BS_AUTORADIOBUTTON : BS_AUTOCHECKBOX);
    button->Create(label.c_str(), style, rectangle, Parent(), NextControlId());
    Refresh();
    Finish(button);
}

// Exactly "1" checks the button; any other text, the empty one included, clears it. The null test
// allows a call before Create.
void MFCWidgetBooleanButton::Refresh()
{
    if (button)
        button->SetCheck(value == L"1" ? BST_CHECKED : BST_UNCHECKED);
}

void MFCWidgetBooleanButton::Layout()
{
    if (button)
        button->MoveWindow(&rectangle);
}

bool MFCWidgetBooleanButton::OnCommand(UINT id, UINT code)
{
    if (!button || id != UINT(button->GetDlgCtrlID()) || code != kClicked)
        return false;
    // The automatic button styles change the mark before the click is reported, so GetCheck
    // already returns the new state. The page is the current layer, since only a control of the
    // shown page can be clicked.
    owner->pages->SetParameter(owner->currentLayer, key, button->GetCheck() == BST_CHECKED ? L"1" : L"0");
    return true;
}

// --- label and edit

std::wstring MFCWidgetTextEdit::Shown(int32_t kind, const std::wstring& value, bool inch)
{
    if (kind != kLength)
        return value;
    // Either decimal sign is accepted, the point being looked for first. A length without one is
    // shown whole.
    size_t separator = value.find(L'.');
    if (separator == std::wstring::npos)
        separator = value.find(L',');
    if (separator == std::wstring::npos)
        return value;
    // The digits are cut, not rounded: with "12.34567" the separator is at 2, so 2 + 1 + 3 = 6
    // characters remain, "12.345". The min keeps a shorter fraction such as "1.5" as it is.
    return value.substr(0, std::min(value.size(), separator + 1 + (inch ? 4 : 3)));
}

// Shared by the plain edit and the folder field, which differ in width and caption style. Both
// controls get provisional places here; Layout moves them once the common label column is known.
void MFCWidgetTextEdit::CreateEditAndCaption(int width, DWORD captionStyle)
{
    rectangle = CRect(0, 0, width, TextSize(label).cy + 4);
    edit = Make<CEdit>();
    edit->CreateEx(WS_EX_CLIENTEDGE, WC_EDITW, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                   rectangle, Parent(), NextControlId());
    border = EditBorder();
    // The edge is drawn inside the window's rectangle, so the rectangle grows by it to leave the
    // text its full width and height.
    rectangle.right += border.cx;
    rectangle.bottom += border.cy;
    Refresh();
    Finish(edit);
    caption = Make<CStatic>();
    caption->Create(label.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | captionStyle, CRect(0, 0, 1, 1), Parent(),
                    NextControlId());
    Finish(caption);
}

void MFCWidgetTextEdit::Create()
{
    // The value held at creation decides the width. For number fields the page builder therefore
    // passes a widest-case text here rather than the current number.
    CreateEditAndCaption(TextSize(label).cx + TextSize(L"  ").cx + TextSize(value).cx, SS_LEFTNOWORDWRAP);
}

void MFCWidgetTextEdit::Refresh()
{
    if (edit)
        edit->SetWindowText(Text(Shown(kind, value, false)));
}

void MFCWidgetTextEdit::Layout()
{
    if (!edit)
        return;
    // The rectangle covers caption and edit together. The edit begins after the label column that
    // ArrangeWidgets has set, so that call must come before this one.
    CRect box(rectangle.left + labelColumn, rectangle.top, rectangle.right, rectangle.bottom);
    // When the label column leaves 7 pixels or less, the edit is widened by the width of a short
    // number, even past the rectangle's right side, so that something can still be typed.
    if (box.Width() <= 7)
        box.right += TextSize(L"0.0001").cx;
    edit->MoveWindow(&box);
    // Half the edge's height is added on top so that the caption's text stands level with the text
    // inside the edit.
    caption->MoveWindow(rectangle.left, rectangle.top + border.cy / 2, std::max(0, labelColumn),
                        std::max(0, int(rectangle.Height() - border.cy / 2)));
}

// Claims each command of its own edit but stores only when the focus leaves, so half-typed numbers
// are not checked at every key.
bool MFCWidgetTextEdit::OnCommand(UINT id, UINT code)
{
    if (!edit || id != UINT(edit->GetDlgCtrlID()))
        return false;
    if (code != kLostFocus)
        return true;
    std::wstring typed = WindowText(edit);
    std::replace(typed.begin(), typed.end(), L',', L'.');
    // The shortened display also counts as unchanged. Otherwise merely tabbing through a length of
    // 12.34567, shown as 12.345, would overwrite it with the shortened number.
    if (typed == value || typed == Shown(kind, value, false))
        return true;
    // On refusal the old text is put back before the message opens. The box takes the focus from
    // the edit, which reports a lost focus again; by then the text matches the stored value and
    // the comparison above ends that second call without another message.
    if (!owner->pages->SetParameter(owner->currentLayer, key, typed)) {
        edit->SetFocus();
        Refresh();
        CString message;
        message.LoadString(41383);
        AfxMessageBox(message, MB_OK);
    }
    return true;
}

// --- edit with a unit

std::wstring MFCWidgetUnitsEdit::UnitText() const
{
    switch (kind) {
    case kLengthInch:
        return L"inch";
    case kAngle:
        return L"\u00b0";
    default:
        return L"mm"; // the current unit, which is the millimetre until the unit service is reached
    }
}

void MFCWidgetUnitsEdit::Create()
{
    MFCWidgetTextEdit::Create();
    const std::wstring text = UnitText();
    // The base class has sized caption and edit; the unit and two blanks are added on the right,
    // and Layout takes the unit's width off again.
    rectangle.right += TextSize(text).cx + TextSize(L"  ").cx;
    unit = Make<CStatic>();
    unit->Create(text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | SS_LEFT, CRect(0, 0, 1, 1), Parent(),
                 NextControlId());
    Finish(unit);
}

void MFCWidgetUnitsEdit::Layout()
{
    if (!edit)
        return;
    const int unitWidth = TextSize(UnitText()).cx;
    CRect box(rectangle.left + labelColumn, rectangle.top, rectangle.right - unitWidth - 2, rectangle.bottom);
    const int labelTop = rectangle.top + border.cy / 2;
    int unitLeft = rectangle.right - unitWidth;
    // Normally the unit stands at the right end of the rectangle. If fewer than 8 pixels are left
    // for the edit, the edit is widened and the unit moves behind it: with a label column of 100,
    // a right side of 110, a unit of 18 and a sample width of 36, the edit runs from 100 to 126
    // and the unit starts at 128.
    if (box.Width() < 8) {
        box.right += TextSize(L"0.0001").cx;
        unitLeft = box.right + 2;
    }
    edit->MoveWindow(&box);
    caption->MoveWindow(rectangle.left, labelTop, std::max(0, labelColumn), rectangle.bottom - labelTop);
    unit->MoveWindow(unitLeft, labelTop, unitWidth, rectangle.bottom - labelTop);
}

// --- group box

void MFCWidgetCompound::Create()
{
    // An empty group is 40 pixels high, for its title and margins; AddChild enlarges it child by
    // child.
    rectangle = CRect(0, 0, 0, 40);
    CButton* box = Make<CButton>();
    box->Create(label.c_str(), WS_CHILD | WS_VISIBLE | BS_GROUPBOX, rectangle, Parent(), NextControlId());
    Finish(box);
}

void MFCWidgetCompound::Grow(CSize child)
{
    rectangle.right = std::max(int(rectangle.right), int(child.cx)) + 30;
    rectangle.bottom += child.cy;
}

// The child gets the same owner, so its windows become children of the dialog and siblings of the
// frame, not windows inside it. Position, visibility and commands must therefore be passed on to
// the children explicitly. An unknown kind adds nothing.
void MFCWidgetCompound::AddChild(int32_t childKind, const std::wstring& childKey, const std::wstring& childLabel,
                                 const std::wstring& childValue)
{
    std::unique_ptr<UIWidget> child = CreateWidget(childKind, owner, childKey, childLabel, childValue);
    if (!child)
        return;
    // Create comes first because it sets the rectangle that Grow measures.
    child->Create();
    Grow(CSize(child->rectangle.Width(), child->rectangle.Height()));
    children.push_back(std::move(child));
}

void MFCWidgetCompound::Layout()
{
    // The frame is the first and only window the group makes for itself.
    if (!windows.empty())
        windows.front()->MoveWindow(&rectangle);
    CRect bounds = rectangle;
    // Children start 10 pixels in and get 20 less width, leaving 10 on each side: a group from 0
    // to 200 places them from 10 to 190. They start 20 pixels down, below the title.
    bounds.right -= 20;
    std::vector<UIWidget*> list;
    for (auto& c : children)
        list.push_back(c.get());
    ArrangeWidgets(list, CPoint(rectangle.left + 10, rectangle.top + 20), bounds);
}

// Hiding the frame does not hide the children, as they are not its child windows, so each is
// switched on its own.
void MFCWidgetCompound::Show(bool on)
{
    ShowAll(on);
    for (auto& c : children)
        c->Show(on);
}

// The group has no value of its own: the text goes to the first child with the given key, and an
// unknown key changes nothing. The child receives an empty child key because it is addressed
// itself.
void MFCWidgetCompound::SetValue(const std::wstring& text, const std::wstring& childKey)
{
    for (auto& c : children)
        if (c->key == childKey) {
            c->SetValue(text, std::wstring());
            return;
        }
}

// Asks the children in turn and stops at the first that claims the command. The frame's own id is
// never claimed.
bool MFCWidgetCompound::OnCommand(UINT id, UINT code)
{
    for (auto& c : children)
        if (auto* w = dynamic_cast<MFCWidget*>(c.get()); w && w->OnCommand(id, code))
            return true;
    return false;
}

// --- folder

void MFCWidgetFileName::Create()
{
    // The sample path only sets a minimum width for the edit; it is never shown or used as a
    // folder.
    CreateEditAndCaption(TextSize(label).cx + TextSize(L"...").cx + TextSize(L"/home/user/Harrowgrove/parts/").cx,
                         SS_LEFT);
    // The path can be chosen but not typed, so this widget needs no handling of a lost focus and
    // its OnCommand looks only at the button.
    edit->SetReadOnly(TRUE);
    browse = Make<CButton>();
    buttonId = NextControlId();
    browse->Create(L"...", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, CRect(0, 0, 1, 1), Parent(), buttonId);
    Finish(browse);
}

void MFCWidgetFileName::Layout()
{
    if (!edit)
        return;
    // The caption takes its own width here rather than the common label column, which leaves more
    // of the row to the path.
    const int labelWidth = TextSize(label).cx;
    const int buttonWidth = TextSize(L"...").cx + border.cx;
    caption->MoveWindow(rectangle.left, rectangle.top + border.cy / 2, labelWidth, rectangle.Height() - border.cy / 2);
    browse->MoveWindow(rectangle.right - buttonWidth, rectangle.top, buttonWidth, rectangle.Height());
    edit->MoveWindow(rectangle.left + labelWidth, rectangle.top,
                     std::max(0, int(rectangle.Width() - labelWidth - buttonWidth - 2)), rectangle.Height());
}

bool MFCWidgetFileName::OnCommand(UINT id, UINT code)
{
    if (id != buttonId)
        return false;
    if (code != kClicked)
        return true;
    // The picker opens with the folder now shown, and cancelling it leaves the parameter alone.
    // The edit is not written here: SetParameter refills the page, and that brings the new path
    // back through SetValue.
    CDlgDirectory picker(Text(WindowText(edit)), true, CString(), nullptr, Parent());
    if (picker.DoModal() == IDOK)
        owner->pages->SetParameter(owner->currentLayer, key, std::wstring(static_cast<const wchar_t*>(picker.m_selected)));
    return true;
}

// Picks the widget class for a parameter kind; several kinds share one class, which tells them
// apart by the stored kind. An unknown kind yields null, which callers must test. The windows
// appear only when the caller then calls Create.
std::unique_ptr<UIWidget> CreateWidget(int32_t kind, ControlsContainer* owner, const std::wstring& key,
                                       const std::wstring& label, const std::wstring& value)
{
    switch (kind) {
    case kBoolean:
    case kOption:
        return std::make_unique<MFCWidgetBooleanButton>(owner, kind, key, label, value);
    case kInteger:
    case kReal:
    case kText:
        return std::make_unique<MFCWidgetTextEdit>(owner, kind, key, label, value);
    case kLength:
    case kLengthMillimetre:
    case kLengthInch:
    case kAngle:
        return std::make_unique<MFCWidgetUnitsEdit>(owner, kind, key, label, value);
    case kGroup:
        return std::make_unique<MFCWidgetCompound>(owner, kind, key, label, value);
    case kFolder:
        return std::make_unique<MFCWidgetFileName>(owner, kind, key, label, value);
    default:
        return nullptr;
    }
}

// Works in two passes, since the column shared by all rows is known only after every label has
// been measured. The second pass stacks the widgets downwards and lets each place its own windows.
void ArrangeWidgets(const std::vector<UIWidget*>& widgets, CPoint origin, const CRect& bounds)
{
    int widestLabel = 0, widestValue = 0, widest = 0;
    for (UIWidget* w : widgets) {
        // A group arranges its children in a call of its own, so neither its title nor its width
        // affects this column.
        if (w->kind == kGroup)
            continue;
        if (auto* m = dynamic_cast<MFCWidget*>(w)) {
            widestLabel = std::max(widestLabel, int(m->TextSize(w->label).cx));
            // The test is a range over the kind values, so the order of the kinds matters.
            if (w->kind >= kInteger && w->kind <= kText)
                widestValue = std::max(widestValue, int(m->TextSize(w->value).cx));
        }
        widest = std::max(widest, int(w->rectangle.Width()));
    }
    // Bounds of zero width mean that the widgets choose: the widest one plus the widest value
    // text. The dialog pages use this form, while groups pass the width inside their frame.
    const int width = bounds.right != bounds.left ? int(bounds.Width()) : widest + widestValue;
    int y = origin.y;
    for (UIWidget* w : widgets) {
        const int height = w->rectangle.Height();
        // A group keeps its own width. Its right side is read as that width, which holds while the
        // rectangle still starts at 0, as Create leaves it.
        const int right = w->kind == kGroup ? int(origin.x + w->rectangle.right) : int(origin.x + width);
        w->rectangle = CRect(origin.x, y, right, y + height);
        // The gap is a fifth of the height, with the fraction dropped: a row of 20 moves the next
        // one down by 24, a row of 17 by 20.
        y += int(height * 1.2);
        // The column is set before Layout, which reads it. Sharing one value makes the edits of
        // all rows start at the same place.
        w->labelColumn = kCheckWidth + widestLabel;
        w->Layout();
    }
}

} // namespace ControlWrapper

using ControlWrapper::UIWidget;

bool ControlsContainer::AddWidget(const std::wstring& value, const std::wstring& page, int32_t widgetKind,
                                  const std::wstring& key, const std::wstring& label, bool asChild)
{
    // Looking the page up this way creates it when it is new, so a page exists from its first
    // AddWidget call.
    auto& layer = layers[page];
    if (!asChild) {
        // Widgets are made only for a container of kind 1, which BuildPages sets before adding
        // any.
        if (kind == 1)
            if (auto w = ControlWrapper::CreateWidget(widgetKind, this, key, label, value)) {
                w->Create();
                layer.push_back(std::move(w));
            }
        return true;
    }
    // A child goes to the widget added last, so a group's children must be added directly after
    // it. If the last widget is no group, the child is dropped, and the result is still true.
    if (!layer.empty())
        if (auto* group = dynamic_cast<ControlWrapper::MFCWidgetCompound*>(layer.back().get()))
            group->AddChild(widgetKind, key, label, value);
    return true;
}

void ControlsContainer::ShowLayer(const std::wstring& page)
{
    if (currentLayer != page)
        if (auto old = layers.find(currentLayer); old != layers.end())
            for (auto& w : old->second)
                w->Show(false);
    auto shown = layers.find(page);
    if (shown == layers.end())
        return;
    for (auto& w : shown->second)
        w->Show(true);
    // Dispatch and the widgets' calls of SetParameter both go by this name, so it has to be the
    // page on the screen.
    currentLayer = page;
}

// The flags are one flat list in widget order, a group's own flag followed by those of its
// children. With a group of two children and then a check box, the group takes flag 0, the
// children 1 and 2, the check box 3. Widgets beyond the end of the list are enabled.
void ControlsContainer::EnableWidgets(const std::wstring& page, const std::vector<bool>& flags)
{
    auto layer = layers.find(page);
    if (layer == layers.end())
        return;
    size_t next = 0;
    auto take = [&] { return next < flags.size() ? bool(flags[next++]) : true; };
    for (auto& w : layer->second) {
        w->Enable(take());
        if (auto* group = dynamic_cast<ControlWrapper::MFCWidgetCompound*>(w.get()))
            for (auto& c : group->children)
                c->Enable(take());
    }
}

// The key finds a top-level widget and the child key one inside it. Plain widgets ignore the child
// key.
void ControlsContainer::SetWidgetValue(const std::wstring& value, const std::wstring& childKey,
                                       const std::wstring& page, const std::wstring& key)
{
    auto layer = layers.find(page);
    if (layer == layers.end())
        return;
    for (auto& w : layer->second)
        if (w->key == key) {
            w->SetValue(value, childKey);
            return;
        }
}

void ControlsContainer::LayoutLayer(const std::wstring& page, CPoint margins)
{
    auto layer = layers.find(page);
    if (layer == layers.end())
        return;
    std::vector<UIWidget*> list;
    for (auto& w : layer->second)
        list.push_back(w.get());
    // The empty rectangle asks ArrangeWidgets to work out the width itself. The margins are added
    // to the dialog position given to BuildPages.
    ControlWrapper::ArrangeWidgets(list, CPoint(originX + margins.x, originY + margins.y), CRect(0, 0, 0, 0));
}

// Offers the command to the shown page only and returns true once a widget claims it. The widget
// may refill the whole page during the call; that changes values and states but neither adds nor
// removes widgets, so the loop stays valid.
bool ControlsContainer::Dispatch(UINT id, UINT code)
{
    auto layer = layers.find(currentLayer);
    if (layer == layers.end())
        return false;
    for (auto& w : layer->second)
        if (auto* m = dynamic_cast<ControlWrapper::MFCWidget*>(w.get()); m && m->OnCommand(id, code))
            return true;
    return false;
}

// --- the page model

namespace {
constexpr const wchar_t* kChapter = L"Dialog_Settings/Batch_Import";

// The values index kCodecs, so a new kind needs its codec at the same position.
enum class Kind { Int, InvertedInt, Text, Bool, Float, Units };
// Ties a preference name to a parameter: the set's name, the ending that finds the parameter's key
// in that set, and the form in which the value is stored.
struct Stored {
    const wchar_t* setting;
    const wchar_t* set;
    const wchar_t* suffix;
    Kind kind;
};
// Setting, set and parameter, in the order the settings are written back.
const Stored kStored[] = {
    {L"save_part_as_stl", L"Export", L"_export_save_part_stl", Kind::Int},
    {L"export_folder", L"Export", L"_export_folder_default", Kind::InvertedInt},
    {L"export_folder_path", L"Export", L"_export_folder_manual", Kind::Text},
    {L"abort_import", L"Export", L"_export_enable_abort_import", Kind::Bool},
    {L"max_triangles_number", L"Export", L"_export_abort_import_after", Kind::Int},
    {L"m_create_separate_folder", L"Export", L"_export_create_folder_for_each_part", Kind::Bool},
    {L"save_log_files", L"Export", L"_export_enable_save_log", Kind::Bool},
    {L"existing_files_behavior", L"Export", L"_export_log_existing_files_rename", Kind::Int},
    {L"automatic", L"Fixing", L"_fixing_automatic", Kind::Bool},
    {L"NormalenFixen", L"Fixing", L"_fixing_manual_normal", Kind::Bool},
    {L"Stitch", L"Fixing", L"_fixing_stitch", Kind::Bool},
    {L"FillHoles", L"Fixing", L"_enable_fill_holes", Kind::Bool},
    {L"freeform", L"Fixing", L"_fixing_fill_holes_free_form", Kind::Bool},
    {L"grid_global", L"Fixing", L"_fixing_fill_holes_grid", Kind::Float},
    {L"bUnify", L"Fixing", L"_fixing_unify", Kind::Bool},
    {L"bFilterSharp", L"Fixing", L"_fixing_sharp_triangles", Kind::Bool},
    {L"bRemoveNoise", L"Fixing", L"_fixing_remove_noise_shell", Kind::Bool},
    {L"unit_type", L"STL", L"_stl_units_mm", Kind::Units},
    {L"inch_to_mm", L"STL", L"_stl_enable_inch_to_mm", Kind::Bool},
    {L"condition_mm_to_inch", L"STL", L"_stl_mm_max_size", Kind::Float},
    {L"mm_to_inch", L"STL", L"_stl_enable_mm_to_inch", Kind::Bool},
    {L"condition_inch_to_mm", L"STL", L"_stl_inch_min_size", Kind::Float},
    {L"auto_rescale_on_oversized_parts", L"STL", L"_stl_automatic_rescale", Kind::Bool},
};

// Each stored kind once, both ways: the setting's value of a parameter, and the parameter
// set from a setting's value. The saved form is also the fallback of a missing setting.
using CorvanCore::PreferenceValue;
struct Codec {
    PreferenceValue (*save)(const Corvan::ParametersSet&, const std::wstring& key);
    void (*load)(Corvan::ParametersSet&, const std::wstring& key, const PreferenceValue& v);
};
// In the order of Kind. Each load expects exactly the type its save returns, and std::get throws
// on any other, which is why LoadSettings compares the types first.
const Codec kCodecs[] = {
    // Kind::Int
    {[](const Corvan::ParametersSet& s, const std::wstring& k) -> PreferenceValue { return s.GetInt(k); },
     [](Corvan::ParametersSet& s, const std::wstring& k, const PreferenceValue& v) { s.SetInt(k, std::get<int32_t>(v)); }},
    // Kind::InvertedInt: the setting is 0 where the parameter is on
    {[](const Corvan::ParametersSet& s, const std::wstring& k) -> PreferenceValue {
         return int32_t(s.GetInt(k) == 0 ? 1 : 0);
     },
     [](Corvan::ParametersSet& s, const std::wstring& k, const PreferenceValue& v) {
         // A setting of 0 turns the parameter to 1, and any other number turns it to 0. Saving
         // reverses this, so a stored 1 comes back as 1.
         s.SetInt(k, std::get<int32_t>(v) == 0 ? 1 : 0);
     }},
    // Kind::Text
    {[](const Corvan::ParametersSet& s, const std::wstring& k) -> PreferenceValue { return s.GetText(k); },
     [](Corvan::ParametersSet& s, const std::wstring& k, const PreferenceValue& v) {
         s.SetText(k, std::get<std::wstring>(v));
     }},
    // Kind::Bool
    {[](const Corvan::ParametersSet& s, const std::wstring& k) -> PreferenceValue { return s.GetText(k) == L"1"; },
     [](Corvan::ParametersSet& s, const std::wstring& k, const PreferenceValue& v) { s.SetBool(k, std::get<bool>(v)); }},
    // Kind::Float
    {[](const Corvan::ParametersSet& s, const std::wstring& k) -> PreferenceValue { return float(s.GetDouble(k)); },
     [](Corvan::ParametersSet& s, const std::wstring& k, const PreferenceValue& v) { s.SetFloat(k, std::get<float>(v)); }},
    // Kind::Units: the millimetre option, stored as the unit's name
    {[](const Corvan::ParametersSet& s, const std::wstring& k) -> PreferenceValue {
         return std::wstring(s.GetText(k) == L"1" ? L"mm" : L"inch");
     },
     [](Corvan::ParametersSet& s, const std::wstring& k, const PreferenceValue& v) {
         // Only the exact name "mm" switches the option on; any other text leaves it off and is
         // saved as "inch" next time.
         s.SetBool(k, std::get<std::wstring>(v) == L"mm");
     }},
};
const Codec& CodecOf(Kind kind) { return kCodecs[size_t(kind)]; }


std::wstring FullKey(const Corvan::ParametersSet& set, const std::wstring& suffix)
{
    const Corvan::IParameter* p = set.BySuffix(suffix);
    return p ? p->key : std::wstring();
}
} // namespace

// Null for a page that is no set, such as a converter format; callers test for it.
Corvan::ParametersSet* ParameterPages::Set(const std::wstring& name) const
{
    auto found = sets.find(name);
    return found == sets.end() ? nullptr : found->second.get();
}

// Rebuilds the three sets from their defaults and lays the stored preferences over them. The set
// names are removed from the page list first, so a second call does not list them twice.
void ParameterPages::LoadSettings()
{
    const CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    sets.clear();
    // The sets' pages follow the converter's; a converter format of a set's name gives way.
    for (const wchar_t* name : {L"STL", L"Fixing", L"Export"})
        PageNames.erase(std::remove(PageNames.begin(), PageNames.end(), name), PageNames.end());
    // ShowPage and SetParameter look among the formats before the sets, so a format of this name
    // would hide the set's page.
    formats.erase(L"STL");
    std::unique_ptr<Corvan::ParametersSet> made[] = {std::make_unique<Corvan::STLParametersSet>(),
                                                     std::make_unique<Corvan::FixingParametersSet>(),
                                                     std::make_unique<Corvan::ExportParametersSet>()};
    for (auto& set : made) {
        set->Build();
        for (const Stored& s : kStored) {
            if (set->name != s.set)
                continue;
            const std::wstring key = FullKey(*set, s.suffix);
            const Codec& codec = CodecOf(s.kind);
            // The default in its stored form has two uses: it is the value when no preference
            // exists, and its type is the one a preference must have. An integer stored for a
            // decimal parameter therefore leaves the default.
            PreferenceValue value = codec.save(*set, key);
            // A setting of another type than the parameter's keeps the default.
            if (preferences)
                if (const auto found = preferences->FindValue(kChapter, s.setting); found && found->index() == value.index())
                    value = *found;
            codec.load(*set, key, value);
        }
        PageNames.push_back(set->name);
        const std::wstring name = set->name;
        sets[name] = std::move(set);
    }
}

// Writes every entry of the table, changed or not. An entry whose set is not loaded is skipped, so
// a call before LoadSettings does not overwrite preferences with empty values.
void ParameterPages::SaveSettings() const
{
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    if (!preferences)
        return;
    for (const Stored& s : kStored) {
        const Corvan::ParametersSet* set = Set(s.set);
        if (!set)
            continue;
        const std::wstring key = FullKey(*set, s.suffix);
        preferences->SetValue(kChapter, s.setting, CodecOf(s.kind).save(*set, key));
    }
}

namespace {

// The batch run repairs the parts itself: the converter's own repair stays off.
const wchar_t* const kConverterRepairs[] = {L"{F1B49F63-CD2B-4761-B365-8366F6EA675F}.fix-normals",
                                            L"{28277E85-953D-48a6-A97B-ECECC735FFB8}.stitch"};

bool IsConverterRepair(const std::wstring& id)
{
    return std::find(std::begin(kConverterRepairs), std::end(kConverterRepairs), id) != std::end(kConverterRepairs);
}

std::wstring NumberText(double value)
{
    char digits[64];
    // Without a format, to_chars gives the shortest text that reads back as the same number, with
    // a point whatever the locale. That matches ParseWhole, so a shown number can be entered again
    // unchanged.
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    return std::wstring(digits, r.ptr);
}

// Millimetres per length of the user's unit.
double LengthFactor() { return MUserUnit::GetInstance().ConvertFromUIToMm(1.0); }

// A value on a bound passes only if that bound is closed: from 0 open to 10 closed, 0 fails and 10
// passes. Not-a-number fails every comparison and so is always outside, which matters because
// from_chars can read "nan".
bool Inside(double value, double low, double high, bool lowClosed, bool highClosed)
{
    return (value > low || (lowClosed && value == low)) && (value < high || (highClosed && value == high));
}

// The whole text as a number (a sign in front allowed), or false.
template <class Number>
bool ParseWhole(const std::wstring& text, Number& value)
{
    std::string narrow;
    for (wchar_t c : text) {
        // from_chars works on narrow characters, so anything outside ASCII is refused here instead
        // of being cut down to some other character.
        if (c <= 0 || c > 127)
            return false;
        narrow += char(c);
    }
    // from_chars accepts a minus but no plus, so a leading plus is stepped over. The next test
    // refuses an empty text, a lone "+" and "+-5", which would otherwise be read as -5.
    const size_t skip = !narrow.empty() && narrow[0] == '+' ? 1 : 0;
    if (narrow.size() == skip || (skip == 1 && narrow[skip] == '-'))
        return false;
    const char* end = narrow.c_str() + narrow.size();
    const std::from_chars_result r = std::from_chars(narrow.c_str() + skip, end, value);
    // Both conditions are needed: the error code catches numbers too large for the type, the end
    // position catches leftovers, as in "12abc" or in "1.5" read as an integer.
    return r.ec == std::errc() && r.ptr == end;
}

// Maps the converter's parameter type to a control kind. 0 means none of the known types: such a
// parameter gets no control and cannot be set.
int32_t WidgetKind(const MHvnConvertInterface3::MParameters& list, const std::wstring& id)
{
    if (list.IsBoolean(id))
        return kBoolean;
    if (list.IsInteger(id))
        return kInteger;
    if (list.IsFloat(id))
        return kReal;
    if (list.IsLength(id))
        return kLength;
    if (list.IsAngle(id))
        return kAngle;
    if (list.IsString(id))
        return kText;
    return 0;
}

// What a format page's control shows of a parameter; empty when the value cannot be read.
std::wstring ShownValue(const MHvnConvertInterface3::MParameters& list, const std::wstring& id)
{
    try {
        switch (WidgetKind(list, id)) {
        case kBoolean: return list.GetBoolean(id) ? L"1" : L"0";
        case kInteger: return std::to_wstring(list.GetInteger(id));
        case kReal: return NumberText(list.GetFloat(id));
        // Lengths are kept in millimetres and shown in the user's unit: with a factor of 25.4, a
        // stored 50.8 appears as 2. SetFormatParameter multiplies by the same factor on the way
        // back.
        case kLength: return NumberText(list.GetLength(id) / LengthFactor());
        case kAngle: return NumberText(list.GetAngle(id));
        case kText: return list.GetString(id);
        default: return {};
        }
    } catch (const std::exception&) {
        // A value the converter wrote that is no number of its type shows nothing.
        return {};
    }
}

} // namespace

// Used for both reading and writing, so the two agree on the place. A separator is added only when
// missing: "a/b" and "a/b/" give the same path.
std::wstring ParameterPages::ParameterFile(const std::wstring& folder)
{
    std::wstring path = folder;
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/')
        path += L'/';
    return path + L"cad_import_parameters.par";
}

// The order matters: the converter step empties the page list and replaces the formats, after
// which the settings step appends its own pages and removes the clashing format.
void ParameterPages::Load(const std::wstring& folder)
{
    LoadConverterParameters(folder);
    LoadSettings();
}

// Starts from the converter's default lists, copies saved values over them, and keeps only formats
// that are imported and have parameters. Without a converter the pages and formats stay as they
// were.
void ParameterPages::LoadConverterParameters(const std::wstring& folder)
{
    if (!converter)
        return;
    MHvnConvertInterface3::EResultCode result = MHvnConvertInterface3::eSuccess;
    const std::vector<MHvnConvertInterface3::MFormatInfo> imported = converter->GetImportedFormats(&result);
    PageNames.clear();
    formats = converter->GetEveryFormatBatchParametersList(&result);
    MHvnConvertInterface3::MParameterLists stored;
    const std::wstring file = ParameterFile(folder);
    std::error_code error;
    // An empty folder means nothing was saved. The error code form of exists keeps an unreadable
    // path from throwing, and the defaults then stand.
    if (!folder.empty() && std::filesystem::exists(hvn::win::ToFsPath(file), error))
        stored = MHvnConvertInterface3::ReadBatchParameterLists(file, &result);
    for (const MHvnConvertInterface3::MFormatInfo& format : imported) {
        // The lookup adds an empty list for an imported format that came without one; the size
        // test below erases it again.
        MHvnConvertInterface3::MParameters& list = formats[format.name];
        if (auto found = stored.find(format.name); found != stored.end()) {
            try {
                list.CopyValues(found->second);
            } catch (const MHvnConvertInterface3::MParameters::MExceptionWrongType&) {
                // A parameter whose type changed keeps the converter's default from there on.
            }
        }
        // A format named twice among the imported ones still gets a single page.
        if (list.Size() > 0 && std::find(PageNames.begin(), PageNames.end(), format.name) == PageNames.end())
            PageNames.push_back(format.name);
        else if (list.Size() == 0)
            formats.erase(format.name);
    }
    // Formats the converter has parameters for but does not import get no page.
    for (auto it = formats.begin(); it != formats.end();)
        it = std::find(PageNames.begin(), PageNames.end(), it->first) == PageNames.end() ? formats.erase(it)
                                                                                           : std::next(it);
}

void ParameterPages::SaveConverterParameters(const std::wstring& folder) const
{
    // Nothing is written without a folder, where the path would be a bare file name, or without a
    // converter, where no lists were loaded from one.
    if (folder.empty() || !converter)
        return;
    hvn::win::MakeFolders(hvn::win::ToFsPath(folder));
    MHvnConvertInterface3::EResultCode result = MHvnConvertInterface3::eSuccess;
    MHvnConvertInterface3::WriteBatchParameterLists(formats, ParameterFile(folder), &result);
}

std::wstring ParameterPages::GetFormatName(const std::wstring& path) const
{
    if (!converter)
        return {};
    MHvnConvertInterface3::EResultCode result = MHvnConvertInterface3::eSuccess;
    return converter->GetFileFormatName(path, &result);
}

// Returns the path of the converter's result, or an empty text when the format is unknown or the
// exchange throws.
std::wstring ParameterPages::ConvertFile(const std::wstring& path) const
{
    const std::wstring format = GetFormatName(path);
    // The format name is also empty when there is no converter, so past this test the converter
    // can be used without another check.
    if (format.empty())
        return {};
    const auto found = formats.find(format);
    // A format without a parameter list is still converted, with an empty list.
    const MHvnConvertInterface3::MParameters parameters =
        found == formats.end() ? MHvnConvertInterface3::MParameters() : found->second;
    std::wstring resultPath;
    MHvnConvertInterface3::EResultCode code = MHvnConvertInterface3::eSuccess;
    // The reporter is given the result path; nothing else here fills it, so it stays empty unless
    // the reporter does.
    MHvnConvertInterface3::MSynchronousConversionReporter reporter(resultPath, &code);
    try {
        converter->Convert(L"qvkn", converter->WorkFolder() + L"/result.qvkn", path, reporter, false, &parameters);
    } catch (const MHvnConvertInterface3::MException&) {
        // A failed exchange converts nothing; the run lists the file as failed.
        return {};
    }
    return resultPath;
}

void ParameterPages::BuildConverterPages()
{
    for (auto& [name, list] : formats) {
        for (size_t i = 0; i < list.Size(); ++i) {
            const std::wstring id = list.GetId(i);
            const int32_t kind = WidgetKind(list, id);
            if (kind == kBoolean && IsConverterRepair(id)) {
                // The list is changed in place and the parameter gets no control, so from here on
                // ConvertFile passes the repair as off and the user cannot turn it on.
                list.SetBoolean(id, false);
                continue;
            }
            if (kind == 0)
                continue;
            std::wstring value = ShownValue(list, id);
            if (kind == kInteger) {
                // Sized for the wider bound.
                try {
                    const MIntegerInterval bounds = list.GetIntegerInterval(id);
                    const std::wstring low = std::to_wstring(bounds.low), high = std::to_wstring(bounds.high);
                    // The longer text wins, since the value only sizes the edit: for -1000 to 100
                    // it is "-1000", with 5 characters against 3. The real number arrives when the
                    // page is refilled.
                    value = low.size() > high.size() ? low : high;
                } catch (const std::exception&) {
                    value = L"2147483647";
                }
            }
            container.AddWidget(value, name, kind, id, list.GetName(id), false);
        }
        // A format whose parameters were all left out never reached AddWidget and has no layer to
        // arrange.
        if (container.layers.count(name))
            container.LayoutLayer(name, CPoint(10, 20));
    }
}

// Refreshes the whole page rather than one control, because whether a parameter is enabled can
// depend on a boolean elsewhere in the list.
void ParameterPages::RefillFormat(const std::wstring& page)
{
    const auto found = formats.find(page);
    if (found == formats.end())
        return;
    const MHvnConvertInterface3::MParameters& list = found->second;
    std::vector<bool> flags;
    for (size_t i = 0; i < list.Size(); ++i) {
        bool enabled = true;
        try {
            enabled = list.IsEnabled(list.GetId(i));
        } catch (const std::exception&) {
            // A condition naming no boolean of the list leaves the parameter usable.
        }
        flags.push_back(enabled);
    }
    container.EnableWidgets(page, flags);
    for (size_t i = 0; i < list.Size(); ++i)
        if (const std::wstring text = ShownValue(list, list.GetId(i)); !text.empty())
            container.SetWidgetValue(text, std::wstring(), page, list.GetId(i));
}

// Checks the text against the parameter's type and interval before storing it. Whenever false is
// returned the list keeps its old value, and the edit uses that result to put its old text back.
bool ParameterPages::SetFormatParameter(MHvnConvertInterface3::MParameters& list, const std::wstring& key,
                                        const std::wstring& value)
{
    try {
        switch (WidgetKind(list, key)) {
        case kBoolean: list.SetBoolean(key, value == L"1"); return true;
        case kInteger: {
            int32_t number = 0;
            const MIntegerInterval bounds = list.GetIntegerInterval(key);
            if (!ParseWhole(value, number) ||
                !Inside(number, bounds.low, bounds.high, bounds.lowClosed, bounds.highClosed))
                return false;
            list.SetInteger(key, number);
            return true;
        }
        case kReal:
        case kLength:
        case kAngle: {
            const int32_t kind = WidgetKind(list, key);
            double number = 0;
            if (!ParseWhole(value, number))
                return false;
            MRealInterval bounds;
            if (kind == kLength) {
                // The entry is turned into millimetres before the comparison, so the interval is
                // tested against the unit that is stored: with a factor of 25.4, "2" is checked as
                // about 50.8.
                number *= LengthFactor();
                number += number * 1e-16;
                bounds = list.GetLengthInterval(key);
            } else {
                bounds = kind == kReal ? list.GetFloatInterval(key) : list.GetAngleInterval(key);
            }
            if (!Inside(number, bounds.low, bounds.high, bounds.lowClosed, bounds.highClosed))
                return false;
            if (kind == kLength)
                list.SetLength(key, number);
            else if (kind == kReal)
                list.SetFloat(key, number);
            else
                list.SetAngle(key, number);
            return true;
        }
        case kText: list.SetString(key, value); return true;
        default: return false;
        }
    } catch (const std::exception&) {
        // No such parameter, or an interval the converter wrote that cannot be read.
        return false;
    }
}

// Discards any earlier pages and builds all of them anew. Parent and origin are set before the
// first widget, because Create needs the parent window and LayoutLayer adds the origin. All
// controls stay hidden until ShowPage.
void ParameterPages::BuildPages(CPoint origin, CWnd* dialog)
{
    container.layers.clear();
    container.currentLayer.clear();
    container.kind = 1;
    container.parent = dialog;
    container.originX = origin.x;
    container.originY = origin.y;
    BuildConverterPages();
    for (auto& [name, set] : sets) {
        for (auto& p : set->parameters) {
            std::wstring value;
            if (p->kind == kInteger)
                value = L"2147483647"; // sizes the edit for the widest number
            else if (p->kind != kGroup)
                value = p->GetValue();
            container.AddWidget(value, name, p->kind, p->key, p->label, false);
            // The children follow their group at once, because AddWidget hangs a child on the
            // widget added last.
            if (auto* group = dynamic_cast<Corvan::CompoundParameter*>(p.get()))
                for (auto& c : group->children)
                    container.AddWidget(c->GetValue(), name, c->kind, c->key, c->label, true);
        }
        container.LayoutLayer(name, CPoint(10, 20));
    }
}

// Copies the set's state into the controls of its page. A name that belongs to no set is ignored.
void ParameterPages::Refill(const std::wstring& page)
{
    const Corvan::ParametersSet* set = Set(page);
    if (!set)
        return;
    std::vector<bool> flags;
    // Each group's flag is followed by those of its children, the order in which EnableWidgets
    // takes them.
    for (auto& p : set->parameters) {
        flags.push_back(p->enabled);
        if (auto* group = dynamic_cast<Corvan::CompoundParameter*>(p.get()))
            for (auto& c : group->children)
                flags.push_back(c->enabled);
    }
    container.EnableWidgets(page, flags);
    for (auto& p : set->parameters) {
        if (auto* group = dynamic_cast<Corvan::CompoundParameter*>(p.get())) {
            // A child is addressed by two keys, the group's to find the widget and its own to find
            // the child within it.
            for (auto& c : group->children)
                container.SetWidgetValue(c->GetValue(), c->key, page, p->key);
        } else {
            container.SetWidgetValue(p->GetValue(), std::wstring(), page, p->key);
        }
    }
}

// Refilling on every showing replaces the sizing texts left from the build and brings in values
// changed since the page was last seen.
void ParameterPages::ShowPage(const std::wstring& page)
{
    container.ShowLayer(page);
    if (formats.count(page))
        RefillFormat(page);
    else
        Refill(page);
}

// The single way by which controls change a parameter. False means an unknown page or key, or a
// text the parameter refuses, and then nothing has been stored.
bool ParameterPages::SetParameter(const std::wstring& page, const std::wstring& key, const std::wstring& value)
{
    if (auto format = formats.find(page); format != formats.end()) {
        if (!SetFormatParameter(format->second, key, value))
            return false;
        RefillFormat(page);
        return true;
    }
    Corvan::ParametersSet* set = Set(page);
    const Corvan::IParameter* parameter = set ? set->Find(key) : nullptr;
    if (!parameter)
        return false;
    // A number field refuses text that is no number, so the run never reads a saturated value.
    if (parameter->kind >= kInteger && parameter->kind <= kAngle) {
        const wchar_t* begin = value.c_str();
        wchar_t* end = nullptr;
        if (parameter->kind == kInteger)
            (void)std::wcstol(begin, &end, 10);
        else
            (void)std::wcstod(begin, &end);
        // The end pointer must have moved and must stand at the closing zero: "abc" does not move
        // it, and "12abc" leaves it at the "a". Both are refused.
        if (value.empty() || end == begin || *end != L'\0')
            return false;
    }
    set->SetText(key, value);
    // Each widget keeps its own copy of the value, so the page is refilled after a change. An edit
    // also compares typed text with that copy to decide whether anything changed.
    Refill(page);
    return true;
}

} // namespace BatchImport
