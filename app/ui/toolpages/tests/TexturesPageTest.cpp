// The textures page over a controller of the test's: the rows of the target part's
// textures, the highlight following the selection, checks on one or several rows, renames,
// the buttons' rule with and without marks, and the renderer types without textures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../document/tests/DocumentFixture.h"
#include "ToolPagesTestSupport.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/win/controls/CommCtrl.h"
#include "ui/toolpages/smallpages/ToolPageTextures.h"

namespace {

using Textures::CToolPageTextures;

// The handles it hands out are the addresses of its own Texture records cast to MStlTexture*.
// There is no MStlTexture behind them, so they may be compared or passed back to this controller
// but must not be dereferenced as textures; Of() undoes the cast.
struct FakeTextureController : Textures::TextureController {
    // The tests send their notices through this notifier, so it is switched on before anyone can
    // subscribe or notify.
    FakeTextureController() { notifier.SetEnabled(true); }
    struct Texture {
        Textures::TextureState state;
        // Kept beside the state because the 3D flag travels differently: ApplyState writes it here
        // under kState3D and Is3DTexture reads it back, while GetState does not report it.
        bool attached3D = false;
    };
    CorvanCore::Part* GetTargetPart() override { return target; }
    // The order is that of the textures vector, which is what lets Handle(i) and T(i) mean the
    // same texture.
    std::vector<MStlTexture*> GetTextures() override
    {
        std::vector<MStlTexture*> out;
        for (auto& t : textures)
            out.push_back(reinterpret_cast<MStlTexture*>(t.get()));
        return out;
    }
    static Texture& Of(MStlTexture* texture) { return *reinterpret_cast<Texture*>(texture); }
    // Fills just the fields whose flags are set and leaves the rest at their defaults, so a caller
    // that forgets a flag reads a default instead of the texture's value.
    Textures::TextureState GetState(MStlTexture* texture, uint32_t flags) override
    {
        Textures::TextureState state;
        const Textures::TextureState& s = Of(texture).state;
        if (flags & Textures::kStateName)
            state.name = s.name;
        if (flags & Textures::kStateHighlighted)
            state.highlighted = s.highlighted;
        if (flags & Textures::kStateShown)
            state.shown = s.shown;
        return state;
    }
    // The mirror of GetState: a field without its flag stays untouched, whatever the passed state
    // holds. A highlight change therefore cannot overwrite a name.
    void ApplyState(MStlTexture* texture, const Textures::TextureState& state, uint32_t flags) override
    {
        Texture& t = Of(texture);
        if (flags & Textures::kStateName)
            t.state.name = state.name;
        if (flags & Textures::kStateHighlighted)
            t.state.highlighted = state.highlighted;
        if (flags & Textures::kStateShown)
            t.state.shown = state.shown;
        if (flags & Textures::kState3D)
            t.attached3D = state.is3D;
    }
    // Records the image path and reports success without adding a Texture, so the row count stays
    // at three after a creation.
    bool CreateTexture(const std::wstring& image) override
    {
        images.push_back(image);
        return true;
    }
    // Calls add up over a test, so comparing with a one-element list also proves that there was a
    // single edit.
    bool EditTexture(MStlTexture* texture) override
    {
        edited.push_back(texture);
        return true;
    }
    // Unlike the edited list, this and the applied list are replaced by each call and show the
    // last request alone.
    void DeleteTextures(const std::vector<MStlTexture*>& list) override { deleted = list; }
    void ApplyTextures(const std::vector<MStlTexture*>& list) override { applied = list; }
    bool Is3DTexture(MStlTexture* texture) override { return Of(texture).attached3D; }
    MNotifier& GetNotifier() override { return notifier; }
    // The dialog is reduced to a word. It starts empty, so reading "hidden" right after the page
    // is set up proves that the dialog was created.
    void CreateTextureDialog(CWnd*) override { dialog = "hidden"; }
    void ShowTextureDialog(bool show) override { dialog = show ? "shown" : "hidden"; }
    void DestroyTextureDialog() override { dialog = "gone"; }

    CorvanCore::Part* target = nullptr;
    // Held by pointer so that the records keep their addresses when the vector grows; the handles
    // are those addresses.
    std::vector<std::unique_ptr<Texture>> textures;
    std::vector<MStlTexture*> edited, deleted, applied;
    std::vector<std::wstring> images;
    MNotifier notifier;
    std::string dialog;
};

class TexturesPageTest : public doctest_support::DocumentTest {
protected:
    TexturesPageTest()
    {
        part = new CorvanCore::Part(scenetest::Cube(10000));
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        // The factory has to be in place before the page is made and shown below, or the page
        // would not get this controller. The lambda captures the fixture, so the destructor must
        // take it out again.
        Textures::SetTextureControllerFactory([this] {
            auto made = std::make_unique<FakeTextureController>();
            made->target = part;
            for (const wchar_t* name : {L"wood", L"stone", L"logo"}) {
                made->textures.push_back(std::make_unique<FakeTextureController::Texture>());
                made->textures.back()->state.name = name;
            }
            // Ownership leaves with the return value. The fixture keeps a plain pointer, which is
            // good only as long as the receiver keeps the controller alive.
            controller = made.get();
            return made;
        });
        page = std::make_unique<CToolPageTextures>();
        host.Show(*page);
    }
    // The page leaves the box before it is deleted, so the box is not left pointing at it. The
    // factory is cleared last because its lambda refers to this fixture.
    ~TexturesPageTest() override
    {
        host.box.RemovePage(page.get(), true);
        page.reset();
        Textures::SetTextureControllerFactory(nullptr);
    }
    MCtrlReport& List() { return page->GetList(); }
    FakeTextureController::Texture& T(int i) { return *controller->textures[size_t(i)]; }
    MStlTexture* Handle(int i) { return controller->GetTextures()[size_t(i)]; }
    // Clears first, so exactly the given rows end up selected and an empty list means no
    // selection. Rows are added one by one: {0, 2} passes through row 0 alone before both are
    // selected.
    void Select(std::initializer_list<int> rows)
    {
        List().DeselectAll();
        for (int r : rows)
            List().SelectItem(r);
    }
    // A click on the check of a row's cell, as the list reports it.
    void ClickCheck(int row, int column)
    {
        CRect cell;
        List().GetSubItemRect(row, column, LVIR_BOUNDS, cell);
        // The first column's bounds are the whole row's.
        if (column == 0)
            cell.right = cell.left + List().GetColumnWidth(0);
        // Aims at the middle of a 16-pixel square centred in the cell and shifted 3 pixels left
        // and up. In a cell 40 wide and 20 high the offsets are 12 - 3 + 8 = 17 across and 2 - 3 +
        // 8 = 7 down.
        const CPoint at(cell.left + (cell.Width() - 16) / 2 - 3 + 8, cell.top + (cell.Height() - 16) / 2 - 3 + 8);
        // The messages carry client coordinates while the cursor takes screen ones. The real
        // cursor is moved as well, so that code asking for its position gets the same place as the
        // message says.
        CPoint screen = at;
        List().ClientToScreen(&screen);
        ::SetCursorPos(screen.x, screen.y);
        // SendMessage returns after the handler has run, so a test can check the result on its
        // next line.
        List().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        List().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }
    bool Enabled(UINT id) { return page->GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }
    // Takes a temporary, so a test can write the notice inside the call. The notifier gets its
    // address, which is good until this call returns.
    void Notify(INotification&& notification) { controller->notifier.Notify(&notification); }

    toolpagestest::MapPreferences preferences;
    toolpagestest::PageHost host{L"Textures"};
    CorvanCore::Part* part = nullptr;
    FakeTextureController* controller = nullptr;
    // Declared after the host, so even without the explicit reset the page would be destroyed
    // before the box it sits in.
    std::unique_ptr<CToolPageTextures> page;
};

TEST_F(TexturesPageTest, TheRowsShowTheTexturesAndTheirHighlight)
{
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->dialog, "hidden");
    // The records are changed behind the page's back; the OnSetActive call below is what brings
    // the list up to date.
    T(1).state.highlighted = true;
    T(2).state.shown = false;
    T(2).attached3D = true;
    page->OnSetActive();
    ASSERT_EQ(List().GetItemCount(), 3);
    // The number column counts from 1, so row 0 reads "1".
    EXPECT_EQ(List().GET_CELL(0, CToolPageTextures::kNumberColumn)->GetText(), L"1");
    EXPECT_EQ(List().GET_CELL(2, CToolPageTextures::kNameColumn)->GetText(), L"logo");
    EXPECT_TRUE(List().GET_CELL(0, CToolPageTextures::kShownColumn)->GetFlag());
    EXPECT_FALSE(List().GET_CELL(2, CToolPageTextures::kShownColumn)->GetFlag());
    EXPECT_TRUE(List().GET_CELL(2, CToolPageTextures::k3DColumn)->GetFlag());
    EXPECT_FALSE(List().GET_CELL(0, CToolPageTextures::k3DColumn)->GetFlag());
    EXPECT_EQ(List().GetCurSel(), 1) << "the highlighted texture's row";
    EXPECT_TRUE(T(1).state.highlighted) << "filling the list changes no texture";

    // The highlight follows the selection: one row highlights, two highlight none.
    Select({0});
    EXPECT_TRUE(T(0).state.highlighted);
    // Row 0 was highlighted by the step before, so the second selected row has to clear a
    // highlight and not merely refrain from setting one.
    Select({0, 2});
    EXPECT_FALSE(T(0).state.highlighted);
    EXPECT_FALSE(T(2).state.highlighted);
    Select({});
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(T(i).state.highlighted) << i;
}

TEST_F(TexturesPageTest, AChecksClickReachesTheSelectedRowsOrItsOwn)
{
    page->OnSetActive();
    // The textures start out shown. With the clicked row part of the selection, one click clears
    // the flag on the three rows.
    Select({0, 1, 2});
    ClickCheck(1, CToolPageTextures::kShownColumn);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(T(i).state.shown) << i;
    // Row 2 is left out of the selection. Its flag is false from the click before, so this click
    // turns it back to true, while rows 0 and 1 keep false.
    Select({0, 1});
    ClickCheck(2, CToolPageTextures::kShownColumn);
    EXPECT_TRUE(T(2).state.shown) << "the unselected row alone";
    EXPECT_FALSE(T(0).state.shown);
    ClickCheck(2, CToolPageTextures::k3DColumn);
    EXPECT_TRUE(T(2).attached3D);
    EXPECT_FALSE(T(0).attached3D);
}

TEST_F(TexturesPageTest, ARenameInPlaceShowsAfterTheRefill)
{
    page->OnSetActive();
    // The cell is given its new text first and the list's change notice is then built by hand, so
    // the page has to read the new name from the cell.
    List().GET_CELL(1, CToolPageTextures::kNameColumn)->SetText(L"granite");
    NMLISTVIEW change{};
    change.hdr.hwndFrom = List().m_hWnd;
    change.hdr.idFrom = CToolPageTextures::kList;
    change.hdr.code = LVN_ITEMCHANGED;
    change.iItem = 1;
    change.iSubItem = CToolPageTextures::kNameColumn;
    // Marks the notice as a change of text; a change of selection arrives under the same code with
    // LVIF_STATE.
    change.uChanged = LVIF_TEXT;
    page->SendMessage(WM_NOTIFY, CToolPageTextures::kList, reinterpret_cast<LPARAM>(&change));
    EXPECT_EQ(T(1).state.name, L"granite");
    EXPECT_EQ(List().GET_CELL(1, CToolPageTextures::kNameColumn)->GetText(), L"granite");
}

TEST_F(TexturesPageTest, TheButtonsFollowTheSelectionAndTheMarks)
{
    page->OnSetActive();
    Select({});
    page->OnUpdateCmdUI();
    // Marking needs no selected row, unlike editing, deleting and applying, and no marked
    // triangles, unlike making a new texture.
    EXPECT_TRUE(Enabled(CToolPageTextures::kMark));
    for (UINT id : {CToolPageTextures::kNew, CToolPageTextures::kEdit, CToolPageTextures::kDelete,
                    CToolPageTextures::kApply})
        EXPECT_FALSE(Enabled(id)) << id;

    Select({0, 2});
    page->OnUpdateCmdUI();
    EXPECT_FALSE(Enabled(CToolPageTextures::kEdit)) << "two rows";
    EXPECT_TRUE(Enabled(CToolPageTextures::kDelete));
    EXPECT_FALSE(Enabled(CToolPageTextures::kApply)) << "no marked triangles";
    EXPECT_FALSE(Enabled(CToolPageTextures::kNew));
    // A sent WM_COMMAND reaches the handler even when the button is disabled, so the handler has
    // to check the rule itself.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(CToolPageTextures::kApply, BN_CLICKED), 0);
    EXPECT_TRUE(controller->applied.empty()) << "the button's rule holds for the command too";

    // Marks the whole cube, which supplies the marked triangles that New and Apply were waiting
    // for.
    part->GetStl()->ForEachTriangle([this](MStlTriangle* t) { part->GetMarking()->Mark(t); });
    Notify(Textures::MarkingChanged());
    // No OnUpdateCmdUI call comes before this check, so the notice by itself has to enable the
    // button.
    EXPECT_TRUE(Enabled(CToolPageTextures::kNew));
    EXPECT_EQ(List().GetSelectedCount(), 0u) << "the refill selects the highlighted row, and none is";
    // The refill dropped the earlier selection, so the rows are chosen again before Apply can be
    // enabled.
    Select({0, 2});
    page->OnUpdateCmdUI();
    EXPECT_TRUE(Enabled(CToolPageTextures::kApply));
    page->SendMessage(WM_COMMAND, MAKEWPARAM(CToolPageTextures::kApply, BN_CLICKED), 0);
    // The textures arrive in row order.
    EXPECT_EQ(controller->applied, (std::vector<MStlTexture*>{Handle(0), Handle(2)}));

    // A new texture from the picked image, then its dialog; a cancelled pick makes none.
    hvn::win::PromptStep cancel;
    cancel.answer = IDCANCEL;
    hvn::win::PromptStep pick;
    pick.answer = IDOK;
    pick.text = L"/images/wood.png";
    // The steps answer the prompts in turn: the first click on New meets the cancel, the second
    // the picked file. Two clicks therefore leave one image.
    hvn::win::Prompter::ScriptSteps({cancel, pick});
    for (int i = 0; i < 2; ++i)
        page->SendMessage(WM_COMMAND, MAKEWPARAM(CToolPageTextures::kNew, BN_CLICKED), 0);
    EXPECT_EQ(controller->images, std::vector<std::wstring>{L"/images/wood.png"});
    EXPECT_EQ(controller->dialog, "shown");
    // Put back to hidden so that the "shown" expected after the double click cannot be left over
    // from the creation.
    controller->ShowTextureDialog(false);

    // A double click edits the one selected texture and shows the dialog.
    Select({2});
    NMHDR click{List().m_hWnd, CToolPageTextures::kList, UINT(NM_DBLCLK)};
    // The result 1 tells that the page handled the notice.
    EXPECT_EQ(page->SendMessage(WM_NOTIFY, CToolPageTextures::kList, reinterpret_cast<LPARAM>(&click)), 1);
    EXPECT_EQ(controller->edited, std::vector<MStlTexture*>{Handle(2)});
    EXPECT_EQ(controller->dialog, "shown");
    // The notice of a finished texture closes the dialog that the edit opened.
    Notify(Textures::TextureCreated());
    EXPECT_EQ(controller->dialog, "hidden");
}

TEST_F(TexturesPageTest, MarkingNoticesHighlightAndAMarkEdits)
{
    page->OnSetActive();
    Notify(Textures::TextureMarked(1, Handle(0)));
    EXPECT_TRUE(T(0).state.highlighted);
    Notify(Textures::TextureMarked(1, Handle(0)));
    EXPECT_FALSE(T(0).state.highlighted) << "kind 1 toggles";
    EXPECT_TRUE(controller->edited.empty());
    // Kind 0 does more than toggle: it highlights the texture, selects its row, starts an edit and
    // shows the dialog.
    Notify(Textures::TextureMarked(0, Handle(2)));
    EXPECT_TRUE(T(2).state.highlighted);
    EXPECT_EQ(List().GetCurSel(), 2);
    EXPECT_EQ(controller->edited, std::vector<MStlTexture*>{Handle(2)});
    EXPECT_EQ(controller->dialog, "shown");

    // A hidden page hears nothing.
    page->ShowWindow(SW_HIDE);
    // Texture 1 is not highlighted, so a toggle that got through would turn it on and fail the
    // check.
    Notify(Textures::TextureMarked(1, Handle(1)));
    EXPECT_FALSE(T(1).state.highlighted);
}

TEST_F(TexturesPageTest, RendererTypesWithoutTexturesEmptyAndDisableThePage)
{
    // With the triangles marked, New would be enabled for a renderer with textures, so its
    // disabled state below comes from the renderer type.
    part->GetStl()->ForEachTriangle([this](MStlTriangle* t) { part->GetMarking()->Mark(t); });
    for (int type : {1, 2}) {
        preferences.SetValue(L"Visualisation/Renderer", L"type", int32_t(type));
        // The page looks at the renderer type when it becomes active, so the preference is set
        // first and the page activated afterwards.
        page->OnSetActive();
        EXPECT_EQ(List().GetItemCount(), 0) << type;
        EXPECT_FALSE(page->IsWindowEnabled());
        for (UINT id : {CToolPageTextures::kList, CToolPageTextures::kMark, CToolPageTextures::kNew,
                        CToolPageTextures::kEdit, CToolPageTextures::kDelete, CToolPageTextures::kApply})
            EXPECT_FALSE(Enabled(id)) << type << " " << id;
    }
    // Going back to type 0 must refill and enable the same page, so the disabling is not one-way.
    preferences.SetValue(L"Visualisation/Renderer", L"type", int32_t(0));
    page->OnSetActive();
    EXPECT_EQ(List().GetItemCount(), 3);
    EXPECT_TRUE(page->IsWindowEnabled());
}

} // namespace
