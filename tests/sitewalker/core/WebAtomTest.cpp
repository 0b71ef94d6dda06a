// Atoms made from toolbar definition records: the type words, what filling reads from the
// parameters, the tree the folders rebuild from the flat list, conversions between plain and
// integrate actions, and the live numbers that image requests and the current atom rely on.
#include <sitewalker/core/KVDCParser.h>
#include <sitewalker/core/ToolbarCreationRecord.h>
#include <sitewalker/core/WebAtom.h>
#include <sitewalker/core/WebAtomClasses.h>
#include <sitewalker/core/WebAtomFactory.h>
#include <sitewalker/core/WebFolder.h>
#include <sitewalker/core/WebToolBar.h>

#include <gtest/gtest.h>

#include <clocale>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// A toolbar without a window that records what its atoms ask of it.
class RecordingToolbar : public WebToolBar
{
public:
    std::vector<std::string> requests;
    std::vector<std::string> updates;
    std::int32_t next_image = 5;

    // Only the URL is kept and nothing is fetched, so an image arrives only when a test sends the
    // ImageArrived notice itself.
    void RequestImageUrl(PluginInstance*, const std::string& url) override
    {
        requests.push_back(url);
    }
    // next_image is handed out without being advanced, so atoms that get an image from this
    // toolbar end up with index 5 unless a test sets another value.
    std::int32_t AddAtomImage(const WebAtom& atom, const std::string& file) override
    {
        updates.push_back("image " + atom.GetName() + " " + file);
        return next_image;
    }
    // The number comes first in the entry, so "4 X" means update kind 4 for the atom named X.
    void UpdateAtomItem(const WebAtom& atom, int what) override
    {
        updates.push_back(std::to_string(what) + " " + atom.GetName());
    }
};

// The image URL is derived from the name, so two records named "A" both ask for "img/A.bmp". The
// child count says how many of the records that follow belong directly to this one, which matters
// only for folders.
AtomRecord record(std::int32_t id, const char* name, const char* type_path,
                  const char* parameters = "", std::int16_t children = 0)
{
    AtomRecord r;
    r.id = id;
    r.name = name;
    r.server = "portal.test:8080";
    r.type_path = type_path;
    r.image_url = std::string("img/") + name + ".bmp";
    r.parameters = parameters;
    r.child_count = children;
    return r;
}

// Completes a copy, so the caller's record can be used again with another toolbar or mode. The
// atom comes back as a raw pointer: the caller either wraps it in a unique_ptr or passes it to
// AttachAtoms. A null result is recorded as a failure but still returned, because an ASSERT cannot
// be used in a function that returns a value.
WebAtom* make(const AtomRecord& r, WebToolBar* toolbar = nullptr, std::int16_t mode = 0)
{
    AtomRecord completed = r;
    completed.toolbar = toolbar;
    completed.active_mode = mode;
    WebAtom* atom = WebAtomFactory().CreateFromRecord(completed);
    EXPECT_NE(atom, nullptr) << r.type_path;
    return atom;
}

// The tree below an atom as "name[child child]".
std::string tree(const WebAtom& atom)
{
    std::string out = atom.GetName();
    // A leaf is printed as its bare name, while an empty folder still gets brackets, so "F[]" and
    // "F" tell the two apart.
    if (!atom.IsFolder())
        return out;
    out += '[';
    for (std::size_t i = 0; i < atom.GetChildCount(); ++i) {
        if (i)
            out += ' ';
        const WebAtom* child = atom.GetChild(i);
        // Walking the tree also checks each link back to the parent, which the printed text alone
        // would not show.
        EXPECT_EQ(child->GetParent(), &atom) << child->GetName();
        out += tree(*child);
    }
    return out + ']';
}

// Binary mode keeps the line ends as they are stored, which matters to a parser that works by
// lines. A file that cannot be opened gives an empty string here, so the failure shows up only in
// the caller's expectations.
std::string fixture(const char* name)
{
    std::ifstream in(std::string(SITEWALKER_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// The type word is what stands between the first slash and the next one or the end, so
// "/TopFolder/Sales" has an empty first part and the word "TopFolder". Code 0 (no slash at all)
// still makes a plain atom, but code -1 (a word that is not known) makes none.
TEST(WebAtomTest, TypeWordsGiveCodesAndClasses)
{
    const std::string long_word(64, 'A');
    const struct
    {
        std::string path;
        std::int32_t code;
        // type_info cannot be copied, so the table holds a reference to the static object that
        // typeid yields.
        const std::type_info& type;
        bool rename;
        bool drop;
    } cases[] = {
        {"srv/Action/x", 10, typeid(WebAtom), false, true},
        {"srv/ACTION/x", 10, typeid(WebAtom), false, true},
        {"srv/action", 10, typeid(WebAtom), false, true},
        {"srv/Folder", 15, typeid(WebFolder), false, true},
        {"srv/trash/t", 15, typeid(WebFolder), false, true},
        {"srv/System_Filter_Folder/f", 15, typeid(WebFolder), false, true},
        {"/TopFolder/Sales", 16, typeid(WebTopFolder), false, true},
        {"srv/Data/d", 20, typeid(WebAtom), true, false},
        {"srv/Filter/f", 20, typeid(WebAtom), true, false},
        {"srv/QI/q", 24, typeid(WebAtomQI), false, true},
        {"srv/Query/q", 25, typeid(WebAtomQI), true, false},
        {"srv/KVT/k", 30, typeid(WebAtom), true, false},
        {"srv/Report/r", 35, typeid(WebAtom), false, true},
        {"srv/IntegrateAction/i", 40, typeid(WebAtomExternal), false, true},
        {"srv/IntegrateData/i", 45, typeid(WebAtomExternal), false, true},
        {"srv/AtomX/x", 50, typeid(WebAtomX), false, true},
        {"srv/FolderX/x", 55, typeid(WebFolderX), false, false},
        {"srv/OLAPView/v", 80, typeid(WebAtomOLAP), true, true},
        {"srv/OLAPData/v", 81, typeid(WebAtomOLAP), true, true},
        {"srv/ExternalAction[Tevo]/99", 100, typeid(WebAtomTevoOstra), false, true},
        {"srv/ExternalData[Tevo]/1", 101, typeid(WebAtomTevoOstra), false, true},
        {"no-slash", 0, typeid(WebAtom), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(WebAtomFactory::TypeCodeFromPath(c.path), c.code);
        // These atoms have no toolbar and no parent, so the unique_ptr is their only owner.
        std::unique_ptr<WebAtom> atom(make(record(1, "n", c.path.c_str())));
        ASSERT_NE(atom, nullptr);
        // typeid is applied to the object and not to the pointer, so it gives the class the
        // factory really built.
        EXPECT_EQ(typeid(*atom), c.type);
        EXPECT_EQ(atom->GetType(), c.code);
        EXPECT_EQ(atom->GetAtomType(), c.code);
        EXPECT_EQ(atom->CanRename(), c.rename);
        EXPECT_EQ(atom->AcceptsDrop(), c.drop);
    }
    // The word has to match as a whole: "Actions" is refused although it begins with "Action", and
    // so are an empty word and one of 64 letters.
    for (const std::string& path :
         std::vector<std::string>{"srv/Gadget/x", "srv//x", "srv/Actions", "srv/" + long_word}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(WebAtomFactory::TypeCodeFromPath(path), -1);
        // The factory is called directly because make() would count the expected null as a
        // failure.
        EXPECT_EQ(WebAtomFactory().CreateFromRecord(record(1, "n", path.c_str())), nullptr);
    }
}

// In a Turkish locale "I" is not the capital of "i"; the type words still fold as ASCII does.
TEST(WebAtomTest, TypeWordsFoldTheSameInATurkishLocale)
{
    // A null locale argument only asks for the current setting. The answer is copied to a string
    // at once, since a later setlocale call may overwrite the buffer it points to.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_ALL, "tr_TR.UTF-8"), nullptr)
        << "tr_TR.UTF-8 is made by scripts/install-deps.sh";
    const struct
    {
        const char* path;
        int code;
    } cases[] = {{"srv/ACTION", 10},     {"srv/qi/q", 24},       {"srv/QI/q", 24},
                 {"srv/FILTER/f", 20},   {"srv/integrateaction/i", 40},
                 {"srv/INTEGRATEDATA/i", 45}};
    // The codes are collected first and compared only after the old locale is back, so no
    // expectation runs or prints under the Turkish one.
    int got[std::size(cases)];
    for (std::size_t i = 0; i < std::size(cases); ++i)
        got[i] = WebAtomFactory::TypeCodeFromPath(cases[i].path);
    // The locale belongs to the whole process, so without this line the tests that run later would
    // inherit it.
    std::setlocale(LC_ALL, saved.c_str());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].path);
        EXPECT_EQ(got[i], cases[i].code);
    }
}

// The flags add up from separate items: STANDARD gives 2, INTEGRATED gives 4 and DEFAULT_ICON=TRUE
// gives 8, so the first row makes 14. Item names must match whole ("XMODES" does not count) and
// mode words must be in capitals.
TEST(WebAtomTest, FillingReadsNameAndWholeParameterItems)
{
    const struct
    {
        const char* parameters;
        std::uint32_t flags;
    } cases[] = {
        {"MODES=STANDARD,INTEGRATED&DEFAULT_ICON=TRUE", 14},
        {"MODES=INTEGRATED&DEFAULT_ICON=FALSE", 4},
        {"A=1&MODES=STANDARD", 2},
        {"XMODES=STANDARD,INTEGRATED&MY_DEFAULT_ICON=TRUE", 0},
        {"MODE=STANDARD", 0},
        {"MODES=standard,integrated", 0},
        {"MODES=1&MODE=INTEGRATED", 0},
        {"DEFAULT_ICON=TRUEX", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters);
        std::unique_ptr<WebAtom> atom(
            make(record(11, "Sales_Orders", "p/Action/so", c.parameters)));
        EXPECT_EQ(atom->GetFlags(), c.flags);
        // Underscores in the record's name become spaces in the atom's name.
        EXPECT_EQ(atom->GetName(), "Sales Orders");
        EXPECT_EQ(atom->GetParameters(), c.parameters);
        // An atom starts with image index -1, that is, with no image of its own yet.
        EXPECT_EQ(atom->GetImageIndex(), -1);
    }
    // Both come from folder words, but only the plain folder is given the create-folder flag while
    // filling; the top folder goes without it.
    std::unique_ptr<WebAtom> folder(make(record(1, "F", "p/Folder/f")));
    EXPECT_TRUE(folder->HasFlags(WebAtom::OffersCreateFolder));
    std::unique_ptr<WebAtom> top(make(record(1, "T", "/TopFolder/T")));
    EXPECT_FALSE(top->HasFlags(WebAtom::OffersCreateFolder));
}

// With active mode 1 and INTEGRATED among its modes, an action is built as an integrate action
// straight away. Both parts of the path are rewritten: "Action/ActionList" becomes
// "IntegrateAction/IntegrateActionList".
TEST(WebAtomTest, IntegratedModeMakesIntegrateActionsAtCreation)
{
    const AtomRecord r = record(11, "So", "p/Action/ActionList", "MODES=INTEGRATED");
    std::unique_ptr<WebAtom> integrated(make(r, nullptr, 1));
    EXPECT_EQ(typeid(*integrated), typeid(WebAtomExternal));
    EXPECT_EQ(integrated->GetType(), 40);
    EXPECT_EQ(integrated->GetTypePath(), "p/IntegrateAction/IntegrateActionList");
    EXPECT_EQ(integrated->GetName(), "So");
    EXPECT_TRUE(integrated->HasFlags(WebAtom::IntegratedMode));

    // The same record under mode 0 stays a plain action, so it is the mode that decides and not
    // the record alone.
    std::unique_ptr<WebAtom> standard(make(r, nullptr, 0));
    EXPECT_EQ(typeid(*standard), typeid(WebAtom));
    EXPECT_EQ(standard->GetType(), 10);
    EXPECT_EQ(standard->GetTypePath(), "p/Action/ActionList");

    // The rewrite concerns actions only: a data atom that lists INTEGRATED keeps code 20 even in
    // mode 1.
    std::unique_ptr<WebAtom> data(make(record(1, "D", "p/Data/d", "MODES=INTEGRATED"), nullptr, 1));
    EXPECT_EQ(data->GetType(), 20);
}

TEST(WebAtomTest, ConversionsOnlyBetweenPlainAndIntegrateActions)
{
    std::unique_ptr<WebAtom> plain(make(record(7, "A", "srv/Action/ActionList", "P=1")));
    plain->SetTreeItem(77);
    plain->SetImageIndex(3);
    WebAtomExternal external;
    // The type code and the parameters are set before the copy so that the checks below can show
    // CopyFrom leaves both alone.
    external.SetType(40);
    external.GetParameters() = "OWN=1";
    ASSERT_TRUE(external.CopyFrom(*plain));
    EXPECT_EQ(external.GetTypePath(), "srv/IntegrateAction/IntegrateActionList");
    EXPECT_EQ(external.GetParameters(), "OWN=1") << "parameters are not copied";
    EXPECT_EQ(external.GetType(), 40) << "the type code is not copied";
    EXPECT_EQ(external.GetTreeItem(), 77);
    EXPECT_EQ(external.GetImageIndex(), 3);
    EXPECT_EQ(external.GetId(), 7);

    WebAtom back;
    back.SetType(10);
    // An integrate action converts to code 10 and refuses 20. The refusal leaves the target
    // untouched, so the same object can be used for the conversion that follows.
    EXPECT_FALSE(external.ConvertTo(20, back));
    EXPECT_EQ(back.GetTypePath(), "");
    ASSERT_TRUE(external.ConvertTo(10, back));
    EXPECT_EQ(back.GetTypePath(), "srv/Action/ActionList");
    EXPECT_EQ(back.GetTreeItem(), 77);

    std::unique_ptr<WebAtom> data(make(record(8, "D", "srv/Data/d")));
    WebAtomExternal refused;
    // CopyFrom decides before it writes: after a refused source the target still has its empty
    // name and path.
    EXPECT_FALSE(refused.CopyFrom(*data));
    EXPECT_EQ(refused.GetName(), "");
    EXPECT_EQ(refused.GetTypePath(), "");
    WebAtom other;
    EXPECT_FALSE(plain->ConvertTo(10, other)) << "only integrate actions convert";
}

// In the nested case F claims two children, A and G, and G claims B for itself, so B does not use
// up one of F's two places. C is then left over and goes to the top folder.
TEST(WebAtomTest, FoldersRebuildTheTreeFromTheFlatList)
{
    const struct
    {
        const char* what;
        std::vector<AtomRecord> records;
        // A count of 5 with two records left takes those two, and a count of -3 acts like 0. Top
        // folders need no count: T takes what follows up to the next top folder, and atoms that
        // come before the first one hang directly on the toolbar.
        const char* want;
    } cases[] = {
        {"nested",
         {record(0, "T", "/TopFolder/T"), record(1, "F", "p/Folder/f", "", 2),
          record(2, "A", "p/Action/a"), record(3, "G", "p/Folder/g", "", 1),
          record(4, "B", "p/Action/b"), record(5, "C", "p/Action/c")},
         "Main[T[F[A G[B]] C]]"},
        {"count beyond the list",
         {record(0, "T", "/TopFolder/T"), record(1, "F", "p/Folder/f", "", 5),
          record(2, "A", "p/Action/a"), record(3, "B", "p/Action/b")},
         "Main[T[F[A B]]]"},
        {"negative count",
         {record(1, "F", "p/Folder/f", "", -3), record(2, "A", "p/Action/a")},
         "Main[F[] A]"},
        {"atoms before the first top folder",
         {record(2, "A", "p/Action/a"), record(0, "T", "/TopFolder/T"),
          record(3, "B", "p/Action/b"), record(0, "U", "/TopFolder/U")},
         "Main[A T[B] U[]]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingToolbar toolbar;
        toolbar.SetName("Main");
        std::vector<WebAtom*> atoms;
        for (const auto& r : c.records)
            atoms.push_back(make(r, &toolbar));
        // From here on the tree holds the atoms, which is why the test deletes none of them.
        toolbar.AttachAtoms(atoms);
        EXPECT_EQ(tree(toolbar), c.want);
    }
}

// One file defines two toolbars. Parse stops with EndLineMet when the first is complete,
// ContinueParse goes on from there, and FinishParse delivers the last one, which no end line
// follows. That makes two builds: one in the loop and one after it.
TEST(WebAtomTest, DefinitionFileBecomesTrees)
{
    KVDCParser parser;
    parser.Reset();
    KVDCParser::RecordList records;
    ToolbarCreationRecord info;
    const std::string file = fixture("toolbar.kvdc");
    std::vector<std::string> trees;
    RecordingToolbar toolbar;
    toolbar.SetName("Main");
    // The space in the user name is there to show the escaping: it appears as "%20" in the image
    // URL checked below.
    toolbar.SetUserName("u 1");
    auto build = [&] {
        auto built = std::make_unique<RecordingToolbar>();
        built->SetName("Main");
        std::vector<WebAtom*> atoms;
        for (const auto& r : records)
            if (WebAtom* atom = make(*r, &toolbar))
                atoms.push_back(atom);
        // The atoms are already made, so the records can go. Were they kept, the next parsing step
        // would add to them and the second tree would contain the first toolbar's atoms again.
        records.clear();
        // The earlier atoms are deleted before the new ones are attached, so pointers found in one
        // pass of the loop must not be used after the next build.
        toolbar.DeleteChildren();
        toolbar.AttachAtoms(atoms);
        trees.push_back(tree(toolbar));
    };
    std::uint16_t flags = parser.Parse(file, 0, records, info, true);
    while (flags & KVDCParser::EndLineMet) {
        build();
        const WebAtom* orders = toolbar.Find("p/folder/ORDERS", WebAtom::MatchTypePath);
        ASSERT_NE(orders, nullptr);
        EXPECT_TRUE(orders->HasFlags(WebAtom::OpensNoPage));
        EXPECT_FALSE(orders->AcceptsDrop());
        const WebAtom* sales = toolbar.Find("p/Action/so", WebAtom::MatchTypePath);
        ASSERT_NE(sales, nullptr);
        EXPECT_EQ(sales->GetFlags(), 14u);
        std::string path;
        sales->GetAncestorPath(path);
        // The path runs from the toolbar down to the atom's own folder and ends in a backslash;
        // the atom's name is not part of it.
        EXPECT_EQ(path, "Main\\Sales\\Orders\\");
        // This atom has flag 8 from DEFAULT_ICON, so its call must record nothing. The single
        // request expected below belongs to the quotes atom alone.
        toolbar.Find("p/Action/so", WebAtom::MatchTypePath)->RequestImage();
        WebAtom* quotes = toolbar.Find("p/Action/q", WebAtom::MatchTypePath);
        quotes->RequestImage();
        EXPECT_EQ(toolbar.requests,
                  std::vector<std::string>{"img/q.bmp?WATOM_PTR=" +
                                           std::to_string(quotes->GetNumber()) + "&USERNAME=u%201"})
            << "DEFAULT_ICON keeps the default image";
        // The number sent in the image URL leads back to the same atom, which is how a later
        // answer can find it without carrying a pointer.
        EXPECT_EQ(WebAtom::FromNumber(quotes->GetNumber()), quotes);
        flags = parser.ContinueParse(records, info);
    }
    parser.FinishParse(records, info);
    // The last toolbar's records arrive only with FinishParse, so its tree has to be built once
    // more outside the loop.
    build();
    EXPECT_EQ(trees,
              (std::vector<std::string>{"Main[Sales[Orders[Sales Orders Quotes]] Reports[Revenue]]",
                                        "Main[Other]"}));
}

TEST(WebAtomTest, ModeChangesReplaceAtomsInPlace)
{
    RecordingToolbar toolbar;
    toolbar.SetName("Main");
    // F counts two children, so it holds Before and X, while D falls to T next to F. X is thus
    // child 1 of F, and D is child 1 of F's parent.
    std::vector<WebAtom*> atoms = {
        make(record(0, "T", "/TopFolder/T"), &toolbar),
        make(record(1, "F", "p/Folder/f", "", 2), &toolbar),
        make(record(2, "Before", "p/Action/b"), &toolbar),
        make(record(3, "X", "p/Action/x", "MODES=STANDARD,INTEGRATED"), &toolbar),
        make(record(4, "D", "p/Data/d", "MODES=STANDARD,INTEGRATED"), &toolbar),
    };
    toolbar.AttachAtoms(atoms);
    WebFolder& folder = *static_cast<WebFolder*>(atoms[1]);
    WebAtom* x = atoms[3];
    x->SetTreeItem(77);
    x->SetImageIndex(6);
    // The number and the flags are read now because the first mode change puts another object in
    // place of x, and x is not used after that.
    const long number = x->GetNumber();
    const std::uint32_t flags = x->GetFlags();
    toolbar.SetCurrentAtom(x);

    const struct
    {
        std::int16_t mode;
        const std::type_info& type;
        std::int32_t code;
        const char* path;
        // An update is expected only when the atom is really replaced. Mode 1 applied twice, and
        // then mode 2, leave the integrate action as it is; mode 0 turns it back into a plain
        // action.
        std::vector<std::string> updates;
    } steps[] = {
        {1, typeid(WebAtomExternal), 40, "p/IntegrateAction/x", {"4 X"}},
        {1, typeid(WebAtomExternal), 40, "p/IntegrateAction/x", {}},
        {2, typeid(WebAtomExternal), 40, "p/IntegrateAction/x", {}},
        {0, typeid(WebAtom), 10, "p/Action/x", {"4 X"}},
        {0, typeid(WebAtom), 10, "p/Action/x", {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.mode);
        toolbar.updates.clear();
        // Through the tree, not the toolbar, which forgets its current atom on a mode change.
        toolbar.ApplyActiveMode(step.mode);
        ASSERT_EQ(folder.GetChildCount(), 2u);
        // The child is fetched anew in each step, since the object at this position may have
        // changed class and address.
        WebAtom* now = folder.GetChild(1);
        EXPECT_EQ(typeid(*now), step.type);
        EXPECT_EQ(now->GetType(), step.code);
        EXPECT_EQ(now->GetTypePath(), step.path);
        EXPECT_EQ(now->GetParent(), &folder);
        EXPECT_EQ(now->GetTreeItem(), 77);
        EXPECT_EQ(now->GetImageIndex(), 6);
        EXPECT_EQ(now->GetFlags(), flags);
        EXPECT_EQ(now->GetNumber(), number) << "the replacement takes the old number";
        EXPECT_EQ(WebAtom::FromNumber(number), now);
        // The toolbar's current atom follows the replacement because that one has taken over the
        // number of the old atom.
        EXPECT_EQ(toolbar.GetCurrentAtom(), now);
        EXPECT_EQ(folder.GetChild(0)->GetName(), "Before");
        EXPECT_EQ(folder.GetParent()->GetChild(1)->GetType(), 20) << "a data atom keeps its class";
        EXPECT_EQ(toolbar.updates, step.updates);
    }
    // Going through the toolbar converts the atoms as well, but also drops the current atom, which
    // ApplyActiveMode on the tree did not do.
    toolbar.SetActiveMode(1);
    EXPECT_EQ(toolbar.GetCurrentAtom(), nullptr);
    EXPECT_EQ(toolbar.GetActiveMode(), 1);
    EXPECT_EQ(folder.GetChild(1)->GetType(), 40);
}

TEST(WebAtomTest, DeletedAtomsNameNothing)
{
    RecordingToolbar toolbar;
    std::vector<WebAtom*> atoms = {make(record(1, "F", "p/Folder/f", "", 1), &toolbar),
                                   make(record(2, "A", "p/Action/a"), &toolbar)};
    toolbar.AttachAtoms(atoms);
    // The numbers are read before DeleteChildren, because afterwards the pointers in atoms lead to
    // deleted objects. The folder's child goes with it, so both numbers must come up empty.
    const long folder_number = atoms[0]->GetNumber();
    const long number = atoms[1]->GetNumber();
    toolbar.SetCurrentAtom(atoms[1]);
    ASSERT_EQ(toolbar.GetCurrentAtom(), atoms[1]);
    toolbar.DeleteChildren();
    EXPECT_EQ(toolbar.GetChildCount(), 0u);
    EXPECT_EQ(WebAtom::FromNumber(number), nullptr);
    EXPECT_EQ(WebAtom::FromNumber(folder_number), nullptr);
    EXPECT_EQ(toolbar.GetCurrentAtom(), nullptr);
    WebAtom later;
    // A new atom may well get the memory of a deleted one, so it is the fresh number that keeps an
    // old one from naming it.
    EXPECT_NE(later.GetNumber(), number) << "numbers are never reused";
    EXPECT_EQ(WebAtom::FromNumber(0), nullptr);
}

TEST(WebAtomTest, AncestorsAndSameness)
{
    RecordingToolbar toolbar;
    toolbar.SetName("Main");
    // The two atoms named A share name and type path and differ only in their folder, Sales or
    // Other. That makes the folder the deciding part in the sameness check.
    std::vector<WebAtom*> atoms = {
        make(record(0, "Orders", "/TopFolder/Orders"), &toolbar),
        make(record(1, "Sales", "p/Folder/s", "", 1), &toolbar),
        make(record(2, "A", "p/Action/a"), &toolbar),
        make(record(3, "Other", "p/Folder/o", "", 1), &toolbar),
        make(record(4, "A", "p/Action/a"), &toolbar),
    };
    toolbar.AttachAtoms(atoms);
    // The leftover text shows that GetAncestorPath replaces the string instead of appending. For
    // the toolbar, which has no parent, it leaves an empty string.
    std::string path = "old text";
    atoms[2]->GetAncestorPath(path);
    EXPECT_EQ(path, "Main\\Orders\\Sales\\");
    toolbar.GetAncestorPath(path);
    EXPECT_EQ(path, "");
    EXPECT_FALSE(atoms[2]->IsSameAtom(*atoms[4])) << "same name and path, other folder";
    EXPECT_TRUE(atoms[2]->IsSameAtom(*atoms[2]));

    // Pre-order: the folder before its children; a match on type path ignores case.
    EXPECT_EQ(toolbar.Find("P/ACTION/A", WebAtom::MatchTypePath), atoms[2]);
    EXPECT_EQ(toolbar.Find("", WebAtom::MatchTypePath), nullptr)
        << "an atom without a type path never matches";
    // A matcher returns 0 for a hit, in the way strcmp does, and is handed the key given to Find,
    // here null and unused. The search is for a small s, which "Main" lacks and "Orders" has at
    // its end.
    auto any_with_s = [](const WebAtom& atom, const void*) {
        return atom.GetName().find('s') != std::string::npos ? 0 : -1;
    };
    EXPECT_EQ(toolbar.Find(nullptr, any_with_s), atoms[0]) << "Orders before Sales";

    // A long path is cut at 511 characters.
    WebFolder deep;
    // The full path would be 600 letters and a backslash. The cut at 511 falls inside the name, so
    // the result has no closing backslash.
    deep.SetName(std::string(600, 'd').c_str());
    WebAtom leaf;
    deep.AddChild(&leaf);
    leaf.GetAncestorPath(path);
    EXPECT_EQ(path, std::string(511, 'd'));
    // Locals are destroyed in reverse order, leaf before deep. Emptying the folder first keeps it
    // from touching a child that lives on the stack and is already gone.
    deep.SetChildCount(0);
}

TEST(WebAtomTest, NoticesCarryStateAndImages)
{
    RecordingToolbar toolbar;
    toolbar.SetName("Main");
    std::vector<WebAtom*> fresh = {make(record(0, "T", "/TopFolder/T"), &toolbar),
                                   make(record(1, "A", "p/Action/a"), &toolbar),
                                   make(record(2, "B", "p/Action/b"), &toolbar)};
    toolbar.AttachAtoms(fresh);
    // B now has another image URL than its counterpart in the old tree, so its tree item should
    // carry over but its image should not.
    fresh[2]->SetImageUrl("img/other.bmp");

    // The tree the toolbar had before, parked under a folder of the same name.
    RecordingToolbar parked;
    parked.SetName("Main");
    // These atoms hang under parked but have toolbar as their toolbar. That is why the notice sent
    // to parked finds its matches in the fresh tree and why the updates are recorded on toolbar.
    std::vector<WebAtom*> old = {make(record(0, "T", "/TopFolder/T"), &toolbar),
                                 make(record(1, "A", "p/Action/a"), &toolbar),
                                 make(record(2, "B", "p/Action/b"), &toolbar),
                                 make(record(3, "Gone", "p/Action/g"), &toolbar)};
    parked.AttachAtoms(old);
    for (std::size_t i = 0; i < old.size(); ++i) {
        // Each old atom gets its own values: T has item 100 and image 0, A 101 and 1, B 102 and 2,
        // Gone 103 and 3. A mix-up would therefore show in the numbers.
        old[i]->SetTreeItem(100 + static_cast<long>(i));
        old[i]->SetImageIndex(static_cast<std::int32_t>(i));
        old[i]->AddFlags(WebAtom::FolderOpen);
    }
    EXPECT_EQ(parked.Notify(WebAtom::CarryStateOver, nullptr), 1);
    EXPECT_EQ(fresh[1]->GetTreeItem(), 101);
    EXPECT_EQ(fresh[1]->GetImageIndex(), 1) << "same image URL keeps the image";
    EXPECT_TRUE(fresh[1]->HasFlags(WebAtom::FolderOpen));
    EXPECT_EQ(fresh[2]->GetTreeItem(), 102);
    EXPECT_EQ(fresh[2]->GetImageIndex(), -1) << "another image URL loses it";
    // Gone has no counterpart in the fresh tree, so it is the only atom that causes an update
    // here.
    EXPECT_EQ(toolbar.updates, std::vector<std::string>{"2 Gone"});

    toolbar.updates.clear();
    // A and B now share one URL, so a single arrival has to reach both. Each of them stores the
    // file first and then asks for its item to be redrawn, which gives the order of the four
    // entries below.
    fresh[2]->SetImageUrl("img/A.bmp");
    const WebAtom::ImageNotice notice{"/tmp/a.bmp", "img/A.bmp"};
    EXPECT_EQ(toolbar.Notify(WebAtom::ImageArrived, &notice), 1);
    EXPECT_EQ(fresh[1]->GetImageIndex(), 5);
    EXPECT_EQ(fresh[2]->GetImageIndex(), 5);
    EXPECT_EQ(fresh[0]->GetImageIndex(), 0) << "carried over, untouched by another URL";
    EXPECT_EQ(toolbar.updates,
              (std::vector<std::string>{"image A /tmp/a.bmp", "1 A", "image B /tmp/a.bmp", "1 B"}));

    EXPECT_EQ(toolbar.Notify(WebAtom::TreeItemsRemoved, nullptr), 1);
    // Removing the tree items resets the stored handle to 0, so no atom keeps one that is no
    // longer valid.
    EXPECT_EQ(fresh[1]->GetTreeItem(), 0);
}

namespace {

// The using-declaration makes PrepareExecute public here, so the test can call that step alone,
// without executing the folder.
struct ClickedFolder : WebFolder
{
    using WebFolder::PrepareExecute;
};

} // namespace

// OPEN=no stops the folder from opening, in either case of the letters. RCLICK lets one call
// through and is rewritten to YES by it, so with "OPEN=no&PORTAL_EDITOR=RCLICK" the first call
// says true and the second false.
TEST(WebAtomTest, FolderOpenNoAndTheEditorMarks)
{
    const struct
    {
        const char* parameters;
        bool first;
        bool second;
        const char* after;
    } cases[] = {
        {"", true, true, ""},
        {"OPEN=no", false, false, "OPEN=no"},
        {"OPEN=NO&PORTAL_EDITOR=YES", false, false, "OPEN=NO&PORTAL_EDITOR=YES"},
        {"OPEN=no&PORTAL_EDITOR=RCLICK", true, false, "OPEN=no&PORTAL_EDITOR=YES"},
        {"PORTAL_EDITOR=RCLICK", true, true, "PORTAL_EDITOR=YES"},
        {"REOPEN=NO", true, true, "REOPEN=NO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters);
        ClickedFolder folder;
        // The record is filled in directly, because the factory would build a WebFolder and not
        // this class.
        folder.InitFromRecord(record(1, "F", "p/Folder/f", c.parameters));
        EXPECT_EQ(folder.AcceptsDrop(), !folder.HasFlags(WebAtom::OpensNoPage));
        EXPECT_EQ(folder.PrepareExecute(), c.first);
        // The same call is made twice on purpose: the first may change the parameters, and the
        // second shows what remains of that.
        EXPECT_EQ(folder.PrepareExecute(), c.second);
        EXPECT_EQ(folder.GetParameters(), c.after);
    }
}
