// PromptFileName: the extension a typed name is given, and the question before a file of the
// whole name is replaced.
#include <platform/FileDialog.h>

#include <support/PromptRecorder.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Answers the dialog with the names a user types, in order; cancels once they are used up.
class TypedNames : public FileDialogPresenter
{
public:
    explicit TypedNames(std::deque<std::string> typed) : typed(std::move(typed)) {}
    bool present(const FileDialogRequest& request, QWidget*, std::string& path) override
    {
        // Noted before the check for an empty list, so a showing that ends in cancel is counted
        // too.
        offered.push_back(request.file_name);
        if (typed.empty())
            return false;
        // The path is written only when a name is chosen; on cancel the caller's string is left
        // alone.
        path = typed.front();
        typed.pop_front();
        return true;
    }
    std::deque<std::string> typed;
    std::vector<std::string> offered; // the file each showing started from
};

std::string write_file(const QTemporaryDir& dir, const char* name, const char* text)
{
    const std::string path = dir.filePath(name).toStdString();
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the path is returned.
    std::ofstream(path) << text;
    return path;
}

// Asks for a name to save under, starting from `start`. The open test reuses it and only flips the
// flag.
FileDialogRequest save_request(const std::string& start)
{
    FileDialogRequest request;
    request.open = false;
    request.file_name = start;
    request.filter = "Lindral Documents (*.lxd)";
    request.default_extension = ".lxd";
    return request;
}

} // namespace

// Only notes.lxd exists in the directory, and no case creates or changes a file, so the cases do
// not depend on their order.
TEST(FileDialogTest, ANameTypedWithoutExtensionOverAnExistingDocumentAsksBeforeReplacing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string notes = write_file(dir, "notes.lxd", "kept");
    const std::string typed = dir.filePath("notes").toStdString();
    const std::string other = dir.filePath("other").toStdString();
    const struct
    {
        const char* what;
        // Answers to the replace question, in the order it is asked.
        std::deque<int> answers;
        std::deque<std::string> typed;
        bool chosen;
        std::string path;
        // How many prompts were recorded, as against showings, which counts the times the file
        // dialog came up.
        std::size_t questions;
        std::size_t showings;
    } cases[] = {
        {"Yes replaces", {IDYES}, {typed}, true, notes, 1, 1},
        {"No shows the dialog again", {IDNO}, {typed, other}, true, other + ".lxd", 1, 2},
        {"No, then cancel", {IDNO}, {typed}, false, "", 1, 2},
        {"a new name asks nothing", {}, {other}, true, other + ".lxd", 0, 1},
        // The dialog itself asked about the whole name it was given.
        {"the whole name asks nothing here", {}, {notes}, true, notes, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PromptRecorder prompts(IDNO);
        prompts.answers = c.answers;
        TypedNames dialog(c.typed);
        // Declared after dialog, so it is destroyed before the presenter whose address it was
        // given.
        ScopedService<FileDialogPresenter*> in_use(file_dialog_presenter(), &dialog);
        std::string path;
        EXPECT_EQ(PromptFileName(save_request(dir.path().toStdString()), nullptr, path),
                  c.chosen);
        if (c.chosen) {
            EXPECT_EQ(path, c.path);
        }
        // Stops the test on a wrong count, since the lines below index the first prompt.
        ASSERT_EQ(prompts.shown.size(), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(prompts.shown[0].caption(), "Confirm Save As");
            // The user typed "notes", but the question names the file with its extension added and
            // without its directory.
            EXPECT_EQ(prompts.texts[0], "notes.lxd already exists.\nDo you want to replace it?");
            EXPECT_EQ(prompts.icons[0], Prompt::Icon::warning);
        }
        ASSERT_EQ(dialog.offered.size(), c.showings);
        if (c.showings > 1) { // shown again at the name the user chose
            // The second showing starts from the full path with .lxd, neither from the directory
            // of the first nor from the bare "notes".
            EXPECT_EQ(dialog.offered[1], notes);
        }
    }
    // Read after all cases, "Yes replaces" among them: choosing a name does not touch the file's
    // contents.
    std::ifstream in(notes);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
}

TEST(FileDialogTest, AFileToOpenIsTakenAsChosen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    write_file(dir, "notes.lxd", "x");
    PromptRecorder prompts(IDNO);
    const std::string typed = dir.filePath("notes").toStdString();
    TypedNames dialog({typed});
    ScopedService<FileDialogPresenter*> in_use(file_dialog_presenter(), &dialog);
    FileDialogRequest request = save_request(dir.path().toStdString());
    // The default extension is still .lxd and notes.lxd is there, so only this flag keeps the
    // typed name from being completed.
    request.open = true;
    std::string path;
    ASSERT_TRUE(PromptFileName(request, nullptr, path));
    // The path stays "notes", though the only file there is notes.lxd.
    EXPECT_EQ(path, typed);
    EXPECT_TRUE(prompts.shown.empty());
}
