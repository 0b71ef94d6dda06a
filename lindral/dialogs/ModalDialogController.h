#pragma once

#include <model/bus/sSubscriber.h>

class DialogHost;
class sElement;

// Turns the model's requests for properties, roles and sub-applications into modal dialogs
// over the main window: "view_properties", "view_roles" and "show_subapps", from every
// publisher. Each dialog shows its element when it has members, else says that nothing is
// available or, for a document without a connection, that it is offline. Owned by the main
// frame for the life of the program.
class ModalDialogController : public sSubscriber
{
public:
    // `host` (not owned) outlives the controller.
    explicit ModalDialogController(DialogHost& host);
    ~ModalDialogController() override;

    ModalDialogController(const ModalDialogController&) = delete;
    ModalDialogController& operator=(const ModalDialogController&) = delete;

    void process(sEvent& event) override;

private:
    void show_properties(sElement* properties, int help_id);
    void show_roles(sElement* roles);
    void show_subapps(sEvent& event);

    DialogHost& host;
};
