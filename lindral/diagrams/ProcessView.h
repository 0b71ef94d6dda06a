#pragma once

#include <model/bus/sPublisher.h>
#include <shell/CFont.h>
#include <shell/lxImageList.h>

#include <kesto/sPtrArray.h>

#include <QAbstractScrollArea>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CoreObject;
class ProcessDoc;
class QPainter;
class QPrinter;
class ViewerControl;
class lxObject;
class sElement;
class sPainter;
class sType;

// The diagram view inside the information pane: shows the diagram of one core object at a zoom
// between 10 and 400 percent, with or without the process header and the external codes, and
// runs the diagram commands that the child frame forwards to it. A logical length L of the
// diagram is shown as L * v / w pixels, shifted by the header offset; painting, copying and
// printing all go through that one mapping.
class ProcessView : public QAbstractScrollArea, public sPublisher
{
    Q_OBJECT

public:
    static constexpr double MinZoom = 10;
    static constexpr double MaxZoom = 400;
    static constexpr double ZoomStep = 1.25;

    struct CommandState
    {
        bool enabled = false;
        bool checked = false;
    };

    explicit ProcessView(QWidget* parent = nullptr);
    ~ProcessView() override;

    // Shows the diagram (not owned; null shows none) of the core object (not owned).
    void show_diagram(sElement* diagram, CoreObject* object);
    sElement* get_diagram() const { return diagram; }
    CoreObject* get_object() const { return object; }
    // The zoom in percent.
    double get_zoom() const { return zoom; }

    // The process document whose container the painters are built from (not owned). The view
    // makes its viewer control for it, stamped with the workplace document active then, so the
    // diagram events of that document reach the view; a later document replaces it.
    void set_process_doc(ProcessDoc* doc);
    ProcessDoc* get_process_doc() const { return process_doc; }
    ViewerControl* get_viewer_control() const { return viewer_control.get(); }
    // Discards the painters and builds them again from the process document's container, after
    // dimming and authorisation have run over it; the document's diagram becomes the one shown.
    void RebuildPainters();
    // The same from a given container (null: none), without the runs over the model.
    void RebuildPaintersFrom(sElement* container);
    sElement* get_painter_root() const { return painter_root.get(); }
    bool has_no_diagram() const { return no_diagram; }

    // Repaints, re-fits when fit in window is on, and announces the tab caption: the shown
    // diagram's description, or "Process".
    void RefreshDiagram();
    QString diagram_caption() const;

    // Fits the diagram's extent into width x height; nothing for an empty box or extent.
    void FitTo(int width, int height);
    void FitToClient();
    // (w, v) from the zoom; the zoom back from (w, v).
    void ApplyZoom();
    void ZoomFromScale();
    // Scroll range from extent and zoom; false when they give a negative size.
    bool UpdateScrollSizes();
    // Sets the mapping of logical diagram units on `dc`, whose origin is the view's top left.
    void PrepareScale(QPainter& dc) const;
    // The same mapping from logical units to the viewport's pixels, scrolling included, and back.
    QTransform device_transform() const;
    QPoint to_logical(QPoint device) const;
    // Repaints the logical rectangle; an empty one repaints the whole view.
    void InvalidateLogical(const QRect& logical);
    // United regions of the symbol painters, with a margin of 100; stored as the extent.
    QSize ComputeExtent();
    QSize GetExtent() const { return extent; }
    void SetExtent(int cx, int cy) { extent = QSize(cx, cy); }
    void SetHeaderOffset(int x, int y) { header_offset = QPoint(x, y); }
    QPoint GetHeaderOffset() const { return header_offset; }
    int get_window_extent() const { return w; }
    int get_viewport_extent() const { return v; }
    bool IsFitInWindow() const { return fit_in_window; }
    bool CanFitInWindow() const { return HasDiagram() && !fit_in_window; }
    void OnFitInWindow();

    // Draws every visible painter (and the selection of the selected ones) onto `dc`, already
    // prepared; `whole` draws everything, else only what meets the painter's clip.
    void DrawPainters(QPainter& dc, bool whole) const;
    // Draws the diagram into a device of its own (a copy): no scrolling, nothing clipped.
    void DrawIntoContext(QPainter& dc);
    // Puts the diagram on the clipboard as SVG and as a PNG image (at most 4 M pixels: a larger
    // diagram is pictured smaller).
    void OnEditCopy();
    // Shows the print dialog, then prints the whole diagram on one page; the zoom is kept.
    void PrintProcess();
    // Shows the print preview of the diagram, one page as printing gives it, until the user
    // closes it. `previewing` (may be empty) is told true before the preview shows and false
    // once it is closed: the child frame marks itself as previewing meanwhile.
    void PrintPreview(const std::function<void(bool)>& previewing = {});
    // Prints onto a printer already set up.
    void PrintTo(QPrinter& printer);

    // The view is visible and shows a diagram: the base test of every diagram command.
    bool HasDiagram() const;
    bool CanActualSize() const;
    bool CanZoomIn() const;
    bool CanZoomOut() const;
    // The diagram's core object has an ancestor of type "process".
    bool HasParentProcess() const;
    // The check marks: the stored "header" is 1, the stored "external.code" reads "1".
    bool IsProcessHeaderShown() const;
    bool IsExternalCodeShown() const;

    // The view settings ("header", "external.code"; not owned): those set here, else those of
    // the document the viewer control serves. Without either the view keeps its own, header
    // shown and external codes hidden.
    void set_settings(sElement* settings_element) { settings = settings_element; }
    sElement* get_settings() const;
    // Mode 0 off, 1 on, 2 toggle (a stored value other than 0 and 1 stays), 3 the stored value
    // as it stands; then the diagram's header or external codes follow the stored value.
    void ApplyHeaderSetting(int mode);
    void ApplyExternalCodeSetting(int mode);

    // Zoom 100 %, times 1.25 (at most 400) and divided by 1.25 (at least 10).
    void OnActualSize();
    void OnZoomIn();
    void OnZoomOut();
    // Open the diagram's help text, its URL and its support application; each is enabled while
    // the diagram has such a property (HasProperty).
    void OnHelp();
    void OnUrl();
    void OnSupportApplication();
    bool CanHelp() const;
    bool CanUrl() const;
    bool CanSupportApplication() const;
    // Opens the parent process; toggles the header and the external codes.
    void OnShowParentProcess();
    void OnShowProcessHeader();
    void OnShowExternalCodes();
    // Show the diagram object's properties and roles.
    void OnProperties();
    void OnRoles();
    // Publishes "create_shortcut_event" whose one member is the diagram object's activation event.
    void OnCreateShortcut();
    // Runs command `id` (an id of shell/CommandIds.h: the viewer menus' and the diagram's context
    // menu's object, zoom, print and header commands); false for an id that is not one of this
    // view's.
    bool OnCommand(int id);
    // Whether command `id` is enabled (and checked); none for an id that is not the view's.
    std::optional<CommandState> GetCommandState(int id) const;
    // The diagram's `lxDiagram::has_property` for the type; false without such a diagram.
    bool HasProperty(const sType& type) const;

    // The model elements of the visible painters hit at the logical point, each once, appended
    // to `list`, which is then sorted by "order" (lower first; equal orders in tree order) with
    // the diagram element last. Answers the number appended.
    int HitTestAll(sPtrArray<sElement>& list, int x, int y);
    // The first of those; the diagram element when nothing else is hit.
    sElement* HitTest(int x, int y);
    // Repaints what changes and makes `selection` the diagram's selection.
    void SetSelection(const sPtrArray<sElement>& selection);
    // The painter of the selected element with the lowest "order"; null when none is selected.
    sPainter* GetFirstSelected();
    // The diagram element: the process document's diagram, or the model of the diagram painter.
    sElement* diagram_element() const;
    // Whether the information pane that holds the view is shown, as its host says (its child
    // frame knows its panes); without a test, whether the view's window is shown.
    void set_pane_test(std::function<bool()> test) { pane_test = std::move(test); }
    bool IsPaneShown() const;
    // Whether the view is painting now: what painters publish then is acted on afterwards.
    bool is_painting() const { return painting; }

    // What the mouse does at a logical point; (sx, sy) is the client point of a right click, or
    // (-1, -1) for the context-menu key, which opens the menu of the first selected element.
    virtual void OnLeftClick(int x, int y);
    virtual void OnContextMenuAt(int x, int y, int sx, int sy);
    virtual void OnDoubleClickAt(int x, int y);
    // The element commands: on the selected element, or the diagram when none is selected.
    virtual void ShowProperties();
    virtual void ShowRoles();
    virtual void PrintHelpText();
    virtual void OpenSelected();
    virtual void CreateShortcutOfSelected();
    // Shows the context menu of the core object at the client point; a chosen command comes back
    // to this view.
    virtual void ShowContextMenu(QPoint point, CoreObject* core_object);

    // The 16 and 32 pixel images the bitmap painters draw, loaded on first use.
    lxImageList& GetSmallImageList() { return small_images; }
    lxImageList& GetLargeImageList() { return large_images; }
    // The view that built its painters most recently (not owned); null when none or it died.
    static ProcessView* GetCurrentView();
    static void SetCurrentView(ProcessView* view);

signals:
    // The tab page's caption and the request to bring the page to the front.
    void caption_changed(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void set_zoom(int percent);
    QPoint scroll_origin() const;
    lxObject* command_target();
    CoreObject* diagram_core_object() const;
    void StartDrag(int x, int y);
    void open_diagram_property(const char* type);
    void activate_child(int index, const char* type);

    std::unique_ptr<ViewerControl> viewer_control;
    CFont view_font; // Arial 12, the window's font
    sElement* diagram = nullptr;       // not owned; a diagram of the document's process document
    CoreObject* object = nullptr;      // not owned; lives in the document's object tree
    ProcessDoc* process_doc = nullptr; // not owned; the workplace document's
    std::unique_ptr<sElement> painter_root; // descendants are the painters
    bool no_diagram = true;
    sElement* shown_container = nullptr; // not owned; what the painters were built from
    bool left_button_down = false;
    bool painting = false;
    std::function<bool()> pane_test;
    QSize scroll_size{-1, -1};
    QSize extent{0, 0};
    int w = 100; // window extent
    int v = 100; // viewport extent
    QPoint header_offset;
    bool fit_in_window = false;
    int zoom = 100;
    sElement* settings = nullptr;           // not owned; the document's
    std::unique_ptr<sElement> own_settings; // used while there are none
    lxImageList small_images;
    lxImageList large_images;
};
