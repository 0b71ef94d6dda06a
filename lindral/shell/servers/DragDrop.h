#pragma once

#include <model/bus/sPublisher.h>
#include <model/bus/sSubscriber.h>

#include <kesto/sElement.h>
#include <kesto/sKey.h>
#include <kesto/sValue.h>

#include <platform/Service.h>

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QMimeData;
class QWidget;

// Drag and drop of model elements between the workplace's views and with other programs. The
// formats are those of <com/NavigatorInterfaces.h>: a dragged element is its tagged text with one
// NUL after it, offered for linking only.

// Runs a drag of the data with the actions allowed; the data is the drag's. By default a QDrag
// from the widget under the mouse.
using DragRunner = std::function<void(std::unique_ptr<QMimeData> data, Qt::DropActions allowed)>;
Service<DragRunner>& drag_runner();

// Finds the object that a dropped element's "context" names in the active document; null when
// none does. By default the active document's object tree.
using DropResolver = std::function<sElement*(sElement* context)>;
Service<DropResolver>& drop_resolver();

// Starts the drag of an element on "drag_xml_event" of the document that was active when the
// enabler was made; events of other documents are left alone. One for each workplace document.
class DragEnabler : public sSubscriber
{
public:
    DragEnabler();
    ~DragEnabler() override;

    void process(sEvent& event) override;

private:
    sElement reference; // carries the document's stamp
};

// The drop target of one view: classifies what is dragged over it by the view's kind, announces
// the drag ("start_drag", "end_drag") and publishes "dropped" with one attribute naming what was
// dropped. The view's drag events reach it once registered.
class DropEnabler : public QObject, public sPublisher
{
public:
    // 1 an element of the workplace, 2 an item of the navigator, 3 text, 4 files.
    enum Kind { xml = 1, link_item = 2, text = 3, files = 4 };

    DropEnabler();
    ~DropEnabler() override;

    // Makes the window a drop target of the kind.
    void Register(QWidget* window, int kind);

    // The effect of the data for this view, with "start_drag" published when it may be dropped.
    virtual Qt::DropAction DragEnter(const QMimeData* data);
    virtual void DragLeave();
    virtual Qt::DropAction DragOver(const QMimeData* data);
    // Whether "dropped" was published.
    virtual bool Drop(const QMimeData* data);
    virtual Qt::DropAction DragScroll();

    const sKey& drop_key() const { return key; }
    const std::string& drop_value() const { return value; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    sEvent* create_event(const sType& type) override;

private:
    void reset();

    Qt::DropAction effect = Qt::IgnoreAction;
    sKey key;
    std::string value;
    int kind = xml;
};
