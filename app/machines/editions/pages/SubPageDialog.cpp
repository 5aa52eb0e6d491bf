#include "machines/editions/pages/SubPageDialog.h"

#include <cwchar>
#include <cwctype>

namespace Corvan::Editions {

SubPageDialog::SubPageDialog(unsigned dialogTemplate, CWnd& container)
    : CGradientTabDialog(dialogTemplate, &container), m_template(dialogTemplate), m_container(container)
{
}

bool SubPageDialog::Place(const RECT& placeholder)
{
    if (!Create(m_template, &m_container))
        return false;
    MoveWindow(&placeholder, FALSE);
    return true;
}

void SubPageDialog::Enter()
{
    if (m_entered)
        return;
    m_entered = true;
    OnEnter();
}

void SubPageDialog::Leave()
{
    if (!m_entered)
        return;
    OnLeave();
    m_entered = false;
}

void SubPageDialog::Reenter()
{
    m_entered = false;
    Enter();
}

void SubPageDialog::Show(bool visible)
{
    if (m_hWnd)
        ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

void SubPageDialog::Close()
{
    if (m_hWnd)
        DestroyWindow();
}

bool SubPageDialog::ReadInteger(int control, long long& value) const
{
    wchar_t text[64]{};
    if (!m_hWnd || !::GetDlgItemTextW(m_hWnd, control, text, 64))
        return false;
    const wchar_t* start = text;
    while (std::iswspace(*start))
        ++start;
    if (!*start)
        return false;
    wchar_t* end = nullptr;
    value = std::wcstoll(start, &end, 10);
    while (end && std::iswspace(*end))
        ++end;
    return end && !*end;
}

} // namespace Corvan::Editions
