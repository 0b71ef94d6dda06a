// The two passes run over a loaded diagram before it is painted: dimming spread along the
// transitions from the begin state, and the authorisation of activities with their marks. Each
// case is a small diagram file.
#include <support/DiagramTestKit.h>

#include <support/CoreObjectTestKit.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/places/LogError.h>
#include <model/process/ProcessDoc.h>
#include <model/process/lxObject.h>
#include <model/process/sDimmedFunction.h>
#include <model/status/UserNotice.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using core_test::set;
using core_test::text;

namespace {

// Objects: container > process P1 > manual 11; the context chain names P1.
class DiagramPasses : public ::testing::Test
{
protected:
    // Builds the core object tree that the diagram files refer to by id, then points the program's
    // hooks at this fixture. Type and id are set before insert, so an object is complete when it
    // joins the tree. Both objects are handed over to the tree by insert, which is why the
    // destructor does not delete them.
    DiagramPasses()
    {
        process->set_type(types::process);
        set(process, keys::id, "P1");
        EXPECT_EQ(container.insert(process), 0);
        manual->set_type(types::manual);
        set(manual, keys::id, "11");
        EXPECT_EQ(process->insert(manual), 0);
        set(&context, keys::type, "process");
        set(&context, keys::id, "P1");
        host.container = &container;
        std::filesystem::create_directories(folder);
        // The lambdas capture this, so they are valid just as long as the fixture lives; the
        // destructor has to take them out again.
        log_folder_source().install([this] { return folder.string(); });
        notice_target().install([this](const std::string& text) { notices.push_back(text); });
    }
    ~DiagramPasses() override
    {
        // Both hooks are emptied first: they reach into folder and notices, which are destroyed
        // right after this body and would leave the hooks dangling.
        log_folder_source().install({});
        notice_target().install({});
        std::filesystem::remove_all(folder);
    }

    // Loads a diagram whose body (inside the process diagram) is given.
    void load(const std::string& body)
    {
        // The cases of one test reuse this path and overwrite the file. The stream is a temporary
        // that closes at the end of its statement, so the whole text is on disk before doc.load
        // opens it.
        const auto path = folder / "diagram.tpd";
        std::ofstream(path, std::ios::binary)
            << "<lx_model>\n<business_process_diagram>\n<atr name=\"object_type\">process</atr>\n"
               "<atr name=\"id\">P1</atr>\n"
            << body << "</business_process_diagram>\n</lx_model>\n";
        doc.load(path.string().c_str(), sType("pmx"), &context);
        // An assertion here returns from load and not from the calling test. The streamed
        // notices.front() is evaluated just on failure, when there is at least one notice.
        ASSERT_TRUE(notices.empty()) << notices.front();
        ASSERT_NE(doc.get_container(), nullptr);
    }

    // Depth-first search that gives the first element with the id in document order. The starting
    // element itself is not compared. Without a start it uses the diagram shown now, so a diagram
    // must be loaded; a caller with a parked tree has to pass its root.
    sElement* find(const char* id, sElement* in = nullptr) const
    {
        if (!in)
            in = doc.get_container();
        for (int i = 0; i < in->get_n_members(); ++i) {
            sElement* child = in->get_member(i);
            if (text(child, keys::id) == id)
                return child;
            if (sElement* deeper = find(id, child))
                return deeper;
        }
        return nullptr;
    }
    // An id that is not in the diagram gives "missing", which equals neither "0" nor "1", so a
    // mistyped id in a case fails instead of passing as undimmed.
    std::string dimmed(const char* id) const
    {
        sElement* e = find(id);
        return e ? text(e, sKey("is_dimmed")) : "missing";
    }

    diagram_test::Metamodel metamodel;
    diagram_test::RecordingHost host;
    sElement container{types::object_container};
    CoreObject* process = new CoreObject();
    CoreObject* manual = new CoreObject();
    sElement context{types::process};
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lindral_passes_" + std::to_string(::getpid()));
    std::vector<std::string> notices;
    // Declared last and therefore destroyed first, while the context, the host and the core
    // objects its diagram is linked to still exist.
    ProcessDoc doc;
};

// Writes one diagram element with its id. The texts go in unescaped, so extra has to be
// well-formed markup, such as the attribute constants below.
std::string node(const char* type, const char* id, const char* extra = "")
{
    return std::string("<") + type + "><atr name=\"id\">" + id + "</atr>" + extra + "</" + type +
           ">\n";
}

// A transition names its two ends by node id; an end may name an id that no node has, which one of
// the cases uses.
std::string transition(const char* id, const char* from, const char* to, const char* extra = "")
{
    return std::string("<transition><atr name=\"id\">") + id + "</atr><atr name=\"source.id\">" +
           from + "</atr><atr name=\"destination.id\">" + to + "</atr>" + extra + "</transition>\n";
}

// Marks a begin state without giving it any is_dimmed value, unlike DimmedBegin, which starts the
// spreading.
const char* Begin = "<atr name=\"begin.state\">1</atr>";
const char* DimmedBegin = "<atr name=\"begin.state\">1</atr><atr name=\"is_dimmed\">1</atr>";
const char* Dimmed = "<atr name=\"is_dimmed\">1</atr>";
const char* Undimmed = "<atr name=\"is_dimmed\">0</atr>";

} // namespace

// The rule under test: a node becomes dimmed once all its ways in are known and dimmed, and its
// outgoing transitions then take its value. In the second case D is dimmed by the file, so T3
// becomes 1, while U stays 0 and so does T4; M has one dimmed and one undimmed way in and stays 0.
// In the loop case L1 waits for T3, which itself comes after L1, so the walk ends at T1.
TEST_F(DiagramPasses, DimmingSpreadsFromTheBeginStateAlongTheTransitions)
{
    const struct
    {
        const char* name;
        std::string body;
        // Holds just the ids worth checking; an element left out, such as U in the second case, is
        // not compared.
        std::map<std::string, std::string> want;
    } cases[] = {
        {"a dimmed begin dims its way out and what only it reaches",
         node("begin_state", "B", DimmedBegin) + node("state", "S1", Undimmed) +
             node("end_state", "E", Undimmed) + transition("T1", "B", "S1", Undimmed) +
             transition("T2", "S1", "E", Undimmed),
         {{"T1", "1"}, {"S1", "1"}, {"T2", "1"}, {"E", "1"}}},
        {"one dimmed and one undimmed way in: not dimmed",
         node("begin_state", "B", Begin) + node("state", "D", Dimmed) +
             node("state", "U", Undimmed) + node("state", "M", Undimmed) +
             transition("T1", "B", "D", Undimmed) + transition("T2", "B", "U", Undimmed) +
             transition("T3", "D", "M", Undimmed) + transition("T4", "U", "M", Undimmed),
         {{"T1", "0"}, {"T3", "1"}, {"T4", "0"}, {"M", "0"}, {"D", "1"}}},
        {"a dimmed node of the file stays dimmed",
         node("begin_state", "B", Begin) + node("state", "D", Dimmed) +
             transition("T1", "B", "D", Undimmed),
         {{"D", "1"}, {"T1", "0"}}},
        {"a loop's entry is never completed: its nodes keep their own values",
         node("begin_state", "B", DimmedBegin) + node("state", "L1", Undimmed) +
             node("state", "L2", Undimmed) + transition("T1", "B", "L1", Undimmed) +
             transition("T2", "L1", "L2", Undimmed) + transition("T3", "L2", "L1", Undimmed),
         {{"T1", "1"}, {"L1", "0"}, {"L2", "0"}, {"T2", "0"}, {"T3", "0"}}},
        {"only an exact transition links; others are nodes",
         node("begin_state", "B", DimmedBegin) + node("state", "S1", Undimmed) +
             "<caption_label><atr name=\"id\">X</atr><atr name=\"source.id\">B</atr>"
             "<atr name=\"destination.id\">S1</atr><atr name=\"is_dimmed\">0</atr>"
             "</caption_label>\n",
         {{"X", "0"}, {"S1", "0"}}},
        {"no begin state: nothing changes",
         node("state", "A", Dimmed) + node("state", "S1", Undimmed) +
             transition("T1", "A", "S1", Undimmed),
         {{"T1", "0"}, {"S1", "0"}}},
        {"a transition to no node stops the walk where it is",
         node("begin_state", "B", DimmedBegin) + node("state", "S1", Undimmed) +
             transition("T1", "B", "S1", Undimmed) + transition("T2", "S1", "nowhere", Undimmed),
         {{"T1", "1"}, {"S1", "1"}, {"T2", "0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases load into the same document and repeat ids such as B and T1. That works
        // because find starts at the container of the latest load, so elements of an earlier case
        // are not met.
        load(c.body);
        doc.apply_dimming();
        for (const auto& [id, want] : c.want)
            EXPECT_EQ(dimmed(id.c_str()), want) << id;
    }
}

TEST(sDimmedFunctionTest, ALongChainIsWalkedWithoutRecursion)
{
    // Deep enough that a walk recursing once per state would run out of stack. Plain elements
    // take part as nodes and transitions as diagram objects do.
    const int n = 50000;
    sElement root;
    const auto add = [&](const sType& type, const std::string& id) {
        auto* e = new sElement(type);
        set(e, keys::id, id.c_str());
        EXPECT_EQ(root.insert(e), 0);
        return e;
    };
    set(add(types::state, "S0"), keys::begin_state, "1");
    set(root.get_member(0), sKey("is_dimmed"), "1");
    for (int i = 1; i <= n; ++i) {
        // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
        // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        add(types::state, "S" + std::to_string(i));
        sElement* t = add(types::transition, "T" + std::to_string(i));
        set(t, sKey("source.id"), ("S" + std::to_string(i - 1)).c_str());
        set(t, sKey("destination.id"), ("S" + std::to_string(i)).c_str());
#pragma GCC diagnostic pop
    }
    // No document is involved: the pass is an object handed through the tree by recurse. Its
    // results are read from the elements straight after, so the walk has to be finished when
    // recurse returns.
    sDimmedFunction dimming;
    root.recurse(dimming);
    EXPECT_FALSE(dimming.has_error());
    // S0 is child 0, and step i adds S(i) as child 2i-1 and T(i) as child 2i. With n = 50000,
    // child 99999 is the last state and child 100000 the last transition. S0 alone was given a
    // value, so a "1" here has come down the entire chain.
    EXPECT_EQ(text(root.get_member(2 * n - 1), sKey("is_dimmed")), "1");
    EXPECT_EQ(text(root.get_member(2 * n), sKey("is_dimmed")), "1");
}

TEST_F(DiagramPasses, ActivitiesWithoutACoreObjectAreMarkedUnauthorised)
{
    // Manual 11 exists below P1 and 77 does not. The others vary 77 by one point: 78 is dimmed, 79
    // has an activity type, 80 has no object type, and C1 is a control instead of an activity.
    // Each of these differences is enough to keep the element authorised.
    load(R"(<activity><atr name="object_type">manual</atr><atr name="id">11</atr>
<atr name="size.width">80</atr></activity>
<activity><atr name="object_type">manual</atr><atr name="id">77</atr>
<atr name="size.width">80</atr></activity>
<activity><atr name="object_type">manual</atr><atr name="id">78</atr>
<atr name="size.width">80</atr><atr name="is_dimmed">1</atr></activity>
<activity><atr name="object_type">manual</atr><atr name="id">79</atr>
<atr name="size.width">80</atr><atr name="activity.type">6</atr></activity>
<activity><atr name="id">80</atr><atr name="size.width">80</atr></activity>
<control><atr name="object_type">manual</atr><atr name="id">C1</atr></control>
)");
    doc.apply_authorization();
    const struct
    {
        const char* id;
        const char* authorized;
        bool marked;
    } cases[] = {{"11", "1", false}, {"77", "0", true},  {"78", "1", false},
                 {"79", "1", false}, {"80", "1", false}, {"C1", "1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        sElement* e = find(c.id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(text(e, sKey("is_authorized")), c.authorized);
        std::vector<sElement*> marks;
        // Marks are recognised by their bitmap name alone, so that a mark of a wrong type is still
        // collected and then fails the type check below.
        for (int i = 0; i < e->get_n_members(); ++i)
            if (text(e->get_member(i), keys::bitmap) == "notauthorized")
                marks.push_back(e->get_member(i));
        // Has to be an assertion: marks.front() below needs a mark to be there.
        ASSERT_EQ(marks.size(), c.marked ? 1u : 0u);
        if (!c.marked)
            continue;
        sElement* mark = marks.front();
        EXPECT_EQ(mark, e->get_member(e->get_n_members() - 1)) << "the last child";
        EXPECT_EQ(mark->get_type(), types::bitmap);
        EXPECT_EQ(text(mark, keys::painter), "bitmap_painter");
        EXPECT_EQ(text(mark, keys::is_visible), "1");
        EXPECT_EQ(text(mark, keys::position_x), "33");
        EXPECT_EQ(text(mark, keys::position_y), "2");
    }
    // Every element is given the attribute, the diagram and the marks included.
    EXPECT_EQ(text(doc.find_diagram(), sKey("is_authorized")), "1");
}

TEST_F(DiagramPasses, PassesWithoutADiagramLeaveTheParkedDiagramAlone)
{
    // An unauthorised activity would be marked, a begin state would dim what it reaches.
    load(R"(<begin_state><atr name="id">B1</atr><atr name="is_dimmed">1</atr></begin_state>
<activity><atr name="object_type">manual</atr><atr name="id">77</atr>
<atr name="size.width">80</atr></activity>
<lx_external_code><atr name="id">X1</atr><atr name="is_visible">0</atr></lx_external_code>
)");
    // Taken before clear, because afterwards the document no longer hands out this container. The
    // pointer stays good since clear keeps the tree as a parked member.
    sElement* parked = doc.get_container();
    doc.clear();
    ASSERT_EQ(doc.get_container(), nullptr);
    // The root is passed explicitly; the default start would be the current container, which is
    // null now.
    sElement* activity = find("77", parked);
    sElement* code = find("X1", parked);
    ASSERT_NE(activity, nullptr);
    ASSERT_NE(code, nullptr);
    // Takes one value for each thing the passes could change. The member count stands for the
    // mark, which would be added as a child of the activity.
    const auto state = [&] {
        return std::vector<std::string>{
            std::to_string(activity->get_n_members()), text(activity, sKey("is_authorized")),
            text(activity, sKey("is_dimmed")),         text(activity, keys::is_selected),
            text(code, keys::is_visible)};
    };
    const std::vector<std::string> before = state();

    doc.apply_dimming();
    doc.apply_authorization();
    // The calls are chosen to have a visible effect if they reached the parked tree: X1 was loaded
    // with is_visible 0 and would turn to 1, and the activity in the selection would become
    // selected.
    doc.set_external_code_visibility(sValue(1L));
    sPtrArray<sElement> selection;
    selection.append(activity);
    doc.apply_selection(selection);

    EXPECT_EQ(state(), before) << "no mark, flag, selection or visibility in a parked diagram";
    EXPECT_EQ(doc.get_selected_or_diagram(), nullptr);
    EXPECT_EQ(doc.find_diagram(), nullptr);
    EXPECT_EQ(doc.find_header(), nullptr);
}
