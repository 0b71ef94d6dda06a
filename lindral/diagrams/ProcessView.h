#pragma once

#include <model/bus/sPublisher.h>
#include <shell/lxImageList.h>

#include <QWidget>

class CoreObject;
class sElement;

// The diagram view inside the information pane: shows the diagram of one core object at a zoom
// between 10 and 400 percent, with or without the process header and the external codes, and
// runs the diagram commands that the child frame forwards to it.
class ProcessView : public QWidget, public sPublisher
{
    Q_OBJECT

public:
    static constexpr double MinZoom = 10;
    static constexpr double MaxZoom = 400;
    static constexpr double ZoomStep = 1.25;

    explicit ProcessView(QWidget* parent = nullptr);
    ~ProcessView() override;

    // Shows the diagram (not owned; null shows none) of the core object (not owned).
    void show_diagram(sElement* diagram, CoreObject* object);
    sElement* get_diagram() const { return diagram; }
    CoreObject* get_object() const { return object; }
    // The zoom in percent.
    double get_zoom() const { return zoom; }

    // The view is visible and shows a diagram: the base test of every diagram command.
    bool HasDiagram() const;
    bool CanActualSize() const;
    bool CanZoomIn() const;
    bool CanZoomOut() const;
    // The diagram's core object has an ancestor of type "process".
    bool HasParentProcess() const;
    bool IsProcessHeaderShown() const { return header_shown; }
    bool IsExternalCodeShown() const { return external_codes_shown; }

    // Zoom 100 %, times 1.25 (at most 400) and divided by 1.25 (at least 10).
    void OnActualSize();
    void OnZoomIn();
    void OnZoomOut();
    // Opens the parent process; toggles the header and the external codes.
    void OnShowParentProcess();
    void OnShowProcessHeader();
    void OnShowExternalCodes();
    // Show the diagram object's properties and roles.
    void OnProperties();
    void OnRoles();
    // Publishes "create_shortcut_event" whose one member is the diagram object's activation event.
    void OnCreateShortcut();
    // Runs command `id`; false for an id that is not one of this view's.
    bool OnCommand(int id);

    // The 16 and 32 pixel images the bitmap painters draw, loaded on first use.
    lxImageList& GetSmallImageList() { return small_images; }
    lxImageList& GetLargeImageList() { return large_images; }
    // The view that built its painters most recently (not owned); null when none or it died.
    static ProcessView* GetCurrentView();
    static void SetCurrentView(ProcessView* view);

private:
    void set_zoom(double percent);

    sElement* diagram = nullptr;  // not owned; a diagram of the document's process document
    CoreObject* object = nullptr; // not owned; lives in the document's object tree
    double zoom = 100;
    bool header_shown = true;
    bool external_codes_shown = false;
    lxImageList small_images;
    lxImageList large_images;
};
