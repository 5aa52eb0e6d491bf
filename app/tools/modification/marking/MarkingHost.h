#pragma once
// A mesh tool's page framed for marking work: a list of the visible parts of the active data
// set (choosing one selects it alone), two large buttons that start the main window's
// surface and polyline marking, and the tool's page below them, always on the marked
// triangles. Every run of the tool and every hiding clears the marks; hiding also takes a
// simplified front end back to the state it came from. `Base` supplies the
// page (`GetPage`, `kPageTemplate`), `BeginMarkingWork`, `Apply` and `OnShowWindow`; the triangle
// reduction's host is at the end.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "guicontrols/input/ComboBoxes.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "tools/modification/ToolSupport.h"
#include "tools/modification/mesh/TriangleReductionDialog.h"
#include "ui/controlkit/controls/SmallControls.h"

namespace MarkingHostSupport {

// The main window's marking commands.
constexpr UINT kUnmarkCommand = 32916, kMarkSurfaceCommand = 33232, kMarkPolylineCommand = 38135;

void SendToMainWindow(UINT command);
// Whether a notification changes what the part list shows.
bool ChangesPartList(INotification* notification);
// Every part of the set deselected but `chosen`, with the database's listeners muted.
void SelectOnly(CorvanCore::Part* chosen);
// Whether the part is still one of the active data set's.
bool IsActivePart(const CorvanCore::Part* part);
void RefreshViewOverlays();
// The simplified front end's return to its previous state (to its main state when it
// remembers none), given while such a front end runs; without one hiding returns nowhere.
void SetGuiStateReturn(std::function<void()> returnFromState);
void ReturnFromGuiState();

} // namespace MarkingHostSupport

template <class Base>
class CDlgSelectionAndMarkingHost : public Base, public MListener {
public:
    static constexpr UINT kPlaceholder = 1383, kSurfaceButton = 1384, kPolylineButton = 1385, kPartList = 6537,
                          kPageFrame = 5515;
    static constexpr UINT kSurfaceTip = 40820, kPolylineTip = 40821;
    static constexpr int kSurfaceImage = 3, kPolylineImage = 15, kButtonSize = 26, kButtonGap = 4;

    CDlgSelectionAndMarkingHost(UINT templateId, CWnd* parent)
        : Base(templateId, parent), m_surface(kSurfaceTip), m_polyline(kPolylineTip)
    {
    }
    ~CDlgSelectionAndMarkingHost() override = default;

    BOOL Create(UINT templateId, CWnd* parent) override { return Base::CDialogCorvan::Create(templateId, parent); }

    // The run, then the marks cleared, whether it ran or not.
    bool Apply() override
    {
        const bool ran = Base::Apply();
        MarkingHostSupport::SendToMainWindow(MarkingHostSupport::kUnmarkCommand);
        return ran;
    }

    void OnShowWindow(BOOL show, UINT status) override
    {
        Base::OnShowWindow(show, status);
        if (show) {
            FillPartList();
            if (CWnd* list = this->GetDlgItem(int(kPartList)))
                list->SetFocus();
        } else {
            MarkingHostSupport::SendToMainWindow(MarkingHostSupport::kUnmarkCommand);
            MarkingHostSupport::ReturnFromGuiState();
        }
    }

    void OnNotify(INotification* notification) override
    {
        if (!this->m_hWnd || !MarkingHostSupport::ChangesPartList(notification))
            return;
        FillPartList();
        MarkingHostSupport::RefreshViewOverlays();
    }

    // The visible parts of the active data set in order; the first selected one current.
    void FillPartList()
    {
        HWND list = ::GetDlgItem(this->m_hWnd, int(kPartList));
        if (!list)
            return;
        ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
        std::vector<CorvanCore::Part*> parts;
        CorvanCore::CollectPartsOfDataSet(parts, ModificationTools::ActiveDataSet());
        int current = -1;
        for (CorvanCore::Part* part : parts) {
            if (!part->IsVisible())
                continue;
            const int index = int(::SendMessageW(list, CB_ADDSTRING, 0, LPARAM(part->GetName().c_str())));
            ::SendMessageW(list, CB_SETITEMDATA, WPARAM(index), LPARAM(part));
            if (current < 0 && part->IsSelected())
                current = index;
        }
        SetComboBoxDropDownHeight(list, int(::SendMessageW(list, CB_GETCOUNT, 0, 0)));
        ::SendMessageW(list, CB_SETCURSEL, WPARAM(current), 0);
    }

protected:
    BOOL OnInitDialog() override
    {
        Base::CDialogCorvan::OnInitDialog();
        CRect place(0, 0, 0, 0);
        if (CWnd* placeholder = this->GetDlgItem(int(kPlaceholder))) {
            placeholder->GetWindowRect(&place);
            this->ScreenToClient(&place);
            placeholder->ShowWindow(SW_HIDE);
        }
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_OWNERDRAW;
        const CRect first(place.left, place.top, place.left + kButtonSize, place.top + kButtonSize);
        const CRect second(first.right + kButtonGap, first.top, first.right + kButtonGap + kButtonSize, first.bottom);
        if (!m_surface.Create(L"", style, first, this, kSurfaceButton) ||
            !m_polyline.Create(L"", style, second, this, kPolylineButton))
            return FALSE;
        m_surface.INIT_PNG(L"TOOLBAR_LARGE::MAIN_MARKING", 24, 24, kSurfaceImage, 1);
        m_polyline.INIT_PNG(L"TOOLBAR_LARGE::MAIN_MARKING", 24, 24, kPolylineImage, 1);
        m_surface.SetFont(this->GetFont());
        m_polyline.SetFont(this->GetFont());

        auto& page = this->GetPage();
        page.Create(Base::kPageTemplate, this);
        if (CWnd* frame = this->GetDlgItem(int(kPageFrame))) {
            CRect area;
            frame->GetWindowRect(&area);
            this->ScreenToClient(&area);
            page.MoveWindow(&area);
        }
        page.ShowWindow(SW_SHOW);
        page.UpdateData(FALSE);
        this->AddDropContainer(nullptr, kPageFrame, true, true, true);
        this->InitDropContainers();

        // The tool's own part of the framing (the reduction works on the marked triangles).
        this->BeginMarkingWork();

        if (CorvanCore::Database* db = MarkingHostDatabase())
            if (MNotifier* proxy = db->GetNotificationProxy())
                proxy->AddListener(this);
        if (MNotifier* document = CorvanCore::GetDocumentNotifier())
            document->AddListener(this);
        this->SetEnabled(true);
        FillPartList();
        return TRUE;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kSurfaceButton && code == BN_CLICKED) {
            MarkingHostSupport::SendToMainWindow(MarkingHostSupport::kMarkSurfaceCommand);
            return TRUE;
        }
        if (id == kPolylineButton && code == BN_CLICKED) {
            MarkingHostSupport::SendToMainWindow(MarkingHostSupport::kMarkPolylineCommand);
            return TRUE;
        }
        if (id == kPartList && code == CBN_SELENDOK) {
            ChoosePart();
            return TRUE;
        }
        return Base::OnCommand(wParam, lParam);
    }

private:
    static CorvanCore::Database* MarkingHostDatabase()
    {
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        return application ? application->GetDatabase() : nullptr;
    }

    void ChoosePart()
    {
        MarkingHostSupport::SendToMainWindow(MarkingHostSupport::kUnmarkCommand);
        HWND list = ::GetDlgItem(this->m_hWnd, int(kPartList));
        const LRESULT current = list ? ::SendMessageW(list, CB_GETCURSEL, 0, 0) : CB_ERR;
        if (current == CB_ERR)
            return;
        auto* part = reinterpret_cast<CorvanCore::Part*>(::SendMessageW(list, CB_GETITEMDATA, WPARAM(current), 0));
        // The list may name a part deleted since it was filled.
        if (!MarkingHostSupport::IsActivePart(part))
            return;
        MarkingHostSupport::SelectOnly(part);
        MarkingHostSupport::RefreshViewOverlays();
    }

    CToolButtonBitmap m_surface;
    CToolButtonBitmap m_polyline;
};

// The triangle reduction framed for marking work.
class CDlgTriangleReductionMarking : public CDlgSelectionAndMarkingHost<CDlgTriangleReductionBaseImpl> {
public:
    static constexpr UINT kTemplate = 322;
    explicit CDlgTriangleReductionMarking(CWnd* parent = nullptr) : CDlgSelectionAndMarkingHost(kTemplate, parent) {}
    BOOL Create(CWnd* parent) { return CDlgSelectionAndMarkingHost::Create(kTemplate, parent); }
};
