#pragma once
// The batch import's parameter pages on screen: one wrapper of window controls per
// parameter, made at run time from the parameter's kind, filed in one layer per page. The
// page model owns the sets, hands the wrappers their values and enabled state, and takes
// every user edit back as text; only a confirmed dialog stores the values.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exchange/batch/BatchParameters.h"
#include "exchange/converter/HvnConvertInterface.h"
#include "platform/mfc/AfxControls.h"

namespace BatchImport {

class ControlsContainer;

namespace ControlWrapper {

// One process-wide sequence of control ids from 1000; it wraps back to 1000 rather than
// pass 65535, the largest id a command message carries.
UINT NextControlId();

class UIWidget {
public:
    UIWidget(ControlsContainer* owner, int32_t kind, std::wstring key, std::wstring label, std::wstring value)
        : owner(owner), kind(kind), key(std::move(key)), label(std::move(label)), value(std::move(value))
    {
    }
    virtual void Layout() = 0;
    virtual void Refresh() = 0;
    virtual ~UIWidget() = default;
    virtual void Create() = 0;
    virtual void Show(bool on) = 0;
    virtual void Enable(bool on) = 0;
    virtual void SetValue(const std::wstring& text, const std::wstring& childKey);

    ControlsContainer* owner;
    int32_t kind;
    std::wstring key, label, value;
    CRect rectangle{0, 0, 0, 0};
    int32_t labelColumn = 0;
};

class MFCWidget : public UIWidget {
public:
    using UIWidget::UIWidget;
    void Show(bool on) override { ShowAll(on); }
    void Enable(bool on) override { EnableAll(on); }
    // Answers whether the command belonged to this wrapper.
    virtual bool OnCommand(UINT id, UINT code) = 0;
    // Width and height of a text in the parent window's font.
    CSize TextSize(const std::wstring& text) const;

protected:
    CWnd* Parent() const;
    void ShowAll(bool on);
    void EnableAll(bool on);
    template <class T> T* Make()
    {
        windows.push_back(std::make_unique<T>());
        return static_cast<T*>(windows.back().get());
    }
    void Finish(CWnd* window);
    std::vector<std::unique_ptr<CWnd>> windows;
};

class MFCWidgetBooleanButton : public MFCWidget {
public:
    using MFCWidget::MFCWidget;
    void Layout() override;
    void Refresh() override;
    void Create() override;
    bool OnCommand(UINT id, UINT code) override;

    CButton* button = nullptr;
};

class MFCWidgetTextEdit : public MFCWidget {
public:
    using MFCWidget::MFCWidget;
    void Layout() override;
    void Refresh() override;
    void Create() override;
    bool OnCommand(UINT id, UINT code) override;
    // Kind 4 shows three decimals (millimetres) or four (inches); others show the text whole.
    static std::wstring Shown(int32_t kind, const std::wstring& value, bool inch);

protected:
    // The edit of the given text width, then its caption; the rectangle takes the edit's border.
    void CreateEditAndCaption(int width, DWORD captionStyle);

public:
    CEdit* edit = nullptr;
    CStatic* caption = nullptr;
    CSize border{0, 0};
};

class MFCWidgetUnitsEdit : public MFCWidgetTextEdit {
public:
    using MFCWidgetTextEdit::MFCWidgetTextEdit;
    void Layout() override;
    void Create() override;
    std::wstring UnitText() const;

    CStatic* unit = nullptr;
};

class MFCWidgetCompound : public MFCWidget {
public:
    using MFCWidget::MFCWidget;
    void Layout() override;
    void Refresh() override {}
    void Create() override;
    void Show(bool on) override;
    void SetValue(const std::wstring& text, const std::wstring& childKey) override;
    bool OnCommand(UINT id, UINT code) override;
    void AddChild(int32_t kind, const std::wstring& key, const std::wstring& label, const std::wstring& value);
    // Widens the group for a child of the given size: the larger width plus 30, and the
    // child's height below.
    void Grow(CSize child);

    std::vector<std::unique_ptr<UIWidget>> children;
};

// A read-only edit with its caption, as the text edit, and a browse button.
class MFCWidgetFileName : public MFCWidgetTextEdit {
public:
    using MFCWidgetTextEdit::MFCWidgetTextEdit;
    void Layout() override;
    void Create() override;
    bool OnCommand(UINT id, UINT code) override;

    CButton* browse = nullptr;
    UINT buttonId = 0;
};

// The wrapper for a kind; none for a kind outside 1 to 11.
std::unique_ptr<UIWidget> CreateWidget(int32_t kind, ControlsContainer* owner, const std::wstring& key,
                                       const std::wstring& label, const std::wstring& value);

// Places a column of wrappers from the origin; an empty bounds rectangle lets the widest
// wrapper give the column's width.
void ArrangeWidgets(const std::vector<UIWidget*>& widgets, CPoint origin, const CRect& bounds);

} // namespace ControlWrapper

class ParameterPages;

class ControlsContainer {
public:
    explicit ControlsContainer(ParameterPages* pages) : pages(pages) {}
    virtual ~ControlsContainer() = default;

    bool AddWidget(const std::wstring& value, const std::wstring& page, int32_t kind, const std::wstring& key,
                   const std::wstring& label, bool asChild);
    void ShowLayer(const std::wstring& page);
    void EnableWidgets(const std::wstring& page, const std::vector<bool>& flags);
    void SetWidgetValue(const std::wstring& value, const std::wstring& childKey, const std::wstring& page,
                        const std::wstring& key);
    void LayoutLayer(const std::wstring& page, CPoint margins);
    // Hands a control's notification to the wrapper that owns the control.
    bool Dispatch(UINT id, UINT code);

    int32_t kind = 0;
    std::map<std::wstring, std::vector<std::unique_ptr<ControlWrapper::UIWidget>>> layers;
    std::wstring currentLayer;
    ParameterPages* pages;
    CWnd* parent = nullptr;
    int32_t originX = 0, originY = 0;
};

// The page model: one page per file format of the CAD converter with that format's batch
// parameters (the converter's defaults with the values of the parameter file kept in the
// batch parameters folder), then the "STL", "Fixing" and "Export" sets, loaded from the
// "Batch_Import" settings chapter. Edits are stored back only on confirmation.
class ParameterPages {
public:
    explicit ParameterPages(MHvnConvertInterface3* converter = nullptr) : container(this), converter(converter) {}

    // The converter pages from the folder's parameter file, then the settings.
    void Load(const std::wstring& folder);
    void LoadConverterParameters(const std::wstring& folder);
    void SaveConverterParameters(const std::wstring& folder) const;
    void LoadSettings();
    void SaveSettings() const;
    void BuildPages(CPoint origin, CWnd* dialog);
    void ShowPage(const std::wstring& page);
    // False, nothing changed, for a text that is no value of the parameter's type or lies
    // outside its interval (a bound only where that end is closed).
    bool SetParameter(const std::wstring& page, const std::wstring& key, const std::wstring& value);
    Corvan::ParametersSet* Set(const std::wstring& name) const;

    // The converter's format of the file, empty when it does not know it or there is none.
    std::wstring GetFormatName(const std::wstring& path) const;
    // The file converted with its format's stored parameters: the converter's result file,
    // empty when nothing was converted.
    std::wstring ConvertFile(const std::wstring& path) const;
    // "cad_import_parameters.par" in the folder.
    static std::wstring ParameterFile(const std::wstring& folder);

    ControlsContainer container;
    MHvnConvertInterface3* converter;
    MHvnConvertInterface3::MParameterLists formats;
    std::map<std::wstring, std::unique_ptr<Corvan::ParametersSet>> sets;
    std::vector<std::wstring> PageNames;

private:
    void BuildConverterPages();
    void Refill(const std::wstring& page);
    void RefillFormat(const std::wstring& page);
    bool SetFormatParameter(MHvnConvertInterface3::MParameters& list, const std::wstring& key,
                            const std::wstring& value);
};

} // namespace BatchImport
