#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QMimeData;
class QWidget;
class WebMultiToolbar;

// Takes links dragged onto a control's toolbars: the control's window and each tree's viewport
// take drops, the toolbar list shows the feedback, and a dropped link goes to the active toolbar
// as a URL to open, with the keys held. Dragged data is read as the workplace's link format,
// else Unicode text, else plain text. The control owns it; it outlives neither the list nor
// the window (it lets go of windows that die first).
class CDropTarget : public QObject
{
public:
    // Drop effects; the values of Qt's drop actions.
    static constexpr std::uint32_t EffectNone = 0;
    static constexpr std::uint32_t EffectCopy = 1;
    static constexpr std::uint32_t EffectMove = 2;
    static constexpr std::uint32_t EffectLink = 4;
    // The drag key state's flags, which the portal reads from the modifier mask.
    static constexpr int KeyLeftButton = 1;
    static constexpr int KeyRightButton = 2;
    static constexpr int KeyShift = 4;
    static constexpr int KeyControl = 8;
    static constexpr int KeyMiddleButton = 16;
    static constexpr int KeyAlt = 32;

    CDropTarget(WebMultiToolbar& list, QWidget* window);
    ~CDropTarget() override;
    CDropTarget(const CDropTarget&) = delete;
    CDropTarget& operator=(const CDropTarget&) = delete;

    // A tree's viewport takes drops from now on.
    void RegisterTree(QWidget* viewport);

    // The dragged text in the first format the data has; none when it offers no text.
    static std::optional<std::string> ReadDroppedText(const QMimeData& data);
    static int KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

    // The drag as the toolbar list sees it; points are in the active toolbar's tree view.
    void DragEnter(const QMimeData& data, std::uint32_t& effect);
    void DragOver(int x, int y, std::uint32_t& effect);
    void DragLeave();
    // Opens the dropped link; a drop without text, or with a text that holds control
    // characters, does nothing.
    void Drop(const QMimeData& data, int key_state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QWidget* widget);
    QPoint ToTreePoint(const QWidget& from, QPoint point) const;

    WebMultiToolbar& list;
    std::vector<QPointer<QWidget>> watched;
};
