// The company logo page: the default logo for the parts scene and for platforms whose
// printer logo is missing or damaged, the printer's own logo otherwise, following the
// active platform and changes to any platform.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "../../../document/tests/DocumentFixture.h"
#include "ToolPagesTestSupport.h"
#include "model/scene/database/DataSet.h"
#include "platform/mfc/AtlImage.h"
#include "ui/toolpages/smallpages/PrintQueuePrinters.h"
#include "ui/toolpages/smallpages/ToolPageCompanyLogo.h"

namespace {

// Answers from a table keyed by data set. A set without an entry, such as the main one, gets
// false; a platform entered with an empty name gets true and an empty file name. The page has to
// fall back to the default logo in both cases.
struct FakePrinters : IPrintQueuePrinters {
    bool GetDataSetPrinterImage(const CorvanCore::DataSet& set, std::wstring& imageFile) override
    {
        const auto it = images.find(&set);
        if (it == images.end())
            return false;
        imageFile = it->second;
        return true;
    }
    std::map<const CorvanCore::DataSet*, std::wstring> images;
};

class CompanyLogoPageTest : public doctest_support::DocumentTest {
protected:
    CompanyLogoPageTest()
    {
        // The printers are in place before the page is created, so even its first lookup would
        // find them.
        SetPrintQueuePrinters(&printers);
        page = std::make_unique<CToolPageCompanyLogo>();
        host.Show(*page);
    }
    ~CompanyLogoPageTest() override
    {
        // The page leaves the box and is destroyed before the printers are withdrawn, so it cannot
        // meet a missing source on its way out.
        host.box.RemovePage(page.get(), true);
        page.reset();
        SetPrintQueuePrinters(nullptr);
    }
    CorvanCore::DataSet* AddPlatform(const std::wstring& image)
    {
        auto* set = new CorvanCore::DataSet();
        Db()->AddDataSet(set);
        // The picture is entered before the set is returned, hence before a caller can activate it
        // or announce a change.
        printers.images[set] = image;
        return set;
    }
    // The file is named after the width alone, so two pictures of the same width in one test would
    // overwrite each other.
    std::wstring Picture(int width, int height)
    {
        CImage image;
        image.Create(width, height, 32, CImage::createAlphaChannel);
        const std::string path = folder.File("printer" + std::to_string(width) + ".png");
        // An ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(image.Save(W(path).c_str()), S_OK);
        return W(path);
    }
    // The tests tell the logos apart by the size of the picture window: 96 by 32 is the default,
    // anything else comes from a file.
    CSize Shown()
    {
        CRect r;
        page->GetPicture().GetWindowRect(&r);
        return r.Size();
    }

    FakePrinters printers;
    toolpagestest::PageHost host{L"Logo"};
    std::unique_ptr<CToolPageCompanyLogo> page;
};

TEST_F(CompanyLogoPageTest, TheBoxShowsTheDefaultLogoWithoutATab)
{
    EXPECT_TRUE(page->IsDefaultLogoShown());
    EXPECT_EQ(Shown(), CSize(96, 32));
    EXPECT_FALSE(host.box.GetTabControl().IsWindowVisible());
    EXPECT_TRUE(page->IsWindowVisible()) << "the page left the hidden strip";
    CString caption;
    host.box.GetWindowText(caption);
    EXPECT_EQ(caption, L"Company logo");
    // The page's title is shorter than the caption the box shows.
    EXPECT_EQ(page->GetTitle(), L"Company");
}

TEST_F(CompanyLogoPageTest, APlatformShowsItsPrintersLogoUnlessItCannotBeRead)
{
    const std::string damaged = folder.File("damaged.png");
    // The length is passed because the literal contains zeros, at which it would otherwise end.
    // The file starts like a PNG but breaks off inside its header chunk, so it exists and still
    // yields no picture.
    doctest_support::WriteFile(damaged, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xff", 18));
    struct Case {
        const char* name;
        std::wstring image;
        bool defaultLogo;
    };
    const Case cases[] = {{"a printer logo", Picture(12, 8), false},
                          {"a missing file", W(folder.File("none.png")), true},
                          {"a damaged file", W(damaged), true},
                          {"a printer without a logo", L"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case activates a platform of its own, so every round is a real change of the active
        // set.
        Db()->ActivateDataSet(AddPlatform(c.image));
        EXPECT_EQ(page->IsDefaultLogoShown(), c.defaultLogo);
        EXPECT_EQ(Shown(), c.defaultLogo ? CSize(96, 32) : CSize(12, 8));
    }
    Db()->ActivateDataSet(Db()->GetMainDataSet());
    EXPECT_TRUE(page->IsDefaultLogoShown()) << "the parts scene has no printer";
}

TEST_F(CompanyLogoPageTest, AChangedPlatformShowsItsLogoUntilTheNextActivation)
{
    CorvanCore::DataSet* other = AddPlatform(Picture(20, 10));
    // The set has been added but not activated, so the notification alone has to bring up its
    // logo.
    CorvanCore::Notifications::ChangeNotificationT<CorvanCore::DataSet> changed(other);
    Db()->GetNotificationProxy()->Notify(&changed);
    EXPECT_EQ(Shown(), CSize(20, 10));
    Db()->ActivateDataSet(AddPlatform(L""));
    EXPECT_TRUE(page->IsDefaultLogoShown());

    // Without the print queue every platform shows the default logo.
    SetPrintQueuePrinters(nullptr);
    // This set still has its 20 by 10 picture in the table; the default appears because nobody is
    // there to be asked.
    Db()->ActivateDataSet(other);
    EXPECT_TRUE(page->IsDefaultLogoShown());
    Db()->ActivateDataSet(Db()->GetMainDataSet());
}

} // namespace
