#pragma once
// Lengths, areas and volumes: the edits hold their values in the unit shown, the library's
// length unit (millimetres or inches), and show that unit, squared or cubed, in the page's
// units column. The page converts from and to millimetres.
#include "dyndialog/topics/MControlTrackWndEditDim.h"

namespace MControls {

// The text of a string resource, or the fallback where the resource is missing or empty.
HVN_DYNDIALOG_API CString ResourceTextOr(unsigned id, const wchar_t* fallback);
// The length unit text for controls of the page: "mm" unless it is a topic page set to inches.
HVN_DYNDIALOG_API CString LengthUnitText(const MTopicPageBase* page);

template <class T>
class HVN_DYNDIALOG_API MControlTrackWndEditMM : public MControlTrackWndEdit<T> {
public:
    explicit MControlTrackWndEditMM(MTopicPageBase* page) : MControlTrackWndEdit<T>(page) {}
    CString GetUnitsString() const override;
};

class HVN_DYNDIALOG_API MControlTrackWndEditAreaMM : public MControlTrackWndEditMM<MUnsignedReal> {
public:
    explicit MControlTrackWndEditAreaMM(MTopicPageBase* page) : MControlTrackWndEditMM(page) {}
    CString GetUnitsString() const override;
};

class HVN_DYNDIALOG_API MControlTrackWndEditVolumeMM : public MControlTrackWndEditMM<MUnsignedReal> {
public:
    explicit MControlTrackWndEditVolumeMM(MTopicPageBase* page) : MControlTrackWndEditMM(page) {}
    CString GetUnitsString() const override;
};

template <class T, int N>
class HVN_DYNDIALOG_API MControlTrackWndEditDimMM : public MControlTrackWndEditDim<T, N> {
public:
    explicit MControlTrackWndEditDimMM(MTopicPageBase* page) : MControlTrackWndEditDim<T, N>(page, false) {}
    CString GetUnitsString() const override;
};

} // namespace MControls
