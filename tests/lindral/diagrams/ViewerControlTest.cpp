// The road by which diagrams reach the screen: diagram events of the view's own document load,
// clear and print the diagram and switch the header and the external codes, keeping the
// document's view settings; events of other documents change nothing.
#include <diagrams/ProcessView.h>
#include <diagrams/ViewerControl.h>
#include <diagrams/sSymbolPainter.h>

#include <support/DiagramTestKit.h>

#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/bus/sSubscriber.h>
#include <model/core/CoreObject.h>
#include <model/core/DocumentStamper.h>
#include <model/core/lxEvent.h>
#include <model/places/LogError.h>
#include <model/process/ProcessDoc.h>
#include <model/status/UserNotice.h>
#include <platform/PopupMenu.h>
#include <platform/PrintDialog.h>
#include <shell/CLindralMenu.h>
#include <shell/CommandIds.h>

#include <kesto/sElement.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Drives a real ProcessView by publishing events and running commands, then reads the outcome from
// the view, its settings, the loaded elements and the captions and notices collected on the way.
// The Viewer fixture writes small diagram files into a temporary folder and builds the objects
// they refer to. Events carry the stamp "5" of the active document unless a test passes another.
// Process-wide services such as the log folder, printer dialog and menu tracker are replaced for a
// test and have to be put back before the replacements die.
void set(sElement* e, const char* key, const std::string& value)
{
    static_cast<void>(e->set_value(sKey(key), sValue(value.c_str())));
}

// A null element and an absent value both come back as an empty string, so a failed check prints a
// readable difference. An expected "0" therefore also proves that the value was really written.
std::string text(const sElement* e, const char* key)
{
    const char* value = e ? static_cast<const char*>(e->get_value(sKey(key))) : nullptr;
    return value ? value : "";
}

// Keeps the type names in order of arrival, copied into strings so that they outlast the events.
class EventLogger : public sSubscriber
{
public:
    // The empty type and the null subscribe it to events of differing types. Logging starts here,
    // so where a test declares the logger decides which events it sees.
    EventLogger() { subscribe(sType(), nullptr); }
    void process(sEvent& event) override
    {
        types.push_back(static_cast<const char*>(event.getType()));
    }
    std::vector<std::string> types;
};

// Installing returns the stamper that was there before, and the destructor puts that one back.
// Instances must therefore be destroyed in reverse order of creation.
class Stamper : public DocumentStamper
{
public:
    Stamper() { previous = document_stamper().install(this); }
    ~Stamper() override { document_stamper().install(previous); }
    void stamp(sElement* e) override { set(e, "stamp", active); }
    std::string active = "5";

private:
    DocumentStamper* previous = nullptr;
};

// A diagram file: the process "Invoice run" with an activity reaching out to x = 1900, two
// external codes and a header above the diagram that can be hidden.
std::string diagram_file(const std::string& header_painter)
{
    // The argument is pasted as markup into the lx_header element, so it must be a complete atr
    // element or empty. Left empty, the header has no painter attribute. EXT-2 deliberately has no
    // "is_visible", which lets tests see that loading writes one.
    return R"(<lx_model>
  <business_process_diagram>
    <atr name="object_type">process</atr>
    <atr name="id">P1</atr>
    <atr name="description">Invoice run</atr>
    <activity>
      <atr name="object_type">manual</atr>
      <atr name="id">11</atr>
      <atr name="activity.type">1</atr>
      <atr name="description">Check invoice</atr>
      <atr name="position.x">1800</atr>
      <atr name="position.y">100</atr>
      <atr name="size.width">100</atr>
      <atr name="size.height">50</atr>
    </activity>
    <lx_external_code>
      <atr name="external.code">EXT-1</atr>
      <atr name="is_visible">1</atr>
    </lx_external_code>
    <lx_external_code>
      <atr name="external.code">EXT-2</atr>
    </lx_external_code>
    <lx_header>
      <atr name="is_concealable">1</atr>
      <atr name="is_visible">1</atr>)" +
           header_painter + R"(
      <lx_header_item>
        <atr name="painter">headeritem_painter</atr>
        <atr name="is_visible">1</atr>
        <header_key>
          <atr name="description">Process</atr>
        </header_key>
        <header_value>
          <atr name="value.spec.atr">description</atr>
          <atr name="value.spec.type">business_process_diagram</atr>
        </header_value>
      </lx_header_item>
    </lx_header>
  </business_process_diagram>
</lx_model>
)";
}

class Viewer : public ::testing::Test
{
protected:
    Viewer()
    {
        // The ids P1 and 11 are the same as in the diagram file. That match is what lets the
        // loaded diagram and its activity be linked to these two objects.
        process->set_type(types::process);
        set(process, "id", "P1");
        EXPECT_EQ(objects.insert(process), 0);
        manual->set_type(types::manual);
        set(manual, "id", "11");
        set(manual, "activation_event_type", "start_manual_activity");
        EXPECT_EQ(process->insert(manual), 0);
        host.container = &objects;
        // Sends the error log into the temporary folder, where the test of the hostile numbers
        // reads it back.
        log_folder_source().install([this] { return dir.path().toStdString(); });
        notice_target().install([this](const std::string& text) { notices.push_back(text); });

        write("invoice.tpd", diagram_file(""));
        view.resize(500, 400);
        view.show();
        view.set_settings(&settings);
        view.set_process_doc(&doc); // the control is stamped with the active document, 5
        // Connected after the view has been set up, so captions sent during the set-up are not in
        // the list.
        QObject::connect(&view, &ProcessView::caption_changed,
                         [this](const QString& caption) { captions << caption; });
    }
    ~Viewer() override
    {
        // The document and the painters are taken off the view while the other members are still
        // alive. The view is then removed as the current one, because that static pointer would
        // outlive it.
        view.set_process_doc(nullptr);
        view.RebuildPaintersFrom(nullptr);
        ProcessView::SetCurrentView(nullptr);
        // Both installed functions capture this fixture, so they must be gone before it is.
        log_folder_source().install({});
        notice_target().install({});
    }

    // The file is closed when the QFile leaves scope, so its content is complete by the time a
    // test publishes the returned path.
    std::string write(const char* name, const std::string& content)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.c_str());
        return path.toStdString();
    }
    // Doesn't look whether the file exists, which lets tests ask for one that is missing.
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

    // Publishes the event stamped with the document; "show_process" gets the context chain.
    void publish(const sType& type, std::vector<std::pair<const char*, std::string>> values = {},
                 const std::string& stamp = "5")
    {
        lxEvent event(type);
        set(&event, "stamp", stamp);
        // Written after the stamp and in order, so a key given twice ends with its later value.
        for (const auto& [key, value] : values)
            set(&event, key, value);
        // The chain holds the process P1, through which the loaded diagram finds its object. The
        // event takes the context over when it is inserted.
        if (type == types::show_process) {
            auto* context = new sElement(types::process);
            set(context, "type", "process");
            set(context, "id", "P1");
            EXPECT_EQ(event.insert(context), 0);
        }
        // Tests read the effects directly after this call, so they rely on the subscribers having
        // run before it returns.
        publisher.publish(event);
    }
    void show(const char* name = "invoice.tpd")
    {
        publish(types::show_process, {{"pathname", path(name)}});
    }

    // Walks the document depth first with its own stack and returns the matches in document order.
    // Without a container the list is empty. The pointers belong to the document, so fetch them
    // again after an event that loads a diagram.
    std::vector<sElement*> all_of(const char* type) const
    {
        std::vector<sElement*> found;
        std::vector<sElement*> pending;
        if (doc.get_container())
            pending.push_back(doc.get_container());
        while (!pending.empty()) {
            sElement* e = pending.back();
            pending.pop_back();
            if (e->get_type() == sType(type))
                found.push_back(e);
            // Pushed from last to first, because the stack hands back the latest entry first.
            for (int i = e->get_n_members() - 1; i >= 0; --i)
                pending.push_back(e->get_member(i));
        }
        return found;
    }

    QTemporaryDir dir;
    // Declared ahead of the document and the view, so the stamp is available when they are set up
    // and stays installed until they are gone.
    Stamper stamper;
    diagram_test::Metamodel metamodel;
    diagram_test::RecordingHost host;
    sElement objects{types::object_container};
    // Owned by the object container above once inserted. These pointers are only for access.
    CoreObject* process = new CoreObject();
    CoreObject* manual = new CoreObject();
    std::vector<std::string> notices;
    // The view is given pointers to the settings and the document, so both are declared before it
    // and destroyed after it.
    sElement settings;
    ProcessDoc doc;
    ProcessView view;
    sPublisher publisher;
    QStringList captions;
};

TEST_F(Viewer, ShowProcessLoadsLinksAndShowsTheDiagramWithItsCaption)
{
    ASSERT_NE(view.get_viewer_control(), nullptr);
    show();
    ASSERT_TRUE(view.HasDiagram());
    EXPECT_FALSE(view.has_no_diagram());
    EXPECT_EQ(view.get_object(), process) << "linked through the context chain";
    // The activity ends at 1800 + 100 = 1900, so the extent covers it and leaves 100 to its right.
    EXPECT_EQ(view.GetExtent().width(), 2000);
    // Reading the last entry of an empty list is undefined, so the test stops here if no caption
    // came.
    ASSERT_FALSE(captions.isEmpty());
    EXPECT_EQ(captions.back(), "Invoice run");
    // None stored shows no external codes, and that is stored.
    EXPECT_EQ(text(&settings, "external.code"), "0");
    for (sElement* code : all_of("lx_external_code"))
        EXPECT_EQ(text(code, "is_visible"), "0");
}

TEST_F(Viewer, AMissingFileLeavesAnEmptyDiagramCalledProcess)
{
    // Loads a good diagram first, so the failed load has to replace something instead of finding
    // the view already empty.
    show();
    show("missing.tpd");
    // An empty diagram is shown: the viewer commands work on the empty paper, and the element
    // commands find no element to work on.
    EXPECT_FALSE(view.has_no_diagram());
    EXPECT_TRUE(view.HasDiagram());
    EXPECT_TRUE(view.CanZoomIn());
    EXPECT_EQ(view.get_object(), nullptr);
    EXPECT_EQ(view.get_painter_root()->get_n_members(), 0);
    ASSERT_FALSE(captions.isEmpty());
    EXPECT_EQ(captions.back(), "Process");
    EXPECT_FALSE(notices.empty()) << "the user is told";
}

TEST_F(Viewer, TheCaptionIsTheFirstBusinessProcessDiagramThatHasADescription)
{
    const struct
    {
        const char* name;
        const char* file;
        const char* caption;
    } cases[] = {
        {"another kind of diagram names no process",
         R"(<lx_model><lx_diagram><atr name="description">Sketch</atr></lx_diagram></lx_model>)",
         "Process"},
        {"an outer diagram without one lets the inner one name it",
         R"(<lx_model><business_process_diagram><atr name="id">P1</atr>
              <business_process_diagram><atr name="description">Inner run</atr>
              </business_process_diagram></business_process_diagram></lx_model>)",
         "Inner run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("caption.tpd", c.file);
        // Drops the captions of the previous case, so the last one can only come from this load.
        captions.clear();
        show("caption.tpd");
        ASSERT_FALSE(captions.isEmpty());
        EXPECT_EQ(captions.back().toStdString(), c.caption);
    }
}

TEST_F(Viewer, EventsOfAnotherDocumentAreIgnored)
{
    // Each event would leave a trace if it were obeyed. The header of width 3000, for example,
    // would widen an extent of 2000.
    const struct
    {
        const char* type;
        std::vector<std::pair<const char*, std::string>> values;
    } events[] = {
        {"show_process", {}},
        {"dropped", {{"dropped_process", ""}}},
        {"set_external_code", {{"is_visible", "1"}}},
        {"header_turned_on", {}},
        {"header_created", {{"x", "0"}, {"y", "40"}, {"width", "3000"}}},
        {"clear_process", {}},
    };
    show();
    set(&settings, "header", "0");
    const QSize extent = view.GetExtent();
    captions.clear();
    for (const auto& e : events) {
        SCOPED_TRACE(e.type);
        auto values = e.values;
        // Adds the path of a file that doesn't exist: loading it would raise a notice and replace
        // the diagram. For "dropped" it overwrites the empty value from the table.
        if (e.type == std::string("show_process") || e.type == std::string("dropped"))
            values.push_back({e.type == std::string("dropped") ? "dropped_process" : "pathname",
                              path("missing.tpd")});
        publish(sType(e.type), values, "6");
        EXPECT_TRUE(view.HasDiagram());
        EXPECT_EQ(view.GetExtent(), extent);
        EXPECT_EQ(text(&settings, "external.code"), "0");
        EXPECT_EQ(text(&settings, "header"), "0");
        EXPECT_EQ(view.GetHeaderOffset(), QPoint(0, 0));
    }
    // The captions were cleared after the valid load, but the notices were not, so this also shows
    // that the first load raised none.
    EXPECT_TRUE(captions.isEmpty()) << "nothing refreshed";
    EXPECT_TRUE(notices.empty()) << "nothing loaded";
}

TEST_F(Viewer, ClearAndDropChangeTheDiagramOnlyForADroppedProcess)
{
    show();
    publish(types::clear_process);
    EXPECT_FALSE(view.HasDiagram());
    EXPECT_EQ(captions.back(), "Process");

    // Names the same loadable file as the next event. Only the key differs, so the key alone
    // decides whether the drop is taken.
    publish(types::dropped, {{"dropped_text", path("invoice.tpd")}});
    EXPECT_FALSE(view.HasDiagram()) << "another kind of drop";
    publish(types::dropped, {{"dropped_process", path("invoice.tpd")}});
    EXPECT_TRUE(view.HasDiagram());
    EXPECT_EQ(captions.back(), "Invoice run");
}

TEST_F(Viewer, AHeaderMakesRoomWithoutNarrowingAWiderDiagram)
{
    const struct
    {
        int width;
        // The header needs its width plus 10, and the wider of header and diagram wins: 300 + 10 =
        // 310 stays below 2000, while 2500 + 10 = 2510 exceeds it.
        int want_width;
    } cases[] = {{300, 2000}, {2500, 2510}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // Loads the diagram afresh, so the second case doesn't start from the room made in the
        // first.
        show();
        const QSize before = view.GetExtent();
        ASSERT_EQ(before.width(), 2000);
        publish(sType("header_created"),
                {{"x", "0"}, {"y", "40"}, {"width", std::to_string(c.width)}});
        EXPECT_EQ(view.GetHeaderOffset(), QPoint(0, 40));
        // The height grows by the header's y of 40, the same amount by which the diagram is moved
        // down.
        EXPECT_EQ(view.GetExtent(), QSize(c.want_width, before.height() + 40));
        publish(sType("header_turned_off"));
        EXPECT_EQ(view.GetHeaderOffset(), QPoint(0, 0));
    }
}

TEST_F(Viewer, AHeaderAnnouncedWhilePaintingIsActedOnAfterThePaint)
{
    write("headed.tpd", diagram_file(R"(
      <atr name="painter">header_painter</atr>)"));
    set(&settings, "header", "1");
    show("headed.tpd");
    ASSERT_TRUE(view.HasDiagram());
    ASSERT_EQ(view.GetHeaderOffset(), QPoint(0, 0));
    // grab() paints at once, and during this paint the header announces the room it needs. Acting
    // on that immediately would change the layout in the middle of the drawing.
    static_cast<void>(view.viewport()->grab());
    EXPECT_EQ(view.GetHeaderOffset(), QPoint(0, 0)) << "not inside the paint";
    // Delivers what the paint left queued, which is when the offset changes.
    QCoreApplication::processEvents();
    EXPECT_GT(view.GetHeaderOffset().y(), 0) << "once the paint is over";
    EXPECT_EQ(view.GetExtent().width(), 2000);
}

TEST_F(Viewer, TheHeadersRoomIsTheSameEachTimeItIsShownAgain)
{
    write("headed.tpd", diagram_file(R"(
      <atr name="painter">header_painter</atr>)"));
    set(&settings, "header", "1");
    show("headed.tpd");
    // One full round of layout: the paint announces the header and the event loop then makes room
    // for it. Swapping the two would return the extent from before the announcement.
    const auto laid_out = [this] {
        static_cast<void>(view.viewport()->grab());
        QCoreApplication::processEvents();
        return view.GetExtent();
    };
    const QSize first = laid_out();
    ASSERT_GT(view.GetHeaderOffset().y(), 0);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        // The command switches between hidden and shown, so each round calls it twice. The layout
        // in between takes the room away before it is made again.
        view.OnShowProcessHeader();
        ASSERT_EQ(text(&settings, "header"), "0");
        static_cast<void>(laid_out());
        view.OnShowProcessHeader();
        ASSERT_EQ(text(&settings, "header"), "1");
        // If the room were added to an extent that already held it, the height would grow with
        // every round.
        EXPECT_EQ(laid_out(), first);
        EXPECT_GT(view.GetHeaderOffset().y(), 0);
    }
}

TEST_F(Viewer, PrintProcessAsksForThePrinter)
{
    // Counts the requests and answers as a cancelled dialog, so nothing is sent to a printer.
    class Cancel final : public PrintDialogPresenter
    {
    public:
        bool present(QPrinter&, QWidget*) override
        {
            ++shown;
            return false;
        }
        int shown = 0;
    } printer;
    PrintDialogPresenter* before = print_dialog_presenter().install(&printer);
    show();
    // Printing the tree is a different request and must not bring up the diagram's dialog.
    publish(types::print_tree);
    EXPECT_EQ(printer.shown, 0);
    publish(types::print_process);
    EXPECT_EQ(printer.shown, 1);
    publish(types::print_process, {}, "6");
    EXPECT_EQ(printer.shown, 1) << "another document's";
    // The presenter is a local object, so the previous one has to be back before the test ends.
    print_dialog_presenter().install(before);
}

TEST_F(Viewer, PrintPreviewShowsOnePageWhileTheFrameIsMarkedPreviewing)
{
    show();
    std::vector<bool> marks;
    bool marked_while_shown = false;
    // No preview can have -1 pages, so the value shows when the callback never reached the page
    // count.
    int pages = -1;
    QString dialog;
    // PrintPreview blocks until its dialog is closed. The timer is set beforehand so that it fires
    // inside the dialog's own event loop and can examine it from there.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(modal)) {
            dialog = preview->metaObject()->className();
            marked_while_shown = marks == std::vector<bool>{true};
            if (auto* pane = preview->findChild<QPrintPreviewWidget*>()) {
                // The page count is known only after the preview has been generated, so that is
                // forced first.
                pane->updatePreview();
                pages = pane->pageCount();
            }
            // Closes the dialog so that PrintPreview returns. Any other modal window is closed in
            // the branch below, since the test would otherwise hang.
            preview->reject();
        } else if (modal) {
            modal->close();
        }
    });
    const double zoom = view.get_zoom();
    view.PrintPreview([&](bool on) { marks.push_back(on); });
    EXPECT_EQ(dialog, "QPrintPreviewDialog");
    EXPECT_TRUE(marked_while_shown);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(marks, (std::vector<bool>{true, false})) << "unmarked once closed";
    // Previewing must leave the zoom on the screen as it was.
    EXPECT_EQ(view.get_zoom(), zoom);
}

TEST_F(Viewer, ExternalCodesFollowTheEventAndAreStored)
{
    show();
    // Loading has already stored "0", so the first round repeats the current value and the next
    // two switch it on and off.
    for (const char* shown : {"0", "1", "0"}) {
        SCOPED_TRACE(shown);
        publish(types::set_external_code, {{"is_visible", shown}});
        const std::vector<sElement*> codes = all_of("lx_external_code");
        ASSERT_EQ(codes.size(), 2u);
        for (sElement* code : codes)
            EXPECT_EQ(text(code, "is_visible"), shown);
        EXPECT_EQ(text(&settings, "external.code"), shown);
    }
}

TEST_F(Viewer, TheExternalCodeCommandReachesTheCodesThroughTheControl)
{
    set(&settings, "external.code", "0");
    show();
    // The command flips the stored setting. It was put to "0" before loading, so the codes must
    // now become visible.
    view.OnShowExternalCodes();
    EXPECT_EQ(text(&settings, "external.code"), "1");
    for (sElement* code : all_of("lx_external_code"))
        EXPECT_EQ(text(code, "is_visible"), "1");
}

TEST_F(Viewer, TheViewIsRefreshedOnlyWhileItsPaneIsShown)
{
    bool pane_shown = false;
    // The test reads the local variable at each call, so changing that variable later is enough to
    // show or hide the pane.
    view.set_pane_test([&] { return pane_shown; });
    show();
    EXPECT_TRUE(view.HasDiagram());
    // The diagram is loaded all the same. A hidden pane only holds back the refresh that sends the
    // caption.
    EXPECT_TRUE(captions.isEmpty()) << "a hidden pane";
    pane_shown = true;
    // With the pane shown, the next event refreshes the view and delivers the caption of the
    // diagram loaded while it was hidden.
    publish(types::set_external_code, {{"is_visible", "1"}});
    ASSERT_EQ(captions.size(), 1);
    EXPECT_EQ(captions.back(), "Invoice run");
}

TEST_F(Viewer, HeaderTurnedOnStoresTheSettingWithoutARefresh)
{
    show();
    set(&settings, "header", "0");
    // Loading has sent a caption, which must not be mistaken for a refresh by the event below.
    captions.clear();
    publish(sType("header_turned_on"));
    EXPECT_EQ(text(&settings, "header"), "1");
    EXPECT_TRUE(captions.isEmpty());
}

TEST_F(Viewer, TheStoredHeaderSettingDecidesOnTheNewDiagramsHeader)
{
    const struct
    {
        const char* stored;
        const char* visible; // the header's after loading
        const char* after;   // the setting after loading
    } cases[] = {
        {"1", "1", "1"},
        {"0", "0", "0"},
        {"2", "0", "2"},
    };
    // The file says the header is visible, so a "0" afterwards was written by the load. Only "1"
    // shows the header; "2" hides it like "0" but remains stored as "2".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        set(&settings, "header", c.stored);
        show();
        const std::vector<sElement*> headers = all_of("lx_header");
        ASSERT_EQ(headers.size(), 1u);
        EXPECT_EQ(text(headers[0], "is_visible"), c.visible);
        EXPECT_EQ(text(&settings, "header"), c.after);
    }
}

TEST_F(Viewer, TheViewsCommandsAreEnabledByTheDiagramsProperties)
{
    const struct
    {
        const char* label;
        const char* property; // the member put into the diagram
        const char* visible;  // its "is_visible"; null: none
        const char* linked;   // the diagram attribute it links to, with a value or not
        int command;
        bool enabled;
    } cases[] = {
        {"help", "help_text", nullptr, "text.code", command_id::ObjectHelp, true},
        {"hidden help", "help_text", "0", "text.code", command_id::ObjectHelp, false},
        {"empty help", "help_text", nullptr, "nothing", command_id::ObjectHelp, false},
        {"url", "lx_url", "1", "url", command_id::ObjectUrl, true},
        {"url, menu form", "lx_url", "1", "url", command_id::FirstUrl, true},
        {"hidden url", "lx_url", "0", "url", command_id::ObjectUrl, false},
        {"support app", "lx_support_app", nullptr, "support", command_id::ObjectSupportApp, true},
        {"empty support app", "lx_support_app", nullptr, "nothing", command_id::FirstSupportApp,
         false},
        {"help is not a url", "help_text", nullptr, "text.code", command_id::ObjectUrl, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The member links to an attribute of the diagram by name. "nothing" names one that the
        // file doesn't have, which gives the cases with an empty value.
        std::string member =
            std::string("<") + c.property + "><atr name=\"link.name\">" + c.linked + "</atr>";
        if (c.visible)
            member += std::string("<atr name=\"is_visible\">") + c.visible + "</atr>";
        member += std::string("</") + c.property + ">";
        std::string file = diagram_file("");
        const std::string anchor = "<atr name=\"description\">Invoice run</atr>";
        // Puts the attributes and the member directly after the diagram's description. The anchor
        // must match the text of diagram_file exactly, because replace throws when find has found
        // nothing.
        file.replace(file.find(anchor), anchor.size(),
                     anchor +
                         "<atr name=\"text.code\">HT-1</atr><atr name=\"url\">"
                         "https://erp.example.org/p1</atr><atr name=\"support\">S1</atr>" +
                         member);
        write("properties.tpd", file);
        show("properties.tpd");
        ASSERT_TRUE(view.HasDiagram());
        const auto state = view.GetCommandState(c.command);
        ASSERT_TRUE(state.has_value());
        EXPECT_EQ(state->enabled, c.enabled);
        view.hide();
        EXPECT_FALSE(view.GetCommandState(c.command)->enabled) << "a hidden view";
        // Shown again, as the next case would otherwise find its command disabled for the wrong
        // reason.
        view.show();
    }
    // A command the view doesn't know has no state at all, which callers can tell from a known but
    // disabled one.
    EXPECT_FALSE(view.GetCommandState(4711).has_value());
}

TEST_F(Viewer, ElementCommandsGoToTheSelectedObjectOrTheDiagram)
{
    set(process, "activation_event_type", "view_process");
    PromptRecorder prompts{PromptRecorder::cancel_id};
    EventLogger log;
    show();
    ASSERT_TRUE(view.OnCommand(command_id::OpenTreeItem));
    ASSERT_FALSE(log.types.empty());
    EXPECT_EQ(log.types.back(), "view_process") << "nothing selected: the diagram's object";

    // The activity in sight: the click lands on the diagram's visible paper too.
    view.resize(2000, 400);
    // Paints at once after the resize, so the click below meets a diagram laid out for the new
    // size.
    static_cast<void>(view.viewport()->grab());
    // The middle of the activity: 1800 + 100 / 2 = 1850 and 100 + 50 / 2 = 125.
    view.OnLeftClick(1850, 125);
    // Both records are emptied, so what the first command and the click left behind can't satisfy
    // the checks below.
    log.types.clear();
    prompts.texts.clear();
    ASSERT_TRUE(view.OnCommand(command_id::OpenTreeItem));
    // The activity opens itself: it runs its object, or says why it may not.
    EXPECT_TRUE(log.types == std::vector<std::string>{"start_manual_activity"} ||
                prompts.texts.size() == 1u);
    EXPECT_TRUE(std::find(log.types.begin(), log.types.end(), "view_process") == log.types.end())
        << "not the diagram";
}

TEST_F(Viewer, TheMenuKeyAfterAClickShowsAndRunsTheClickedActivitysMenu)
{
    // Opens no menu and answers at once as if Open had been chosen, so the test needs no user and
    // the command runs straight away.
    class ChooseOpen final : public PopupMenuTracker
    {
    public:
        int track(const PopupMenu&, int, int) override
        {
            ++shown;
            return command_id::OpenTreeItem;
        }
        int shown = 0;
    } tracker;
    // Every object is of the process browser's family, as in the work tree.
    class Facts final : public MenuObjectFacts
    {
    public:
        // Notes which objects the menu asks about. The method is const, so the list has to be
        // mutable.
        Family family_of(const sElement& object) const override
        {
            asked.push_back(&object);
            return Family::process_browser;
        }
        bool has_parent_process(const sElement&) const override { return false; }
        bool is_release4(const sElement&) const override { return false; }
        int load_members(const sElement&) const override { return 0; }
        bool active_diagram(Diagram&) const override { return false; }
        mutable std::vector<const sElement*> asked;
    } facts;
    // Declared after the tracker and the facts, so both services are restored before the objects
    // they point to are destroyed.
    ScopedService<PopupMenuTracker*> installed(popup_menu_tracker(), &tracker);
    ScopedService<MenuObjectFacts*> known(menu_object_facts(), &facts);
    set(process, "activation_event_type", "view_process");
    PromptRecorder prompts;
    show();
    // The activity in sight: the click lands on the diagram's visible paper too.
    view.resize(2000, 400);
    static_cast<void>(view.viewport()->grab());
    view.OnLeftClick(1850, 125);
    // Created after the click, so only events caused by the menu are logged.
    EventLogger log;
    // The position -1, -1 stands for a menu called by key instead of mouse. It therefore belongs
    // to the selection made by the click before.
    view.OnContextMenuAt(0, 0, -1, -1);
    ASSERT_EQ(tracker.shown, 1);
    ASSERT_FALSE(facts.asked.empty());
    EXPECT_EQ(facts.asked.front(), manual) << "the activity's menu";
    EXPECT_TRUE(log.types == std::vector<std::string>{"start_manual_activity"} ||
                prompts.texts.size() == 1u);
    EXPECT_TRUE(std::find(log.types.begin(), log.types.end(), "view_process") == log.types.end())
        << "Open from its menu opens the activity, not the diagram";
}

} // namespace

namespace {

// Every position, size, width and mid point of the diagram file set to `v`.
std::string hostile_file(const std::string& v)
{
    const std::string at =
        "<atr name=\"position.x\">" + v + "</atr><atr name=\"position.y\">" + v + "</atr>";
    const std::string size =
        "<atr name=\"size.width\">" + v + "</atr><atr name=\"size.height\">" + v + "</atr>";
    // Everything is visible and selected, so the painting of selections meets the extreme numbers
    // as well, along with border widths and font sizes.
    const std::string look = "<atr name=\"is_visible\">1</atr><atr name=\"is_selectable\">1</atr>"
                             "<atr name=\"is_selected\">1</atr><atr name=\"border.width\">" +
                             v + "</atr><atr name=\"font.size\">" + v + "</atr>";
    // Builds one element with the common attributes. The last argument is pasted in before the
    // closing tag and can hold further attributes or whole child elements.
    const auto symbol = [&](const char* type, const char* painter, const std::string& more) {
        return std::string("<") + type + "><atr name=\"painter\">" + painter + "</atr>" + look +
               at + size + more + "</" + type + ">";
    };
    const std::string label = symbol("caption_label", "text_painter",
                                     "<atr name=\"link.name\">description</atr>"
                                     "<atr name=\"has_max_width\">1</atr>");
    // Brings together differing painters in one diagram: an activity with a wrapping label and one
    // beside it, both states, a control, an annotation, a labelled relation and a header with an
    // item.
    return "<lx_model><business_process_diagram>"
           "<atr name=\"object_type\">process</atr><atr name=\"id\">P1</atr>"
           "<atr name=\"description\">Hostile</atr><atr name=\"painter\">diagram_painter</atr>"
           "<atr name=\"is_visible\">1</atr>" +
           symbol("activity", "activity_painter",
                  "<atr name=\"object_type\">manual</atr><atr name=\"id\">11</atr>"
                  "<atr name=\"description\">Check</atr>" +
                      label +
                      symbol("caption_label", "text_painter",
                             "<atr name=\"link.name\">description</atr>"
                             "<atr name=\"position.type\">BySide</atr>"
                             "<atr name=\"position.side\">top_from_right</atr>")) +
           symbol("begin_state", "state_painter", "<atr name=\"begin.state\">1</atr>") +
           symbol("end_state", "state_painter", "<atr name=\"end.state\">1</atr>") +
           symbol("control", "control_painter", "") +
           symbol("lx_annotation", "annotation_painter", "<atr name=\"description\">N</atr>") +
           symbol("transition", "relation_painter",
                  "<atr name=\"description\">T</atr><atr name=\"midpoints\">" + v + "," + v +
                      ";0,0;" + v + ",-" + v + "</atr>" + label) +
           "<lx_header><atr name=\"painter\">header_painter</atr>" + look + at +
           "<lx_header_item><atr name=\"painter\">headeritem_painter</atr>" + look +
           "<atr name=\"column\">" + v + "</atr><atr name=\"row\">" + v +
           "</atr><atr name=\"key.string\">K</atr><atr name=\"key.value\">V</atr>"
           "<header_key>" +
           look + "</header_key><header_value>" + look +
           "</header_value></lx_header_item></lx_header>"
           "</business_process_diagram></lx_model>";
}

} // namespace

// Numbers far beyond what a diagram holds are drawn at the bound: shown, zoomed, fitted, clicked,
// copied and printed without an overflow (the sanitizer build aborts on one), and logged once.
TEST_F(Viewer, HostileNumbersAreHeldToTheBoundEverywhere)
{
    // This is 1048576. A position plus a size at the bound is 2097152, which leaves plenty of room
    // in an int for further arithmetic.
    const int bound = 1 << 20;
    const struct
    {
        // The values reach the limits of 32 bits, then pass those of 64 bits with 2 to the power
        // of 63, and end with an exponent form that no integer type holds.
        const char* value;
        int want; // an activity's position and size
    } cases[] = {
        {"2147483647", bound},
        {"-2147483647", -bound},
        {"9223372036854775808", bound},
        {"-9223372036854775808", -bound},
        {"1e30", bound},
        {"-1e30", -bound},
    };
    view.set_pane_test([] { return true; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The folder is shared by all cases, so the log is removed to let each case count its own
        // entry.
        QFile::remove(dir.filePath("lxError.log"));
        write("hostile.tpd", hostile_file(c.value));
        show("hostile.tpd");
        ASSERT_TRUE(view.HasDiagram());
        const sSymbolPainter* activity = nullptr;
        // Searches the painter tree with a stack and stops at the first activity painter. The file
        // holds just one, so the order of the visit doesn't matter.
        std::vector<sElement*> pending{view.get_painter_root()};
        while (!pending.empty() && !activity) {
            sElement* e = pending.back();
            pending.pop_back();
            if (e->get_type() == sType("activity_painter"))
                activity = dynamic_cast<const sSymbolPainter*>(e);
            for (int i = 0; i < e->get_n_members(); ++i)
                pending.push_back(e->get_member(i));
        }
        ASSERT_NE(activity, nullptr);
        EXPECT_EQ(activity->get_x(), c.want);
        EXPECT_EQ(activity->get_y(), c.want);
        // The size is held to the bound on the negative side too: it keeps its sign and isn't
        // raised to zero.
        EXPECT_EQ(activity->get_width(), c.want);
        EXPECT_EQ(activity->get_height(), c.want);

        // The paint lets the header announce its room and the event loop then acts on it, so the
        // zooming below starts from a finished layout.
        static_cast<void>(view.viewport()->grab());
        QCoreApplication::processEvents();
        for (int i = 0; i < 8; ++i)
            view.OnZoomIn();
        static_cast<void>(view.viewport()->grab());
        view.OnFitInWindow();
        static_cast<void>(view.viewport()->grab());
        view.OnActualSize();
        // Clicks at the origin, at both ends of the range and halfway, at 524288, so hit testing
        // has to compute with large coordinates too.
        for (const int at : {0, bound, -bound, bound / 2})
            view.OnLeftClick(at, at);
        // Called twice so that switching the header is tried in both directions.
        view.OnShowProcessHeader();
        view.OnShowProcessHeader();
        QCoreApplication::processEvents();
        view.OnEditCopy();
        // Writing to a PDF file takes the printing path without needing a printer.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("hostile.pdf"));
        view.PrintTo(printer);
        EXPECT_GT(QFileInfo(dir.filePath("hostile.pdf")).size(), 0);

        // Read only after all the painting, zooming, copying and printing, so a message repeated
        // by any of these steps would raise the count above one.
        QFile log(dir.filePath("lxError.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(log.readAll()).count("beyond the drawable range"), 1)
            << "logged once for the diagram";
    }
}
