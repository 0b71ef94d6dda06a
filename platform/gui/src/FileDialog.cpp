#include <platform/FileDialog.h>

#include <QFileDialog>
#include <QString>

namespace {

class QtFileDialogPresenter final : public FileDialogPresenter
{
public:
    bool present(const FileDialogRequest& request, QWidget* parent, std::string& path) override
    {
        const QString caption = QString::fromStdString(request.caption);
        const QString start = QString::fromStdString(request.file_name);
        const QString filter = QString::fromStdString(request.filter);
        const QString chosen = request.open
                                   ? QFileDialog::getOpenFileName(parent, caption, start, filter)
                                   : QFileDialog::getSaveFileName(parent, caption, start, filter);
        if (chosen.isEmpty())
            return false;
        path = chosen.toStdString();
        return true;
    }
};

} // namespace

Service<FileDialogPresenter*>& file_dialog_presenter()
{
    static Service<FileDialogPresenter*> presenter;
    return presenter;
}

bool PromptFileName(const FileDialogRequest& request, QWidget* parent, std::string& path)
{
    static QtFileDialogPresenter qt_presenter;
    FileDialogPresenter* installed = file_dialog_presenter().get();
    if (!(installed ? *installed : qt_presenter).present(request, parent, path))
        return false;
    if (!request.open && !request.default_extension.empty()) {
        const std::size_t name = path.find_last_of('/');
        const std::size_t dot = path.find('.', name == std::string::npos ? 0 : name + 1);
        if (dot == std::string::npos)
            path += request.default_extension;
    }
    return true;
}
