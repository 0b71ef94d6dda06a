/*
 * Turns a plain action (code 10) into its integrate form and back by copying the atom and
 * rewriting the word in its type path; each direction refuses any other code first.
 */
#include "WebAtomClasses.h"

bool WebAtomExternal::CopyFrom(const WebAtom& source)
{
    if (source.GetType() != 10)
        return false;
    CopyAtomFrom(source);
    ReplaceTypePathText("Action", "IntegrateAction");
    return true;
}

bool WebAtomExternal::ConvertTo(std::int32_t code, WebAtom& new_atom)
{
    if (code != 10)
        return false;
    new_atom.WebAtom::CopyFrom(*this);
    std::string path = GetTypePath();
    // The search resumes 6 characters on, just behind the "Action" it wrote: "a/IntegrateAction/7"
    // becomes "a/Action/7".
    for (std::size_t at = path.find("IntegrateAction"); at != std::string::npos;
         at = path.find("IntegrateAction", at + 6))
        path.replace(at, 15, "Action");
    new_atom.SetTypePath(path.c_str());
    return true;
}
