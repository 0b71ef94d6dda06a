/*
 * Runs the OLAP atoms, views (80) and the data atoms under them (81). Each execution first deletes
 * the view's local copy, then passes the request to WebAtom::Execute. Only a routed update of a
 * view stops for a question and gets a marker in its query.
 */
#include "AtomQuestion.h"
#include "PluginCore.h"
#include "WebAtomClasses.h"

#include <platform/Folders.h>

#include <cstdio>
#include <cstring>

Service<AtomQuestion>& atom_question()
{
    static Service<AtomQuestion> service;
    return service;
}

namespace {

constexpr const char* update_marker = "Button=UPDATE_ATOM&Data=";

bool ask(const std::string& text)
{
    const AtomQuestion& question = atom_question().get();
    // With no question service registered the answer is no, so the update is not sent.
    if (!question)
        return false;
    const PluginInstance* first = PluginFirstInstance();
    return question(first ? first->window.window : 0, "Zenlark Sitewalker", text);
}

} // namespace

std::string WebAtomOLAP::ViewFileName(std::uint32_t number)
{
    return Folders::temp_folder() + "/OLAP" + std::to_string(number) + ".TMP";
}

bool WebAtomOLAP::InitFromRecord(const AtomRecord& record)
{
    WebAtom::InitFromRecord(record);
    long number = 0;
    father_creator = -1;
    // The format matches only at the very start: "FATHER_CREATOR=12&a=1" gives 12,
    // "a=1&FATHER_CREATOR=12" leaves -1.
    if (std::sscanf(GetParameters().c_str(), "FATHER_CREATOR=%ld", &number) == 1)
        father_creator = static_cast<std::int32_t>(number);
    return true;
}

bool WebAtomOLAP::Execute(const char* url, const char* rest, std::int8_t mode, IDispatch* manager)
{
    const bool view = GetType() == 80;
    const std::int32_t number = view ? GetId() : father_creator;
    (void)Folders::delete_file(ViewFileName(static_cast<std::uint32_t>(number)));
    // Data atoms and all other requests of a view go out unmarked.
    if (!view || !rest || !std::strstr(rest, "$OLAPVIEW$"))
        return WebAtom::Execute(url, rest, mode, manager);
    if (!ask("Are you sure you want to update '" + GetName() + "' view? (cannot undo)"))
        return true;
    const char* query = std::strchr(rest, '?');
    if (!query) {
        SetExtraQuery(update_marker);
        const bool done = WebAtom::Execute(url, rest, mode, manager);
        SetExtraQuery(nullptr);
        return done;
    }
    std::string marked(rest);
    // The marker goes right behind the "?", so the old query becomes the value of Data: "x?a=1"
    // turns into "x?Button=UPDATE_ATOM&Data=a=1".
    marked.insert(static_cast<std::size_t>(query - rest) + 1, update_marker);
    return WebAtom::Execute(url, marked.c_str(), 1, manager);
}
