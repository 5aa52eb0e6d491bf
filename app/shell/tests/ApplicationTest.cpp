// The application's start-up and shut-down: the product definition checked before any log,
// the registration switches, the start-up lock across processes, the start-up event, the
// command file, idle reports, the status record and the memory-state questions.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "platform/win/CodePage.h"
#include "slicing/properties/PersistentProperties.h"
#include "ui/machines/LaserOverlapZones.h"
#include "ui/view/CorvanView.h"
#include "ui/view/FrameDrawing.h"
#include "common/progress/IStatusCallback.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/commands/CommandReasons.h"
#include "exchange/ordrix/OrdrixBridge.h"
#include "platform/mfc/CMenu.h"
#include "document/project/ProjectFile.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "document/tooling/ToolingFiles.h"
#include "kernel/field2d/M2dFieldBox.h"
#include "tooling/quotation/ui/analysis/AnalysisPages.h"
#include "tooling/quotation/ui/analysis/DlgPQAnalysis.h"
#include "tooling/kernel/calculation/MtlPartingLines.h"
#include "tooling/model/ToolingGlobal.h"
#include "tooling/model/ToolingInformation.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "measure/items/MeasurementItem.h"
#include "model/operations/manager/ContractValidators.h"
#include "document/FrontEndSlots.h"
#include "machines/editions/states/FrontEndHost.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/items/MachineLayer.h"
#include "xmlpersist/zip/SAXEncryption.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/commands/OperationShells.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "support/editing/pages/SupportSurfaceListPage.h"
#include "model/scene/database/Database.h"
#include "model/scene/core/IPreferences.h"
#include "ui/preferences/CPreferencesRP.h"
#include "model/scene/parts/Part.h"
#include "platform/com/OleFactory.h"
#include "reports/engine/model/OfficeDispatchIds.h"
#include "reports/engine/model/OfficeDocModel.h"
#include "reports/engine/office/OfficeStandIns.h"
#include "reports/office/ReportCommands.h"
#include "reports/engine/template/HeaderTags.h"
#include "reports/engine/office/excel/ExcelWorkbook.h"
#include "platform/mfc/AfxSync.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/system/NamedObjects.h"
#include "shell/status/LogOptionsDialogs.h"
#include "shell/status/MLogManagerRP.h"
#include "shell/external/AutoTestInterface.h"
#include "shell/external/PreviewRendererServer.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/files/Registry.h"
#include "platform/win/window/Window.h"
#include "shell/external/CorvanApiProvider.h"
#include "shell/CorvanApp.h"
#include "shell/external/MExternalCommandsCorvan.h"
#include "ui/guiframework/MGuiManaged.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/bars/MStatusInfo.h"
#include "ui/controlkit/docking/CDockBarEx.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/mainframe/support/TechSupportRequestDialog.h"
#include "platform/win/shell/Mail.h"
#include "xmlpersist/zip/MZipArchive.h"
#include "ui/mainframe/profiles/SettingsProfileFile.h"
#include "ui/guiframework/MGuiProfile.h"
#include "platform/win/files/Paths.h"
#include "shell/services/PartMemoryStates.h"
#include "shell/startup/RecentAndPlatforms.h"
#include "xmlpersist/MSAXReader.h"
#include "shell/ApplicationHooks.h"
#include "model/scene/database/SectionData.h"
#include "ui/machines/platforms/ToolPagePartPlatform.h"
#include "ui/mainframe/commands/ToolSheetCommands.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "ui/toolpages/smallpages/ToolPageCompanyLogo.h"
#include "ui/toolpages/smallpages/ToolPageGrid.h"
#include "ui/toolpages/smallpages/ToolPagePartORDRIXInfo.h"
#include "ui/toolpages/smallpages/ToolPageRealMeasurements.h"
#include "ui/toolpages/smallpages/ToolPageTextures.h"
#include "ui/toolpages/smallpages/TopBar.h"
#include "ui/controlkit/toolbars/FlowToolbar.h"
#include "ui/mouse/construct/ConstructServices.h"
#include "ui/toolpages/sections/ToolPageSection.h"
#include "machines/buildprep/preparation/VolumeRemovalWizard.h"
#include "shell/services/ModuleSwitch.h"
#include "fixtures/items/MFFixture.h"
#include "slicing/layers/M2DSliceStack.h"
#include "model/scene/items/Material.h"
#include "ui/sliceviewer/ImportedSlices.h"
#include "ui/view/ToolingModeRenderer.h"
#include "ui/toolpages/view/InformationPage.h"
#include "ui/view/InformationBrowser.h"
#include "ui/view/TabCtrlView.h"

namespace {

// Starts and ends the whole application inside the test process and checks what start-up installs,
// what commands change and what the exit takes away again. The fixture gives a case its own
// program folder, configuration, registry and home, so that a second start in the same case reads
// what the first one left. Make builds the object, InitInstance starts it, and ExitInstance comes
// before it is dropped. Questions go to a scripted prompter, whose answers must be queued before
// the code that asks. Hooks, mode stack and prompter are process-wide, so cases put back what they
// replace.
const char* kDefinition = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProductDefinition><ProductLine>%LINE%"
                          "</ProductLine><Product>%LINE%</Product><Title>Corvan %v</Title><Language>English</Language>"
                          "<BuildVersion><Major>2</Major><Minor>1</Minor><Fixed>0</Fixed><Build>7</Build></BuildVersion>"
                          "<DistrVersion><Major>2</Major><Minor>1</Minor><Fixed>0</Fixed></DistrVersion>"
                          "</ProductDefinition>\n";

// Four triangles of a closed tetrahedron as binary STL.
void WriteStl(const std::string& path)
{
    // Binary STL is an 80-byte header, a 4-byte facet count and 50 bytes for each facet: a normal
    // of 12, three corners of 36 and an attribute of 2. Four facets make 80 + 4 + 200 = 284 bytes.
    std::ofstream f(path, std::ios::binary);
    std::string header(80, '\0');
    f.write(header.data(), 80);
    const float p[4][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    // Each edge belongs to two faces that run along it in opposite directions, so the surface is
    // closed and evenly oriented. With equal corners merged it has 4 triangles and 4 points, the
    // counts the log cases look for.
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    const uint32_t count = 4;
    f.write(reinterpret_cast<const char*>(&count), 4); // little-endian hosts only run this
    for (const auto& face : faces) {
        // A zero normal is customary in STL where the facing is to be taken from the order of the
        // corners.
        const float normal[3] = {0, 0, 0};
        f.write(reinterpret_cast<const char*>(normal), 12);
        for (int v : face)
            f.write(reinterpret_cast<const char*>(p[v]), 12);
        f.write("\0\0", 2);
    }
}

// Base of the start-up cases. The application pointer is declared last and so is destroyed first,
// while the temporary folder its files lie in still exists.
struct Startup : ::testing::Test {
    // The module-switch case's body, run in a program started afresh.
    void ModuleSwitchShowsItsMode();
    // Redirects what start-up reads before an application object exists: the configuration and
    // home folders by environment variables, the registry by its folder, and the product by a
    // fresh definition of the plain line. The script and the log of the prompter are emptied
    // because they outlive a case.
    void SetUp() override
    {
        ASSERT_TRUE(temp.IsValid());
        for (const char* d : {"/program", "/config", "/registry", "/home"})
            std::filesystem::create_directories(temp.Path() + d);
        Save("CORVAN_CONFIG_DIR", temp.Path() + "/config");
        Save("CORVAN_SHELL_ROOT", temp.Path() + "/home");
        hvn::win::SetRegistryFolder(temp.Path() + "/registry");
        WriteDefinition("Corvan");
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
    }
    void TearDown() override
    {
        // Several cases call ExitInstance themselves and keep the object, so ExitInstance has to
        // bear a second call here. Cases that have also reset the pointer skip this block.
        if (app) {
            app->ExitInstance();
            app.reset();
        }
        // A WM_QUIT left in the thread's queue would end a message loop of the next case, so each
        // one is taken out; the filter leaves other messages alone.
        MSG quit;
        while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        hvn::win::Prompter::ClearScript();
        hvn::win::SetRegistryFolder("");
        // The flag beside the old value tells a variable that was set, perhaps to nothing, from
        // one that did not exist; the latter has to be unset and not set empty.
        for (auto& [name, value] : saved) {
            if (value.second)
                ::setenv(name.c_str(), value.first.c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    // Sets a variable and remembers what it was for TearDown. Use it once for a name in a case: a
    // second call would replace the remembered original with the value the first call set.
    void Save(const std::string& name, const std::string& value)
    {
        // A later setenv may invalidate the pointer getenv returns, so the text is copied into the
        // map before the variable is changed.
        const char* old = std::getenv(name.c_str());
        saved[name] = {old ? old : "", old != nullptr};
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    // Writes the product definition for the given line over the one in the program folder. The
    // next start reads it, so a case can change the product between two starts.
    void WriteDefinition(const std::string& line)
    {
        std::string text = kDefinition;
        // The definition holds the mark twice, as product line and as product, and the loop runs
        // until none is found. A line that itself contained the mark would keep it going for ever.
        for (size_t at; (at = text.find("%LINE%")) != std::string::npos;)
            text.replace(at, 6, line);
        std::ofstream(temp.Path() + "/program/Corvan.mpd") << text;
    }
    // Prepares an application without starting it. The new object is constructed before the
    // assignment destroys the old one, so a case with a running application has to end and reset
    // that first.
    CCorvanApp& Make(std::vector<std::wstring> arguments = {})
    {
        app = std::make_unique<CCorvanApp>();
        // Set before InitInstance, which looks for the product definition in this folder.
        app->SetProgramFolder(hvn::win::Utf8ToWide(temp.Path() + "/program"));
        app->SetArguments(std::move(arguments));
        return *app;
    }
    // The default log folder as it falls under the redirected home. It has to match the folder the
    // application works out for itself, or the log checks would read an empty place.
    std::string LogFolder() const { return temp.Path() + "/home/.local/share/Harrowgrove/Corvan/Logs"; }
    // Counts without throwing: a folder that was never made sets the error code and gives 0, the
    // very result a start refused before its log has to show.
    size_t LogFiles() const
    {
        std::error_code ec;
        size_t n = 0;
        for (auto it = std::filesystem::directory_iterator(LogFolder(), ec); !ec && it != std::filesystem::end(it);
             ++it)
            ++n;
        return n;
    }
    // Writes one LoadParts command naming the files in the given order and returns the path of the
    // XML file. A second call overwrites the first file. The names go in unescaped, so they must
    // hold no characters that are special in XML.
    std::wstring CommandFile(const std::vector<std::string>& files)
    {
        std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ExternalCommands><Caller>test</Caller>"
                           "<Commands><Command><LoadParts><Filenames>";
        for (const std::string& f : files)
            body += "<Filename>" + f + "</Filename>";
        body += "</Filenames></LoadParts></Command></Commands></ExternalCommands>\n";
        const std::string path = temp.File("commands.xml");
        std::ofstream(path) << body;
        return hvn::win::Utf8ToWide(path);
    }
    // Every session log so far as text: UTF-16 of ASCII is its bytes without the zero bytes,
    // whatever the order; other characters are left out.
    std::string LogText() const
    {
        std::string text;
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(LogFolder(), ec); !ec && it != std::filesystem::end(it);
             ++it) {
            std::ifstream in(it->path(), std::ios::binary);
            // The extra parentheses round the first iterator keep this line from being read as the
            // declaration of a function.
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The cast in the test below matters where char is signed: a byte of 0x80 or more
            // would be negative there and pass as smaller than 0x80.
            for (char b : bytes)
                if (b != 0 && (unsigned char)b < 0x80)
                    text += b;
        }
        return text;
    }
    // Needs a living model, since the instance is used unchecked. The case whose starts may be
    // refused before a model is made asks for the instance first.
    std::vector<CorvanCore::Part*> ActiveParts() const
    {
        std::vector<CorvanCore::Part*> parts;
        CorvanCore::CollectPartsOfDataSet(parts, CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet());
        return parts;
    }
    // Null without a main window, when that is no frame, or when its active view is of another
    // class, so callers can test one pointer for the whole chain.
    CCorvanView* View() const
    {
        auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
        return frame ? dynamic_cast<CCorvanView*>(frame->GetActiveView()) : nullptr;
    }
    // The page object can be there without a window, so the handle is looked at before the
    // visibility is asked.
    bool PageShown() const
    {
        CWnd* page = View() ? View()->GetInformationBrowser() : nullptr;
        return page && page->m_hWnd && page->IsWindowVisible();
    }
    // An empty start opens on the information page, which lets only opening commands
    // through: a person gets to the rest by loading a part with File > Load project.
    void LoadAPartFromTheInformationPage()
    {
        // The fatal checks in this helper leave the helper and not the case that called it; the
        // case goes on with whatever state was reached.
        ASSERT_TRUE(PageShown());
        const std::string part = temp.File("part.stl");
        WriteStl(part);
        // The fields of a step are the answer, the action and the text, in that order: OK, nothing
        // to run, and the path the file dialog is to return.
        hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, hvn::win::Utf8ToWide(part)}});
        ASSERT_TRUE(AfxGetMainWnd()->OnCmdMsg(38254, int(CN_COMMAND), nullptr, nullptr));
        // No step left over proves that the file dialog really asked; a command that was swallowed
        // would leave the answer in the queue.
        ASSERT_EQ(hvn::win::Prompter::StepsLeft(), 0u);
        ASSERT_EQ(ActiveParts().size(), 1u);
        ASSERT_FALSE(PageShown());
        ASSERT_TRUE(View()->GetCommandBlockers().empty());
    }
    testsupport::TempFolder temp{"corvan-app-"};
    // Variable name to its former value, with true where the variable existed.
    std::map<std::string, std::pair<std::string, bool>> saved;
    std::unique_ptr<CCorvanApp> app;
};

// Takes the definition through three faults: no file, XML cut off in the middle, and a complete
// file for another product line. The first two share one message because nothing could be read;
// the third is read and then refused, with a message of its own.
TEST_F(Startup, AWrongProductDefinitionStopsBeforeAnyLog)
{
    struct Case {
        const char* content; // null: no file
        const wchar_t* message;
    };
    const Case cases[] = {
        {nullptr, L"File 'Corvan.mpd' not found or invalid!"},
        {"<ProductDefinition><ProductLine>Corvan", L"File 'Corvan.mpd' not found or invalid!"},
        {"SDK", L"File 'Corvan.mpd' not valid!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::filesystem::remove(temp.Path() + "/program/Corvan.mpd");
        // "SDK" is a mark of this table and not the content of a file: it asks for a complete
        // definition with the line HvnSDK. Other texts are written as they stand.
        if (c.content && std::string(c.content) == "SDK")
            WriteDefinition("HvnSDK");
        else if (c.content)
            std::ofstream(temp.Path() + "/program/Corvan.mpd") << c.content;
        hvn::win::Prompter::ClearLog();
        EXPECT_FALSE(Make().InitInstance());
        const auto asked = hvn::win::Prompter::Log();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, c.message);
        EXPECT_EQ(LogFiles(), 0u);
        // Shutting down after the failed start touches nothing that was never made.
        app->ExitInstance();
        app.reset();
    }
}

// InitInstance returns false although the registration succeeded, because the program is not to
// run on. WasRegistrationRun is what tells this from a failed start. The two calls also show the
// switch taken with a slash and with a dash.
TEST_F(Startup, RegistrationSwitchesEditTheKeyStoreAndEnd)
{
    const wchar_t* key = L"TypeLib\\{B06DF4E5-5106-4B45-B57A-889873800493}\\11.0\\0\\win32";
    EXPECT_FALSE(Make({L"/Register"}).InitInstance());
    EXPECT_TRUE(app->WasRegistrationRun());
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    HKEY h = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &h), ERROR_SUCCESS);
    RegCloseKey(h);
    // The auto-test class is found by its program id.
    CLSID found{};
    ASSERT_EQ(CLSIDFromProgID(u"Corvan.AutoTestInterface", &found), S_OK);
    EXPECT_TRUE(IsEqualGUID(found, CLSID_AutoTestInterface));
    app->ExitInstance();
    app.reset();

    EXPECT_FALSE(Make({L"-Unregister"}).InitInstance());
    EXPECT_TRUE(app->WasRegistrationRun());
    // Opens the library's own key and not the win32 entry below it: taking the registration back
    // has to remove the whole branch.
    EXPECT_NE(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"TypeLib\\{B06DF4E5-5106-4B45-B57A-889873800493}", 0, KEY_READ, &h),
              ERROR_SUCCESS);
    EXPECT_EQ(CLSIDFromProgID(u"Corvan.AutoTestInterface", &found), CO_E_CLASSSTRING);
}

TEST_F(Startup, AutomationAndThePreviewServerAreOfferedFromTheEndOfStartUpToExit)
{
    // Both counters belong to the process and need not start at zero, so the values from before
    // the start are kept and the checks compare differences.
    const size_t running = hvn::com::RunningObjectCount();
    const LONG locks = AfxOleGetLockCount();
    ASSERT_TRUE(Make().InitInstance());
    ASSERT_NE(app->GetPreviewServer(), nullptr);
    EXPECT_NE(app->GetPreviewServer()->GetCookie(), 0u);
    EXPECT_EQ(hvn::com::RunningObjectCount(), running + 1);
    EXPECT_TRUE(AutoTestInterface::AutoTestInterfaceFactory.IsRegistered());
    EXPECT_EQ(AfxOleGetLockCount(), locks + 1) << "a start of its own keeps the program running";
    app->ExitInstance();
    EXPECT_EQ(app->GetPreviewServer(), nullptr);
    EXPECT_EQ(hvn::com::RunningObjectCount(), running);
    EXPECT_FALSE(AutoTestInterface::AutoTestInterfaceFactory.IsRegistered());
    EXPECT_EQ(AfxOleGetLockCount(), locks);
    // Start-up initialises COM for the program; the exit has to give that back, or the count would
    // grow with each start in this process.
    EXPECT_FALSE(hvn::com::IsComInitialized());
}

// The workbook is written through late-bound automation calls and then read back from the file by
// the workbook class, so the dispatch side and the saved file are checked against each other.
TEST_F(Startup, TheOfficeStandInsServeReportsFromStartUpToExit)
{
    ASSERT_TRUE(Make().InitInstance());
    EXPECT_TRUE(reports::office::AreOfficeStandInsRegistered());
    EXPECT_TRUE(reports::GetModuleReportParsers().tooling) << "the quotation module's reports get its tag parser";
    CLSID found{};
    EXPECT_EQ(CLSIDFromProgID(u"Excel.Application", &found), S_OK);
    testsupport::TempFolder folder;
    const std::wstring path = hvn::win::Utf8ToWide(folder.Path() + "/report.xlsx");
    {
        // The inner block ends the document model, and with it its hold on the workbook, before
        // the saved file is opened again.
        reports::CExcelDocModel excel;
        ASSERT_TRUE(excel.StartApplication()) << excel.GetErrorText();
        ASSERT_TRUE(excel.CreateFromTemplate(L""));
        IDispatch* sheet = nullptr;
        excel.Workbook().InvokeHelper(reports::excelid::kWorkbookActiveSheet, DISPATCH_PROPERTYGET, VT_DISPATCH,
                                      &sheet, nullptr);
        // The property hands out a raw interface pointer. The driver takes it over and releases it
        // when the block ends, so nothing is released by hand here.
        COleDispatchDriver sheetDriver(sheet);
        IDispatch* cell = nullptr;
        // Range takes two corners. The second is optional and is passed as a missing argument,
        // which leaves B2 as the one cell.
        sheetDriver.InvokeHelper(reports::excelid::kRange, DISPATCH_PROPERTYGET, VT_DISPATCH, &cell,
                                 reinterpret_cast<const BYTE*>(VTS_BSTR VTS_VARIANT), L"B2",
                                 reports::CMSOfficeDocModel::Missing());
        COleDispatchDriver cellDriver(cell);
        cellDriver.SetProperty(reports::excelid::kRangeValue2, VT_BSTR, L"Corvan");
        ASSERT_TRUE(excel.SaveAsFormat(path, 51)) << excel.GetErrorText();
    }
    // Rows and columns count from 1, so B2 is row 2 and column 2.
    EXPECT_EQ(reports::office::ExcelWorkbook::Open(path, true)->Sheets().at(0).DisplayText(2, 2), L"Corvan");
    app->ExitInstance();
    EXPECT_FALSE(reports::office::AreOfficeStandInsRegistered());
    EXPECT_EQ(CLSIDFromProgID(u"Excel.Application", &found), CO_E_CLASSSTRING);
}

TEST_F(Startup, TheMachineReportTagsAnswerFromStartUpToExit)
{
    // The parser is made before the start and kept throughout: it finds the tags after start-up
    // and loses them after the exit, so it asks a shared table and holds no copy of its own.
    reports::MDocGenHeaderParser header;
    bool picture = true;
    EXPECT_FALSE(header.FindTag(L"MachinePlatZComp", picture));
    ASSERT_TRUE(Make().InitInstance());
    // The program starts with no machine on its platform.
    for (const wchar_t* tag : {L"machineplatzcomp", L"CurrentNestingDensity", L"MACHINESUPPORT"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(tag)));
        // The tags are written in mixed, lower and upper case in this case, and still found: their
        // names are compared without regard to case.
        EXPECT_TRUE(header.FindTag(tag, picture));
        EXPECT_FALSE(picture);
        std::wstring value;
        reports::MSViewParams parameters = reports::DefaultViewParams();
        EXPECT_TRUE(header.GetTagValue(tag, value, parameters));
        CString none;
        // The expected text comes from the language library. The check that it is not empty
        // matters, since two empty strings would agree as well.
        none.LoadString(1824);
        EXPECT_FALSE(none.IsEmpty());
        EXPECT_EQ(value, std::wstring(none.GetString()));
    }
    app->ExitInstance();
    EXPECT_FALSE(header.FindTag(L"CurrentNestingDensity", picture));
    EXPECT_FALSE(header.FindTag(L"MachineSupport", picture));
}

// The slots are empty before the start, filled by start-up and emptied by the exit. One left
// filled would call into an application that is gone.
TEST_F(Startup, ThePlanarHoleFillerAndTheBandServeFromStartUpToExit)
{
    ASSERT_FALSE(GetHoleFillerCreators().borderFiller);
    ASSERT_FALSE(GetHoleFillerCreators().chainTriangulator);
    ASSERT_TRUE(Make().InitInstance());
    ASSERT_TRUE(GetHoleFillerCreators().borderFiller);
    // The creator is also called, because a slot filled with a function that made nothing would
    // pass the check before it.
    EXPECT_NE(GetHoleFillerCreators().borderFiller(), nullptr);
    ASSERT_TRUE(GetHoleFillerCreators().chainTriangulator);
    EXPECT_NE(GetHoleFillerCreators().chainTriangulator(), nullptr);
    EXPECT_TRUE(GetOperationShellServices().fillHole);
    app->ExitInstance();
    EXPECT_FALSE(GetHoleFillerCreators().borderFiller);
    EXPECT_FALSE(GetHoleFillerCreators().chainTriangulator);
    EXPECT_FALSE(GetOperationShellServices().fillHole);
}

TEST_F(Startup, TheAssemblyConversionAsksAndConvertsFromStartUpToExit)
{
    // A reference to the live table, taken once. The same three slots are seen empty, filled and
    // empty again; a copy would stay as it was when taken.
    const CorvanCore::ContractValidatorServices& services = CorvanCore::GetContractValidatorServices();
    ASSERT_FALSE(services.convertAssemblyPartsToRegular);
    ASSERT_TRUE(Make().InitInstance());
    EXPECT_TRUE(services.convertAssemblyPartsToRegular);
    EXPECT_TRUE(services.confirmAssemblyConversion);
    EXPECT_TRUE(services.refreshViews);
    app->ExitInstance();
    EXPECT_FALSE(services.convertAssemblyPartsToRegular);
    EXPECT_FALSE(services.confirmAssemblyConversion);
    EXPECT_FALSE(services.refreshViews);
}

TEST_F(Startup, DivazozOdireSetsStoredWithPartsAreReadFromStartUpToExit)
{
    // The check before the start gives the later ones their meaning: without the program no
    // factory knows the name and the result is null, which is also what the exit has to bring
    // back.
    ASSERT_EQ(CreateProperty(L"CLBuildParameters"), nullptr);
    ASSERT_TRUE(Make().InitInstance());
    for (const wchar_t* name : {L"CLParameters", L"CLPlatformParameters", L"CLPlatformProcessParameters",
                                L"CLBuildParameters", L"CLComponentProcessParameters",
                                L"IndexedCLComponentProcessParameters", L"IndexedCLComponentPostProcessParameters"})
        EXPECT_NE(CreateProperty(name), nullptr) << hvn::win::WideToUtf8(name);
    app->ExitInstance();
    EXPECT_EQ(CreateProperty(L"CLBuildParameters"), nullptr);
}

TEST_F(Startup, TheViewDrawsTheLaserOverlapBandsOnceWhateverTheStarts)
{
    using Draw = void (*)(CorvanCore::IRenderingContext*, CorvanCore::DataSet*);
    // A layer can be compared only if it holds a plain function of this type. For any other
    // callable, target gives null and the layer is passed over, so the count takes in this one
    // drawing function and nothing else.
    const auto overlapLayers = [] {
        int n = 0;
        for (const FrameLayer& layer : CCorvanView::FrameLayers().layers)
            if (const Draw* d = layer.target<Draw>(); d && *d == &machines_ui::DrawLaserOverlapZones)
                ++n;
        return n;
    };
    // The measurement items draw in the overlay pass, among the annotations.
    const auto measurementLayers = [] {
        int n = 0;
        for (const FrameLayer& layer : CCorvanView::FrameLayers().annotations)
            if (const Draw* d = layer.target<Draw>(); d && *d == &Measure::DrawMeasurementItems)
                ++n;
        return n;
    };
    ASSERT_TRUE(Make().InitInstance());
    EXPECT_EQ(overlapLayers(), 1);
    EXPECT_EQ(measurementLayers(), 1);
    app->ExitInstance();
    app.reset();
    // The second start meets layer lists the first has already filled, as they are static and
    // outlive the application object. A start that added its layers without looking would give 2
    // here and draw the bands twice.
    ASSERT_TRUE(Make().InitInstance());
    EXPECT_EQ(overlapLayers(), 1);
    EXPECT_EQ(measurementLayers(), 1);
    app->ExitInstance();
}

TEST_F(Startup, TheCurrentFixProfileAndTheFixHookLiveFromStartUpToExit)
{
    ASSERT_EQ(CorvanFixProfileCurrent::GetInstance(), nullptr);
    ASSERT_TRUE(Make().InitInstance());
    MStlBaseOperatorFixerProfile* current = GetCurrentFixProfile();
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->automatic.normals && current->automatic.unify); // the application defaults
    // The document's hook has to hand out the same object as the repair module. With a copy, a
    // change made to the profile on one side would not reach the other.
    EXPECT_EQ(DocumentHooks::GetFixUtilities().GetCurrentFixProfile(), current);
    EXPECT_TRUE(CorvanCore::GetPartOperationServices().detectDoubleSurfaces);
    app->ExitInstance();
    EXPECT_EQ(CorvanFixProfileCurrent::GetInstance(), nullptr);
    EXPECT_EQ(DocumentHooks::GetFixUtilities().GetCurrentFixProfile(), nullptr);
    EXPECT_FALSE(CorvanCore::GetPartOperationServices().detectDoubleSurfaces);
}

TEST_F(Startup, ASecondCopyWaitsUntilTheFirstLeavesStartUp)
{
    int fds[2];
    // The pipe tells the parent that the child holds the lock. Without it the parent could reach
    // the mutex first, start at once and fail the time check although nothing is wrong.
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The first copy, still inside its start-up.
        hvn::win::NamedMutex mutex(L"Corvan Mutex");
        // The child sleeps for 0.3 seconds and leaves by _exit without unlocking, so the parent's
        // start-up also has to get past a mutex whose owner has died.
        mutex.Lock(INFINITE);
        (void)!::write(fds[1], "x", 1);
        ::usleep(300000);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(Make().InitInstance());
    // The clock starts after the byte has arrived, when part of the child's 0.3 seconds may be
    // gone already; 0.2 leaves room for that and is still far more than an unhindered lock would
    // take.
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.2);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fds[0]);
    ::close(fds[1]);
    // Start-up is over: the lock is free for the next copy.
    CMutex mutex(FALSE, L"Corvan Mutex");
    EXPECT_TRUE(mutex.Lock(0));
    mutex.Unlock();
}

TEST_F(Startup, TheEventOfTheStartingProgramIsSignalledAfterStartUp)
{
    // Not signalled at first and reset by hand, so the signal stays until it is read. The event
    // has to exist before the start, which is given nothing but its name.
    CEvent waiting(FALSE, TRUE, L"corvan-test-started");
    EXPECT_TRUE(Make({L"-event", L"corvan-test-started"}).InitInstance());
    // A wait of zero does not block: it succeeds only if the event was signalled by the time
    // InitInstance returned.
    EXPECT_TRUE(waiting.Lock(0));
    // With no file, one empty document was made while start-up marked it as its own.
    EXPECT_NE(CCorvanDoc::GetCurrent(), nullptr);
    EXPECT_FALSE(app->IsStartupNewDocument());
    EXPECT_EQ(app->GetActiveModule(), 0);
}

TEST_F(Startup, TheCommandFileImportsAndIdleReportsEachBatchOnce)
{
    WriteStl(temp.File("a.stl"));
    EXPECT_TRUE(Make({L"-command", CommandFile({temp.File("a.stl")})}).InitInstance());
    ASSERT_EQ(ActiveParts().size(), 1u);
    // Parts that a command file brings in are the starting state, so closing such a document is no
    // reason to ask about saving.
    EXPECT_FALSE(CCorvanDoc::GetCurrent()->IsModified());

    // Counts one kind of notification and ignores the rest that pass through the same proxy.
    struct Counter : MListener {
        int completed = 0;
        void OnNotify(INotification* n) override
        {
            if (dynamic_cast<CorvanCore::Notifications::OperationCompleted*>(n))
                ++completed;
        }
    } counter;
    CorvanCore::Database::NotificationProxy* proxy =
        CorvanCore::Application::Instance()->GetDatabase()->GetNotificationProxy();
    proxy->AddListener(&counter);
    counter.SetEnabled(true);
    auto idle = [&] {
        // The idle convention of MFC: OnIdle is called with a rising count until it returns 0,
        // which says that no idle work is left.
        for (LONG n = 0; app->OnIdle(n); ++n) {
        }
    };
    idle();
    EXPECT_EQ(counter.completed, 1);
    // A second round of idle time has nothing new to tell, so the count stays at 1; without that
    // the views would refresh at every pause.
    idle();
    EXPECT_EQ(counter.completed, 1);
    // The listener is a local object and is taken off the proxy before it goes out of scope; the
    // database lives on until TearDown.
    proxy->RemoveListener(&counter);
}

TEST_F(Startup, AMissingSecondFileKeepsTheFirstAndStopsStartUp)
{
    WriteStl(temp.File("a.stl"));
    // Three answers are queued so that a further box would be answered too; whatever is left over
    // is cleared at the end.
    hvn::win::Prompter::Script({IDOK, IDOK, IDOK});
    EXPECT_FALSE(Make({L"-command", CommandFile({temp.File("a.stl"), temp.File("missing.stl")})}).InitInstance());
    EXPECT_EQ(ActiveParts().size(), 1u);
    CString unreadable;
    unreadable.LoadString(34826);
    // Each box is searched for the text instead of comparing one box with it, since the sentence
    // may be part of a longer message.
    bool told = false;
    for (const auto& p : hvn::win::Prompter::Log())
        told = told || p.text.find(unreadable.GetString()) != std::wstring::npos;
    EXPECT_TRUE(told);
    hvn::win::Prompter::ClearScript();
}

TEST_F(Startup, FilesAndCommandsThatFailAreToldLoggedAndMarkTheRun)
{
    WriteStl(temp.File("a.stl"));
    // 201 bytes of text, more than the 84 that the header and count of a binary STL take, so the
    // file cannot be told by being too short.
    std::ofstream(temp.File("letter.stl")) << std::string(200, 'x') << "\n";
    std::ofstream(temp.File("notes.txt")) << "notes\n";
    const std::wstring a = hvn::win::Utf8ToWide(temp.File("a.stl"));
    const std::wstring letter = hvn::win::Utf8ToWide(temp.File("letter.stl"));
    const std::wstring notes = hvn::win::Utf8ToWide(temp.File("notes.txt"));
    const std::string unknown = temp.File("unknown.xml");
    // Well-formed XML with an element that names no command: reading succeeds and looking up the
    // command is what fails.
    std::ofstream(unknown) << "<?xml version=\"1.0\"?>\n<ExternalCommands><Commands><Command><Frobnicate/>"
                              "</Command></Commands></ExternalCommands>\n";
    struct Case {
        const char* name;
        std::vector<std::wstring> arguments;
        // Two separate results: a second file that cannot be read leaves a running program whose
        // run is nevertheless marked as failed, as the second row shows.
        bool started, failed;
        size_t parts;
        const char* logged; // a line the session log holds
    } cases[] = {
        {"one good file", {a}, true, false, 1, "4 facets read: part 'a', triangles 4, points 4"},
        {"a second file that is no STL", {a, letter}, true, true, 1, "is not an STL file"},
        {"a first file of a type that does not open", {notes, a}, false, true, 0, "does not open files of the type"},
        {"a command that fails", {L"-command", CommandFile({temp.File("a.stl"), temp.File("letter.stl")})}, false,
         true, 1, "External command LoadParts failed"},
        {"an element no one knows", {L"-command", hvn::win::Utf8ToWide(unknown)}, false, true, 0,
         "<Frobnicate> is no command Corvan knows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before each row, since LogText joins the logs it finds and a line from the row
        // before would count for this one.
        std::filesystem::remove_all(LogFolder());
        hvn::win::Prompter::ClearLog();
        hvn::win::Prompter::Script({IDOK, IDOK, IDOK});
        EXPECT_EQ(Make(c.arguments).InitInstance() != FALSE, c.started);
        EXPECT_EQ(app->HasFailedWork(), c.failed);
        // A start that is refused may not have come as far as making the model.
        if (CorvanCore::Application::Instance())
            EXPECT_EQ(ActiveParts().size(), c.parts);
        // Every failure was told, and nothing else.
        size_t errors = 0;
        // Adds 1 for an error box and 0 for anything else, so notices of other kinds do not count.
        for (const auto& p : hvn::win::Prompter::Log())
            errors += p.kind == L"MessageBox" && p.icon == MB_ICONERROR;
        EXPECT_EQ(errors, c.failed ? 1u : 0u);
        app->ExitInstance();
        app.reset();
        // Read after the exit, when the session's file has been closed and no line waits in a
        // buffer.
        EXPECT_NE(LogText().find(c.logged), std::string::npos) << LogText();
        hvn::win::Prompter::ClearScript();
    }
}

TEST_F(Startup, AProjectLoadLogsWhatItReadOrThatItFailed)
{
    WriteStl(temp.File("a.stl"));
    const std::string project = temp.File("a.corvan");
    ASSERT_TRUE(Make({hvn::win::Utf8ToWide(temp.File("a.stl"))}).InitInstance());
    hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, hvn::win::Utf8ToWide(project)}});
    ASSERT_TRUE(CCorvanDoc::GetCurrent()->DoSave(nullptr));
    app->ExitInstance();
    app.reset();
    // Cut off inside the opening tag of the root element, so the reader fails before it has any
    // content.
    std::ofstream(temp.File("broken.corvan")) << "<?xml version=\"1.0\"?>\n<hvn:ProjectFile";
    // The same load is tried with a good project and a broken one; the one has to leave its counts
    // in the log, the other the failure.
    for (const auto& [file, line] : {std::pair{project, "Load project succeeded: 1 parts, 4 triangles, 4 points"},
                                     std::pair{temp.File("broken.corvan"), "Load project failed: "}}) {
        SCOPED_TRACE(file);
        std::filesystem::remove_all(LogFolder());
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::Script({IDOK});
        // The result of the start is left unchecked here, as what is asked is the line in the log
        // for either file.
        Make({hvn::win::Utf8ToWide(file)}).InitInstance();
        app->ExitInstance();
        app.reset();
        EXPECT_NE(LogText().find(line), std::string::npos) << LogText();
    }
    hvn::win::Prompter::ClearScript();
}

TEST_F(Startup, TheFrameOpensWithItsLogWindowHiddenAsTheLogsWindowOutput)
{
    ASSERT_TRUE(Make().InitInstance());
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    auto* log = dynamic_cast<CLogWindow*>(frame->GetToolWindow(FrameToolWindow::LogWindow));
    ASSERT_NE(log, nullptr);
    // Hidden and connected are two checks: the window must exist and be an output of the log
    // manager although nobody has opened it yet.
    EXPECT_TRUE(log->m_hWnd && !log->IsWindowVisible());
    EXPECT_TRUE(app->GetLogManager()->IsLogWnd());
}

TEST_F(Startup, StatusTextsTravelToTheFrameAsMessage2524)
{
    ASSERT_TRUE(Make().InitInstance());
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(MStatusInfo::GetInstance(), nullptr);
    EXPECT_EQ(WM_STATUS_INFO, 2524u);
    // A text that is set reaches the frame during the call. The idle text further down is posted
    // instead, so the last entry of the history stays "Busy" until the message queue has been
    // pumped.
    DocumentHooks::GetStatusMessages().SetStatusMessage(L"Busy");
    EXPECT_EQ(frame->GetStatusHistory().back(), CString(L"Busy"));
    // The idle text is posted: it shows once the messages are handled.
    DocumentHooks::GetStatusMessages().PostIdleStatusMessage();
    EXPECT_EQ(frame->GetStatusHistory().back(), CString(L"Busy"));
    hvn::win::PumpMessages();
    CString idle;
    idle.LoadString(57345);
    EXPECT_EQ(frame->GetStatusHistory().back(), idle);
    // The record's format-only flag sends nothing.
    MStatusInfo* record = MStatusInfo::GetInstance();
    const size_t shown = frame->GetStatusHistory().size();
    // The flag holds until it is taken back, so it is cleared by hand right after the one
    // formatted text; left set, the later texts of this case would not reach the frame.
    record->m_flags = MStatusInfo::FormatOnly;
    record->FormatStatus(L"%d parts", 3);
    record->m_flags = 0;
    EXPECT_EQ(record->m_text, CString(L"3 parts"));
    EXPECT_EQ(frame->GetStatusHistory().size(), shown);

    // A text of any library's status callback shows, and idle time puts the idle text back.
    IStatusCallback::STATUS(L"Reading %d parts", 5);
    EXPECT_EQ(frame->GetStatusHistory().back(), CString(L"Reading 5 parts"));
    // The record notes that the text on show came from a library's callback. Idle time looks at
    // that note, puts the idle text back and clears it; texts set in other ways leave it alone.
    EXPECT_TRUE(record->m_textSetByCallback);
    for (LONG n = 0; app->OnIdle(n); ++n) {
    }
    EXPECT_EQ(frame->GetStatusHistory().back(), idle);
    EXPECT_FALSE(record->m_textSetByCallback);
}

TEST_F(Startup, MemoryStateQuestionsAskOnceAndRememberNeverAgain)
{
    WriteStl(temp.File("a.stl"));
    ASSERT_TRUE(Make({L"-command", CommandFile({temp.File("a.stl")})}).InitInstance());
    std::vector<CorvanCore::Part*> parts = ActiveParts();
    ASSERT_EQ(parts.size(), 1u);
    CorvanCore::Part* part = parts[0];
    auto state = [&] { return int32_t(part->GetStl()->GetStorageState()); };
    // The state is set on the mesh directly, without the functions under test, so that the case
    // begins in state 1 without a question or a step to undo.
    part->GetStl()->GetHybrid().SetStorageState(1);
    ASSERT_EQ(state(), 1);
    auto asked = [] { return hvn::win::Prompter::Log().size(); };

    // Already in the state: nothing is asked.
    hvn::win::Prompter::ClearLog();
    EXPECT_TRUE(Corvan::EnsurePartMemoryState(part, 1, true));
    EXPECT_TRUE(Corvan::EnsureActivePartsInMemory(false, 1, true));
    EXPECT_EQ(asked(), 0u);

    // No, with the never-ask-again box ticked: declined, and the question is off.
    hvn::win::PromptStep no;
    no.answer = IDNO;
    // The text of the step carries the tick of the never-ask-again box, while the answer carries
    // the button.
    no.text = L"1";
    hvn::win::Prompter::ScriptSteps({no});
    EXPECT_FALSE(Corvan::EnsurePartsInMemory(parts, true));
    ASSERT_EQ(asked(), 1u);
    EXPECT_NE(hvn::win::Prompter::Log()[0].text.find(part->GetName()), std::wstring::npos)
        << hvn::win::WideToUtf8(hvn::win::Prompter::Log()[0].text) << " / " << hvn::win::WideToUtf8(part->GetName());
    EXPECT_EQ(state(), 1);
    // The default passed here is the opposite of the expected value, so an entry that was never
    // written could not pass for the stored one. The check after the Yes below does the same the
    // other way round.
    EXPECT_FALSE(CorvanCore::GetPreference<bool>(L"Import/STL", L"ask_mem_state_conversions", true));

    // Now it converts at once, and one undo puts the compact state back.
    EXPECT_TRUE(Corvan::EnsureActivePartsInMemory(true, 0, true) || Corvan::EnsurePartsInMemory(parts, true));
    // Still one question: with the preference off the conversion runs without asking, and the
    // state goes from 1 to 0.
    EXPECT_EQ(asked(), 1u);
    EXPECT_EQ(state(), 0);

    // Asked again once the preference is on: Yes converts.
    CorvanCore::IPreferences::GetInstance()->SetValue(L"Import/STL", L"ask_mem_state_conversions",
                                                      CorvanCore::PreferenceValue(true));
    hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{IDYES, nullptr, L""}});
    // Goes the other way, from 0 back to 1. Yes without the tick converts this once and leaves the
    // question on for the next time.
    EXPECT_TRUE(Corvan::EnsurePartMemoryState(part, 1, true));
    EXPECT_EQ(asked(), 2u);
    EXPECT_EQ(state(), 1);
    EXPECT_TRUE(CorvanCore::GetPreference<bool>(L"Import/STL", L"ask_mem_state_conversions", false));
    // Without the ask flag nothing is asked.
    EXPECT_TRUE(Corvan::EnsurePartMemoryState(part, 0, false));
    // The last conversion had its ask flag off, so the count of 2 holds although the preference
    // would allow a question.
    EXPECT_EQ(asked(), 2u);
    hvn::win::Prompter::ClearScript();
}

} // namespace

namespace {

TEST_F(Startup, TheFirstFileOpensTheOthersAreImportedAndPartsAreRemembered)
{
    for (const char* f : {"a.stl", "b.stl", "c.stl"})
        WriteStl(temp.File(f));
    ASSERT_TRUE(Make({hvn::win::Utf8ToWide(temp.File("a.stl")), hvn::win::Utf8ToWide(temp.File("b.stl")),
                      hvn::win::Utf8ToWide(temp.File("c.stl"))})
                    .InitInstance());
    EXPECT_EQ(ActiveParts().size(), 3u);
    // The first file's folder is remembered for the session (folder mode 1).
    EXPECT_EQ(CPreferencesRP::GetInstance()->GetGeneral()->workingFolders->lastUsedFolder,
              hvn::win::Utf8ToWide(temp.Path()));
    ASSERT_NE(app->GetRecentParts(), nullptr);
    // The file that was opened leads the list even after the two imports that followed it.
    EXPECT_EQ((*app->GetRecentParts())[0], CString(hvn::win::Utf8ToWide(temp.File("a.stl")).c_str()));
    app->ExitInstance();
    app.reset();
    // The lists live in the application's profile key.
    HKEY h = nullptr;
    // Read straight from the registry after the application is gone, which shows that the exit
    // wrote the list and did not merely hold it in memory.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Harrowgrove\\CorvanV\\Corvan\\Recent Parts", 0, KEY_READ, &h),
              ERROR_SUCCESS);
    wchar_t value[1024] = {};
    // The size is given in bytes, and the buffer starts as zeros, so the value read is terminated
    // for the comparison below.
    DWORD size = sizeof value;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(h, L"Part1", nullptr, &type, reinterpret_cast<BYTE*>(value), &size), ERROR_SUCCESS);
    RegCloseKey(h);
    EXPECT_EQ(std::wstring(value), hvn::win::Utf8ToWide(temp.File("a.stl")));
}

} // namespace

namespace {

TEST_F(Startup, OrdrixSetupIsKeptButItsSecretsNeverReachTheLog)
{
    const std::string path = temp.File("ordrix.xml");
    // Two commands in one file: the set-up comes first with its login and password, then a tooling
    // command whose caller path is relative and therefore refused. The refusal ends the start and
    // leaves a line in the log.
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ExternalCommands><Caller>Ordrix</Caller>"
                           "<Commands><Command><OrdrixSetup><Login>login-3141</Login><Password>pass-2718</Password>"
                           "<ElementIds><ElementId>5</ElementId></ElementIds></OrdrixSetup></Command>"
                           "<Command><ToolingLoadFile><ToolingFilename>t.mte</ToolingFilename>"
                           "<CallerPath>relative/caller</CallerPath></ToolingLoadFile>"
                           "</Command></Commands></ExternalCommands>\n";
    // The tooling command refuses a caller that is not an executable by an absolute path.
    EXPECT_FALSE(Make({L"-command", hvn::win::Utf8ToWide(path)}).InitInstance());
    app->ExitInstance();
    app.reset();
    const std::string text = LogText();
    // Finding the refused path proves that the log was written and the commands were reached.
    // Without this check the two absences below would also hold for an empty log.
    EXPECT_NE(text.find("relative/caller"), std::string::npos);
    EXPECT_EQ(text.find("login-3141"), std::string::npos);
    EXPECT_EQ(text.find("pass-2718"), std::string::npos);
    EXPECT_TRUE(IsExecutableCallerPath(L"/bin/sh"));
    EXPECT_FALSE(IsExecutableCallerPath(L"sh"));
    // An absolute path is not enough either: this file exists but has no permission to execute.
    EXPECT_FALSE(IsExecutableCallerPath(hvn::win::Utf8ToWide(path)));
}

} // namespace

namespace {

TEST_F(Startup, TheIgesConverterBesideTheProgramIsRegisteredOnlyUnderAnImportKey)
{
    std::filesystem::create_directories(temp.Path() + "/program/dexel");
    // The content is no program; that a file of this name lies in the folder beside the program is
    // enough for the registration.
    std::ofstream(temp.Path() + "/program/dexel/igtostld") << "converter";
    // Tells three states apart: no import key, a key without the value, and the value itself.
    auto installPath = []() -> std::wstring {
        HKEY h = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Harrowgrove\\CorvanV\\Import", 0, KEY_READ, &h) != ERROR_SUCCESS)
            return L"<no key>";
        wchar_t value[1024] = {};
        // One character less than the buffer, which starts as zeros, so even a value of the full
        // length ends in a zero.
        DWORD size = sizeof value - sizeof(wchar_t);
        const LONG r = RegQueryValueExW(h, L"InstallPath", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
        RegCloseKey(h);
        return r == ERROR_SUCCESS ? std::wstring(value) : L"<none>";
    };
    // Without the import key nothing is written.
    ASSERT_TRUE(Make().InitInstance());
    app->ExitInstance();
    app.reset();
    EXPECT_EQ(installPath(), L"<no key>");
    // With it, the folder beside the program.
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Harrowgrove\\CorvanV\\Import", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &h, nullptr),
              ERROR_SUCCESS);
    // The key is left empty: its presence alone is the sign start-up waits for, and the path is
    // start-up's to write.
    RegCloseKey(h);
    ASSERT_TRUE(Make().InitInstance());
    EXPECT_EQ(installPath(), hvn::win::Utf8ToWide(temp.Path() + "/program/dexel"));
}

} // namespace

namespace {

TEST_F(Startup, AModuleSwitchThatCannotRunLeavesThePreviousModule)
{
    // No operation manager before start-up: the switch does not run.
    Make().SwitchModule(-1, 3);
    // Before start-up the module is -1, afterwards 0. A switch that cannot run has to leave the
    // number as it was; a number without the module behind it would mislead the next switch.
    EXPECT_EQ(app->GetActiveModule(), -1);
    app.reset();
    ASSERT_TRUE(Make().InitInstance());
    EXPECT_EQ(app->GetActiveModule(), 0);
    EXPECT_EQ(GetCurrentMode(), L"Main");
    // The first argument is the module being left, the second the one being entered.
    app->SwitchModule(0, 4);
    EXPECT_EQ(app->GetActiveModule(), 4);
    // The main mode stays at the bottom of the stack and a module's mode lies on top of it, so
    // going back means taking the top one off. Module 3 pushes nothing, which is why the mode
    // below stays current after the next switch.
    EXPECT_EQ(GetModeStack(), (std::vector<std::wstring>{L"Main", L"Holdrex"}));
    app->SwitchModule(4, 3);
    EXPECT_EQ(GetCurrentMode(), L"Holdrex") << "alignment has no mode of its own";
    app->SwitchModule(3, 0);
    EXPECT_EQ(GetModeStack(), std::vector<std::wstring>{L"Main"});
    SwitchMode(nullptr, L"");
}

// The support module's tool-box layout is made while the switch runs: its pages, which judge
// whether they are offered by the model's module and the application mode, find both at the
// support module already, and a switch back finds them at the main module.
TEST_F(Startup, TheNextModulesLayoutIsMadeWithTheModuleAndItsModeInPlace)
{
    ASSERT_TRUE(Make().InitInstance());
    CorvanCore::Application* model = CorvanCore::Application::Instance();
    ASSERT_NE(model, nullptr);
    // Module of the model and mode of the application, noted at the moment the page is made.
    // Asking after the switch would not do, as both are right by then whatever the order was.
    std::vector<std::pair<int32_t, int32_t>> seen;
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::SupportSurfaceList, [&]() -> CDockToolPage* {
        seen.emplace_back(model->GetActiveModule(), app->GetApplicationMode());
        return new CToolPageSupportSurfaceList();
    });
    app->SwitchModule(0, 1);
    // Copied before the switch back, so that pages made for the main module do not mix with those
    // of the support module.
    const auto made = seen;
    app->SwitchModule(1, 0);
    // The recording factory holds references to locals of this case, and the factory table
    // outlives them, so the plain factory takes its place before the case ends.
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::SupportSurfaceList,
                                           []() -> CDockToolPage* { return new CToolPageSupportSurfaceList(); });
    ASSERT_FALSE(made.empty()) << "the support layout holds the surface list";
    for (const auto& [module, mode] : made) {
        EXPECT_EQ(module, 1);
        EXPECT_EQ(mode, 1);
    }
    EXPECT_EQ(model->GetActiveModule(), 0);
    EXPECT_EQ(app->GetApplicationMode(), 0);
    SwitchMode(nullptr, L"");
}

// What each module hides on entering, and shows again on leaving: slice stacks in the
// support module (shading 6 shown as 1), the unselected items with the tooling renderer in
// the tooling module; the fixture and machine modules record no undo.
TEST_F(Startup, ModulesHideTheirItemsAndShowThemAgainOnLeaving)
{
    ASSERT_TRUE(Make().InitInstance());
    CorvanCore::Database& db = *CorvanCore::Application::Instance()->GetDatabase();
    CorvanCore::DataSet* set = db.GetActiveDataSet();
    ASSERT_NE(set, nullptr);
    // The scene holds one selected part, an unselected copy of it and a selected slice stack, so a
    // module that hides by selection can be told from one that hides by kind of item.
    auto* mesh = new MStlBase();
    mesh->AddTriangle(mesh->AddPoint(0, 0, 0, true), mesh->AddPoint(10, 0, 0, true), mesh->AddPoint(0, 10, 0, true));
    auto* selected = new CorvanCore::Part(mesh);
    db.MoveItemToDataSet(set, selected, false);
    selected->SetSelected(true);
    auto* other = selected->CreateVirtualCopy();
    db.MoveItemToDataSet(set, other, false);
    other->SetSelected(false);
    CorvanCore::GetOrCreatePartMaterial(*selected)->SetViewMode(6);
    SliceViewer::InstallImportedSlices();
    M2DSliceStack stack;
    // One empty slice makes the stack non-empty, which is enough for an item that is merely shown
    // and hidden.
    stack.GetOrCreateSlice(0);
    SliceViewer::ImportedSlices* slices = SliceViewer::AddImportedSlices(*set, stack, L"/scans/a.cli");
    ASSERT_NE(slices, nullptr);
    slices->SetSelected(true);

    app->SwitchModule(0, 1);
    EXPECT_EQ(app->GetApplicationMode(), 1) << "the support rules follow the module";
    // The stack goes although it is selected and the unselected part stays: the support module
    // hides by kind. The tooling module further down hides the unselected part and keeps the
    // selected one.
    EXPECT_FALSE(slices->IsVisible());
    EXPECT_TRUE(other->IsVisible());
    EXPECT_EQ(CorvanCore::GetOrCreatePartMaterial(*selected)->GetViewMode(), 1);
    // The switcher holds what entering the module hid. There is one while the module is active and
    // none after leaving; one left over would show items again at a later switch.
    EXPECT_EQ(ModuleSwitching::SwitcherCount(), 1u);
    app->SwitchModule(1, 0);
    EXPECT_EQ(app->GetApplicationMode(), 0);
    EXPECT_TRUE(slices->IsVisible());
    EXPECT_EQ(CorvanCore::GetOrCreatePartMaterial(*selected)->GetViewMode(), 1) << "shading stays";
    EXPECT_EQ(ModuleSwitching::SwitcherCount(), 0u);

    app->SwitchModule(0, 2);
    EXPECT_FALSE(other->IsVisible());
    EXPECT_TRUE(selected->IsVisible());
    EXPECT_NE(ToolingModeRenderer::Current(), nullptr);
    app->SwitchModule(2, 0);
    EXPECT_TRUE(other->IsVisible());
    EXPECT_EQ(ToolingModeRenderer::Current(), nullptr);

    auto* fixture = new Holdrex::MFFixture();
    db.MoveItemToDataSet(set, fixture, false);
    // Module 4 turns undo off, draws the fixture in display mode 2 and hides it on leaving; module
    // 5 leaves undo on and the fixture as it was. Visibility and display mode are set anew in each
    // round because the round with module 4 changes both.
    for (int32_t module : {4, 5}) {
        fixture->SetVisible(true);
        fixture->displayMode = 1;
        app->SwitchModule(0, module);
        // The Divazoz Odire module's wizard takes its first step back by undo.
        EXPECT_EQ(GetGlobalOperationManager()->IsUndoEnabled(), module == 5) << module;
        EXPECT_EQ(fixture->displayMode, module == 4 ? 2 : 1) << "shaded in the fixture module";
        // Straight into the support module: one switcher stays on the stack.
        app->SwitchModule(module, 1);
        EXPECT_EQ(ModuleSwitching::SwitcherCount(), 1u) << module;
        EXPECT_EQ(fixture->IsVisible(), module != 4) << "leaving the fixture module hides its fixtures";
        app->SwitchModule(1, 0);
        // Whichever module was left, undo has to work again in the main module; otherwise the work
        // that follows could not be taken back.
        EXPECT_TRUE(GetGlobalOperationManager()->IsUndoEnabled()) << module;
    }

    // The scene cleared while items are hidden: leaving shows nothing it held.
    app->SwitchModule(0, 1);
    // The notification is sent without clearing the scene, so the stack can still be asked
    // afterwards. That it stays hidden on leaving shows that the switcher let go of its items,
    // which after a real clearing would have been deleted.
    CorvanCore::Notifications::ClearingDatabase clearing;
    db.GetNotificationProxy()->Notify(&clearing);
    app->SwitchModule(1, 0);
    EXPECT_FALSE(slices->IsVisible());
    EXPECT_EQ(ModuleSwitching::SwitcherCount(), 0u);
    slices->SetVisible(true);
    SwitchMode(nullptr, L"");
}

// The Divazoz Odire module's one window is its volume removal wizard: there while the
// module is active, gone when the wizard's end brings the main module back.
TEST_F(Startup, TheDivazozOdireModuleShowsItsWizardUntilTheWizardEnds)
{
    ASSERT_TRUE(Make().InitInstance());
    // A part is loaded first because the information page holds back commands other than opening
    // ones, and the wizard is ended by a command sent to the frame.
    LoadAPartFromTheInformationPage();
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetToolWindow(FrameToolWindow::VolumeRemovalWizard), nullptr);
    app->SwitchModule(0, 5);
    CWnd* wizard = frame->GetToolWindow(FrameToolWindow::VolumeRemovalWizard);
    ASSERT_NE(wizard, nullptr);
    EXPECT_NE(dynamic_cast<CDlgDivazozOdireRemoveVolumeWizard*>(wizard), nullptr);
    EXPECT_TRUE(wizard->m_hWnd && wizard->IsWindowVisible());
    frame->SendMessage(WM_COMMAND, CDlgDivazozOdireRemoveVolumeWizard::kEndWizardCommand, 0);
    EXPECT_EQ(app->GetActiveModule(), 0);
    // The window is looked up again through the frame; the pointer from above must not be used
    // after the command that ended the wizard.
    EXPECT_EQ(frame->GetToolWindow(FrameToolWindow::VolumeRemovalWizard), nullptr);
}

// The rules that ask the application mode see the module a person switched to: the mode
// itself, and the running view's item-box flags (support generation takes the selected
// items only, tooling design keeps the platform outline), back to normal on leaving.
TEST_F(Startup, TheApplicationModeFollowsEveryModuleSwitch)
{
    ASSERT_TRUE(Make().InitInstance());
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    auto* view = frame ? dynamic_cast<CCorvanView*>(frame->GetActiveView()) : nullptr;
    ASSERT_NE(view, nullptr);
    CorvanCore::DataSet* set = CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet();
    ASSERT_NE(set, nullptr);
    ViewFrameLayers& layers = CCorvanView::FrameLayers();
    // The layers are process-wide. The copy is put back at the end, because the recorder set below
    // refers to a local of this case.
    const ViewFrameLayers kept = layers;
    uint32_t flags = 0;
    // Takes the place of the real item box and notes the flags, so the view makes its choice by
    // the module and nothing has to be measured.
    layers.itemBox = [&flags](CorvanCore::DataSet*, CorvanCore::IntegerBox&, uint32_t f) { flags = f; };
    layers.toolingProjectSpecial = nullptr;
    const auto flagsNow = [&] {
        // Set to 0 first, so a scene box that did not ask for the items would show as 0 and not as
        // the flags of the call before.
        flags = 0;
        view->SceneBox(*set);
        return flags;
    };
    struct Case {
        int32_t module, mode;
        uint32_t flags;
    };
    // Modules 1, 2, 3 and 6 bring a mode of the same number, while module 4 stays in mode 0.
    // Against the normal 0x120, the support module adds the lowest bit (0x121) and the tooling
    // module drops 0x20 (0x100).
    for (const Case& c : {Case{1, 1, 0x121}, Case{2, 2, 0x100}, Case{3, 3, 0x120}, Case{6, 6, 0x120},
                          Case{4, 0, 0x120}}) {
        SCOPED_TRACE(c.module);
        app->SwitchModule(0, c.module);
        EXPECT_EQ(app->GetApplicationMode(), c.mode);
        // The frame asks for the mode through its host and not from the application object, so
        // both ways have to give the same answer.
        EXPECT_EQ(MainFrameHooks::FrameHost().GetApplicationMode(), c.mode);
        EXPECT_EQ(flagsNow(), c.flags);
        app->SwitchModule(c.module, 0);
        EXPECT_EQ(app->GetApplicationMode(), 0);
        EXPECT_EQ(flagsNow(), 0x120u);
    }
    // Straight from one module into another: the mode is the new module's.
    app->SwitchModule(0, 2);
    // No stop in the main module in between: leaving module 2 must not set the mode to 0 after
    // module 1 has set its own.
    app->SwitchModule(2, 1);
    EXPECT_EQ(app->GetApplicationMode(), 1);
    app->SwitchModule(1, 0);
    EXPECT_EQ(app->GetApplicationMode(), 0);
    layers = kept;
    SwitchMode(nullptr, L"");
}

// The captions of the frame's menu bar, in order.
std::vector<std::wstring> MenuBarCaptions(HWND frame)
{
    std::vector<std::wstring> captions;
    // A window without a menu gives null here; the loop condition tests it and the list stays
    // empty. Captions longer than 127 characters would be cut to fit the buffer.
    HMENU bar = GetMenu(frame);
    for (int i = 0; bar && i < GetMenuItemCount(bar); ++i) {
        wchar_t text[128] = {};
        GetMenuStringW(bar, UINT(i), text, 128, MF_BYPOSITION);
        captions.emplace_back(text);
    }
    return captions;
}

// Each module switch shows its mode: the menu bar, the keys and the tool boxes of the
// profile's mode, from the start on; the toolbar container the layout names but the frame
// never makes (toolbars are not managed) neither spoils the layout nor becomes a tool box.
TEST_F(Startup, EveryModuleSwitchShowsItsModesMenusKeysAndToolBoxes)
{
    // What a program shows at its start is asked of a program started afresh: the cases
    // before this one leave the frame's managed layout behind in the process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the threadsafe style the child runs the program anew and comes through this case from its
    // beginning, so SetUp has made it a folder of its own. Failed expectations in the child do not
    // reach the parent; they travel as the exit code, 1 for a failure and the expected 0
    // otherwise.
    EXPECT_EXIT(
        {
            ModuleSwitchShowsItsMode();
            TearDown();
            // The child leaves through exit(), past the fixture's destructor: its folder goes here.
            const int code = ::testing::Test::HasFailure() ? 1 : 0;
            std::error_code ignored;
            std::filesystem::remove_all(temp.Path(), ignored);
            std::exit(code);
        },
        ::testing::ExitedWithCode(0), "");
}

void Startup::ModuleSwitchShowsItsMode()
{
    ASSERT_TRUE(Make().InitInstance());
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    // Kept to compare with the bar in the support module and with the one after the return.
    const std::vector<std::wstring> main = MenuBarCaptions(frame->m_hWnd);
    EXPECT_EQ(main, (std::vector<std::wstring>{L"&File", L"&Edit", L"&View", L"&Tools", L"&Modules", L"&Options",
                                               L"&Help"}));
    ASSERT_EQ(main.size(), 7u);
    // Every command in a menu reads as a caption, never as an empty entry.
    std::function<void(HMENU)> readable = [&](HMENU menu) {
        // Calls itself for submenus, which is why it is a std::function: a lambda held by auto
        // could not name itself.
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            // A separator has id 0, but an entry that opens a submenu gives -1, so its caption is
            // checked as well before the function goes down into it.
            if (GetMenuItemID(menu, i) == 0)
                continue; // a separator
            wchar_t text[256] = {};
            GetMenuStringW(menu, UINT(i), text, 256, MF_BYPOSITION);
            if (!text[0]) // the case runs in a child, whose messages only its error stream shows
                std::fprintf(stderr, "menu entry %d without a caption: command %u\n", i, GetMenuItemID(menu, i));
            EXPECT_NE(text[0], L'\0') << "entry " << i << " of a menu, command " << GetMenuItemID(menu, i);
            if (HMENU sub = GetSubMenu(menu, i))
                readable(sub);
        }
    };
    readable(GetMenu(frame->m_hWnd));
    // Null where the frame has no controller, so the check below fails in place of a crash.
    MCommandInfoManager* registry = frame->GetController() ? frame->GetController()->GetRegistry() : nullptr;
    ASSERT_NE(registry, nullptr);
    const MCommandInfo* undo = registry->FindCommandByKey('Z', false, true, false);
    ASSERT_NE(undo, nullptr) << "the accelerators of mode Main apply";
    EXPECT_EQ(undo->name, L"Edit.Undo");
    CControlBar* right = frame->GetControlBar(CMainFrame::kRightDockBarId);
    ASSERT_NE(right, nullptr);
    // Each of the four boxes has to be a tool box and to stand in the right dock bar; a box that
    // was made but left floating would fail the second check.
    for (UINT id : {61440u, 61441u, 61442u, 61443u}) {
        auto* box = dynamic_cast<CDockToolBox*>(frame->GetControlBar(id));
        ASSERT_NE(box, nullptr) << id;
        EXPECT_EQ(box->m_pDockBar, right) << id << " stands in the right column";
    }
    EXPECT_EQ(frame->GetControlBar(CMainFrame::kTabbedToolbarContainerId), nullptr);

    app->SwitchModule(0, 1);
    const std::vector<std::wstring> support = MenuBarCaptions(frame->m_hWnd);
    EXPECT_FALSE(support.empty());
    EXPECT_NE(support, main) << "mode Support has menus of its own";
    app->SwitchModule(1, 0);
    EXPECT_EQ(MenuBarCaptions(frame->m_hWnd), main);
    SwitchMode(nullptr, L"");
}

TEST_F(Startup, TheFrameReachesTheApplicationModeAndItsModules)
{
    ASSERT_TRUE(Make().InitInstance());
    // Installed by hand here and taken away at the end of the case, so the frame's host is known
    // to be the application's own.
    Corvan::InstallFrameHooks(true);
    MainFrameHooks::IFrameHost& host = MainFrameHooks::FrameHost();
    app->SwitchModule(0, 1);
    app->SetApplicationMode(1);
    EXPECT_EQ(host.GetApplicationMode(), 1);
    // Going back to mode 0 does more than set a number: module 1 is left too and the mode stack
    // returns to the main mode, as the four checks show.
    host.ReturnToApplicationMode0(5);
    EXPECT_EQ(app->GetApplicationMode(), 0);
    EXPECT_EQ(app->GetActiveModule(), 0);
    EXPECT_EQ(GetModeStack(), std::vector<std::wstring>{L"Main"});

    // One module run at a time; an unknown module does nothing.
    MainFrameHooks::IModuleController* controller = host.GetModuleController();
    ASSERT_EQ(controller, &app->GetModuleController());
    int runs = 0;
    // The module calls the controller again while it is running. The busy controller drops that
    // inner call; without this the module would start itself over and over. The count therefore
    // ends at 1.
    app->GetModuleController().SetModule(1, [&] {
        ++runs;
        EXPECT_TRUE(controller->IsBusy());
        controller->RunModule(1);
    });
    controller->RunModule(1);
    controller->RunModule(2);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(controller->IsBusy());

    // The vendor module is made once and takes steps 2 to 9 only.
    MainFrameHooks::IVendorModule* vendor = host.GetVendorModule();
    ASSERT_NE(vendor, nullptr);
    // Asked for a second time and compared, since a new object at each request would lose the step
    // reached so far.
    EXPECT_EQ(vendor, host.GetVendorModule());
    // A refused step leaves the current one: 1 is refused and leaves 0, 9 is taken, 10 and -1 are
    // refused and leave 9, and 2 is taken.
    const std::pair<int32_t, int32_t> steps[] = {{1, 0}, {9, 9}, {10, 9}, {-1, 9}, {2, 2}};
    for (const auto& [step, current] : steps) {
        vendor->StartStep(step);
        EXPECT_EQ(vendor->GetCurrentStep(), current) << step;
    }
    Corvan::InstallFrameHooks(false);
    SwitchMode(nullptr, L"");
}

// The section point mode's point moves the section of a shown section page only.
TEST_F(Startup, SectionPointsReachTheShownSectionPage)
{
    ASSERT_TRUE(Make().InitInstance());
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    CToolSheetManager* sheets = frame->GetToolSheetManager();
    ASSERT_NE(sheets, nullptr);
    ToolSheetCommands::ShowToolSheet(*sheets, L"View", {CToolPageSection::kToolSheetId});
    auto* page = dynamic_cast<CToolPageSection*>(sheets->GetPage(CToolSheetManager::Section));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(sheets->IsShown(page));
    // The click chooses the x direction, so of the point (5000, 1, 2) the first section takes 5000
    // and not one of the other two.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(CToolPageSection::kXButton, BN_CLICKED), 0);
    CorvanCore::SectionData& sections =
        *CorvanCore::GetOrCreateSectionData(*CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet());
    const auto& point = ConstructServices::GetServices().sectionPagesPoint;
    // The slot is filled by start-up; calling it empty would throw.
    ASSERT_TRUE(point);
    point(5000, 1, 2);
    EXPECT_EQ(sections.sections[0].Position, 5000);
    sheets->HideToolPage(page);
    // The profile's View box holds the multi-section page too, which takes points as well.
    if (CDockToolPage* multi = sheets->GetPage(CToolSheetManager::MultiSection))
        sheets->HideToolPage(multi);
    // A different x than before, so a hidden page that still listened would show as 7000 in the
    // position.
    point(7000, 1, 2);
    EXPECT_EQ(sections.sections[0].Position, 5000) << "a hidden page takes nothing";
}

// The small docked pages come from the tool-sheet manager by their names.
TEST_F(Startup, TheSmallPagesAreMadeByTheirSheetNames)
{
    ASSERT_TRUE(Make().InitInstance());
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    CToolSheetManager* sheets = frame->GetToolSheetManager();
    ASSERT_NE(sheets, nullptr);
    struct Case {
        const wchar_t* sheet;
        CToolSheetManager::Kind kind;
        // A lambda without captures converts to a plain function pointer, which lets each row
        // carry its own cast to the class it expects.
        bool (*isPage)(CDockToolPage*);
    };
    const Case cases[] = {
        {CToolPageGrid::kToolSheetId, CToolSheetManager::Grid,
         [](CDockToolPage* p) { return dynamic_cast<CToolPageGrid*>(p) != nullptr; }},
        {CToolPageRealMeasurements::kToolSheetId, CToolSheetManager::MeasureReal,
         [](CDockToolPage* p) { return dynamic_cast<CToolPageRealMeasurements*>(p) != nullptr; }},
        {CToolPagePartORDRIXInfo::kToolSheetId, CToolSheetManager::PartOrdrixInfo,
         [](CDockToolPage* p) { return dynamic_cast<CToolPagePartORDRIXInfo*>(p) != nullptr; }},
        {CToolPageCompanyLogo::kToolSheetId, CToolSheetManager::CompanyLogo,
         [](CDockToolPage* p) { return dynamic_cast<CToolPageCompanyLogo*>(p) != nullptr; }},
        {Textures::CToolPageTextures::kToolSheetId, CToolSheetManager::Textures,
         [](CDockToolPage* p) { return dynamic_cast<Textures::CToolPageTextures*>(p) != nullptr; }},
        {CToolPagePartPlatform::kToolSheetId, CToolSheetManager::MultiPlatform,
         [](CDockToolPage* p) { return dynamic_cast<CToolPagePartPlatform*>(p) != nullptr; }},
    };
    for (const Case& c : cases) {
        // The page is shown by its sheet name and then looked up by its kind, so a row also proves
        // that the two ways of naming a page lead to the same one.
        ToolSheetCommands::ShowToolSheet(*sheets, L"View", {c.sheet});
        CDockToolPage* page = sheets->GetPage(c.kind);
        EXPECT_TRUE(page && c.isPage(page)) << CString(c.sheet).GetString();
    }
}

// Ordrix information without the order system's connection is greyed with the sentence that
// says so, and with the connection nothing refuses it.
TEST_F(Startup, OrderInformationIsGreyedWithItsReasonWithoutTheOrderSystem)
{
    ASSERT_TRUE(Make().InitInstance());
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    CString sentence;
    ASSERT_TRUE(sentence.LoadString(49403));
    LoadAPartFromTheInformationPage();
    // The access is a process-wide reference. The copy brings the real probe back after the two
    // made up below.
    const Ordrix::ProxyAccess kept = Ordrix::Proxy();
    for (bool installed : {false, true}) {
        Ordrix::Proxy().probe = [installed] { return installed; };
        // The probe's answer is remembered, so it has to be forgotten after the probe is
        // exchanged; otherwise the second round would still see the first answer.
        Ordrix::ForgetProbe();
        // Read as "is the sentence given exactly when there is no connection". With the connection
        // another reason would be allowed here, just not this one.
        EXPECT_EQ(ToldReason(*frame, 38306) == sentence.GetString(), !installed) << installed;
    }
    Ordrix::Proxy() = kept;
    Ordrix::ForgetProbe();
}

// The top bar runs along the frame's top above the flow toolbar, its last button at its
// right edge.
TEST_F(Startup, TheTopBarSpansTheFrameAboveTheFlowToolbar)
{
    ASSERT_TRUE(Make().InitInstance());
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    CTopBar* top = nullptr;
    CFlowToolbar* flow = nullptr;
    // The two bars are found by their class among the frame's bars, without depending on their ids
    // or their order.
    for (CControlBar* bar : frame->GetControlBars()) {
        if (auto* t = dynamic_cast<CTopBar*>(bar))
            top = t;
        else if (auto* f = dynamic_cast<CFlowToolbar*>(bar))
            flow = f;
    }
    ASSERT_NE(top, nullptr);
    ASSERT_NE(flow, nullptr);
    CRect topRect, flowRect, frameClient;
    top->GetWindowRect(&topRect);
    flow->GetWindowRect(&flowRect);
    frame->GetClientRect(&frameClient);
    // Both rectangles are in screen coordinates and so can be compared directly; touching edges
    // are allowed.
    EXPECT_LE(topRect.bottom, flowRect.top);
    EXPECT_EQ(topRect.Width(), frameClient.Width());
    CRect last, client;
    // The message takes the button's index, counted from 0, and fills the rectangle in the bar's
    // client coordinates. That is why the right edge is compared with the client rectangle and not
    // with the window rectangle from above.
    top->SendMessage(TB_GETITEMRECT, WPARAM(top->GetCount() - 1), reinterpret_cast<LPARAM>(&last));
    top->GetClientRect(&client);
    EXPECT_EQ(top->GetItemID(top->GetCount() - 1), 38828u);
    EXPECT_EQ(last.right, client.right);
}

// A step that answers a question in the person's place; for a file dialog the text is the path it
// returns.
hvn::win::PromptStep Answer(int answer, const std::wstring& text = L"")
{
    hvn::win::PromptStep step;
    step.answer = answer;
    step.text = text;
    return step;
}

// A step that presses a button of the dialog itself, so the dialog's own handler runs before it
// closes. The id is captured by value because the action runs long after this function has
// returned.
hvn::win::PromptStep Press(int button)
{
    hvn::win::PromptStep step;
    step.action = [button](HWND dialog) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); };
    return step;
}

// The two frame commands with the application's own host: the file dialogs, the frame's
// GUI profile, the preference set and the folders of this installation.
TEST_F(Startup, ASettingsProfileExportedFromTheFrameImportsBackIntoTheProgram)
{
    ASSERT_TRUE(Make().InitInstance());
    LoadAPartFromTheInformationPage();
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    CorvanCore::IPreferences& preferences = *CorvanCore::IPreferences::GetInstance();
    const std::wstring fixFolder =
        CorvanCore::GetPreference<std::wstring>(L"General/Working_Folders", L"fix_profiles_folder", L"");
    // Preferences write folders with backslashes; ToFsPath turns the joined path into one the
    // host's file functions understand. The folder may not exist yet, so it is made before the
    // file is written.
    const std::string fixFile = hvn::win::ToFsPath(fixFolder + L"\\mine.fix");
    std::filesystem::create_directories(std::filesystem::path(fixFile).parent_path());
    std::ofstream(fixFile) << "fix";
    // The three values set before the export differ from the ones set before the import further
    // down, so the import alone can explain the values found at the end.
    ASSERT_TRUE(preferences.SetValue(L"Import/STL", L"ask_mem_state_conversions", CorvanCore::PreferenceValue(false)));
    ASSERT_TRUE(preferences.SetValue(L"View/DockBar/Right", L"Pinned", CorvanCore::PreferenceValue(false)));
    ASSERT_TRUE(preferences.SetValue(L"View/DockBar/Right", L"Hidden", CorvanCore::PreferenceValue(true)));
    const std::wstring profile = hvn::win::Utf8ToWide(temp.File("carried.mpf"));
    // Called for a question when no step is left. The case then fails with the text of the
    // question, so an extra box is named instead of passing unseen.
    hvn::win::Prompter::SetOverrunHandler([](const hvn::win::Prompt& p) {
        ADD_FAILURE() << "unexpected question: " << hvn::win::WideToUtf8(p.text);
    });

    hvn::win::Prompter::ScriptSteps({Answer(IDOK, profile)});
    EXPECT_TRUE(frame->OnCmdMsg(38769, int(CN_COMMAND), nullptr, nullptr));
    ASSERT_TRUE(std::filesystem::exists(hvn::win::ToFsPath(profile)));
    // The exported file is read back on its own to see which folders it lists, before the import
    // uses it.
    ProfileTransferSettings listed(profile);
    ReadSettingsProfileFolders(listed);
    using S = ProfileTransferSettings;
    for (const auto& [slot, chapter, name] : {std::tuple{S::FixProfiles, L"Working_Folders", L"fix_profiles_folder"},
                                              {S::ReportTemplates, L"Working_Folders", L"doc_gen_folder"},
                                              {S::TessoryProfiles, L"Working_Folders", L"tessory_profiles_folder"},
                                              {S::LogFolder, L"Logging", L"folder"}}) {
        const std::wstring folder =
            CorvanCore::GetPreference<std::wstring>(std::wstring(L"General/") + chapter, name, L"");
        EXPECT_FALSE(folder.empty()) << slot;
        // Compared as host paths, since the same folder may be spelled with other separators in
        // the file and in the preferences.
        EXPECT_EQ(hvn::win::ToFsPath(listed.SlotPath(slot)), hvn::win::ToFsPath(folder)) << slot;
    }

    // What the import brings back: the fix profile, the preference, the GUI profile.
    std::filesystem::remove(fixFile);
    ASSERT_TRUE(preferences.SetValue(L"Import/STL", L"ask_mem_state_conversions", CorvanCore::PreferenceValue(true)));
    CDockBarEx* right = CDockBarEx::GetDockBar(frame, AFX_IDW_DOCKBAR_RIGHT);
    ASSERT_NE(right, nullptr);
    // The bar itself and its stored preference are both turned round. If one of them kept the
    // exported value, the checks at the end could pass without the import having done its work.
    right->SetPinned(true);
    right->SetHidden(false);
    ASSERT_TRUE(preferences.SetValue(L"View/DockBar/Right", L"Pinned", CorvanCore::PreferenceValue(true)));
    ASSERT_TRUE(preferences.SetValue(L"View/DockBar/Right", L"Hidden", CorvanCore::PreferenceValue(false)));
    CPreferencesRP& root = *CPreferencesRP::GetInstance();
    // A name the import has to replace; the set in use afterwards begins with "defaults_" and its
    // file has to exist in the profiles folder.
    root.GetProfilesName().SetValue(L"elsewhere");
    hvn::win::Prompter::ClearLog();
    // The steps in the order they are asked for: the file dialog returns the profile, the import
    // dialog's own OK is pressed, and the question after it is answered with Yes.
    hvn::win::Prompter::ScriptSteps({Answer(IDOK, profile), Press(IDOK), Answer(IDYES)});
    EXPECT_TRUE(frame->OnCmdMsg(38768, int(CN_COMMAND), nullptr, nullptr));
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u);
    EXPECT_TRUE(std::filesystem::exists(fixFile));
    EXPECT_FALSE(CorvanCore::GetPreference<bool>(L"Import/STL", L"ask_mem_state_conversions", true));
    EXPECT_FALSE(right->IsPinned());
    EXPECT_TRUE(right->IsHidden());
    const std::wstring set = root.GetProfilesName().GetValue();
    EXPECT_EQ(set.rfind(L"defaults_", 0), 0u) << hvn::win::WideToUtf8(set);
    EXPECT_TRUE(std::filesystem::exists(
        hvn::win::ToFsPath(root.GetProfilesFolder().GetValue() + L"\\mpf_" + set + L".xml")));
    ASSERT_NE(frame->GetProfile(), nullptr);
    EXPECT_FALSE(frame->GetProfile()->GetModes().empty());
    // The import may give notices, but none of them may be an error.
    for (const auto& p : hvn::win::Prompter::Log())
        EXPECT_NE(p.icon, UINT(MB_ICONERROR)) << hvn::win::WideToUtf8(p.text);
    hvn::win::Prompter::SetOverrunHandler(nullptr);
}

// The request's additional information comes from the running program: its GUI profile, its
// preference set and two pictures of its view.
TEST_F(Startup, ASupportRequestTakesTheProgramsProfilePreferencesAndViewPictures)
{
    ASSERT_TRUE(Make().InitInstance());
    LoadAPartFromTheInformationPage();
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetActiveView(), nullptr);
    // Written out first so that a file of the preference set exists for the request to pack.
    CPreferencesRP::GetInstance()->SavePreferenceSet();
    // Takes the place of the mail service and lists what the attached archives hold. It opens them
    // inside Send, because the attachments need not outlive the call.
    struct Transport : hvn::win::IMailTransport {
        ULONG Send(const hvn::win::MailMessage& message) override
        {
            for (const auto& a : message.attachments) {
                MZipArchive zip;
                // The length test comes first: for a path shorter than 4 characters the start
                // given to substr would wrap round and throw.
                if (a.path.size() > 4 && a.path.substr(a.path.size() - 4) == L".zip" && zip.OpenArchiveRead(a.path))
                    for (const auto& entry : zip.GetDirectory())
                        entries.push_back(entry.name);
            }
            return SUCCESS_SUCCESS;
        }
        std::vector<std::string> entries;
    } transport;
    hvn::win::IMailTransport* previous = hvn::win::SetMailTransport(&transport);
    hvn::win::PromptStep fill;
    // Fills the fields, unticks the history and ticks preferences, GUI profile and pictures. The
    // entries expected below follow from these ticks.
    fill.action = [](HWND dialog) {
        using TechSupportRequest::CDlgRequest;
        SetDlgItemTextW(dialog, CDlgRequest::IDC_OFFICE, L"Harrowgrove USA");
        for (int id : {CDlgRequest::IDC_FIRST_NAME, CDlgRequest::IDC_LAST_NAME, CDlgRequest::IDC_COMPANY,
                       CDlgRequest::IDC_EMAIL, CDlgRequest::IDC_DESCRIPTION})
            SetDlgItemTextW(dialog, id, L"x");
        CheckDlgButton(dialog, CDlgRequest::IDC_HISTORY, BST_UNCHECKED);
        for (int id : {CDlgRequest::IDC_PREFERENCES, CDlgRequest::IDC_GUI_PROFILE, CDlgRequest::IDC_PICTURES})
            CheckDlgButton(dialog, id, BST_CHECKED);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    hvn::win::Prompter::ClearLog();
    hvn::win::Prompter::ScriptSteps({fill});
    EXPECT_TRUE(frame->OnCmdMsg(32774, int(CN_COMMAND), nullptr, nullptr));
    // Put back before the checks, as the transport is a local object and a fatal check would leave
    // the case with the mail service pointing at it.
    hvn::win::SetMailTransport(previous);
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u);
    const std::wstring set = CPreferencesRP::GetInstance()->GetProfilesName().GetValue();
    const std::string setEntry = "Preferences\\mpf_" + hvn::win::WideToUtf8(set) + ".xml";
    const std::vector<std::string> entries = transport.entries;
    // Exactly four: a GUI profile, the preference set and two pictures. The check is fatal because
    // the lines below index the list.
    ASSERT_EQ(entries.size(), 4u) << ::testing::PrintToString(entries);
    EXPECT_EQ(entries[0].rfind("GuiProfiles\\", 0), 0u) << entries[0];
    EXPECT_EQ(entries[1], setEntry);
    EXPECT_EQ(entries[2], "Pictures\\Picture_scene.bmp");
    EXPECT_EQ(entries[3], "Pictures\\Picture_screen.bmp");
    for (const auto& p : hvn::win::Prompter::Log())
        EXPECT_NE(p.kind, L"MessageBox") << hvn::win::WideToUtf8(p.text);
}

} // namespace

namespace {

TEST_F(Startup, TheSplashShowsUnlessACallerWithItsOwnStartsTheProgram)
{
    struct Case {
        std::vector<std::wstring> arguments;
        bool shown;
    };
    // Both -caller and its short form -call are read, and the caller's name decides: TriVex and
    // medrix suppress the splash, another name does not, and an automation start has none.
    const Case cases[] = {{{}, true}, {{L"-caller", L"TriVex"}, false}, {{L"-call", L"medrix"}, false},
                          {{L"-caller", L"other"}, true}, {{L"/Automation"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? L"" : c.arguments.back());
        ASSERT_TRUE(Make(c.arguments).InitInstance());
        // Start-up has closed the splash by now, so the application has to remember that it was
        // shown; the window alone could no longer tell.
        EXPECT_EQ(app->SplashWasShown(), c.shown);
        // The new document closed it.
        EXPECT_EQ(app->GetSplashWindow(), nullptr);
        app->ExitInstance();
        app.reset();
    }
}

} // namespace

namespace {

TEST_F(Startup, TheWindowComesBackWhereItWas)
{
    ASSERT_TRUE(Make().InitInstance());
    WINDOWPLACEMENT moved {};
    // The length has to be filled in before the call, which uses it to check the structure.
    moved.length = sizeof moved;
    ASSERT_TRUE(AfxGetMainWnd()->GetWindowPlacement(&moved));
    // 800 by 600 with its corner at (40, 30), numbers a default placement is unlikely to hit by
    // chance.
    moved.rcNormalPosition = RECT{40, 30, 840, 630};
    moved.showCmd = SW_SHOWNORMAL;
    ASSERT_TRUE(AfxGetMainWnd()->SetWindowPlacement(&moved));
    app->ExitInstance();
    app.reset();
    BYTE* data = nullptr;
    UINT size = 0;
    {
        // A second application object with the same name and registry key reads the same profile.
        // The block ends it before the real application is started again.
        CWinApp probe(L"Corvan");
        probe.SetRegistryKey(L"Harrowgrove\\CorvanV");
        ASSERT_TRUE(probe.GetProfileBinary(L"Settings", L"WindowPlacement", &data, &size));
    }
    // GetProfileBinary allocates the buffer and leaves it to the caller to free with delete[].
    delete[] data;
    // The stored value is the structure itself: three 4-byte fields, two points of 8 bytes and a
    // rectangle of 16 make 44.
    EXPECT_EQ(size, 44u);
    ASSERT_TRUE(Make().InitInstance());
    WINDOWPLACEMENT back {};
    back.length = sizeof back;
    ASSERT_TRUE(AfxGetMainWnd()->GetWindowPlacement(&back));
    EXPECT_EQ(back.rcNormalPosition.left, 40);
    EXPECT_EQ(back.rcNormalPosition.top, 30);
    EXPECT_EQ(back.rcNormalPosition.right, 840);
    EXPECT_EQ(back.rcNormalPosition.bottom, 630);
    EXPECT_EQ(back.showCmd, UINT(SW_SHOWNORMAL));
}

} // namespace

namespace {

TEST_F(Startup, PreferencesChangedInOneRunHoldInTheNext)
{
    ASSERT_TRUE(Make().InitInstance());
    ASSERT_TRUE(CorvanCore::IPreferences::GetInstance()->SetValue(L"Import/STL", L"ask_mem_state_conversions",
                                                                  CorvanCore::PreferenceValue(false)));
    app->ExitInstance();
    app.reset();
    // The set of the running version, in the user's preferences folder.
    int sets = 0;
    std::error_code ec;
    // Counts files at any depth whose names begin with the prefix. The error code forms keep a
    // missing folder from throwing; the count would then be 0 and fail the check.
    for (auto it = std::filesystem::recursive_directory_iterator(
             temp.Path() + "/home/.config/Harrowgrove/MiniCorvan/Preferences", ec);
         !ec && it != std::filesystem::end(it); it.increment(ec))
        sets += it->path().filename().string().rfind("mpf_defaults_", 0) == 0;
    EXPECT_EQ(sets, 1);
    ASSERT_TRUE(Make().InitInstance());
    // The default is true, so false can only come from the set the first run saved.
    EXPECT_FALSE(CorvanCore::GetPreference<bool>(L"Import/STL", L"ask_mem_state_conversions", true));
}

} // namespace

namespace {

TEST_F(Startup, ProjectPathsNameTheDocument)
{
    ASSERT_TRUE(Make().InitInstance());
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    ASSERT_NE(document, nullptr);
    app->SetDocumentTitleFromPath(L"/work/jobs/bracket.corvan");
    // The title is the last part of the path, while the document keeps the whole path.
    EXPECT_EQ(document->GetTitle(), CString(L"bracket.corvan"));
    // Names the base class to ask for the path it holds, past anything the document class puts in
    // front of it.
    EXPECT_EQ(document->CDocument::GetPathName(), CString(L"/work/jobs/bracket.corvan"));
    // An empty path stands for a project that was never saved: the title falls back and the path
    // is emptied with it, so a later save cannot go to the old file.
    app->SetDocumentTitleFromPath(CString());
    EXPECT_EQ(document->GetTitle(), CString(L"Untitled"));
    EXPECT_TRUE(document->CDocument::GetPathName().IsEmpty());
    // The part list's options go back into the view preferences at the end.
    app->SetShowPathInName(true);
    // The exit writes the option into the preferences; the second start then reads it back, which
    // is what the two checks after it look at.
    app->ExitInstance();
    app.reset();
    ASSERT_TRUE(Make().InitInstance());
    EXPECT_TRUE(app->GetShowPathInName());
    // Kept where the view chapter holds it, as a switch.
    EXPECT_TRUE(CorvanCore::GetPreference<bool>(L"View/Rotation", L"show_path_in_name", false));
}

} // namespace

namespace {

// The save dialog answers OK with the path.
void AnswerSave(const std::wstring& path)
{
    // Has to be queued before each save, since the dialog takes its step at the moment it opens.
    hvn::win::PromptStep step;
    step.answer = IDOK;
    step.text = path;
    hvn::win::Prompter::ScriptSteps({step});
}

TEST_F(Startup, RecentProjectsOpenAndDropFilesThatAreGone)
{
    WriteStl(temp.File("a.stl"));
    ASSERT_TRUE(Make({hvn::win::Utf8ToWide(temp.File("a.stl"))}).InitInstance());
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    ASSERT_NE(document, nullptr);
    const std::wstring first = hvn::win::Utf8ToWide(temp.File("first.corvan"));
    const std::wstring second = hvn::win::Utf8ToWide(temp.File("second.corvan"));
    AnswerSave(first);
    ASSERT_TRUE(document->SaveProjectAs());
    AnswerSave(second);
    ASSERT_TRUE(document->SaveProjectAs());
    CRecentFileList* recent = app->GetRecentProjects();
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->GetCount(), 2);
    // The newest project stands first, so the one saved before it is the second entry.
    EXPECT_EQ((*recent)[0], CString(second.c_str()));

    // The second entry opens its project as the document.
    document->OnNewDocument();
    ASSERT_TRUE(ActiveParts().empty());
    app->OnCmdMsg(38340, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(ActiveParts().size(), 1u);
    EXPECT_EQ(Corvan::GetCurrentProjectName(), first);

    // A project deleted meanwhile leaves the list without a question.
    std::filesystem::remove(hvn::win::WideToUtf8(second));
    hvn::win::Prompter::ClearLog();
    // Opening the first project has moved it to the top, so command 38339 now means that file,
    // which is deleted just below. The list has to become shorter by exactly this entry.
    const int entries = recent->GetCount();
    const std::wstring top = (*recent)[0].GetString();
    ASSERT_EQ(top, first);
    std::filesystem::remove(hvn::win::WideToUtf8(first));
    app->OnOpenRecentProject(38339);
    EXPECT_EQ(recent->GetCount(), entries - 1);
    EXPECT_TRUE(hvn::win::Prompter::Log().empty());
    // 38339 + 4 = 38343 is where the commands of the recent parts begin. An id past the projects'
    // own four is refused with an exception and not taken for some other entry.
    EXPECT_THROW(app->OnOpenRecentProject(38339 + 4), std::invalid_argument);

    // A recent part that no longer loads is dropped too.
    CRecentFileList* parts = app->GetRecentParts();
    ASSERT_NE(parts, nullptr);
    ASSERT_GE(parts->GetCount(), 1);
    std::filesystem::remove(temp.File("a.stl"));
    const int partEntries = parts->GetCount();
    // The part list treats a missing file like the project list: the entry that no longer loads is
    // taken out and the others stay.
    app->OnOpenRecentPart(38343);
    EXPECT_EQ(parts->GetCount(), partEntries - 1);
}

// Lets the recent list whose first entry is `first` fill `menu`; the reason it gives.
std::wstring UpdateRecentMenu(CCorvanApp& app, CMenu& menu, UINT first)
{
    // Does what a menu does on opening: it holds one placeholder with the list's first id and
    // sends the update request for it, on which the recent list puts its entries in place of the
    // placeholder.
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, first, L"Recent File");
    ReasonRecordingCmdUI ui;
    ui.m_nID = first;
    ui.m_pMenu = &menu;
    // The recent list works on the whole menu, not on a single entry, so the request has to carry
    // the menu and its number of entries.
    ui.m_nIndexMax = menu.GetMenuItemCount();
    app.OnCmdMsg(first, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return ui.GetReason();
}

// A fresh start has no recent files: each list's one greyed entry says what it would list.
TEST_F(Startup, EmptyRecentListsSayWhatTheyWouldList)
{
    ASSERT_TRUE(Make().InitInstance());
    for (const auto& [first, text] : {std::pair{38339u, L"No recent projects"}, std::pair{38343u, L"No recent parts"}}) {
        CMenu menu;
        // The entry has to come with a reason as well as being grey. The placeholder's own text
        // must be gone, yet one entry stays, since a menu without entries would say nothing.
        EXPECT_FALSE(UpdateRecentMenu(*app, menu, first).empty());
        ASSERT_EQ(menu.GetMenuItemCount(), 1u);
        CString shown;
        menu.GetMenuString(0, shown, MF_BYPOSITION);
        EXPECT_EQ(std::wstring(shown.GetString()), text);
        EXPECT_TRUE(menu.GetMenuState(0, MF_BYPOSITION) & MF_GRAYED);
    }
}

// A recent project would replace the scene under the item a held drag still moves: the
// File menu greys every entry and the command, sent without the update, does nothing.
TEST_F(Startup, RecentProjectsWaitForAHeldDrag)
{
    WriteStl(temp.File("a.stl"));
    ASSERT_TRUE(Make({hvn::win::Utf8ToWide(temp.File("a.stl"))}).InitInstance());
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    ASSERT_NE(document, nullptr);
    for (const char* name : {"first.corvan", "second.corvan"}) {
        AnswerSave(hvn::win::Utf8ToWide(temp.File(name)));
        ASSERT_TRUE(document->SaveProjectAs());
    }
    // The scene is emptied first, so a part found later shows that a recent project was opened.
    document->OnNewDocument();
    bool held = true;
    // Reads the flag by reference, so the case can let go of the drag later. The hook is
    // process-wide and is emptied at the end, before the flag it refers to is gone.
    DocumentHooks::GetDragInProgress() = [&] { return held; };
    CMenu menu;
    const std::wstring reason = UpdateRecentMenu(*app, menu, 38339);
    ASSERT_EQ(menu.GetMenuItemCount(), 2u);
    // Both entries are checked, not just the first: the update request is sent for the first id
    // alone, and it has to grey the others along with it.
    for (UINT id : {38339u, 38340u})
        EXPECT_TRUE(menu.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) << id;
    EXPECT_EQ(reason, CommandReason::kDragHeld);
    app->OnCmdMsg(38340, CN_COMMAND, nullptr, nullptr);
    EXPECT_TRUE(ActiveParts().empty());
    held = false;
    app->OnCmdMsg(38340, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(ActiveParts().size(), 1u) << "released: the project opens";
    DocumentHooks::GetDragInProgress() = nullptr;
}

// A recent part's import would open its step inside a held drag's: the entries grey with the
// reason, and the command sent without the update neither imports nor drops the entry.
TEST_F(Startup, RecentPartsWaitForAHeldDrag)
{
    WriteStl(temp.File("a.stl"));
    ASSERT_TRUE(Make({hvn::win::Utf8ToWide(temp.File("a.stl"))}).InitInstance());
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    ASSERT_NE(document, nullptr);
    CRecentFileList* parts = app->GetRecentParts();
    ASSERT_NE(parts, nullptr);
    ASSERT_EQ(parts->GetCount(), 1);
    document->OnNewDocument();
    bool held = true;
    DocumentHooks::GetDragInProgress() = [&] { return held; };
    CMenu menu;
    const std::wstring reason = UpdateRecentMenu(*app, menu, 38343);
    ASSERT_EQ(menu.GetMenuItemCount(), 1u);
    EXPECT_TRUE(menu.GetMenuState(38343, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(reason, CommandReason::kDragHeld);
    app->OnCmdMsg(38343, CN_COMMAND, nullptr, nullptr);
    EXPECT_TRUE(ActiveParts().empty());
    // A part that fails to load loses its entry, as the case on recent projects shows. A command
    // held back by a drag has not tried to load, so the entry has to stay.
    EXPECT_EQ(parts->GetCount(), 1);
    held = false;
    app->OnCmdMsg(38343, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(ActiveParts().size(), 1u) << "released: the part is imported";
    DocumentHooks::GetDragInProgress() = nullptr;
}

TEST_F(Startup, WorkOfAKilledRunIsOfferedAndRestored)
{
    std::filesystem::create_directories(temp.Path() + "/tmp");
    // The run that dies leaves its temporary files behind; with a folder of its own they lie below
    // the case's folder and go with it.
    Save("TMP", temp.Path() + "/tmp");
    WriteStl(temp.File("a.stl"));
    WriteStl(temp.File("b.stl"));
    // The child runs a whole program of its own and leaves by _exit, so neither ExitInstance nor a
    // destructor gets to remove the recovery file. That is how a killed program leaves the disk.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Each file opened or imported is followed by a recovery point; then the run dies
        // without cleaning up.
        auto child = std::make_unique<CCorvanApp>();
        child->SetProgramFolder(hvn::win::Utf8ToWide(temp.Path() + "/program"));
        child->SetArguments({hvn::win::Utf8ToWide(temp.File("a.stl")), hvn::win::Utf8ToWide(temp.File("b.stl"))});
        const bool started = child->InitInstance();
        ::_exit(started ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child that ended normally with 0 had started properly; after a failed start the missing
    // recovery file would say nothing about recovery.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::string recovery;
    // The name of the recovery file is found by its prefix, since the rest of it is not known to
    // the case.
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path() + "/config/recovery"))
        if (entry.path().filename().string().rfind("CorvanRecoveryFile_", 0) == 0)
            recovery = entry.path().string();
    ASSERT_FALSE(recovery.empty());
    // A plain project file: no previews, no product section, not enciphered.
    const std::wstring wide = hvn::win::Utf8ToWide(recovery);
    const std::wstring headerFile = hvn::win::Utf8ToWide(temp.File("header.xml"));
    ASSERT_TRUE(MSAXReader::ExtractXMLHeader(wide.c_str(), headerFile.c_str()));
    std::ifstream in(temp.File("header.xml"), std::ios::binary);
    std::string header((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string narrow;
    // Leaves out the zero bytes, so a header in UTF-16 can be searched with plain text.
    for (char c : header)
        if (c)
            narrow.push_back(c);
    EXPECT_NE(narrow.find("ProjectInfo"), std::string::npos);
    EXPECT_EQ(narrow.find("Previews"), std::string::npos);
    EXPECT_EQ(narrow.find("ProjectFileType"), std::string::npos);
    // Takes no element. The file is parsed only for what the reader itself learns about it, here
    // how it is enciphered.
    struct Nothing : ISAXPersist {
        bool HandleTag(const std::wstring&, MSAXReader&) override { return false; }
    } nothing;
    MSAXReader reader;
    reader.Parse(wide.c_str(), &nothing);
    EXPECT_EQ(reader.GetFileInfoEncryption(), SAX_ENCRYPTION_NONE);

    // The next start asks, Recover is answered, and both parts come back.
    hvn::win::Prompter::ClearLog();
    hvn::win::Prompter::Script({IDOK});
    ASSERT_TRUE(Make().InitInstance());
    // Both files are back, so the recovery point was renewed after the second one came in and did
    // not stay at the first.
    EXPECT_EQ(ActiveParts().size(), 2u);
}

TEST(ExternalCommandsCorvan, TheFactoryKnowsExactlyTheCommandsThisProgramExecutes)
{
    // Made without a document, which looking up a command does not need; carrying it out may, as
    // the end of this case shows.
    MExternalCommandFactoryCorvan factory(nullptr);
    struct Case {
        const wchar_t* name;
        bool known;
    };
    // Names are compared exactly: another case, a trailing blank or an empty name gives no
    // command, and neither does LoadProjects, which this program writes for others but does not
    // carry out.
    const Case cases[] = {{L"LoadParts", true},       {L"ToolingLoadFile", true}, {L"ToolingMoldSetup", true},
                          {L"OrdrixSetup", true},     {L"LoadProjects", false},   {L"loadparts", false},
                          {L"LoadParts ", false},     {L"", false}};
    for (const Case& c : cases) {
        std::unique_ptr<IExternalCommand> command(factory.Create(c.name));
        EXPECT_EQ(command != nullptr, c.known) << hvn::win::WideToUtf8(c.name);
    }
    std::unique_ptr<IExternalCommand> ordrix(factory.Create(L"OrdrixSetup"));
    EXPECT_TRUE(ordrix->Execute());
    // Without a document, only an empty list of files succeeds.
    std::unique_ptr<IExternalCommand> parts(factory.Create(L"LoadParts"));
    EXPECT_TRUE(parts->Execute());
    // The factory returns the general interface; the cast holds because the object was made under
    // the name LoadParts. One file name is enough to need a document, and so the command now
    // fails.
    static_cast<MExternalCommandLoadParts*>(parts.get())->m_filenames.push_back(L"a.stl");
    EXPECT_FALSE(parts->Execute());
}

} // namespace

TEST_F(Startup, NestedUiBlockersDisableEveryCommandUntilBothAreGone)
{
    ASSERT_TRUE(Make().InitInstance());
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(dynamic_cast<CCorvanView*>(frame->GetActiveView()), nullptr);
    CorvanApiProvider* provider = frame->GetApiProvider();
    // The provider is the same at each request, so blockers made at different places act on the
    // same state.
    EXPECT_EQ(provider, frame->GetApiProvider());
    // Sends the request a menu sends before it shows an entry, and reads whether the handlers left
    // the entry enabled.
    const auto enabled = [frame](UINT id) {
        CCmdUI state;
        state.m_nID = id;
        frame->OnCmdMsg(id, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr);
        return state.m_bEnabled == TRUE;
    };
    // Ends in both orders: the outer blocker first, then the inner one first.
    for (bool outerFirst : {true, false}) {
        SCOPED_TRACE(outerFirst);
        std::unique_ptr<ICommandBlocker> outer;
        std::unique_ptr<ICommandBlocker> inner;
        provider->CreateUIBlocker(outer);
        provider->CreateUIBlocker(inner);
        for (UINT id : {57600u, 32771u, 40000u})
            EXPECT_FALSE(enabled(id));
        (outerFirst ? outer : inner).reset();
        // One blocker is left, whichever of the two went first, and it has to keep blocking by
        // itself. A plain on and off switch would have been turned off by the first release.
        EXPECT_FALSE(enabled(57600));
        // A blocked command is swallowed.
        EXPECT_TRUE(frame->OnCmdMsg(57600, CN_COMMAND, nullptr, nullptr));
        (outerFirst ? inner : outer).reset();
        EXPECT_TRUE(enabled(57600));
    }
}

// Started without a file, the program shows its information page over the view: its tab
// is the only one and the active one, the menus' Load project and recent projects stay open,
// the rest is greyed until a project comes.
TEST_F(Startup, AnEmptyStartOpensOnTheInformationPage)
{
    ASSERT_TRUE(Make().InitInstance());
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    CCorvanView* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetTabStrip(), nullptr);
    const TabViewController& tabs = view->GetTabStrip()->GetController();
    // The tab strip holds the page's tab alone, as a view with no project has no other tabs to
    // offer.
    ASSERT_EQ(tabs.GetTabs().size(), 1u);
    EXPECT_NE(dynamic_cast<InformationPageTab*>(tabs.GetActiveTab().get()), nullptr);
    EXPECT_EQ(tabs.GetActiveKey(), TabKey(tabs.GetTabs().front().get()));
    EXPECT_TRUE(tabs.IsVisible());
    EXPECT_TRUE(PageShown());
    // The page holds this one blocker for as long as it is shown; the helper that loads a part
    // checks that it is gone afterwards.
    EXPECT_EQ(view->GetCommandBlockers().size(), 1u);

    const std::wstring project = hvn::win::Utf8ToWide(temp.File("earlier.corvan"));
    ASSERT_NE(app->GetRecentProjects(), nullptr);
    // The file need not exist: the case asks whether the entry is enabled and does not open it.
    // Without an entry the command would be grey for lack of projects, which would hide what is
    // checked here.
    app->GetRecentProjects()->Add(project.c_str());
    MGuiController* controller = frame->GetController();
    ASSERT_NE(controller, nullptr);
    // As the managed menus ask: by the registry's ids.
    for (const auto& [name, open] : {std::pair{L"File.Project.Load", true}, {L"File.Recent.Projects1", true},
                                     {L"File.Exit", true}, {L"File.Part.Import", true},
                                     {L"View.Shading.Shade", false}}) {
        SCOPED_TRACE(hvn::win::WideToUtf8(name));
        // The registry gives out the ids, so they are asked for by name. The check for more than 0
        // catches a name it does not know.
        const int32_t id = controller->GetCommandId(name);
        ASSERT_GT(id, 0);
        CCmdUI state;
        state.m_nID = UINT(id);
        state.m_bEnabled = TRUE;
        frame->OnCmdMsg(UINT(id), int(CN_UPDATE_COMMAND_UI), &state, nullptr);
        EXPECT_EQ(state.m_bEnabled == TRUE, open);
    }
}

namespace {

TEST_F(Startup, ToolingLoadFileHandsTheWorkBackToItsCallerWhenTheFrameCloses)
{
    // A tooling file of one part.
    WriteStl(temp.File("a.stl"));
    ASSERT_TRUE(Make({L"-command", CommandFile({temp.File("a.stl")})}).InitInstance());
    ASSERT_EQ(ActiveParts().size(), 1u);
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    ASSERT_NE(document, nullptr);
    // Set before the save, so that the tooling file has its one part.
    document->CreateQuotationData()->currentPart = ActiveParts()[0];
    hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, hvn::win::Utf8ToWide(temp.File("t.mte"))}});
    ASSERT_TRUE(document->SaveToolingFile());
    app->ExitInstance();
    app.reset();

    // The caller records its arguments and takes the command file it was given (it is the
    // caller's from then on, as a caller that reads it removes it).
    const std::string caller = temp.File("caller.sh");
    // The script moves the command file away and writes its arguments to a file that it renames at
    // the end. The rename happens in one step, so whoever waits for args.txt finds it complete and
    // finds the command file already moved.
    std::ofstream(caller) << "#!/bin/sh\nmv \"$2\" '" << temp.File("received.xml") << "'\nprintf '%s\\n' \"$@\" > '"
                          << temp.File("args.part") << "'\nmv '" << temp.File("args.part") << "' '"
                          << temp.File("args.txt") << "'\n";
    // A caller that is not executable would be refused by the command, and the start would fail.
    std::filesystem::permissions(caller, std::filesystem::perms::owner_all);
    const std::string commands = temp.File("tooling.xml");
    std::ofstream(commands) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ExternalCommands><Caller>test</Caller>"
                               "<Commands><Command><ToolingLoadFile><ToolingFilename>"
                            << temp.File("t.mte") << "</ToolingFilename><CallerPath>" << caller
                            << "</CallerPath></ToolingLoadFile></Command></Commands></ExternalCommands>\n";
    // Two rounds with the same command file: the first closes the window from within the tooling
    // module, the second ends the program without closing it. The work has to arrive both ways.
    for (const bool byWindow : {true, false}) {
        SCOPED_TRACE(byWindow ? "closed by its window" : "ended");
        ASSERT_TRUE(Make({L"-command", hvn::win::Utf8ToWide(commands)}).InitInstance()) << LogText();
        ASSERT_EQ(ActiveParts().size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(temp.File("args.txt"))) << "nothing is handed over before the end";
        // The frame asks before it closes the session.
        EXPECT_EQ(FrameHandling::Services().GetFact(FrameHandling::Fact::ToolingHandOver), 1);
        // Closed as the user closes it (the window's close, then the program's end), or ended
        // without the window's close.
        if (byWindow) {
            // In the tooling module, its parting line calculated: the close asks, and its OK
            // gives the parting planes back with the part.
            CCorvanDoc* document = CCorvanDoc::GetCurrent();
            ASSERT_NE(document, nullptr);
            MToolingGlobal* tooling = document->GetToolingGlobal();
            ASSERT_NE(tooling, nullptr);
            ASSERT_NE(tooling->GetMainPart(), nullptr);
            // The parting planes can be given back only if a parting line was calculated, so the
            // field is attached to the part's mesh and calculated here, as a person would have
            // done in the module.
            M2dField& field = *GetOrCreateToolingInformation(tooling->GetMainPart());
            field.AttachMesh(tooling->GetMainPart()->GetStl(), 0, 0);
            M2dFieldBox block;
            block.minX = block.minY = block.minZ = -20000;
            block.maxX = block.maxY = block.maxZ = 120000;
            ComputeBoxOutline(block);
            MtlNearLineTable nearLine;
            ASSERT_TRUE(CalculatePartingLines(field, -1, true, true, false, block, nearLine));
            tooling->SetMode(2);
            app->SwitchModule(0, 2);
            ASSERT_NE(app->m_pMainWnd, nullptr);
            hvn::win::Prompter::ClearLog();
            hvn::win::Prompter::Script({IDOK});
            // The message is sent and not posted, so the question is asked and answered before the
            // call returns; the answer therefore has to be queued beforehand.
            app->m_pMainWnd->SendMessage(WM_CLOSE);
            const auto asked = hvn::win::Prompter::Log();
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].buttons, UINT(MB_OKCANCEL));
            hvn::win::Prompter::ClearScript();
        }
        app->ExitInstance();
        app.reset();

        // The caller runs on its own: wait for what it wrote, for a while at most.
        for (int i = 0; i < 400 && !std::filesystem::exists(temp.File("args.txt")); ++i)
            ::usleep(50000);
        // The wait before this ends after 400 rounds of 0.05 seconds, about 20 seconds. If the
        // file is still missing, the list stays empty and the count below fails, so the case
        // cannot hang.
        std::ifstream argsFile(temp.File("args.txt"));
        std::vector<std::string> args;
        for (std::string line; std::getline(argsFile, line);)
            args.push_back(line);
        ASSERT_EQ(args.size(), 2u);
        EXPECT_EQ(args[0], "-command");
        std::ifstream receivedFile(temp.File("received.xml"));
        const std::string received((std::istreambuf_iterator<char>(receivedFile)), std::istreambuf_iterator<char>());
        EXPECT_NE(received.find("<Caller>Corvan</Caller>"), std::string::npos) << received;
        EXPECT_NE(received.find("<ProjectClass>Tooling</ProjectClass>"), std::string::npos) << received;
        EXPECT_NE(received.find("<LoadProjects><Filenames><Filename>"), std::string::npos) << received;
        const size_t first = received.find("<Filename>");
        const size_t end = received.find("</Filename>", first);
        ASSERT_NE(end, std::string::npos) << received;
        // "<Filename>" has 10 characters, so the path begins 10 after the tag and ends where the
        // closing tag starts.
        const std::string project = received.substr(first + 10, end - first - 10);
        EXPECT_EQ(std::filesystem::path(project).extension(), ".mxp");
        // The project another user could read or replace would hand them the work.
        struct stat projectStat {}, folderStat {};
        ASSERT_EQ(::stat(project.c_str(), &projectStat), 0) << project;
        ASSERT_EQ(::stat(std::filesystem::path(project).parent_path().c_str(), &folderStat), 0);
        // Read and write for the owner alone, and the folder closed to others as well: the
        // folder's rights decide whether someone else could put another file in its place.
        EXPECT_EQ(projectStat.st_mode & 0777, 0600u);
        EXPECT_EQ(folderStat.st_mode & 0777, 0700u);
        // The caller named no project of its own: an empty second name.
        EXPECT_NE(received.find("<Filename></Filename>", end), std::string::npos) << received;
        // The written project loads back with the tooled part.
        ASSERT_TRUE(Make().InitInstance());
        CorvanSAXProjectFile loaded;
        EXPECT_TRUE(LoadProjectFile(hvn::win::Utf8ToWide(project), loaded));
        std::vector<std::wstring> names;
        for (CorvanCore::Part* part : ActiveParts())
            names.push_back(part->GetName());
        // Closed by its window, the project holds the tooled part and the parting planes, which
        // makes 2; ended without that question it holds the part alone.
        EXPECT_EQ(names.size(), byWindow ? 2u : 1u);
        EXPECT_EQ(std::count(names.begin(), names.end(), L"PartingPlanesExport"), byWindow ? 1 : 0);
        app->ExitInstance();
        app.reset();
        // The folder of the hand-over is left to the caller, and the caller here is a script that
        // does not clear it, so the case removes it.
        std::filesystem::remove_all(std::filesystem::path(project).parent_path());
        // The old files have to go before the next round. Otherwise its wait would end at once on
        // the arguments of this round.
        for (const char* made : {"args.txt", "received.xml"})
            std::filesystem::remove(temp.File(made));
    }
}

} // namespace

namespace {

// The quotation's design study offers the mould commands by the document's tooling step,
// which its window reads through the frame.
TEST_F(Startup, TheQuotationDesignStudyFollowsTheDocumentsToolingStep)
{
    const std::string part = temp.File("part.stl");
    WriteStl(part);
    ASSERT_TRUE(Make({hvn::win::Utf8ToWide(part)}).InitInstance());
    ASSERT_EQ(ActiveParts().size(), 1u);
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    ASSERT_NE(document, nullptr);
    document->CreateQuotationData()->currentPart = ActiveParts()[0];
    // The window is made through the frame's own action, so it is connected to the document the
    // way it is in use.
    FrameHandling::Services().Run(FrameHandling::Action::MakeAnalysisWindow, 1);
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    auto* window = dynamic_cast<CDlgPQAnalysis*>(frame->GetToolWindow(FrameToolWindow::QuotationAnalysis));
    ASSERT_TRUE(window && window->GetSafeHwnd());
    MToolingGlobal* tooling = document->GetToolingGlobal();
    ASSERT_NE(tooling, nullptr);
    using Page = CDlgPQAnalysisPageDesignStudy;
    // Mould set-up, back to the parting planes, to the preview, preview settings.
    const std::tuple<int, std::vector<bool>> steps[] = {
        {MToolingGlobal::NO_WORK, {true, false, false, false}},
        {2, {false, false, true, false}},
        {4, {true, true, false, true}},
    };
    for (const auto& [step, offered] : steps) {
        tooling->SetMode(step);
        EXPECT_EQ(FrameHandling::Services().GetFact(FrameHandling::Fact::ToolingStage), step);
        EXPECT_EQ(FrameHandling::Services().GetFact(FrameHandling::Fact::ToolingProject) != 0,
                  step != MToolingGlobal::NO_WORK)
            << "a tooling project while a step is under way";
        ASSERT_TRUE(window->SelectPage(Page::kTitle));
        CWnd* page = window->ActivePage();
        ASSERT_NE(page, nullptr);
        std::vector<bool> enabled;
        // Asks the buttons for their real state, which shows what a person could press and not
        // what a rule would say.
        for (UINT command : {33693u, 33688u, 33699u, 33696u})
            enabled.push_back(page->GetDlgItem(int(command))->IsWindowEnabled() != FALSE);
        EXPECT_EQ(enabled, offered) << step;
        // Goes to another page at the end of each round, so that the design study is entered anew
        // and judges its buttons by the next step.
        ASSERT_TRUE(window->SelectPage(CDlgPQAnalysisPageOrientation::kTitle));
    }
}

// Leaving the quotation asks to save it when its calculation changed; No forgets the changes.
TEST_F(Startup, TheQuotationsChangesAreKnownToTheFrameAndForgottenOnRequest)
{
    ASSERT_TRUE(Make().InitInstance());
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    ASSERT_NE(document, nullptr);
    using FrameHandling::Fact;
    EXPECT_EQ(FrameHandling::Services().GetFact(Fact::QuotationChanged), 0) << "no quotation";
    MPricoraData* quotation = document->CreateQuotationData();
    ASSERT_NE(quotation, nullptr);
    // The quotation and the document keep a flag each. Both are set by hand here, because the one
    // action further down has to clear both; a flag left on the document would bring up the
    // question about saving after all.
    quotation->modified = true;
    document->SetModifiedFlag(TRUE);
    EXPECT_EQ(FrameHandling::Services().GetFact(Fact::QuotationChanged), 1);
    FrameHandling::Services().Run(FrameHandling::Action::QuotationClearChanged);
    EXPECT_EQ(FrameHandling::Services().GetFact(Fact::QuotationChanged), 0);
    EXPECT_FALSE(quotation->modified);
    EXPECT_FALSE(document->IsModified());
}

// A caller that cannot be started at the hand-over: the person is told where the written
// work is kept, and it is there.
TEST_F(Startup, AToolingCallerThatDoesNotStartLeavesTheWorkWhereTheMessageSays)
{
    ASSERT_TRUE(Make().InitInstance());
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    ASSERT_NE(document, nullptr);
    MToolingGlobal* tooling = document->GetToolingGlobal();
    ASSERT_NE(tooling, nullptr);
    // Set on the document directly and not through a command file, because the command would
    // refuse a caller that does not exist. This is the state left when the caller vanishes while
    // the work goes on.
    tooling->handOver = true;
    tooling->returnProgram = hvn::win::Utf8ToWide(temp.File("removed-caller"));
    hvn::win::Prompter::ClearLog();
    // The hand-over is part of the exit, so the box is asked in this call; its text stays in the
    // prompter's log after the application is gone.
    app->ExitInstance();
    app.reset();
    const auto asked = hvn::win::Prompter::Log();
    ASSERT_EQ(asked.size(), 1u);
    const std::wstring& text = asked[0].text;
    EXPECT_NE(text.find(L"removed-caller"), std::wstring::npos) << hvn::win::WideToUtf8(text);
    const size_t name = text.find(L"tooling.mxp");
    ASSERT_NE(name, std::wstring::npos) << hvn::win::WideToUtf8(text);
    // Cuts the path out of the sentence: from after the last blank before the file name to the end
    // of the name, whose length is 11. This holds as long as the path itself has no blank.
    const size_t start = text.rfind(L' ', name) + 1;
    const std::filesystem::path project(text.substr(start, name + 11 - start));
    EXPECT_TRUE(std::filesystem::is_regular_file(project)) << project;
    std::filesystem::remove_all(project.parent_path());
}

} // namespace

namespace {

// The jewellery line starts its front end on a platform of its own: the part arrives as a
// copy in one undoable step, its projects take the line's key, and the frame's state
// commands switch the front end's states; the desktop product has none of it.
TEST_F(Startup, TheJewelleryLineStartsItsFrontEndOnAPlatformOfItsOwn)
{
    const std::string part = temp.File("part.stl");
    WriteStl(part);
    // The plain product comes first with the same part, so that the differences seen later belong
    // to the product line and not to the file.
    ASSERT_TRUE(Make({hvn::win::Utf8ToWide(part)}).InitInstance());
    CorvanCore::Database* database = CorvanCore::Application::Instance()->GetDatabase();
    EXPECT_EQ(database->GetActiveDataSet(), database->GetMainDataSet());
    // No module is registered under this number in the plain product, so the call has no effect
    // and the front end's platform stays inactive.
    app->GetModuleController().RunModule(2);
    EXPECT_FALSE(DocumentFrontEnd::IsPreparePlatformActive());
    app->ExitInstance();
    app.reset();

    // A new definition is all that changes between the two starts; the line is read from it during
    // start-up.
    WriteDefinition("Corvan Jewelry");
    ASSERT_TRUE(Make({hvn::win::Utf8ToWide(part)}).InitInstance());
    database = CorvanCore::Application::Instance()->GetDatabase();
    CorvanCore::DataSet* platform = database->GetActiveDataSet();
    // The active platform is no longer the main one and has a machine of its own, while the count
    // below shows that the part was brought over to it.
    EXPECT_NE(platform, database->GetMainDataSet());
    EXPECT_NE(MachineLayer::GetMachine(platform), nullptr);
    EXPECT_EQ(ActiveParts().size(), 1u);
    OperationManager* manager = GetGlobalOperationManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_FALSE(manager->GetUndoList().empty());
    EXPECT_EQ(manager->GetUndoList().back()->GetOperation()->GetKind(), 7);
    // The key for projects is set by the product line as it starts, so it is compared while the
    // program is still running.
    EXPECT_EQ(GetBuiltInKey(), Corvan::Editions::kJewelleryProjectObfuscationKey);
    // The main state selected nothing hidden; the tools state deselects everything.
    EXPECT_TRUE(ActiveParts().front()->IsSelected());
    // Module 2 takes the front end to its platform preparation, and module 1 takes it out again
    // into the tools state, where the selection is dropped.
    app->GetModuleController().RunModule(2);
    EXPECT_TRUE(DocumentFrontEnd::IsPreparePlatformActive());
    app->GetModuleController().RunModule(1);
    EXPECT_FALSE(DocumentFrontEnd::IsPreparePlatformActive());
    EXPECT_FALSE(ActiveParts().front()->IsSelected());
    app->ExitInstance();
    app.reset();
    // The project key is process-wide. Without this the cases that follow would write and read
    // their projects with the key of this product line.
    ResetEncryptionKeys();
}

} // namespace
