// Feeds arbitrary bytes, as a process diagram file, to the process view through its viewer
// control ("show_process" with a context chain into a small core-object tree, with the program's
// metamodel); then runs the selection, external-code and lookup passes, and shows the file a
// second time so that the first diagram is parked. Every element must name its parent, and the
// lookups must answer elements of the current diagram. Each round paints the view at several
// zooms and fitted, clicks it and toggles the header and the external codes; the second one
// also copies it and prints it to a PDF file, as the program does.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <model/bus/Vocabulary.h>
#include <model/bus/sPublisher.h>
#include <model/core/lxEvent.h>
#include <model/core/CoreObject.h>
#include <model/nodes/cTree.h>
#include <model/places/LogError.h>
#include <model/process/DiagramHost.h>
#include <model/process/ProcessDoc.h>
#include <model/status/UserNotice.h>

#include <diagrams/ProcessView.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sElementFactory.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QPrinter>

#include <unistd.h>

namespace {

const std::string& input_path()
{
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder && *folder ? folder : "/tmp") + "/diagram_reader_fuzzer_" +
               std::to_string(::getpid()) + ".tpd";
    }();
    return path;
}

void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The program's metamodel, read once, as the application core reads it.
sElement* metamodel()
{
    static std::unique_ptr<sElement> root = [] {
        auto made = std::make_unique<sElement>(sType("metamodel"));
        sElementFactory factory;
        TaggedElementReceiver receiver(&factory, made.get(), made.get(), 0, nullptr);
        TaggedFileReader reader(&receiver);
        if (reader.read(LINDRAL_METAMODEL_FILE) != 0)
            fail("the metamodel cannot be read");
        return made;
    }();
    return root.get();
}

class Host : public DiagramHost
{
public:
    sElement* get_active_container() override { return container; }
    sElement* get_component_icons() override { return &icons; }
    void fetch_help_text(CoreObject*) override {}
    void open_document(const std::string&) override {}

    sElement* container = nullptr;
    sElement icons{types::component_icons};
};

void set(sAttributes* a, const sKey& key, const char* value)
{
    static_cast<void>(a->set_value(key, value));
}

CoreObject* add(sElement* parent, const sType& type, const char* id)
{
    auto* object = new CoreObject();
    object->set_type(type);
    set(object, keys::id, id);
    if (parent->insert(object) != 0)
        fail("a core object was refused");
    return object;
}

void check_parents(const sElement* root, std::vector<sElement*>& all)
{
    std::vector<const sElement*> open{root};
    while (!open.empty()) {
        const sElement* element = open.back();
        open.pop_back();
        for (int i = 0; i < element->get_n_members(); ++i) {
            sElement* child = element->get_member(i);
            if (child->get_parent() != element)
                fail("a child does not name its parent");
            all.push_back(child);
            open.push_back(child);
        }
    }
}

// The diagram event of the view's document: show the input, found through the context chain.
void show()
{
    lxEvent event(types::show_process);
    set(&event, keys::pathname, input_path().c_str());
    auto* context = new sElement(types::process);
    set(context, keys::type, "process");
    set(context, keys::id, "P1");
    if (event.insert(context) != 0)
        fail("the context was refused");
    sPublisher publisher;
    publisher.publish(event);
}

// What the user does with a shown diagram: every drawing road, and the commands on it. Copying
// and printing, the slow roads, only when `whole`.
void use_view(ProcessView& view, const std::string& pdf, bool whole)
{
    static_cast<void>(view.viewport()->grab());
    QCoreApplication::processEvents();
    for (int i = 0; i < 8; ++i)
        view.OnZoomIn();
    static_cast<void>(view.viewport()->grab());
    view.OnFitInWindow();
    static_cast<void>(view.viewport()->grab());
    view.OnActualSize();
    for (const int at : {0, 40, 100, -10, 1 << 20})
        view.OnLeftClick(at, at);
    view.OnShowProcessHeader();
    view.OnShowExternalCodes();
    static_cast<void>(view.viewport()->grab());
    QCoreApplication::processEvents();
    if (!whole)
        return;
    view.OnEditCopy();
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    view.PrintTo(printer);
}

bool lies_in(const sElement* element, const sElement* root)
{
    for (const sElement* e = element; e; e = e->get_parent())
        if (e == root)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        if (!std::getenv("QT_QPA_PLATFORM"))
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "diagram_reader_fuzzer";
        static char* argv[] = {name, nullptr};
        // Never destroyed: at exit it would tear down after statics its post routines need.
        static QApplication* application = new QApplication(argc, argv);
        static_cast<void>(application);
        cTree::metamodel().install(metamodel());
        log_folder_source().install([] { return std::string(); });
        notice_target().install([](const std::string&) {});
        return true;
    }();
    static_cast<void>(quiet);
    {
        std::ofstream out(input_path(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    Host host;
    set(&host.icons, sKey("FIN"), "fin.gif");
    ScopedService<DiagramHost*> installed(diagram_host(), &host);
    sElement container(types::object_container);
    host.container = &container;
    CoreObject* process = add(&container, types::process, "P1");
    set(process, keys::nested_proc_id, "N1");
    add(process, types::manual, "11");
    add(process, types::help, "H1");
    add(process, types::support_app, "S1");

    {
        ProcessView view;
        view.resize(160, 120);
        view.show();
        ProcessDoc doc;
        view.set_process_doc(&doc);
        for (int round = 0; round < 2; ++round) {
            show();
            sElement* current = doc.get_container();
            if (!current || current->get_parent() != &doc)
                fail("no current container below the holder");
            if (current->get_n_members() > 1)
                fail("more than the model in the container");
            std::vector<sElement*> all;
            check_parents(current, all);
            sPtrArray<sElement> selection;
            for (std::size_t i = 0; i < all.size() && i < 3; ++i)
                selection.append(all[all.size() - 1 - i]);
            doc.apply_selection(selection);
            doc.set_external_code_visibility(round ? "1" : "0");
            for (sElement* found :
                 {doc.get_selected_or_diagram(), doc.find_header(), doc.find_diagram()})
                if (found && !lies_in(found, current))
                    fail("a lookup answered an element outside the current diagram");
            use_view(view, input_path() + ".pdf", round == 1);
        }
        view.set_process_doc(nullptr);
        view.RebuildPaintersFrom(nullptr);
        ProcessView::SetCurrentView(nullptr);
        if (doc.get_n_members() != 2)
            fail("the first diagram was not parked");
    }
    std::vector<sElement*> objects;
    check_parents(&container, objects);
    ::unlink(input_path().c_str());
    ::unlink((input_path() + ".pdf").c_str());
    return 0;
}
