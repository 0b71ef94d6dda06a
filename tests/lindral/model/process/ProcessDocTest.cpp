// The process document: reading a diagram file into linked diagram objects, keeping the diagram
// shown before alive, reporting bad files, and the whole-diagram passes and lookups.
#include <support/DiagramTestKit.h>

#include <support/CoreObjectTestKit.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/places/LogError.h>
#include <model/process/ProcessDoc.h>
#include <model/process/lxObject.h>
#include <model/status/UserNotice.h>

#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using core_test::set;
using core_test::text;

namespace {

const std::string data_folder = LINDRAL_DIAGRAM_DATA;

// A file that cannot be opened gives an empty text, not an error, so log() can be asked before
// anything was logged. Binary mode keeps the bytes as they are, which matters where a fixture is
// cut and written out again.
std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Appends all descendants in document order, a parent before its children; the starting element is
// left out. The pointers are borrowed from the tree and are good as long as it is.
void collect(sElement* from, std::vector<sElement*>& into)
{
    for (int i = 0; i < from->get_n_members(); ++i) {
        into.push_back(from->get_member(i));
        collect(from->get_member(i), into);
    }
}

// Objects: container > process P1 (help H, manual 11); the context chain names P1. Notices and
// log entries are kept.
class ProcessDocument : public ::testing::Test
{
protected:
    // Sets up values that the tests later look for on the diagram side: version 4 of P1 is
    // expected on the temporary core object, and the help object, which gets no id, is what the
    // fixture's help text links to. The objects belong to the tree after insert and are not
    // deleted by the fixture.
    ProcessDocument()
    {
        process->set_type(types::process);
        set(process, keys::id, "P1");
        set(process, keys::proc_vers, "4");
        EXPECT_EQ(container.insert(process), 0);
        help->set_type(types::help);
        EXPECT_EQ(process->insert(help), 0);
        manual->set_type(types::manual);
        set(manual, keys::id, "11");
        set(manual, keys::activation_event_type, "start_manual_activity");
        EXPECT_EQ(process->insert(manual), 0);
        set(&context, keys::type, "process");
        set(&context, keys::id, "P1");
        host.container = &container;

        // The folder must exist before the first load, since both the diagram files written by the
        // tests and the log go into it.
        std::filesystem::create_directories(folder);
        log_folder_source().install([this] { return folder.string(); });
        notice_target().install([this](const std::string& text) { notices.push_back(text); });
    }
    ~ProcessDocument() override
    {
        // The hooks capture this, so they are removed before the members they use are destroyed.
        log_folder_source().install({});
        notice_target().install({});
        std::filesystem::remove_all(folder);
    }

    std::string log() const { return read_file(folder / LogFileName); }
    // Writes a diagram file of process P1 into the folder, `body` after the diagram's "id", and
    // loads it.
    void load_diagram(const char* name, const std::string& body)
    {
        // The body has to bring the closing tags of the diagram and the model itself. Leaving them
        // out gives a file that is cut short, which one test does on purpose; that is also why
        // notices are not checked here.
        const std::filesystem::path path = folder / name;
        std::ofstream(path, std::ios::binary)
            << "<lx_model>\n<business_process_diagram>\n"
               "<atr name=\"object_type\">process</atr><atr name=\"id\">P1</atr>\n"
            << body;
        doc.load(path.c_str(), sType("pmx"), &context);
    }
    // Lists the elements of the diagram shown now, without its container and without parked
    // diagrams. It is empty when nothing is shown.
    std::vector<sElement*> elements() const
    {
        std::vector<sElement*> all;
        if (doc.get_container())
            collect(doc.get_container(), all);
        return all;
    }
    // Compares the type for equality, so an element of a derived kind is not found under its base
    // type. A null id accepts the first element of the type. The first match ends the search, and
    // the result is null if that element is not an lxObject.
    lxObject* find(const sType& type, const char* id) const
    {
        for (sElement* e : elements())
            if (e->get_type() == type && (!id || text(e, keys::id) == id))
                return dynamic_cast<lxObject*>(e);
        return nullptr;
    }

    diagram_test::Metamodel metamodel;
    diagram_test::RecordingHost host;
    sElement container{types::object_container};
    CoreObject* process = new CoreObject();
    CoreObject* help = new CoreObject();
    CoreObject* manual = new CoreObject();
    sElement context{types::process};
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lindral_diagram_" + std::to_string(::getpid()));
    std::vector<std::string> notices;
    // Last member, so it is destroyed first, before the context and the core objects that its
    // diagrams are linked to.
    ProcessDoc doc;
};

TEST_F(ProcessDocument, ReadsAndLinksTheFixtureInBothShapes)
{
    ASSERT_EQ(metamodel.result, 0);
    // Both files must give the same result, so one set of checks runs for the two of them. The
    // second load goes into the same document, with the first diagram parked beside it.
    for (const char* name : {"order.tpd", "order_nested.tpd"}) {
        SCOPED_TRACE(name);
        const std::string path = data_folder + "/" + name;
        doc.load(path.c_str(), sType("pmx"), &context);
        EXPECT_TRUE(notices.empty()) << notices.front();
        sElement* root = doc.get_container();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->get_type(), types::container);
        ASSERT_EQ(root->get_n_members(), 1);
        sElement* model = root->get_member(0);
        EXPECT_EQ(model->get_type(), sType("lx_model"));
        EXPECT_EQ(text(model, keys::filename), path);

        int drawable = 0;
        // The model is an lxObject too but is left out of the count, as are the elements that are
        // no diagram objects. Each counted one must have its definition and the three values
        // needed for drawing and selecting it.
        for (sElement* e : elements()) {
            if (!dynamic_cast<lxObject*>(e) || e == model)
                continue;
            SCOPED_TRACE(static_cast<const char*>(e->get_type()));
            ++drawable;
            EXPECT_NE(e->get_post_fallback(), nullptr);
            for (const sKey* key : {&keys::painter, &keys::is_visible, &keys::is_selectable})
                EXPECT_FALSE(e->get_value(*key).is_empty()) << static_cast<const char*>(*key);
        }
        EXPECT_EQ(drawable, 21) << "symbols, properties, header items and activity texts";

        auto* diagram = dynamic_cast<lxObject*>(doc.find_diagram());
        ASSERT_NE(diagram, nullptr);
        EXPECT_EQ(diagram->get_core_object(), process);
        // Activity 11 has a counterpart below P1 and must be linked to that very object, not to a
        // copy or a temporary one.
        lxObject* checked = find(types::activity, "11");
        ASSERT_NE(checked, nullptr);
        EXPECT_EQ(checked->get_core_object(), manual);
        EXPECT_EQ(text(checked, keys::category_description), "Manual");
        EXPECT_EQ(checked->get_n_members(types::lx_text), 1) << "its label, auto-created";

        // Activity 12 has no counterpart among the fixture's core objects, so linking makes a
        // temporary one below the process. It is flagged as temporary and carries the id and
        // version of the process, P1 and 4.
        lxObject* posted = find(types::activity, "12");
        ASSERT_NE(posted, nullptr);
        CoreObject* temporary = posted->get_core_object();
        ASSERT_NE(temporary, nullptr);
        EXPECT_EQ(temporary->get_parent(), process);
        EXPECT_EQ(temporary->get_type(), types::application);
        EXPECT_EQ(text(temporary, sKey("temporary_created_coreobject")), "1");
        EXPECT_EQ(text(temporary, keys::process_id), "P1");
        EXPECT_EQ(text(temporary, keys::proc_vers), "4");
        EXPECT_EQ(text(temporary, keys::component), "FIN");

        EXPECT_EQ(text(find(types::control, nullptr), keys::category_description), "XOR");
        EXPECT_EQ(find(sType("help_text"), nullptr)->get_core_object(), help);
        EXPECT_EQ(find(types::lx_url, nullptr)->get_core_object(), nullptr);
        sElement* header = doc.find_header();
        ASSERT_NE(header, nullptr);
        ASSERT_EQ(header->get_n_members(), 2);
        EXPECT_EQ(text(header->get_member(1), keys::key_value), "Ann Lee");
        EXPECT_EQ(text(header->get_member(1), keys::row), "1");

        // The temporary object sits in the core tree and not in the diagram. Destroying it gives
        // the second file the same core objects to start from as the first.
        ASSERT_EQ(process->destroy(temporary), 0);
    }
}

TEST_F(ProcessDocument, SelectionAndExternalCodesReachEveryElement)
{
    // Before any load there is no container. The three calls must cope with that, and the lookup
    // answers null.
    EXPECT_EQ(doc.get_selected_or_diagram(), nullptr);
    doc.set_external_code_visibility("0");
    doc.apply_selection(sPtrArray<sElement>());

    doc.load((data_folder + "/order.tpd").c_str(), sType("pmx"), &context);
    sElement* diagram = doc.find_diagram();
    ASSERT_NE(diagram, nullptr);
    EXPECT_EQ(diagram->get_type(), sType("business_process_diagram"));
    // With nothing selected the lookup falls back to the diagram itself; after apply_selection
    // below it gives the selected activity instead.
    EXPECT_EQ(doc.get_selected_or_diagram(), diagram);

    sPtrArray<sElement> selection;
    selection.append(find(types::activity, "12"));
    doc.apply_selection(selection);
    EXPECT_EQ(doc.get_selected_or_diagram(), find(types::activity, "12"));
    EXPECT_EQ(text(find(types::activity, "11"), keys::is_selected), "0");

    // The codes are gathered from the whole tree, as they may lie at any depth.
    std::vector<sElement*> codes;
    for (sElement* e : elements())
        if (e->get_type() == types::lx_external_code)
            codes.push_back(e);
    ASSERT_EQ(codes.size(), 2u);
    // This code has no visibility value at all before the call, so the check below also shows that
    // the pass adds a missing value and does not just change existing ones.
    EXPECT_EQ(codes[1]->find(keys::is_visible, 0), nullptr) << "the fixture's second code";
    doc.set_external_code_visibility("0");
    for (sElement* code : codes)
        EXPECT_EQ(text(code, keys::is_visible), "0");
    EXPECT_EQ(text(diagram, keys::is_visible), "1") << "only external codes";
}

TEST_F(ProcessDocument, EarlierDiagramsStayParkedAndReadable)
{
    doc.load((data_folder + "/order.tpd").c_str(), sType("pmx"), &context);
    EXPECT_EQ(doc.get_n_members(), 1) << "the first load parks nothing";
    // Both pointers are kept to compare identities after the second load: the earlier tree itself
    // must survive, not a copy of it.
    sElement* first = doc.get_container();
    sElement* first_diagram = doc.find_diagram();

    doc.load((data_folder + "/order_nested.tpd").c_str(), sType("pmx"), &context);
    ASSERT_EQ(doc.get_n_members(), 2);
    // The parked container comes first and the current one last.
    EXPECT_EQ(doc.get_member(0), first);
    EXPECT_EQ(doc.get_member(1), doc.get_container());
    EXPECT_NE(doc.find_diagram(), first_diagram);
    EXPECT_EQ(text(first_diagram, keys::description), "Order handling");
    // The path from the diagram up is diagram, model, container, so two steps lead to the parked
    // container.
    EXPECT_EQ(first_diagram->get_parent()->get_parent(), first);

    // Clearing drops the current diagram from the lookups but frees nothing: the count stays 2,
    // with both containers parked now.
    doc.clear();
    EXPECT_EQ(doc.get_container(), nullptr);
    EXPECT_EQ(doc.find_diagram(), nullptr);
    EXPECT_EQ(doc.get_n_members(), 2);
}

TEST_F(ProcessDocument, ABadFileIsReportedAndLeavesAnEmptyOrPartialDiagram)
{
    const std::string fixture = read_file(data_folder + "/order.tpd");
    const std::filesystem::path cut = folder / "cut.tpd";
    // Keeps everything before the first control. If the fixture had no such tag, find would give
    // npos, substr the whole text, and the case below would fail for want of a "cut short" notice.
    std::ofstream(cut, std::ios::binary) << fixture.substr(0, fixture.find("<control>"));
    const std::filesystem::path no_model = folder / "no_model.tpd";
    // Well-formed markup without a model element, to tell a wrong kind of file from a broken one.
    std::ofstream(no_model, std::ios::binary) << "<tpd_document>\n  <activity/>\n</tpd_document>\n";
    const std::filesystem::path missing = folder / "missing.tpd";

    // The cut file has to come last: the checks after the loop look at the diagram it leaves in
    // the document.
    const struct
    {
        std::filesystem::path path;
        bool has_model;
        const char* reason;
    } cases[] = {{missing, false, "cannot be opened"},
                 {no_model, false, "holds no process model"},
                 {cut, true, "cut short"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        // Notices and log are emptied for each case, so that the one notice and the log texts
        // found below can come from this load alone.
        notices.clear();
        std::filesystem::remove(folder / LogFileName);
        doc.load(c.path.c_str(), sType("pmx"), &context);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(c.path.string()), std::string::npos);
        EXPECT_NE(notices[0].find(c.reason), std::string::npos) << notices[0];
        EXPECT_NE(log().find(c.path.string()), std::string::npos);
        EXPECT_NE(log().find(c.reason), std::string::npos);
        // Even a failed load replaces the container. For the first two cases the new one is empty,
        // so the lookups give null instead of an element of the previous diagram.
        ASSERT_NE(doc.get_container(), nullptr);
        EXPECT_EQ(doc.get_container()->get_n_members(), c.has_model ? 1 : 0);
        if (!c.has_model) {
            EXPECT_EQ(doc.find_diagram(), nullptr);
            EXPECT_EQ(doc.get_selected_or_diagram(), nullptr);
        }
    }
    lxObject* read = find(types::activity, "12");
    ASSERT_NE(read, nullptr) << "what was read before the cut is shown";
    // The elements read before the cut are linked as usual: activity 12 has its core object below
    // the process.
    EXPECT_EQ(read->get_core_object()->get_parent(), process);
    EXPECT_EQ(find(types::control, nullptr), nullptr);
    // Three loads leave two members: the container of the file without a model, parked, and that
    // of the cut file. The container of the first case is gone, so parked diagrams do not pile up.
    EXPECT_EQ(doc.get_n_members(), 2) << "the diagram shown before the last one stays parked";
}

TEST_F(ProcessDocument, ALinkedModelAtTheTopStillLinksWhatTheReaderCouldNot)
{
    // The reader links the top-level model and the elements whose types its definitions name
    // exactly; the generic header of order.tpd has only a definition of a kind of it.
    doc.load((data_folder + "/order.tpd").c_str(), sType("pmx"), &context);
    ASSERT_EQ(doc.get_container()->get_n_members(), 1);
    // The model's definition is the one named exactly like its type, taken straight from the
    // metamodel root.
    EXPECT_EQ(doc.get_container()->get_member(0)->get_post_fallback(),
              metamodel.root->get_member(sType("lx_model")));
    sElement* header = doc.find_header();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->get_type(), types::lx_header);
    // The header's definition has to be looked for below that of its parent, the diagram. It is
    // named OPVHeaderSymbol while the element is an lx_header, so a lookup by the exact type name
    // would miss it.
    sElement* diagram_definition = header->get_parent()->get_post_fallback();
    ASSERT_NE(diagram_definition, nullptr);
    EXPECT_EQ(header->get_post_fallback(),
              diagram_definition->get_member(sType("OPVHeaderSymbol")));
    EXPECT_EQ(text(header, keys::painter), "header_painter");
    ASSERT_EQ(header->get_n_members(), 2);
    // The items below the header have their painter as well, so linking went on from the header to
    // its children.
    EXPECT_EQ(text(header->get_member(0), keys::painter), "headeritem_painter");
}

TEST_F(ProcessDocument, EachObjectSynchronisesWithTheWholeFileRead)
{
    // A help text written before its activity's "id" still takes that id, an activity holding
    // nothing but its attributes gets one label, and an activity whose closing tag never came
    // (the file is cut short) still gets its kind word and its label.
    load_diagram("late.tpd",
                 "<activity><atr name=\"object_type\">manual</atr>"
                 "<help_text><atr name=\"link.name\">description</atr></help_text>"
                 "<atr name=\"id\">A1</atr><atr name=\"description\">Check</atr></activity>\n"
                 "<activity><atr name=\"object_type\">manual</atr><atr name=\"id\">A3</atr>"
                 "<atr name=\"description\">Plain</atr></activity>\n"
                 "<activity><atr name=\"object_type\">manual</atr><atr name=\"id\">A2</atr>"
                 "<atr name=\"description\">Cut</atr>\n");

    // In A1 the help text stands before the id, A3 has no text of its own, and A2 is never closed,
    // nor are the diagram and the model around it.
    const struct
    {
        const char* activity;
        int texts; // "lx_text" children: the file's help text or the label made for it
    } cases[] = {{"A1", 1}, {"A3", 1}, {"A2", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.activity);
        lxObject* activity = find(types::activity, c.activity);
        ASSERT_NE(activity, nullptr);
        EXPECT_EQ(text(activity, keys::category_description), "Activity");
        int texts = 0;
        for (int i = 0; i < activity->get_n_members(); ++i) {
            sElement* member = activity->get_member(i);
            // Tests the kind and not the exact type, so that the help text of A1 counts as well.
            // The count of 1 there shows that no label was made in addition to it.
            if (!member->is_of_type(types::lx_text))
                continue;
            ++texts;
            // For A1 this id was read after the help text, so the text can have it only if
            // synchronising waited until the activity was complete.
            EXPECT_EQ(text(member, keys::id), c.activity);
        }
        EXPECT_EQ(texts, c.texts);
    }
}

} // namespace

TEST_F(ProcessDocument, ASubProcessHeaderShowsTheFileValuesItSynchronisedWithBeforeLinking)
{
    // Every element synchronises before any is linked: the header item takes the diagram's "url"
    // as the file gives it, and only then does linking the sub-process copy the core object's
    // "url" onto the diagram (its temporary child names that key).
    set(process, keys::url, "http://core.example/p1");
    // The temporary child tells linking which value to copy: its link name is "url", so the url
    // set on the process above goes onto the diagram. It is handed over to the process by insert.
    auto* temporary = new CoreObject();
    temporary->set_type(types::help);
    set(temporary, keys::temporary_object, "1");
    set(temporary, keys::link_name, "url");
    ASSERT_EQ(process->insert(temporary), 0);
    load_diagram("sub.tpd",
                 "<atr name=\"url\">http://file.example/p1</atr><atr name=\"subprocess\">1</atr>\n"
                 "<lx_header><lx_header_item>\n"
                 "<header_key><atr name=\"description\">Page</atr></header_key>\n"
                 "<header_value><atr name=\"value.spec.atr\">url</atr>"
                 "<atr name=\"value.spec.type\">business_process_diagram</atr></header_value>\n"
                 "</lx_header_item></lx_header>\n"
                 "<activity><atr name=\"object_type\">manual</atr><atr name=\"id\">11</atr>"
                 "<atr name=\"activity.type\">1</atr></activity>\n"
                 "</business_process_diagram>\n</lx_model>\n");

    auto* diagram = dynamic_cast<lxObject*>(doc.find_diagram());
    ASSERT_NE(diagram, nullptr);
    EXPECT_EQ(diagram->get_core_object(), process);
    // The two urls differ so that the order can be read off. The diagram ends up with the core
    // object's url, while the header item below keeps the file's. Linking before synchronising
    // would give the core url in both places.
    EXPECT_EQ(text(diagram, keys::url), "http://core.example/p1");
    sElement* header = doc.find_header();
    ASSERT_NE(header, nullptr);
    ASSERT_GE(header->get_n_members(), 1);
    EXPECT_EQ(text(header->get_member(0), keys::key_value), "http://file.example/p1");
    // The key side of the item comes from the description in the file's header_key and does not
    // depend on the order of the steps.
    EXPECT_EQ(text(header->get_member(0), keys::key_string), "Page");
    // The activity below the sub-process is linked too, to the process's manual "11".
    lxObject* activity = find(types::activity, "11");
    ASSERT_NE(activity, nullptr);
    EXPECT_EQ(activity->get_core_object(), manual);
}

TEST_F(ProcessDocument, APropertyIsLinkedWithTheValuesItsParentSynchronisedBeforeLinking)
{
    // The activity's image name ("bitmap") comes from its synchronisation, and every element
    // synchronises before any is linked: the multimedia property that shows it has content when
    // it is linked, so it gets a temporary core object below the activity's, with the "id" the
    // property took from the activity.
    load_diagram("property.tpd",
                 "<activity><atr name=\"object_type\">manual</atr><atr name=\"id\">11</atr>"
                 "<atr name=\"activity.type\">1</atr>\n"
                 "<lx_multimedia><atr name=\"object_type\">help</atr>"
                 "<atr name=\"link.name\">bitmap</atr></lx_multimedia>\n"
                 "</activity>\n</business_process_diagram>\n</lx_model>\n");

    lxObject* activity = find(types::activity, "11");
    ASSERT_NE(activity, nullptr);
    EXPECT_EQ(activity->get_core_object(), manual);
    // The file gives no bitmap for this activity, so the value comes from synchronising. It is
    // what the property's link name points at, and without it the property would have no content
    // to be linked for.
    EXPECT_EQ(text(activity, keys::bitmap), "manual");
    auto* property = dynamic_cast<lxObject*>(activity->get_member(sType("lx_multimedia")));
    ASSERT_NE(property, nullptr);
    CoreObject* made = property->get_core_object();
    ASSERT_NE(made, nullptr);
    // The parent is the manual that the activity is linked to and not the process, so the
    // activity's own link had to be made before that of its property.
    EXPECT_EQ(made->get_parent(), manual);
    // The file gives the property no id; 11 is the activity's, taken over before the core object
    // was made from it.
    EXPECT_EQ(text(made, keys::id), "11");
    EXPECT_EQ(text(made, sKey("temporary_created_coreobject")), "1");
}

namespace {

// The heap in use, as the C library counts it: what a view showing diagram after diagram holds.
std::size_t heap_in_use()
{
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

} // namespace

TEST_F(ProcessDocument, ShowingDiagramAfterDiagramHoldsNoMoreMemory)
{
    const std::string paths[] = {data_folder + "/order.tpd", data_folder + "/order_nested.tpd"};
    // A few rounds first: the pools, the free chunks of texts and the core objects' temporaries
    // reach their size.
    const auto round = [&] {
        for (const std::string& path : paths)
            doc.load(path.c_str(), sType("pmx"), &context);
    };
    for (int i = 0; i < 20; ++i)
        round();
    // Measured after a full round, as at the end, so both times the nested diagram is shown and
    // the other one is parked; the two figures compare like with like.
    const std::size_t heap_before = heap_in_use();
    const long elements_before = sElement::get_count();
    // This makes 2000 loads. At 32 KiB kept per load the heap would grow by 62.5 MiB, and against
    // the 16 KiB allowed below even 9 bytes per load, 18000 in all, would be noticed.
    for (int i = 0; i < 1000; ++i)
        round();
    // Counts elements alive in the whole program, diagram and core objects alike, so a leak too
    // small for the heap check still shows here. A lower count than before is accepted.
    EXPECT_LE(sElement::get_count(), elements_before);
    // Held memory grew by a chunk of texts (32 KiB) and more with every diagram; a little room
    // is left for the heap's own lists.
    EXPECT_LT(heap_in_use(), heap_before + 16 * 1024);
    EXPECT_EQ(doc.get_n_members(), 2) << "the diagram shown before stays parked";
    EXPECT_NE(doc.find_diagram(), nullptr);
}
