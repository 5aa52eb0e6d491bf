#pragma once
// The docked part information page: one part of the active data set chosen in a combo, its
// box, counts, volume and area in the user's unit and whether it needs fixing, with a
// status picture, next-part and rename. The base keeps the combo and the auto-update
// switch, which the fix information page shares.
#include <string>

#include "ui/controlkit/controls/UnitControls.h"
#include "model/scene/core/Notifications.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/tooldialogs/DialogHelpers.h"
#include "ui/toolpages/PageNotifications.h"

namespace CorvanCore {
class Part;
}

class CToolPagePartInfoHelper : public CDockToolPage, public MListener {
public:
    static constexpr UINT kCombo = 5895, kUpdate = 3255, kNext = 4032, kAutoUpdate = 1301, kRename = 1365;
    // Layout units: the information templates' full height.
    static constexpr int kPageHeight = 385;

    CToolPagePartInfoHelper(const wchar_t* toolSheet, UINT templateId);
    ~CToolPagePartInfoHelper() override;

    virtual void SetAutoUpdate(bool on) = 0;
    virtual bool IsAutoUpdate() const = 0;
    virtual void UpdateInfo(bool force) = 0;
    virtual void ClearInfo() = 0;

    // The parts of the active data set; the shown one stays while it is selected or while
    // nothing is, else the first selected part shows.
    void FillPartsCombo();
    CorvanCore::Part* GetShownPart() const;
    int GetPartCount() const;
    void ShowNextPart();
    void OnUpdateCmdUI() override;
    BOOL OnSetActive() override;
    // While shown: the document's scene codes, selection and visibility changes, a removed
    // shown part, another active data set and new parts refill the combo and update.
    void OnNotify(INotification* notification) override;

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void Rename() {}
    // A count as the pages write it, and a text of the language library.
    static CString CountText(long value);
    static CString ResourceText(UINT id);

private:
    void Refresh();

    PageNotifications m_notifications{*this};
};

namespace CorvanCore {
class Part;
}

// The part's "Kyvern.SurfaceQuality" (the part's own or its unique part's); -1 without one.
int32_t GetKyvernSurfaceQuality(const CorvanCore::Part* part);

class CToolPagePartInfo : public CToolPagePartInfoHelper {
public:
    static constexpr const wchar_t* kToolSheetId = L"View.Toolsheet.Part.Info";
    static constexpr UINT kTemplate = 237;
    static constexpr UINT kBox[9] = {1193, 1194, 1195, 1172, 1173, 1174, 1178, 1180, 1182};
    static constexpr UINT kVolume = 1187, kArea = 1433, kTriangles = 1181, kPoints = 1203, kMarked = 1184,
                          kInverted = 1191, kBadEdges = 1141, kShells = 1200, kVerdict = 1197, kPicture = 5916,
                          kInformation = 57670, kSurfaceQuality = 5835;
    static constexpr UINT kNotClosed = 34378, kProblems = 40841, kNoProblems = 40860, kProblemPicture = 2257,
                          kCleanPicture = 2256;
    // The surface quality a Kyvern printer builds the part with: 0, 1, or anything else.
    static constexpr UINT kQualityTexts[3] = {37378, 37379, 37377};

    CToolPagePartInfo();

    void SetAutoUpdate(bool on) override;
    bool IsAutoUpdate() const override;
    void UpdateInfo(bool force) override;
    void ClearInfo() override;
    CStaticBitmapSwitch& GetPicture() { return m_picture; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void Rename() override;

private:
    MEditUnit m_box[9];
    MEditUnitCubed m_volume;
    MEditUnitSquared m_area;
    CStaticBitmapSwitch m_picture;
};
