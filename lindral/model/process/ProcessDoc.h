#pragma once

#include <model/bus/NonCopyable.h>

#include <kesto/sElement.h>
#include <kesto/sPtrArray.h>

class sValue;

// The process diagram one workplace document shows. It reads a diagram file into a tree of
// diagram objects, links them to the document's core objects and runs the whole-diagram passes
// of the view (selection, visibility of external codes) and its lookups.
//
// Ownership: this element is the holder; the current container (type "container", the model as
// its one child) is owned by it, and the diagram shown before it stays parked below it until the
// next load, so that painters and events handed out while it was shown never point at freed
// memory. Diagrams parked before that one go at that load: keeping them all would grow the
// document's memory with every diagram shown.
// The document record owns the ProcessDoc.
class ProcessDoc : public sElement, NonCopyable
{
public:
    ProcessDoc();
    ~ProcessDoc() override;

    // Parks the current diagram and frees those parked before the last one, then reads the
    // diagram file at `path` and links it to the core objects below the context chain. A file
    // that cannot be read whole or holds no model is reported to the user and logged; what was
    // read stays shown. The kind is not used.
    void load(const char* path, const sType& kind, sElement* context);
    // Parks the current diagram; no diagram is current afterwards.
    void clear();

    // The current container; null when no diagram is shown.
    sElement* get_container() const { return container; }

    // Marks the elements of the selection "is_selected" 1 and all others 0.
    void apply_selection(const sPtrArray<sElement>& selection);
    // Sets "is_visible" of every external code.
    void set_external_code_visibility(const sValue& value);

    // The first element marked selected; the diagram when none is.
    sElement* get_selected_or_diagram() const;
    sElement* find_header() const;
    sElement* find_diagram() const;

    // Before painters are built: spreads "is_dimmed" from the begin state along the transitions,
    // then sets "is_authorized" and marks the activities the user may not run. Nothing without a
    // current diagram.
    void apply_dimming();
    void apply_authorization();

private:
    void drop_older_parked();
    sElement* find_first(const sType& type) const;

    sElement* container = nullptr; // owned through this holder; null: none
};
