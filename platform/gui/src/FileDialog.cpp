#include <platform/FileDialog.h>

#include <platform/Prompt.h>

#include <QFileDialog>
#include <QString>

#include <sys/stat.h>

namespace {

class QtFileDialogPresenter final : public FileDialogPresenter
{
public:
    bool present(const FileDialogRequest& request, QWidget* parent, std::string& path) override
    {
        const QString caption = QString::fromStdString(request.caption);
        const QString start = QString::fromStdString(request.file_name);
        const QString filter = QString::fromStdString(request.filter);
        QFileDialog dialog(parent, caption, start, filter);
        dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        // Given the extension, the dialog itself names the whole file before it asks whether
        // an existing one may be replaced.
        if (!request.open && !request.default_extension.empty())
            dialog.setDefaultSuffix(
                QString::fromStdString(request.default_extension).remove(0, 1));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        path = dialog.selectedFiles().constFirst().toStdString();
        return !path.empty();
    }
};

} // namespace

Service<FileDialogPresenter*>& file_dialog_presenter()
{
    static Service<FileDialogPresenter*> presenter;
    return presenter;
}

namespace {

// True when the file named without an extension was given `extension`.
bool add_missing_extension(std::string& path, const std::string& extension)
{
    const std::size_t name = path.find_last_of('/');
    if (extension.empty() || path.find('.', name == std::string::npos ? 0 : name + 1) !=
                                 std::string::npos)
        return false;
    path += extension;
    return true;
}

bool exists(const std::string& path)
{
    struct stat facts{};
    return ::lstat(path.c_str(), &facts) == 0;
}

} // namespace

bool PromptFileName(const FileDialogRequest& request, QWidget* parent, std::string& path)
{
    static QtFileDialogPresenter qt_presenter;
    FileDialogRequest asked = request;
    for (;;) {
        FileDialogPresenter* installed = file_dialog_presenter().get();
        if (!(installed ? *installed : qt_presenter).present(asked, parent, path))
            return false;
        if (request.open || !add_missing_extension(path, request.default_extension))
            return true;
        // The dialog checked the name it was given, not the one the extension made: ask here
        // before a file of that name is replaced, and show the dialog again on No.
        if (!exists(path))
            return true;
        const std::size_t slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const Prompt question = Prompt::YesNo(
            "Confirm Save As", name + " already exists.\nDo you want to replace it?",
            Prompt::Icon::warning);
        if (question.DoModal(parent) == IDYES)
            return true;
        asked.file_name = path;
    }
}
