#pragma once
// The topic page an owner uses: the page model plus one typed operation per kind of value
// control, to declare the control under the last topic and to write and read its value
// through the handle the declaration returns. Writing a value never tells the owner; only
// the user's edits do. It also carries the library-wide length unit (millimetres or
// inches), the list of live pages a unit change walks, and the two hooks through which a
// derived page moves values between its own data and its controls.
#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "dyndialog/topics/MControlChoosers.h"
#include "dyndialog/topics/MControlQuantityHistogram.h"
#include "dyndialog/topics/MTopicPageBase.h"
#include "platform/win/LogFont.h"

class HVN_DYNDIALOG_API MTopicPage : public MTopicPageBase {
public:
    MTopicPage();
    ~MTopicPage() override;

    // Single values. Integers are 32 bits wide.
    ControlHandle AddReal(const CString& label);
    void SetReal(ControlHandle h, double value);
    bool GetReal(ControlHandle h, double& value) const;
    double GetReal(ControlHandle h) const;
    ControlHandle AddUnsignedReal(const CString& label);
    void SetUnsignedReal(ControlHandle h, double value);
    bool GetUnsignedReal(ControlHandle h, double& value) const;
    double GetUnsignedReal(ControlHandle h) const;
    ControlHandle AddInteger(const CString& label);
    void SetInteger(ControlHandle h, LONG value);
    bool GetInteger(ControlHandle h, LONG& value) const;
    LONG GetInteger(ControlHandle h) const;
    ControlHandle AddUnsignedInteger(const CString& label);
    void SetUnsignedInteger(ControlHandle h, ULONG value);
    bool GetUnsignedInteger(ControlHandle h, ULONG& value) const;
    ULONG GetUnsignedInteger(ControlHandle h) const;

    // Lengths, areas and volumes, given and returned in millimetres (squared, cubed) and
    // shown in the library's length unit.
    ControlHandle AddRealMM(const CString& label);
    void SetRealMM(ControlHandle h, double mm);
    bool GetRealMM(ControlHandle h, double& mm) const;
    double GetRealMM(ControlHandle h) const;
    ControlHandle AddUnsignedRealMM(const CString& label);
    void SetUnsignedRealMM(ControlHandle h, double mm);
    bool GetUnsignedRealMM(ControlHandle h, double& mm) const;
    double GetUnsignedRealMM(ControlHandle h) const;
    ControlHandle AddRealAreaMM(const CString& label);
    void SetRealAreaMM(ControlHandle h, double mm2);
    bool GetRealAreaMM(ControlHandle h, double& mm2) const;
    double GetRealAreaMM(ControlHandle h) const;
    ControlHandle AddRealVolumeMM(const CString& label);
    void SetRealVolumeMM(ControlHandle h, double mm3);
    bool GetRealVolumeMM(ControlHandle h, double& mm3) const;
    double GetRealVolumeMM(ControlHandle h) const;

    // Rows of two or three numbers; a normalised row is scaled to unit length as it gains
    // or loses the selection. The readers answer false for a row of another kind.
    ControlHandle AddReal2D(const CString& label, bool normalised);
    ControlHandle AddReal3D(const CString& label, bool normalised);
    void SetReal2D(ControlHandle h, double x, double y);
    void SetReal3D(ControlHandle h, double x, double y, double z);
    bool GetReal2D(ControlHandle h, double& x, double& y) const;
    bool GetReal3D(ControlHandle h, double& x, double& y, double& z) const;
    ControlHandle AddUnsignedReal2D(const CString& label, bool normalised);
    ControlHandle AddUnsignedReal3D(const CString& label, bool normalised);
    void SetUnsignedReal2D(ControlHandle h, double x, double y);
    void SetUnsignedReal3D(ControlHandle h, double x, double y, double z);
    bool GetUnsignedReal2D(ControlHandle h, double& x, double& y) const;
    bool GetUnsignedReal3D(ControlHandle h, double& x, double& y, double& z) const;
    ControlHandle AddInteger2D(const CString& label);
    ControlHandle AddInteger3D(const CString& label);
    void SetInteger2D(ControlHandle h, LONG x, LONG y);
    void SetInteger3D(ControlHandle h, LONG x, LONG y, LONG z);
    bool GetInteger2D(ControlHandle h, LONG& x, LONG& y) const;
    bool GetInteger3D(ControlHandle h, LONG& x, LONG& y, LONG& z) const;
    ControlHandle AddUnsignedInteger2D(const CString& label);
    ControlHandle AddUnsignedInteger3D(const CString& label);
    void SetUnsignedInteger2D(ControlHandle h, ULONG x, ULONG y);
    void SetUnsignedInteger3D(ControlHandle h, ULONG x, ULONG y, ULONG z);
    bool GetUnsignedInteger2D(ControlHandle h, ULONG& x, ULONG& y) const;
    bool GetUnsignedInteger3D(ControlHandle h, ULONG& x, ULONG& y, ULONG& z) const;
    // Rows of lengths, each component converted like a single length.
    ControlHandle AddRealMM2D(const CString& label);
    ControlHandle AddRealMM3D(const CString& label);
    void SetRealMM2D(ControlHandle h, double x, double y);
    void SetRealMM3D(ControlHandle h, double x, double y, double z);
    bool GetRealMM2D(ControlHandle h, double& x, double& y) const;
    bool GetRealMM3D(ControlHandle h, double& x, double& y, double& z) const;
    ControlHandle AddUnsignedRealMM2D(const CString& label);
    ControlHandle AddUnsignedRealMM3D(const CString& label);
    void SetUnsignedRealMM2D(ControlHandle h, double x, double y);
    void SetUnsignedRealMM3D(ControlHandle h, double x, double y, double z);
    bool GetUnsignedRealMM2D(ControlHandle h, double& x, double& y) const;
    bool GetUnsignedRealMM3D(ControlHandle h, double& x, double& y, double& z) const;

    // A whole number picked from a band; the value is read and written with Get/SetInteger,
    // GetIntegerBand answers the band's limits.
    ControlHandle AddIntegerBand(const CString& label);
    ControlHandle AddIntegerBand(const CString& label, LONG from, LONG to);
    void SetIntegerBand(ControlHandle h, LONG from, LONG to);
    void SetIntegerBand(ControlHandle h, LONG from, LONG to, LONG value);
    bool GetIntegerBand(ControlHandle h, LONG& from, LONG& to) const;

    // Direction rows with a flip button; the length forms convert like single lengths.
    ControlHandle AddFlippableReal2D(const CString& label, bool normalised);
    ControlHandle AddFlippableReal3D(const CString& label, bool normalised);
    void SetFlippableReal2D(ControlHandle h, double x, double y);
    void SetFlippableReal3D(ControlHandle h, double x, double y, double z);
    bool GetFlippableReal2D(ControlHandle h, double& x, double& y) const;
    bool GetFlippableReal3D(ControlHandle h, double& x, double& y, double& z) const;
    ControlHandle AddFlippableRealMM2D(const CString& label);
    ControlHandle AddFlippableRealMM3D(const CString& label);
    void SetFlippableRealMM2D(ControlHandle h, double x, double y);
    void SetFlippableRealMM3D(ControlHandle h, double x, double y, double z);
    bool GetFlippableRealMM2D(ControlHandle h, double& x, double& y) const;
    bool GetFlippableRealMM3D(ControlHandle h, double& x, double& y, double& z) const;

    // Ranged rows, with a slider strip below the edited field when showSlider is set. A
    // range is taken only when min < max; the value is clamped into the range either way.
    // The (h, bool, increment) forms switch fixed increments for the arrows and the wheel.
    ControlHandle AddRealRanged(const CString& label, bool showSlider);
    ControlHandle AddRealRanged2D(const CString& label, bool showSlider);
    ControlHandle AddRealRanged3D(const CString& label, bool showSlider);
    void SetRealRanged(ControlHandle h, double value, double min, double max);
    void SetRealRanged(ControlHandle h, bool fixed, double increment);
    bool GetRealRanged(ControlHandle h, double& value) const;
    double GetRealRanged(ControlHandle h) const;
    void SetRealRanged2D(ControlHandle h, double x, double y);
    void SetRealRanged3D(ControlHandle h, double x, double y, double z);
    void SetRealRanged2D(ControlHandle h, bool fixed, double increment);
    void SetRealRanged3D(ControlHandle h, bool fixed, double increment);
    void SetRealRangedMinMax2D(ControlHandle h, double min1, double max1, double min2, double max2);
    void SetRealRangedMinMax2D(ControlHandle h, double min, double max);
    void SetRealRangedMinMax3D(ControlHandle h, double min1, double max1, double min2, double max2, double min3,
                               double max3);
    void SetRealRangedMinMax3D(ControlHandle h, double min, double max);
    bool GetRealRanged2D(ControlHandle h, double& x, double& y) const;
    bool GetRealRanged3D(ControlHandle h, double& x, double& y, double& z) const;

    ControlHandle AddIntegerRanged(const CString& label, bool showSlider);
    ControlHandle AddIntegerRanged2D(const CString& label, bool showSlider);
    ControlHandle AddIntegerRanged3D(const CString& label, bool showSlider);
    void SetIntegerRanged(ControlHandle h, LONG value, LONG min, LONG max);
    void SetIntegerRanged(ControlHandle h, bool fixed, LONG increment);
    bool GetIntegerRanged(ControlHandle h, LONG& value) const;
    LONG GetIntegerRanged(ControlHandle h) const;
    void SetIntegerRanged2D(ControlHandle h, LONG x, LONG y);
    void SetIntegerRanged3D(ControlHandle h, LONG x, LONG y, LONG z);
    void SetIntegerRanged2D(ControlHandle h, bool fixed, double increment);
    void SetIntegerRanged3D(ControlHandle h, bool fixed, double increment);
    void SetIntegerRangedMinMax2D(ControlHandle h, LONG min1, LONG max1, LONG min2, LONG max2);
    void SetIntegerRangedMinMax2D(ControlHandle h, LONG min, LONG max);
    void SetIntegerRangedMinMax3D(ControlHandle h, LONG min1, LONG max1, LONG min2, LONG max2, LONG min3, LONG max3);
    void SetIntegerRangedMinMax3D(ControlHandle h, LONG min, LONG max);
    bool GetIntegerRanged2D(ControlHandle h, LONG& x, LONG& y) const;
    bool GetIntegerRanged3D(ControlHandle h, LONG& x, LONG& y, LONG& z) const;

    // Ranged lengths: values, minima and maxima in millimetres; the increment as shown.
    ControlHandle AddRealRangedMM(const CString& label, bool showSlider);
    ControlHandle AddRealRanged2DMM(const CString& label, bool showSlider);
    ControlHandle AddRealRanged3DMM(const CString& label, bool showSlider);
    void SetRealRangedMM(ControlHandle h, double value, double min, double max);
    void SetRealRangedMM(ControlHandle h, bool fixed, double increment);
    bool GetRealRangedMM(ControlHandle h, double& value) const;
    double GetRealRangedMM(ControlHandle h) const;
    void SetRealRanged2DMM(ControlHandle h, double x, double y);
    void SetRealRanged3DMM(ControlHandle h, double x, double y, double z);
    void SetRealRanged2DMM(ControlHandle h, bool fixed, double increment);
    void SetRealRanged3DMM(ControlHandle h, bool fixed, double increment);
    void SetRealRangedMinMax2DMM(ControlHandle h, double min1, double max1, double min2, double max2);
    void SetRealRangedMinMax2DMM(ControlHandle h, double min, double max);
    void SetRealRangedMinMax3DMM(ControlHandle h, double min1, double max1, double min2, double max2, double min3,
                                 double max3);
    void SetRealRangedMinMax3DMM(ControlHandle h, double min, double max);
    bool GetRealRanged2DMM(ControlHandle h, double& x, double& y) const;
    bool GetRealRanged3DMM(ControlHandle h, double& x, double& y, double& z) const;

    // Check boxes: two states (checked is 1) and three.
    ControlHandle AddBoolean(const CString& label);
    void SetBoolean(ControlHandle h, bool value);
    bool GetBoolean(ControlHandle h) const;
    bool GetBoolean(ControlHandle h, bool& value) const;
    ControlHandle AddTriState(const CString& label);
    void SetTriState(ControlHandle h, int state);
    int GetTriState(ControlHandle h) const;
    // Starts black.
    ControlHandle AddColor(const CString& label);
    void SetColor(ControlHandle h, COLORREF colour);
    COLORREF GetColor(ControlHandle h) const;

    // Keyed lists; the first chosen key reads as IItemContainer::kNoItem when none is.
    ControlHandle AddComboBox(const CString& label);
    CComboBox* GetComboBox(ControlHandle h) const;
    void AddComboItem(ControlHandle h, UINT key, const CString& label);
    void ChangeComboItemKey(ControlHandle h, UINT oldKey, UINT newKey);
    void RemoveComboItem(ControlHandle h, UINT key);
    void RemoveAllComboItems(ControlHandle h);
    void SetComboItem(ControlHandle h, UINT key);
    UINT GetComboItem(ControlHandle h) const;
    UINT GetComboItemCount(ControlHandle h) const;

    ControlHandle AddListBox(const CString& label, bool multiSelect, bool ownerDraw);
    CListBox* GetListBox(ControlHandle h) const;
    void AddListItem(ControlHandle h, UINT key, const CString& label);
    void RemoveListItem(ControlHandle h, UINT key);
    void RemoveAllListItems(ControlHandle h);
    bool SelectListItem(ControlHandle h, UINT key, bool select);
    // Appends, as every key reader here does.
    UINT GetSelectedListItems(ControlHandle h, std::vector<UINT>& keys) const;
    void GetListItems(ControlHandle h, std::vector<UINT>& keys) const;
    UINT GetListItemCount(ControlHandle h) const;
    // The rows the list shows; the page is not laid out again.
    void SetListBoxHeight(ControlHandle h, LONG rows);

    // The text is filled and read through the control's own window.
    ControlHandle AddRichEdit(const CString& label);
    void SetRichEdit(ControlHandle, const CString&) {}

    ControlHandle AddRadioGroup(const CString& label);
    // To the control declared last, when that is a radio group.
    void AddRadioItem(const CString& label, UINT key);
    UINT GetRadioItem(ControlHandle h) const;
    void SetRadioItem(ControlHandle h, UINT key);
    void SetRadioItemReadOnly(ControlHandle h, UINT key, bool readOnly);
    bool IsRadioItemReadOnly(ControlHandle h, UINT key) const;
    void SetRadioItemLabel(ControlHandle h, UINT key, const CString& label);

    // Files, chosen or also typed; the file operations take any handle and read a row of
    // another kind as empty.
    virtual ControlHandle AddFileSelection(const CString& label, bool open, bool multiple);
    ControlHandle AddFileEdit(const CString& label, bool open, bool multiple);
    int GetNumberOfFileNames(ControlHandle h) const;
    CString GetFileName(ControlHandle h, int index) const;
    void SetFileName(ControlHandle h, const CString& name, int index);
    // A typed file row only.
    void SetFileNames(ControlHandle h, const std::vector<std::wstring>& names);
    void SetFileFilters(ControlHandle h, const CString& filters);
    void SetFileDefaultExtension(ControlHandle h, const CString& extension);
    void SetFileInitialDirectory(ControlHandle h, const CString& folder);
    // Folders, likewise.
    ControlHandle AddPathSelection(const CString& label, bool flag);
    ControlHandle AddPathEdit(const CString& label, bool flag);
    CString GetPathName(ControlHandle h) const;
    void SetPathName(ControlHandle h, const CString& path);

    // A text of one or several lines (LF line ends).
    ControlHandle AddString(const CString& label, bool multiLine);
    void SetString(ControlHandle h, const CString& text);
    bool GetString(ControlHandle h, CString& text) const;
    CString GetString(ControlHandle h) const;

    // Neither writer repaints.
    ControlHandle AddFontSelection(const CString& label, bool effects);
    void SetFont(ControlHandle h, const LOGFONTW& font);
    void SetFontColor(ControlHandle h, COLORREF colour);
    const LOGFONTW& GetFont(ControlHandle h) const;
    COLORREF GetFontColor(ControlHandle h) const;

    ControlHandle AddQuantityHistogram(const CString& label);
    ControlHandle AddQuantityHistogram(const CString& label, const std::vector<unsigned long>& values);
    void SetQuantityHistogram(ControlHandle h, const std::vector<unsigned long>& values);
    void GetQuantityHistogram(ControlHandle h, std::vector<unsigned long>& values) const;
    void SetQuantityHistogramSelection(ControlHandle h, unsigned first, unsigned last);
    void SetQuantityHistogramSelection(ControlHandle h, double first, double last);
    void GetQuantityHistogramSelection(ControlHandle h, unsigned& first, unsigned& last) const;
    void GetQuantityHistogramSelection(ControlHandle h, double& first, double& last) const;
    unsigned GetQuantityHistogramSelectionMin(ControlHandle h) const;
    unsigned GetQuantityHistogramSelectionMax(ControlHandle h) const;
    // A gradient part's colours: one, a list, or a count of those that follow (0 changes
    // nothing; a count beyond the colours given takes those given). None repaints.
    void SetQuantityHistogramGradientColorLeft(ControlHandle h, COLORREF colour);
    void SetQuantityHistogramGradientColorLeft(ControlHandle h, const std::vector<unsigned long>& colours);
    template <class... Colours>
    void SetQuantityHistogramGradientColorLeft(ControlHandle h, unsigned count, Colours... colours)
    {
        SetGradient(h, 0, Counted(count, colours...));
    }
    void SetQuantityHistogramGradientColorMiddle(ControlHandle h, COLORREF colour);
    void SetQuantityHistogramGradientColorMiddle(ControlHandle h, const std::vector<unsigned long>& colours);
    template <class... Colours>
    void SetQuantityHistogramGradientColorMiddle(ControlHandle h, unsigned count, Colours... colours)
    {
        SetGradient(h, 1, Counted(count, colours...));
    }
    void SetQuantityHistogramGradientColorRight(ControlHandle h, COLORREF colour);
    void SetQuantityHistogramGradientColorRight(ControlHandle h, const std::vector<unsigned long>& colours);
    template <class... Colours>
    void SetQuantityHistogramGradientColorRight(ControlHandle h, unsigned count, Colours... colours)
    {
        SetGradient(h, 2, Counted(count, colours...));
    }

    // The units column's text (string resources 802 "°" and 803 "#", or the caller's).
    void SetUnitsDegrees(ControlHandle h);
    void SetUnitsCount(ControlHandle h);
    void SetUnitsCustom(ControlHandle h, const CString& units);

    // The library-wide length unit; setting it changes nothing shown until UnitsChanged.
    static bool GetUsingMM() { return m_units_in_mm; }
    static void SetUsingMM(bool mm) { m_units_in_mm = mm; }
    // Every live page reads its values in the old unit and writes them in the new one.
    static void UnitsChanged();
    bool UpdateValues() { return _UpdateValues(); }
    bool UpdateControls() { return _UpdateControls(); }

protected:
    // The derived page copies its controls' values into its data; false vetoes.
    virtual bool _UpdateValues() { return true; }
    // The derived page writes its data into its controls.
    virtual bool _UpdateControls() { return true; }
    // Millimetres to the shown unit for a quantity of the power (1 length, 2 area, 3 volume;
    // a negative power converts back), and back.
    double _ToUserUnits(double value, int power) const;
    double _ToInternalUnits(double value, int power) const;

    static std::list<MTopicPage*> m_pages;
    static bool m_units_in_mm;

private:
    template <class... Colours>
    static std::vector<COLORREF> Counted(unsigned count, Colours... colours)
    {
        const std::vector<COLORREF> given{COLORREF(colours)...};
        return std::vector<COLORREF>(given.begin(), given.begin() + std::min<size_t>(count, given.size()));
    }
    void SetGradient(ControlHandle h, int part, const std::vector<COLORREF>& colours);
    template <class Control>
    void WriteQuantity(ControlHandle h, double internal, int power);
    template <class Control>
    bool ReadQuantity(ControlHandle h, double& internal, int power) const;
    template <class T>
    T* As(ControlHandle h) const
    {
        return dynamic_cast<T*>(h.Get());
    }
};
