#pragma once

#include <model/bus/sPublisher.h>
#include <model/bus/sSubscriber.h>

#include <kesto/sElement.h>

#include <memory>

class ProcessDoc;
class ProcessView;

// Brings diagrams onto one workplace document's process view: hears the events that ask for a
// diagram to be shown, cleared or printed, or for the process header and the external codes to
// be shown or hidden, drives the document's process document and view, and keeps the view
// settings of the document ("header", "external.code") up to date. Only events stamped with the
// document that was active when the control was made are handled.
class ViewerControl : public sSubscriber, public sPublisher
{
public:
    // Neither is owned: the view owns the control, the document record the process document.
    ViewerControl(ProcessDoc* doc, ProcessView* view);
    ViewerControl(const ViewerControl&) = delete;
    ViewerControl& operator=(const ViewerControl&) = delete;
    ~ViewerControl() override;

    void process(sEvent& event) override;
    // The view settings of the document the control serves (not owned); null when that document
    // is not open or the core knows no documents.
    sElement* get_settings() const;

private:
    // Loads the diagram file and shows it with the stored settings.
    void show_file(const char* path, sElement* context);
    // Makes room for a header laid out above the diagram.
    void header_created(int x, int y, int width);
    // The view follows its document when the information pane is shown.
    void refresh_if_shown();

    sElement stamp_holder;
    // Work put off until a paint is over holds on to this only as long as the control lives.
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
    ProcessDoc* doc;   // not owned
    ProcessView* view; // not owned
};
