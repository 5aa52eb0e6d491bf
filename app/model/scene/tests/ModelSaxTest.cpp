#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SaxTestSupport.h"
#include "SceneTestSupport.h"
#include "model/scene/core/Application.h"
#include "model/scene/items/Group.h"
#include "model/scene/items/Material.h"
#include "model/scene/ModelSax.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/parts/StlMarking.h"
#include "model/scene/parts/UniquePart.h"
#include "xmlpersist/SAXReaderErrorHandling.h"

using namespace CorvanCore;
using namespace scenetest;

namespace {

// The document's side for the test: contexts, a small mesh table and one registered
// property, "Note", a text that reads its own element.
class NoteProperty : public SimplePropertyValue<std::wstring>, public ISimplePersistPropertyValue, public ISAXPersist {
public:
    explicit NoteProperty(std::wstring text = L"") : SimplePropertyValue<std::wstring>(std::move(text)) {}
    IPropertyValue* Clone() const override { return new NoteProperty(GetValue()); }
    bool Write(MSAXWriter& w) const override { return w.WriteValue(L"Note", GetValue()); }
    bool HandleTag(const std::wstring&, MSAXReader& r) override { return r.ReadValue(GetValue()); }
};

class NoteHandler : public ITemporarySaxHandler {
public:
    ISAXPersist* GetItemWriter(IDataItem*, std::wstring&, std::wstring&) override { return nullptr; }
    bool GetPropertyReader(const std::wstring& name, PropertyCollection* owner, ISAXPersist*& persist) override
    {
        if (name != L"Note" || !owner)
            return false;
        persist = owner->GetOrCreateProperty<NoteProperty>(L"Note");
        return true;
    }
    bool GetItemReader(const std::wstring&, DataSet*, ISAXPersist*&) override { return false; }
};

class WriteContext : public ISAXWriteContext {
public:
    explicit WriteContext(Database* db, DataSet* only = nullptr, bool omitMeshes = false)
        : m_db(db), m_only(only), m_omit(omitMeshes)
    {
    }
    Database* GetDatabase() override { return m_db; }
    bool IsDataSetIncluded(DataSet* set) override { return !m_only || set == m_only; }
    bool IsItemIncluded(IDataItem* item) override { return !m_only || item->GetDataSet() == m_only; }
    bool OmitsMeshes() override { return m_omit; }
    void GetItems(std::vector<IDataItem*>& items) override
    {
        if (m_only)
            items = m_only->GetItems();
    }

private:
    Database* m_db;
    DataSet* m_only;
    bool m_omit;
};

class ReadContext : public ISAXReadContext {
public:
    explicit ReadContext(Database* db) : m_db(db) {}
    Database* GetDatabase() override { return m_db; }

private:
    Database* m_db;
};

// A mesh of the file's table: its name and triangles; the id names this object.
class MeshEntry : public ISAXPersistHelper, public ISaxMeshReference {
public:
    MeshEntry() : mesh(new MStlBase()) {}
    ISAXReference* GetReference() override { return static_cast<ISaxMeshReference*>(this); }
    MStlBase* GetSaxMesh() const override { return mesh; }
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        std::wstring text;
        if (tag == L"Name" && r.ReadValue(text)) {
            mesh->SetName(text.c_str());
            return true;
        }
        if (tag == L"Tri" && r.ReadValue(text)) {
            std::wistringstream in(text);
            int32_t v[9];
            for (int32_t& x : v)
                in >> x;
            mesh->AddTriangle(v, v + 3, v + 6);
            return true;
        }
        return false;
    }
    MStlBase* mesh;
};

class Document : public ISAXPersist {
public:
    explicit Document(ISAXReadContext* context) : m_context(context) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        if (tag == L"P" || tag == L"Meshes")
            return true;
        if (tag == L"Mesh") {
            meshes.push_back(new MeshEntry());
            r.PushTagHandlerHelper(meshes.back());
            return true;
        }
        if (tag == L"CorvanCore") {
            r.PushTagHandlerHelper(new SAXCorvanCore(m_context));
            return true;
        }
        return false;
    }
    std::vector<MeshEntry*> meshes;

private:
    ISAXReadContext* m_context;
};

class ErrorReader : public MSAXReader, public ISaxReaderErrorHandling {};

bool WriteProject(const std::string& file, WriteContext& context, bool zip)
{
    return saxtest::WriteXml(
        file,
        [&context](MSAXWriter& w) {
            std::set<UniquePart*> uniques;
            std::vector<IDataItem*> all;
            context.GetDatabase()->GetAllItems(all);
            if (!context.OmitsMeshes()) {
                MSAXTagWriter meshes(w, L"Meshes");
                for (IDataItem* item : all)
                    if (auto* p = dynamic_cast<Part*>(item); p && !p->IsRemoved() && uniques.insert(p->GetUniquePart()).second) {
                        MSAXTagWriter mesh(w, L"Mesh");
                        w.RegisterReference(p->GetUniquePart());
                        w.WriteValue(L"Name", std::wstring(p->GetStl()->GetName()));
                        p->GetStl()->ForEachTriangle([&w](MStlTriangle* t) {
                            std::wostringstream text;
                            for (const MStlPoint* q : t->points)
                                text << q->x << L' ' << q->y << L' ' << q->z << L' ';
                            w.WriteValue(L"Tri", text.str());
                        });
                    }
            }
            MSAXTagWriter core(w, L"CorvanCore");
            return SAXCorvanCore(&context).Write(w);
        },
        zip);
}

// Reads a project into the database; meshes nobody took over are freed.
void ReadProject(const std::string& file, Database* db, MSAXReader& reader)
{
    ReadContext context(db);
    Document doc(&context);
    saxtest::ReadXml(file, doc, reader);
    std::set<MStlBase*> used;
    std::vector<IDataItem*> all;
    db->GetAllItems(all);
    for (IDataItem* item : all)
        if (auto* p = dynamic_cast<Part*>(item))
            used.insert(p->GetStl());
    for (MeshEntry* e : doc.meshes)
        if (!used.count(e->mesh))
            delete e->mesh;
}

std::vector<Part*> PartsOf(const DataSet* set)
{
    std::vector<Part*> out;
    for (IDataItem* item : set->GetItems())
        if (auto* p = dynamic_cast<Part*>(item))
            out.push_back(p);
    return out;
}

struct Scene {
    Application app;
    Database* db = app.GetDatabase();
    Part* a = NewPart(L"alpha");
    Part* b = NewPart(L"beta", 20);
    DataSet* one = new DataSet();
    DataSet* two = new DataSet();

    Scene()
    {
        db->MoveItemToDataSet(db->GetMainDataSet(), a, false);
        db->MoveItemToDataSet(db->GetMainDataSet(), b, false);
        db->AddDataSet(one);
        db->AddDataSet(two);
        Part* a1 = a->CreateVirtualCopy();
        Part* b1 = b->CreateVirtualCopy();
        MMTransformMatrix t;
        t.SetTranslation(MMPoint3d<double>(123.45678, 0, -5));
        a1->SetTransformation(t);
        db->MoveItemToDataSet(one, a1, false);
        db->MoveItemToDataSet(one, b1, false);
        Group::Create({a1, b1});
        Part* c = b->CreateCopy();
        c->SetName(L"gamma");
        db->MoveItemToDataSet(two, c, false);
        db->MoveItemToDataSet(two, a->CreateVirtualCopy(), false);
        db->ActivateDataSet(two);
        GetOrCreatePartMaterial(*a1)->SetColorRgb(1, 0, 0);
        a1->GetMarking()->Mark(Triangles(*a1->GetStl())[3]);
        GetOrCreateSectionData(*one)->ActiveSection = 4;
        one->GetViewPoint().SetViewWindow(0, 0, 10, 10);
        one->GetViewPoint().SetViewportRect(0, 0, 100, 100);
        one->GetOrCreateProperty<NoteProperty>(L"Note", L"first platform");
        GetOrCreateDataSetIDCard(*one);
    }
};

class ModelSax : public ::testing::Test {
protected:
    void SetUp() override { GetTemporarySaxHandlers().push_back(&m_notes); }
    void TearDown() override { std::erase(GetTemporarySaxHandlers(), &m_notes); }
    saxtest::TempDir dir;

private:
    NoteHandler m_notes;
};

} // namespace

TEST_F(ModelSax, ProjectRoundTripInPlainXmlAndZip)
{
    for (bool zip : {false, true}) {
        const std::string file = dir.File(zip ? "p.zip" : "p.xml");
        {
            Scene scene;
            WriteContext context(scene.db);
            ASSERT_TRUE(WriteProject(file, context, zip));
            EXPECT_EQ(GetUniquePartLinkMode(), 0);
        }
        if (!zip) {
            const std::string text = saxtest::ReadText(file);
            EXPECT_EQ(std::system(("xmllint --noout " + file).c_str()), 0);
            EXPECT_NE(text.find("<Transformation>1 0 0 123.457 0 1 0 0 0 0 1 -5 0 0 0 1</Transformation>"),
                      std::string::npos);
            EXPECT_NE(text.find("<Visible>true</Visible><Selected>false</Selected>"), std::string::npos);
            EXPECT_NE(text.find("<Groups><Group><PartID>"), std::string::npos);
            EXPECT_NE(text.find("<Note>first platform</Note>"), std::string::npos);
        }
        Application app;
        Database* db = app.GetDatabase();
        MSAXReader reader;
        ReadProject(file, db, reader);
        ASSERT_EQ(db->GetDataSets().size(), 2u);
        const std::vector<Part*> main = PartsOf(db->GetMainDataSet());
        ASSERT_EQ(main.size(), 3u);
        EXPECT_EQ(main[0]->GetName(), L"alpha");
        EXPECT_EQ(main[1]->GetName(), L"beta");
        EXPECT_EQ(main[2]->GetName(), L"gamma");
        DataSet* one = db->GetDataSets()[0];
        DataSet* two = db->GetDataSets()[1];
        EXPECT_EQ(db->GetActiveDataSet(), two);
        const std::vector<Part*> first = PartsOf(one);
        ASSERT_EQ(first.size(), 2u);
        // Platform parts are virtual copies of the main parts.
        EXPECT_EQ(first[0]->GetUniquePart(), main[0]->GetUniquePart());
        EXPECT_EQ(first[1]->GetUniquePart(), main[1]->GetUniquePart());
        EXPECT_EQ(first[0]->GetTransformation().At(0, 3), 123.457);
        ASSERT_TRUE(first[0]->GetGroup());
        EXPECT_EQ(first[0]->GetGroup(), first[1]->GetGroup());
        EXPECT_EQ(GetOrCreatePartMaterial(*first[0])->GetColor(), MColor(1, 0, 0, 1));
        EXPECT_EQ(first[0]->GetMarking()->CountMarkedTriangles(), 1u);
        EXPECT_TRUE(first[0]->GetMarking()->IsMarked(Triangles(*first[0]->GetStl())[3]));
        EXPECT_EQ(GetOrCreateSectionData(*one)->ActiveSection, 4);
        double w[6];
        one->GetViewPoint().GetViewWindow(w);
        EXPECT_DOUBLE_EQ(w[1], 10);
        auto* note = dynamic_cast<NoteProperty*>(one->GetProperty(L"Note"));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->GetValue(), L"first platform");
        const std::vector<Part*> second = PartsOf(two);
        ASSERT_EQ(second.size(), 2u);
        EXPECT_EQ(second[0]->GetName(), L"gamma");
        EXPECT_EQ(second[0]->GetUniquePart(), main[2]->GetUniquePart());
        EXPECT_EQ(second[0]->GetStl()->CountTriangles(), 12u);
        // A data set without a valid projection writes no view point.
        EXPECT_FALSE(two->GetViewPoint().IsProjectionValid());
    }
}

TEST_F(ModelSax, IdentityLinksReplacePlaceholdersAndFallbacks)
{
    Scene scene;
    Database* db = scene.db;
    const std::string file = dir.File("platform.xml");
    db->ActivateDataSet(scene.one);
    PartsOf(scene.one)[0]->SetName(L"");
    {
        // A platform saved without meshes names them by identity; a part without a name
        // is written without "Name".
        WriteContext context(db, scene.one, true);
        ASSERT_TRUE(WriteProject(file, context, false));
        EXPECT_EQ(GetUniquePartLinkMode(), 1);
        const std::string text = saxtest::ReadText(file);
        EXPECT_EQ(text.find("<ModelerSet>"), std::string::npos);
        EXPECT_EQ(text.find("stlID"), std::string::npos);
        EXPECT_NE(text.find("<RevisionGuid>"), std::string::npos);
        EXPECT_NE(text.find("</Transformation><Visible>"), std::string::npos);
    }
    {
        MSAXReader reader;
        ReadProject(file, db, reader);
        ASSERT_EQ(db->GetDataSets().size(), 3u);
        const std::vector<Part*> loaded = PartsOf(db->GetDataSets()[2]);
        ASSERT_EQ(loaded.size(), 2u);
        EXPECT_EQ(loaded[0]->GetUniquePart(), scene.a->GetUniquePart());
        EXPECT_EQ(loaded[0]->GetName(), L"alpha");
        EXPECT_EQ(loaded[1]->GetUniquePart(), scene.b->GetUniquePart());
        EXPECT_EQ(PartsOf(db->GetMainDataSet()).size(), 3u);
    }

    // A link that finds no mesh gets a placeholder part in the main data set and is
    // reported; an active data set that names nothing falls back to the first one.
    std::string text = saxtest::ReadText(file);
    const std::string guid = "{12345678-1234-1234-1234-123456789ABC}";
    text = std::regex_replace(text, std::regex("<UniquePartLink>.*?</UniquePartLink>"),
                              "<UniquePartLink><RevisionGuid>" + guid + "</RevisionGuid><GlobalGuid>" + guid +
                                  "</GlobalGuid><Name>gone</Name></UniquePartLink>");
    const size_t active = text.find("<ActiveDataSetID>");
    ASSERT_NE(active, std::string::npos);
    text.replace(active + 17, text.find('<', active + 17) - active - 17, "4000000");
    std::ofstream(file) << text;
    ErrorReader reader;
    ReadProject(file, db, reader);
    EXPECT_EQ(db->GetActiveDataSet(), db->GetDataSets()[0]);
    ASSERT_EQ(reader.GetUnresolvedLinks().size(), 2u);
    EXPECT_EQ(reader.GetUnresolvedLinks()[0], hvn::win::Utf8ToWide(guid));
    const std::vector<Part*> main = PartsOf(db->GetMainDataSet());
    ASSERT_EQ(main.size(), 5u);
    EXPECT_EQ(main[3]->GetName(), L"Dummy for " + hvn::win::Utf8ToWide(guid));
    EXPECT_EQ(PartsOf(db->GetDataSets()[3])[0]->GetUniquePart(), main[3]->GetUniquePart());
}

TEST_F(ModelSax, MainSetPartsReplaceTheirMeshesParts)
{
    Scene scene;
    Database* db = scene.db;
    const std::string file = dir.File("main.xml");
    WriteContext context(db, db->GetMainDataSet(), true);
    ASSERT_TRUE(WriteProject(file, context, false));
    UniquePart* unique = scene.a->GetUniquePart();
    const UndoReference old = scene.a->GetUndoReference();
    MSAXReader reader;
    ReadProject(file, db, reader);
    const std::vector<Part*> main = PartsOf(db->GetMainDataSet());
    // The parts read replace the ones that showed the same meshes, which were detached.
    ASSERT_EQ(main.size(), 3u);
    EXPECT_EQ(main[0]->GetUniquePart(), unique);
    EXPECT_EQ(main[0]->GetName(), L"alpha");
    EXPECT_NE(main[0]->GetUndoReference(), old);
    EXPECT_EQ(db->GetUndoPersistItems()->Find(old), nullptr);
    EXPECT_EQ(PartsOf(scene.one)[0]->GetUniquePart(), unique);
}

TEST_F(ModelSax, CoordinateSystemsAndForeignReferences)
{
    const std::string file = dir.File("t.xml");
    {
        CorvanSAXTransforms transforms;
        CorvanSAXCoordinateSystem* added = transforms.AddCoordinateSystem();
        added->matrix.SetTranslation(MMPoint3d<double>(1, 2, 3));
        ASSERT_TRUE(saxtest::WriteXml(file, [&transforms](MSAXWriter& w) {
            MSAXTagWriter tag(w, L"Transforms");
            return transforms.Write(w);
        }));
    }
    std::string text = saxtest::ReadText(file);
    EXPECT_NE(text.find("<TransformMatrix>10000 0 0 0 0 10000 0 0 0 0 10000 0 0 0 0 1</TransformMatrix>"),
              std::string::npos);
    CorvanSAXTransforms back;
    {
        saxtest::Root root(L"Transforms", [&back](MSAXReader& r) { r.PushTagHandler(&back); });
        MSAXReader reader;
        saxtest::ReadXml(file, root, reader);
    }
    ASSERT_EQ(back.GetAdded().size(), 3u);
    EXPECT_EQ(back.GetAdded()[2]->matrix.At(1, 3), 2);
    EXPECT_EQ(back.GetAdded()[2]->parent, back.GetAdded()[0].get());
    EXPECT_EQ(back.GetAdded()[1]->parent, nullptr);
    EXPECT_EQ(back.GetAdded()[0]->parent, &back.GetWorld());

    // References naming objects of another kind are not taken: a group whose member ids
    // name a data set and nothing keeps no group; a system whose parent is a data set has
    // none.
    Application app;
    const std::string bad = dir.File("bad.xml");
    std::ofstream(bad) << "<?xml version=\"1.0\"?><P><CorvanCore><Database><DataSet><id>7</id><Objects/>"
                          "<Groups><Group><PartID>7</PartID><PartID>8</PartID></Group></Groups></DataSet>"
                          "<ActiveDataSetID>7</ActiveDataSetID></Database></CorvanCore></P>";
    MSAXReader reader;
    ReadProject(bad, app.GetDatabase(), reader);
    ASSERT_EQ(app.GetDatabase()->GetDataSets().size(), 1u);
    EXPECT_EQ(app.GetDatabase()->GetActiveDataSet(), app.GetDatabase()->GetDataSets()[0]);
}
