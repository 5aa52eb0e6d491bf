#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/tests/TempFolder.h"
#include "document/parts/CvxExport.h"
#include "exchange/batch/BatchImportDialog.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"

namespace fs = std::filesystem;
using hvn::win::Prompter;
using hvn::win::PromptStep;

namespace {

// The password dialog answered: its title kept, the password typed, then the button.
PromptStep Password(const wchar_t* typed, int button, std::vector<std::wstring>* titles = nullptr)
{
    PromptStep step;
    step.action = [=](HWND dialog) {
        if (titles) {
            wchar_t title[256] = {};
            GetWindowTextW(dialog, title, 256);
            titles->push_back(title);
        }
        SetWindowTextW(GetDlgItem(dialog, int(CDlgPasswordForFile::kPassword)), typed);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    };
    return step;
}

PromptStep Answer(int answer)
{
    PromptStep step;
    step.answer = answer;
    return step;
}

} // namespace

TEST(BatchImportDialog, AProtectedMeshIsAddedOnlyWithThePasswordThatOpensIt)
{
    CWinApp app(L"BatchImportDialogTest");
    CorvanCore::Application application;
    const testsupport::TempFolder temp("batch-dialog-");
    const fs::path folder = temp.Path();
    {
        CorvanCore::Database* db = application.GetDatabase();
        auto* mesh = new MStlBase();
        fixtures::AddCube(*mesh, 10);
        auto* part = new CorvanCore::Part(mesh);
        part->SetName(L"gear");
        db->MoveItemToDataSet(db->GetMainDataSet(), part, false);
        ASSERT_TRUE(WriteCvxFile((folder / "locked.cvx").wstring(), L"s3cret", {part}, false));
        ASSERT_TRUE(WriteCvxFile((folder / "plain.cvx").wstring(), L"", {part}, false));
    }
    std::ofstream(folder / "broken.stl") << "no mesh here";
    std::ofstream(folder / "gear.CORVANPART") << "<Project/>";
    std::ofstream(folder / "gear.ndo") << "HVNZ";
    const std::wstring locked = (folder / "locked.cvx").wstring(), plain = (folder / "plain.cvx").wstring(),
                       broken = (folder / "broken.stl").wstring(), partFile = (folder / "gear.CORVANPART").wstring(),
                       ndo = (folder / "gear.ndo").wstring();

    Prompter::ClearLog();
    Prompter::SetOverrunHandler([](const hvn::win::Prompt&) { ADD_FAILURE() << "unexpected question"; });
    std::vector<BatchImport::SourceFile> rows;
    std::vector<std::wstring> types, titles;
    PromptStep batch;
    batch.action = [&](HWND dialog) {
        auto* self = dynamic_cast<CDlgBatchImport*>(CWnd::FromHandlePermanent(dialog));
        ASSERT_NE(self, nullptr);
        self->AddFiles({locked, broken, plain, locked, partFile, ndo});
        rows = self->Rows();
        auto* list = dynamic_cast<MCtrlReport*>(CWnd::FromHandlePermanent(GetDlgItem(dialog, CDlgBatchImport::kList)));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->GetItemCount(); ++i)
            types.emplace_back(list->GET_CELL(i, CDlgBatchImport::kType)->GetText().C_STR());
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    };
    Prompter::ScriptSteps({batch,
                           // A wrong password is told, and the question comes again.
                           Password(L"guess", IDOK, &titles), Answer(IDOK), Password(L"s3cret", IDOK, &titles),
                           // The unreadable STL file is refused with its message.
                           Answer(IDOK),
                           // The same file again, its question cancelled: not added.
                           Password(L"", IDCANCEL)});
    CDlgBatchImport dialog;
    dialog.DoModal();
    EXPECT_EQ(Prompter::StepsLeft(), 0u);
    Prompter::ClearScript();
    Prompter::SetOverrunHandler(nullptr);

    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].path, locked);
    EXPECT_EQ(rows[0].password, L"s3cret");
    EXPECT_EQ(rows[1].path, plain);
    EXPECT_EQ(rows[1].password, L"");
    EXPECT_EQ(types, (std::vector<std::wstring>{L"Compressed mesh", L"Compressed mesh", L"Part file", L"Compressed mesh"}));
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"Password for locked.cvx", L"Password for locked.cvx"}));
}
