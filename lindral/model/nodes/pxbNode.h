#pragma once

#include <model/bus/sSubscriber.h>
#include <model/nodes/lxNode.h>

#include <platform/Service.h>

#include <functional>
#include <string>

// The work-tree nodes of the process-model browser: each shows a process-browser object, and
// the temporary children its definition declares (help texts, URLs, sub-application lists).
class pxbNode : public lxNode
{
public:
    // The work-tree node's, then the temporary child nodes.
    void sync_in() override;
};

// A node the metamodel declares below another one and fills from its parent's values. It finds
// its object among its parent's object's children on first use.
class pxbTempNode : public pxbNode
{
public:
    // "description" and "id" from the parent node, then as a process-browser node.
    void sync_in() override;
    // The bound object; else the parent's object's child of the node's object type (every kind
    // of help counts as "help"), which it binds; null when there is none.
    sAttributes* get_core_object() const override;
};

class pxbURL : public pxbTempNode
{
public:
    // With a usable browser control, the activation event; without, the too-old notice.
    void open() override;
};

class pxbHelp : public pxbTempNode
{
public:
    // With a usable browser control, the help text and the activation event; without, the
    // too-old notice. Nothing without an object.
    void open() override;
    // Also publishes "selected_activity".
    bool on_selected() override;
};

class pxbProcess : public pxbNode, public sSubscriber
{
public:
    ~pxbProcess() override;
    void process(sEvent& event) override {}

    // Bold while its process counts as recently changed.
    bool is_bold() override;
    // A double click does not collapse the node.
    bool on_collapsing() override;
    // Expands the node, fetches the diagram and publishes the activation event.
    void open() override;
};

// The node of an activity the user starts: an application, a manual or a file-based activity.
class pxbActivityNode : public pxbNode
{
public:
    // Also publishes "selected_activity".
    bool on_selected() override;
    // An end node unless "has.support.app" reads as 1.
    bool is_end_node() override;
};

class pxbApplication : public pxbActivityNode
{
public:
    // Converts a GIF file into the BMP beside it (the same name, extension ".bmp"); true when
    // the BMP was written.
    using GifConverter = std::function<bool(const std::string& gif_path)>;

    // The component's icon from the back end when it has one, else the images "bitmap" names.
    void load_images() override;
    // Loads the images again while the component has no icon yet.
    void update_item(cTree* tree, int flag) override;
    // A double click does not collapse the node.
    bool on_collapsing() override;

    // Installed by the shell, which reads images; while it is empty no GIF is converted.
    static Service<GifConverter>& gif_converter();
};

class pxbManualActivity : public pxbActivityNode
{
};

class pxbFileBasedActivity : public pxbActivityNode
{
};
