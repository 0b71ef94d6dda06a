/*
 * Gives the nodes of the process browser their behaviour: how they find their core object, what
 * opening them fetches, and where an application's icon comes from. Temporary nodes bind an object
 * from among the children of their parent's object; the open methods need an object before they
 * call activate(). Requests to the back end go through the installed pxb_object_calls(), which may
 * be null, so calls() is tested before each use.
 */
#include <model/nodes/pxbNode.h>

#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/core/CoreObject.h>
#include <model/nodes/pxbObjectCalls.h>
#include <model/status/BrowserControl.h>
#include <model/text/lxFileName.h>

#include <platform/Files.h>

namespace {

pxbObjectCalls* calls()
{
    return pxb_object_calls().get();
}

// The icon base name noted for the object's component; empty when there is none.
std::string icon_of(sAttributes* object)
{
    const std::string component = text_of(object, keys::component);
    sElement* icons =
        calls() && !component.empty()
            ? calls()->get_settings(object, types::gct, {types::pmx, types::component_icons})
            : nullptr;
    return icons ? text_of(icons, sKey(component.c_str())) : std::string();
}

// The path of an icon of the base name in the object's icons folder: "<folder>/<name><size>.gif";
// the name as a safe file name, as the object asked for it.
std::string icon_path(sAttributes* object, const std::string& base, int size_code)
{
    const std::string folder =
        calls() ? calls()->get_cache_directory(object, "component_icons_directory") : std::string();
    if (folder.empty() || base.empty())
        return {};
    // A base name "abc" with size code 2 gives a file ending in "abc32.gif", with any other code
    // "abc16.gif".
    const std::string name = SafeFileName(lxFileName(base.c_str(), "gif_file", 4).get_path());
    return folder + "/" + name + (size_code == 2 ? "32" : "16") + ".gif";
}

// The selection of an activity or a help text: the node's own, then "selected_activity".
bool select_activity(lxNode& node)
{
    // The qualified call prevents endless recursion: select_activity() is called from overrides of
    // on_selected(), and a virtual call would come back here.
    static_cast<void>(node.lxNode::on_selected());
    node.publish_event(types::selected_activity, keys::object_selected, sValue(1L));
    return true;
}

// An end node unless "has.support.app" (of the object, else of the node) reads as 1.
bool ends_without_support_apps(lxNode& node)
{
    // When there is an object its value alone decides, even if the node itself carries a 1.
    const sAttributes* source = node.get_core_object() ? node.get_core_object() : &node;
    return static_cast<long>(source->get_value(keys::has_support_app)) != 1;
}

// A node just double-clicked keeps its state; otherwise the plain collapse.
bool collapse_unless_double_clicked(cTreeNode& node)
{
    // The flag is used up by one refusal: the first collapse after a double click is refused, the
    // next one reaches the plain collapse.
    if (node.was_double_clicked()) {
        node.set_double_clicked(false);
        return false;
    }
    return node.cTreeNode::on_collapsing();
}

} // namespace

Service<pxbObjectCalls*>& pxb_object_calls()
{
    static Service<pxbObjectCalls*> installed(nullptr);
    return installed;
}

void pxbNode::sync_in()
{
    lxNode::sync_in();
    insert_temp_nodes();
}

void pxbTempNode::sync_in()
{
    if (auto* parent = dynamic_cast<lxNode*>(get_parent())) {
        const sKey& from = is_of_type(types::url_node)           ? keys::url
                           : is_of_type(types::process_url_node) ? keys::proc_url
                                                                 : keys::description;
        set_attribute(this, keys::description, parent->get_value(from));
        // Asking for the object also binds it. Without one, the parent's temp_id names the
        // attribute to copy: if it reads "activity_code", the id becomes the parent's
        // activity_code; if it is empty, the id is an empty value.
        if (sAttributes* object = get_core_object()) {
            set_attribute(this, keys::id, object->get_value(keys::id));
        } else {
            const std::string naming = text_of(parent, keys::temp_id);
            set_attribute(this, keys::id,
                          naming.empty() ? sValue() : parent->get_value(sKey(naming.c_str())));
        }
    }
    // Runs last, so that the base synchronisation and the insertion of child nodes find
    // description and id already set.
    pxbNode::sync_in();
}

sAttributes* pxbTempNode::get_core_object() const
{
    if (sAttributes* bound = lxNode::get_core_object())
        return bound;
    auto* parent = dynamic_cast<lxNode*>(get_parent());
    auto* object = parent ? dynamic_cast<CoreObject*>(parent->get_core_object()) : nullptr;
    if (!object)
        return nullptr;
    const std::string name = text_of(this, keys::object_type);
    if (name.empty())
        return nullptr;
    sType type(name.c_str());
    if (type.is_of_type(types::help))
        type = types::help;
    // The first fitting child wins. A failed search is not remembered, so a child that appears
    // later is found by the next call.
    for (int i = 0; i < object->get_n_members(); ++i) {
        sElement* child = object->get_member(i);
        if (!child->is_of_type(type))
            continue;
        if (auto* found = dynamic_cast<CoreObject*>(child)) {
            // Binding is the node's cache of what it stands for, not a change of the node.
            const_cast<pxbTempNode*>(this)->set_core_object(found);
            return found;
        }
    }
    return nullptr;
}

void pxbURL::open()
{
    if (!get_core_object())
        return;
    if (!browser_usable().get()) {
        ReportBrowserTooOld();
        return;
    }
    activate();
}

void pxbHelp::open()
{
    sAttributes* object = get_core_object();
    if (!object)
        return;
    if (!browser_usable().get()) {
        ReportBrowserTooOld();
        return;
    }
    // Only a missing answer, as for an object of another class, ends here; an answer of false
    // still leads to activate().
    if (!calls() || !calls()->fetch_help_text(object).has_value())
        return;
    activate();
}

bool pxbHelp::on_selected()
{
    return select_activity(*this);
}

pxbProcess::~pxbProcess() = default;

bool pxbProcess::is_bold()
{
    auto* object = dynamic_cast<CoreObject*>(get_core_object());
    return object && object->is_recently_changed();
}

bool pxbProcess::on_collapsing()
{
    return collapse_unless_double_clicked(*this);
}

void pxbProcess::open()
{
    // Expansion comes first and does not depend on the fetch: expand() is called even when no
    // diagram can be had.
    if (!is_expanded())
        static_cast<void>(expand());
    sAttributes* object = get_core_object();
    if (!object || !calls() || !calls()->fetch_diagram(object).has_value())
        return;
    activate();
}

Service<pxbApplication::GifConverter>& pxbApplication::gif_converter()
{
    static Service<GifConverter> converter;
    return converter;
}

void pxbApplication::load_images()
{
    sAttributes* object = get_core_object();
    const std::string component = text_of(object, keys::component);
    std::string icon = icon_of(object);
    std::string path;
    if (!icon.empty()) {
        path = icon_path(object, icon, 1);
    } else if (!component.empty() && calls()) {
        calls()->fetch_icons(object);
        icon = icon_of(object);
        const GifConverter& convert = gif_converter().get();
        // The large size goes first, so that path ends up naming the small icon, which the code
        // below uses for the images.
        for (int size : {2, 1}) {
            path = icon_path(object, icon, size);
            if (convert && !path.empty() && FileExists(path))
                static_cast<void>(convert(path));
        }
    }
    if (!path.empty() && FileExists(path)) {
        // Only the extension changes: the name may hold ".gif" elsewhere.
        const std::string bmp = path.substr(0, path.size() - 4) + ".bmp";
        const GifConverter& convert = gif_converter().get();
        // For an icon just fetched this is a second try at the small size; for one already known
        // it is the first. Without a converter only a BMP that is already there can be used.
        if (!FileExists(bmp) && convert)
            static_cast<void>(convert(path));
        if (FileExists(bmp)) {
            for (int state = 0; state < 4; ++state)
                set_image(state, bmp.c_str());
            set_attribute(this, keys::component_bitmap, sValue(bmp.c_str()));
            if (object)
                set_attribute(object, keys::component_bitmap, sValue(bmp.c_str()));
            return;
        }
    }
    // Empty text replaces any bitmap path noted earlier in the node and its object, so neither
    // keeps naming an icon that is not shown.
    set_attribute(this, keys::component_bitmap, sValue(""));
    if (object)
        set_attribute(object, keys::component_bitmap, sValue(""));
    lxNode::load_images();
}

void pxbApplication::update_item(cTree* tree, int flag)
{
    sAttributes* object = get_core_object();
    // The component is set but no icon name is noted for it: clearing the loaded mark lets
    // load_images() run again and ask for the icon. Once a name is noted, the mark is left alone.
    if (icon_of(object).empty() && !text_of(object, keys::component).empty())
        clear_images_loaded();
    cTreeNode::update_item(tree, flag);
}

bool pxbApplication::on_collapsing()
{
    return collapse_unless_double_clicked(*this);
}

bool pxbActivityNode::on_selected()
{
    return select_activity(*this);
}

bool pxbActivityNode::is_end_node()
{
    return ends_without_support_apps(*this);
}
