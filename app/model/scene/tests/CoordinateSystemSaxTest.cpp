// Coordinate systems in project files: what a save writes comes back on load.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <fstream>
#include <string>

#include "SaxTestSupport.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/CoordinateSystemSax.h"
#include "model/scene/parts/Part.h"

namespace {

// Stands for a part element: registers the part under the number the file gives it.
class PartStand : public ISAXPersist {
public:
    explicit PartStand(CorvanCore::Part* part) : m_part(part) {}
    bool HandleTag(const std::wstring& tag, MSAXReader&) override { return tag == L"Part"; }
    // The reader ties the number in the file to this object, so a system that names the same
    // number as its attached part gets this part.
    ISAXReference* GetReference() override { return m_part; }

private:
    CorvanCore::Part* m_part;
};

// The project's items in file order: an optional part, the systems, then the manager.
class ProjectStand : public ISAXPersist {
public:
    ProjectStand(CorvanCore::Database& database, CorvanCore::Part* part) : m_database(database), m_part(part) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        CorvanCore::DataSet* main = m_database.GetMainDataSet();
        if (tag == L"P")
            return true;
        if (tag == L"Part") {
            // The handler is a member, so the pointer stays good as long as this object lives;
            // LoadedScene keeps it alive for the whole read.
            reader.PushTagHandler(&m_part);
            return true;
        }
        if (tag == L"CoordinateSystem") {
            auto* persist = new Corvan::CorvanSAXCoordinateSystem;
            m_systems.push_back(persist->GetItem());
            // The helper owns the persist object and passes on its tags and its reference. Without
            // the reference the manager could not find this system as the active one.
            reader.PushTagHandlerHelper(new SystemHelper(persist, main));
            return true;
        }
        if (tag == L"CoordinateSystemManager") {
            reader.PushTagHandlerHelper(new Corvan::CorvanSAXCoordinateSystemManager(main));
            return true;
        }
        return false;
    }
    std::vector<Corvan::CoordinateSystem*> m_systems;

private:
    // Moves the read system into the data set once it is complete, as the document does.
    class SystemHelper : public ISAXPersistHelper {
    public:
        SystemHelper(Corvan::CorvanSAXCoordinateSystem* persist, CorvanCore::DataSet* set) : m_persist(persist), m_set(set) {}
        bool HandleTag(const std::wstring& tag, MSAXReader& reader) override { return m_persist->HandleTag(tag, reader); }
        ISAXReference* GetReference() override { return m_persist->GetReference(); }
        // Runs the system's own finishing step first and only then moves it, so the data set
        // receives a finished item. ReleaseItem gives the item up, so it outlives the persist
        // object that m_persist deletes.
        void InitAfterLoading() override
        {
            m_persist->InitAfterLoading();
            m_set->GetDatabase()->MoveItemToDataSet(m_set, m_persist->ReleaseItem(), false);
        }

    private:
        std::unique_ptr<Corvan::CorvanSAXCoordinateSystem> m_persist;
        CorvanCore::DataSet* m_set;
    };
    CorvanCore::Database& m_database;
    PartStand m_part;
};

// The database stands before the manager because the manager's initialiser already uses it;
// members are built in the order they are declared.
struct SavedScene {
    CorvanCore::Database database;
    CorvanCore::Part* part = new CorvanCore::Part;
    Corvan::CoordinateSystemManager* manager = Corvan::CoordinateSystemManager::GetOrCreate(&database);

    SavedScene() { database.MoveItemToDataSet(database.GetMainDataSet(), part, false); }
    // Sets name, visibility and part before the move, so the system enters the data set with them.
    // An attached system points at the scene's one part, a free one at null.
    Corvan::CoordinateSystem* Add(const wchar_t* name, bool visible, bool attached)
    {
        auto* system = new Corvan::CoordinateSystem;
        system->name = name;
        system->visible = visible;
        system->attachedPart = attached ? part : nullptr;
        database.MoveItemToDataSet(database.GetMainDataSet(), system, false);
        return system;
    }
    // The part, the systems, then the manager.
    bool Save(const std::string& file)
    {
        return saxtest::WriteXml(file, [&](MSAXWriter& w) {
            w.WriteStartTag(L"Part");
            // Has to come before the systems, whose attached-part references need the part to be
            // known to the writer. The manager goes last for the same reason: it refers to the
            // active system.
            w.RegisterReference(part);
            w.WriteEndTag(L"Part");
            for (Corvan::CoordinateSystem* system : manager->GetSystems()) {
                w.WriteStartTag(L"CoordinateSystem");
                Corvan::CorvanSAXCoordinateSystem(system).Write(w);
                w.WriteEndTag(L"CoordinateSystem");
            }
            w.WriteStartTag(L"CoordinateSystemManager");
            Corvan::CorvanSAXCoordinateSystemManager(manager).Write(w);
            w.WriteEndTag(L"CoordinateSystemManager");
            return true;
        });
    }
};

// Reads a file into a database of its own. The part is a fresh object placed there before the
// read, so a restored attachment shows that the reference was resolved through the file.
struct LoadedScene {
    CorvanCore::Database database;
    CorvanCore::Part* part = new CorvanCore::Part;
    std::vector<Corvan::CoordinateSystem*> systems;
    Corvan::CoordinateSystemManager* manager = nullptr;

    explicit LoadedScene(const std::string& file)
    {
        database.MoveItemToDataSet(database.GetMainDataSet(), part, false);
        ProjectStand root(database, part);
        MSAXReader reader;
        saxtest::ReadXml(file, root, reader);
        // Fetched after the read, so that the manager and the system list show what the file gave
        // them.
        manager = Corvan::CoordinateSystemManager::GetOrCreate(&database);
        systems = manager->GetSystems();
    }
};

TEST(CoordinateSystemSax, SystemsAndTheActiveOneSurviveAProject)
{
    saxtest::TempDir dir;
    const std::string file = dir.File("systems.xml");
    SavedScene saved;
    // The name carries characters that XML must escape and one outside ASCII. The two systems have
    // opposite visibility and attachment, so a reader that left one fixed value in place would
    // fail on one of them.
    Corvan::CoordinateSystem* hole = saved.Add(L"Hole <1> & \u00e9", false, true);
    saved.Add(L"Free", true, false);
    // Single-precision values that a short decimal form would not give back.
    MMTransformMatrix frame;
    frame.SetRotationZYX(10, 20, 30);
    frame.SetTranslationPart(MMPoint3d<double>(FLT_MIN, 1.0f / 3.0f, -FLT_MAX));
    // The rotation terms are doubles; rounding each element to single precision lets the
    // comparison after the load demand equality without a tolerance.
    for (double& value : frame.matrix)
        value = static_cast<float>(value);
    hole->frame.SetMatrix(frame.matrix);
    saved.manager->SetActiveSystem(hole);
    saved.manager->showNames = false;
    ASSERT_TRUE(saved.Save(file));
    // xmllint parses the file independently and returns 0 for well-formed XML. Its messages are
    // dropped, and the status is also non-zero when the tool is not installed.
    EXPECT_EQ(std::system(("xmllint --noout '" + file + "' 2>/dev/null").c_str()), 0);

    LoadedScene loaded(file);
    ASSERT_EQ(loaded.systems.size(), 2u);
    EXPECT_EQ(loaded.manager, Corvan::CoordinateSystemManager::GetOrCreate(&loaded.database));
    EXPECT_EQ(Corvan::CountCoordinateSystems(loaded.database.GetMainDataSet()), 2u);
    const Corvan::CoordinateSystem* back = loaded.systems[0];
    EXPECT_EQ(back->name, hole->name);
    EXPECT_FALSE(back->visible);
    EXPECT_EQ(back->attachedPart, loaded.part);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(back->frame.matrix[i], hole->frame.matrix[i]) << i;
    EXPECT_EQ(loaded.systems[1]->name, L"Free");
    EXPECT_TRUE(loaded.systems[1]->visible);
    EXPECT_EQ(loaded.systems[1]->attachedPart, nullptr);
    // Compared by address: the active reference has to resolve to the very system in the list, not
    // to an equal copy.
    EXPECT_EQ(loaded.manager->GetActiveSystem(), back);
    EXPECT_FALSE(loaded.manager->showNames);
}

TEST(CoordinateSystemSax, WorldActiveUnresolvedPartAndEmptyFrame)
{
    saxtest::TempDir dir;
    const std::string file = dir.File("world.xml");
    SavedScene saved;
    saved.Add(L"Orphan", true, true);
    ASSERT_TRUE(saved.Save(file));
    // The writer refuses a reference to an object it never wrote: the part goes from the text.
    std::string text = saxtest::ReadText(file);
    const size_t partStart = text.find("<Part>");
    ASSERT_NE(partStart, std::string::npos);
    // The 7 is the length of the closing part tag, so the cut takes that tag too. With the element
    // at 10 and its closing tag at 40, 40 + 7 - 10 = 37 characters go, 10 through 46.
    text.erase(partStart, text.find("</Part>") + 7 - partStart);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before LoadedScene reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    EXPECT_EQ(text.find("<Active>"), std::string::npos) << "the world is not written";
    // The file must still name the missing part, otherwise the load would not meet an unresolved
    // reference.
    EXPECT_NE(text.find("<AttachedPart>"), std::string::npos);

    LoadedScene loaded(file);
    ASSERT_EQ(loaded.systems.size(), 1u);
    EXPECT_EQ(loaded.systems[0]->attachedPart, nullptr) << "an unresolved part reads free";
    EXPECT_EQ(loaded.manager->GetActiveSystem(), &loaded.manager->GetWorldSystem());

    // An empty frame keeps the identity.
    std::string empty = text;
    const size_t open = empty.find("<Transformation>");
    ASSERT_NE(open, std::string::npos);
    const size_t close = empty.find("</Transformation>", open);
    // Replaces everything from the opening tag up to, but not including, the closing one, so the
    // element stays with nothing inside it.
    empty.replace(open, close - open, "<Transformation>");
    const std::string emptyFile = dir.File("empty.xml");
    std::ofstream(emptyFile, std::ios::binary) << empty;
    LoadedScene identity(emptyFile);
    ASSERT_EQ(identity.systems.size(), 1u);
    EXPECT_TRUE(identity.systems[0]->frame.IsIdentity());
    EXPECT_EQ(identity.systems[0]->name, L"Orphan");
}

} // namespace
