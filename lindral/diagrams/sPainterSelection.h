#pragma once

#include <QPainter>

#include <optional>
#include <utility>

// The painter a drawing tool (pen, brush, font) selects itself into, and the tool the painter
// held at the first selection, which goes back into it when the selection is destroyed.
template <class Tool, const Tool& (QPainter::*current)() const, void (QPainter::*set)(const Tool&)>
class sPainterSelection
{
public:
    explicit sPainterSelection(QPainter* dc) : dc(dc) {}
    ~sPainterSelection()
    {
        if (dc && previous)
            (dc->*set)(*previous);
    }
    sPainterSelection(const sPainterSelection&) = delete;
    sPainterSelection& operator=(const sPainterSelection&) = delete;

    // Selects the tool into `new_dc` (when given, it becomes the painter); returns the tool
    // selected before, a default one without a painter. Only the first selection remembers: a
    // second one must not make this tool its own "before".
    Tool select(const Tool& tool, QPainter* new_dc)
    {
        if (new_dc)
            dc = new_dc;
        if (!dc)
            return Tool();
        const Tool before = (dc->*current)();
        if (!previous)
            previous = before;
        (dc->*set)(tool);
        return before;
    }

private:
    std::optional<Tool> previous; // set once selected
    QPainter* dc = nullptr;       // not owned
};

// A pen or brush of its own that selects itself into a painter and puts the painter's earlier
// one back when destroyed. A subclass gives it its look.
template <class Tool, const Tool& (QPainter::*current)() const, void (QPainter::*set)(const Tool&)>
class sPainterTool
{
public:
    // Selects the tool into `dc` (when given, it becomes this tool's painter); returns the tool
    // selected before.
    Tool select(QPainter* dc = nullptr) { return selection.select(tool, dc); }

    const Tool& get() const { return tool; }

protected:
    sPainterTool(Tool tool, QPainter* dc) : tool(std::move(tool)), selection(dc) {}

    Tool tool;

private:
    sPainterSelection<Tool, current, set> selection;
};
