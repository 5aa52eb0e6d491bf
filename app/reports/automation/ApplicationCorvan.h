#pragma once
// "Corvan.ApplicationCorvan": the automation object through which programs in this process
// load parts, select them, count them and convert files while the program runs. Every member
// acts on the active data set and the current document, as the matching user command would,
// and shows no dialog of its own. Boolean results are automation booleans (true is -1).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/com/OleFactory.h"
#include "platform/mfc/CCmdTarget.h"

namespace CorvanCore {
class Part;
}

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

    // "V<major>.<minor>.<build>.<revision>" of the program file; empty when unreadable.
    static std::wstring GetCorvanVersion();
    // The chosen parts leave through the user's unload operation, so it can be undone.
    bool UnloadModel(LONG model);
    // One part, or the chosen ones together in one file (the same path cannot take several).
    bool SaveModelStl(LONG model, const std::wstring& path);
    bool SaveModelCorvan(LONG model, const std::wstring& path);
    bool LoadProject(const std::wstring& path);
    // A part container with its password; no password dialog asks.
    static bool LoadCvx(const std::wstring& path, const std::wstring& password);
    // A CAD file's bodies as new parts through the outside converter, with its default
    // options; false without a converter or when nothing came of the file.
    static bool ImportModelCad(const std::wstring& path);
    static bool SaveModelCvx(LONG model, const std::wstring& path, const std::wstring& password);
    // Every part: as STL files into the folder, or together into one part container.
    static bool SaveParts(bool separateStls, const std::wstring& path, const std::wstring& password);
    bool SaveProject(const std::wstring& path);
    // A tag's value; false gives "null" (the value function failed), else `value` holds the
    // text or the refusal ("Wrong model index!", "Wrong label!").
    static bool GetModelProperty(LONG model, const std::wstring& label, std::wstring& value);
    static bool GetPlatformProperty(const std::wstring& label, std::wstring& value);
    bool SetModelProperty(LONG model, const std::wstring& name, const std::wstring& value);

    // The part and ejector-pin cursors share one list, kept as the parts' registered
    // references so that a part unloaded meanwhile is never reached.
    LONG FirstPart();
    LONG NextPart();
    LONG GetEjectorPinsCount() const;
    std::wstring GetEjectorPinInfoById(LONG id, LONG infoType) const;
    bool FirstEjectorPin();
    bool NextEjectorPin();
    std::wstring GetEjectorPinInfo(LONG infoType) const;
    // Pictures: "Width=", "Height=" and "Quality=" among the options (any case), the others
    // picture options; false at once for a size below 1 or a quality outside 0..100.
    static bool CreateImageJPeg(LONG model, const std::wstring& path, const std::wstring& options);
    // The platform, or one picture per part; false for a direction above 7.
    static bool CreateJPEG(const std::wstring& path, bool onePerPart, LONG width, LONG height, LONG quality,
                           LONG background, LONG direction);
    // The automatic repair of the parts to repair with every automatic step on, over a copy of
    // the user's fix profile (which stays as it was); true, as the repair reports itself.
    static bool AutomaticFixing();
    // The names of the parts a file holds, in file order: an STL file's one part, a project's
    // parts; false when the file cannot be read (or is of another kind).
    static bool FilePartNames(const std::wstring& path, std::vector<std::wstring>& names);

private:
    CorvanCore::Part* CursorPart() const;
    bool MoveToEjectorPin(size_t from);

    bool m_visible = false;
    std::vector<uint32_t> m_cursorList;
    int32_t m_cursor = -1;
};

// Start-up's registration: the factory with the class objects, and the programmatic id for
// clients of this process only (nothing is written to the registry).
BOOL RegisterApplicationCorvan();

} // namespace reports
