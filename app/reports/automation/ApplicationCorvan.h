#pragma once
// "Corvan.ApplicationCorvan": the automation object through which programs in this process
// load parts, select them, count them and convert files while the program runs. Every member
// acts on the active data set and the current document, as the matching user command would,
// and shows no dialog of its own. Boolean results are automation booleans (true is -1).
#include "platform/com/Dispatch.h"
#include "platform/com/OleFactory.h"
#include "platform/mfc/CCmdTarget.h"

extern const CLSID CLSID_ApplicationCorvan;
extern const IID IID_IApplicationCorvan;

namespace reports {

class CApplicationCorvan : public CCmdTarget, public hvn::com::DispatchObject<CApplicationCorvan> {
    DECLARE_DYNCREATE(CApplicationCorvan)

public:
    // Part index arguments: 0 .. n-1 in the part list's order, or these two.
    enum : LONG { kAllModels = -1, kAllSelectedModels = -2 };

    CApplicationCorvan();
    ~CApplicationCorvan() override;

    static const hvn::com::DispatchTable<CApplicationCorvan>& Table();
    static const IID& DispatchInterfaceId() { return IID_IApplicationCorvan; }
    static COleObjectFactory Factory;

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool LoadModelStl(const std::wstring& fileName);
    // The chosen parts selected or cleared; false for an index that names no part.
    bool SelectModel(LONG model, bool selected);
    LONG GetNumberOfModels() const;
    // Slicing writes nothing here; the answer only says whether the index is valid.
    bool SliceModel(LONG model) const;
    HRESULT CreateCorvanFileFromSource(const std::wstring& source, const std::wstring& target, const VARIANT& names,
                                       bool& converted);

private:
    bool m_visible = false;
};

// Start-up's registration: the factory with the class objects, and the programmatic id for
// clients of this process only (nothing is written to the registry).
BOOL RegisterApplicationCorvan();

} // namespace reports
