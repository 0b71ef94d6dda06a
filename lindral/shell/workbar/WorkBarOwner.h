#pragma once

#include <string>

// What a notification of the work bar carries: the shortcut or folder index, the new label of a
// rename, and for a move the folder and the shortcut's old index.
struct WorkBarNotifyRecord
{
    int index = -1;
    std::string text;
    int drag_first = -1;  // a move: the current folder
    int drag_second = -1; // a move: the shortcut's old index
};

// Who the work bar reports to (its view), and who the rename edit reports to (the bar). Calls are
// synchronous and come from the UI thread, in the middle of the bar's own handling.
class WorkBarOwner
{
public:
    // Notification codes.
    static constexpr int ItemClicked = 1;   // index: the shortcut clicked or opened
    static constexpr int ItemRenamed = 2;   // index, text; non-zero applies the label
    static constexpr int FolderRenamed = 3; // index, text; non-zero applies the label
    static constexpr int ItemMoved = 4;     // drag_first, drag_second; non-zero makes the move
    static constexpr int FolderChanged = 5; // index: the new current folder

    // Answers codes 2 to 4; the answer to the others is not read.
    virtual int OnWorkBarNotify(int code, WorkBarNotifyRecord* record) = 0;

protected:
    ~WorkBarOwner() = default;
};
