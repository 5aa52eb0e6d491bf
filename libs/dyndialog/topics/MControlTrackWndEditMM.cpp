#include "dyndialog/topics/MControlTrackWndEditMM.h"

#include "common/strings/ResStringHooks.h"
#include "dyndialog/topics/MTopicPage.h"

namespace MControls {

CString ResourceTextOr(unsigned id, const wchar_t* fallback)
{
    CString text;
    if (!HvnResLoadStringEx(text, id) || text.IsEmpty())
        text = fallback;
    return text;
}

CString LengthUnitText(const MTopicPageBase* page)
{
    if (!dynamic_cast<const MTopicPage*>(page) || MTopicPage::GetUsingMM())
        return ResourceTextOr(409, L"mm");
    return ResourceTextOr(410, L"in");
}

template <class T>
CString MControlTrackWndEditMM<T>::GetUnitsString() const
{
    return LengthUnitText(this->GetParent());
}

CString MControlTrackWndEditAreaMM::GetUnitsString() const
{
    return LengthUnitText(GetParent()) + ResourceTextOr(800, L"\u00B2");
}

CString MControlTrackWndEditVolumeMM::GetUnitsString() const
{
    return LengthUnitText(GetParent()) + ResourceTextOr(801, L"\u00B3");
}

template <class T, int N>
CString MControlTrackWndEditDimMM<T, N>::GetUnitsString() const
{
    return LengthUnitText(this->GetParent());
}

template class MControlTrackWndEditMM<double>;
template class MControlTrackWndEditMM<MUnsignedReal>;
template class MControlTrackWndEditDimMM<double, 2>;
template class MControlTrackWndEditDimMM<double, 3>;
template class MControlTrackWndEditDimMM<MUnsignedReal, 2>;
template class MControlTrackWndEditDimMM<MUnsignedReal, 3>;

} // namespace MControls
