#include <panes/SearchDialog.h>

#include <panes/CachedIcon.h>
#include <panes/SearchBrowseDialog.h>
#include <panes/SortOrder.h>

#include <model/nodes/CachedCast.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxSearchCriteria.h>
#include <model/nodes/lxSearchState.h>
#include <model/nodes/lxTree.h>
#include <model/nodes/sStringFinder.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/DocumentCore.h>
#include <model/text/ResText.h>
#include <model/text/StringIds.h>

#include <platform/Prompt.h>
#include <platform/Threads.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

void tell(QWidget* parent, const QString& text, Prompt::Icon icon)
{
    static_cast<void>(Prompt::Message("Lindral", text.toStdString(), icon).DoModal(parent));
}

lxTree* active_tree()
{
    DocumentCore* core = document_core().get();
    return core ? core->get_active_tree() : nullptr;
}

} // namespace

// The search thread: runs the dialog's search_thread, then says so with the dialog's
// search_thread_ended, which reaches the dialog on its own thread. It starts beside the UI
// thread's processor, so that the walk does not wait while the window draws the run's disabled
// controls. Its end waits for the thread.
class SearchDialog::SearchThread
{
public:
    explicit SearchThread(SearchDialog* dialog) // not owned; waits for the thread before it goes
        : worker([this, dialog] {
              dialog->search_thread();
              finished = true;
              emit dialog->search_thread_ended();
          })
    {
        start_beside_caller(worker);
    }
    ~SearchThread() { wait(); }
    SearchThread(const SearchThread&) = delete;
    SearchThread& operator=(const SearchThread&) = delete;

    bool is_finished() const { return finished.load(); }
    void wait()
    {
        if (worker.joinable())
            worker.join();
    }

private:
    std::atomic<bool> finished{false};
    std::thread worker; // after `finished`, which it sets
};

Service<SearchDialog::BrowseRunner>& SearchDialog::browse_runner()
{
    static Service<BrowseRunner> service([](QWidget* parent) -> lxNode* {
        SearchBrowseDialog dialog(parent);
        return dialog.exec() == QDialog::Accepted ? dialog.get_chosen_node() : nullptr;
    });
    return service;
}

Service<SearchDialog::HelpShower>& SearchDialog::help_shower()
{
    static Service<HelpShower> service;
    return service;
}

SearchDialog::SearchDialog(QWidget* parent)
    : QDialog(parent), whole_words(new QCheckBox(QStringLiteral("Find &whole words only"), this)),
      match_case(new QCheckBox(QStringLiteral("&Match case"), this)),
      search_box(new QComboBox(this)),
      find_button(new QPushButton(res_text(string_ids::FindCaption), this)),
      find_all_button(new QPushButton(QStringLiteral("Find &All"), this)),
      stop_button(new QPushButton(QStringLiteral("Sto&p"), this)),
      new_search_button(new QPushButton(QStringLiteral("&New Search"), this)),
      browse_button(new QPushButton(QStringLiteral("&Browse..."), this)),
      close_button(new QPushButton(QStringLiteral("&Close"), this)),
      help_button(new QPushButton(QStringLiteral("&Help"), this)), results(new QTreeView(this)),
      result_model(new SearchResultModel({res_text(string_ids::SearchTypeHeading),
                                          res_text(string_ids::Description),
                                          res_text(string_ids::SearchInTreeHeading)},
                                         this)),
      by_description(new QRadioButton(QStringLiteral("&Description"), this)),
      by_code(new QRadioButton(QStringLiteral("S&ession code"), this)),
      status(new QLabel(res_text(string_ids::Ready), this)), look_in(new QComboBox(this))
{
    setModal(false);
    setWindowTitle(QStringLiteral("Find"));
    search_box->setEditable(true);
    search_box->setInsertPolicy(QComboBox::NoInsert);
    search_box->setMaxCount(20);
    search_box->lineEdit()->setMaxLength(100);
    look_in->setEditable(false);

    auto* layout = new QGridLayout(this);
    auto* search_label = new QLabel(QStringLiteral("&Search for:"), this);
    search_label->setBuddy(search_box);
    auto* look_in_label = new QLabel(QStringLiteral("&Look in:"), this);
    look_in_label->setBuddy(look_in);
    layout->addWidget(search_label, 0, 0);
    layout->addWidget(search_box, 0, 1);
    layout->addWidget(look_in_label, 1, 0);
    layout->addWidget(look_in, 1, 1);
    layout->addWidget(browse_button, 1, 2);
    auto* find_by = new QGroupBox(QStringLiteral("Find by"), this);
    auto* find_by_layout = new QVBoxLayout(find_by);
    find_by_layout->addWidget(by_description);
    find_by_layout->addWidget(by_code);
    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* options_layout = new QVBoxLayout(options);
    options_layout->addWidget(whole_words);
    options_layout->addWidget(match_case);
    auto* groups = new QHBoxLayout();
    groups->addWidget(find_by);
    groups->addWidget(options);
    layout->addLayout(groups, 2, 0, 1, 2);
    auto* buttons = new QVBoxLayout();
    for (QPushButton* button : {find_button, find_all_button, stop_button, new_search_button,
                                close_button, help_button}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    browse_button->setAutoDefault(false);
    buttons->addStretch();
    layout->addLayout(buttons, 0, 3, 4, 1);
    layout->addWidget(results, 3, 0, 1, 3);
    layout->addWidget(status, 4, 0, 1, 4);

    results->setRootIsDecorated(false);
    results->setSelectionMode(QAbstractItemView::SingleSelection);
    results->setSelectionBehavior(QAbstractItemView::SelectRows);
    results->setModel(result_model);
    results->header()->setSectionsClickable(true);
    results->header()->setSectionsMovable(false);
    // One line per result: the view places rows without measuring each.
    results->setUniformRowHeights(true);
    // Sizing a column to its contents measures this many rows about the last result, once per
    // batch of results.
    results->header()->setResizeContentsPrecision(100);

    connect(find_button, &QPushButton::clicked, this, &SearchDialog::OnFind);
    connect(find_all_button, &QPushButton::clicked, this, &SearchDialog::OnFindAll);
    connect(stop_button, &QPushButton::clicked, this, &SearchDialog::OnStop);
    connect(new_search_button, &QPushButton::clicked, this, &SearchDialog::OnNewSearch);
    connect(browse_button, &QPushButton::clicked, this, &SearchDialog::OnBrowse);
    connect(close_button, &QPushButton::clicked, this, &SearchDialog::OnCloseButton);
    connect(help_button, &QPushButton::clicked, this, &SearchDialog::OnHelp);
    connect(search_box->lineEdit(), &QLineEdit::textEdited, this,
            &SearchDialog::OnSearchTextChanged);
    // The thread's end reaches the dialog on its own thread, after the thread's last call to it.
    connect(this, &SearchDialog::search_thread_ended, this, &SearchDialog::on_thread_finished,
            Qt::QueuedConnection);
    connect(search_box, qOverload<int>(&QComboBox::activated), this,
            &SearchDialog::OnSearchTextSelected);
    connect(results, &QAbstractItemView::doubleClicked, this, &SearchDialog::OnResultDblClk);
    connect(results->header(), &QHeaderView::sectionClicked, this,
            &SearchDialog::OnResultColumnClick);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    subscribe(types::refresh_event, nullptr);

    select_user_node();
    stop_button->setEnabled(false);
    by_description->setChecked(true);
    update_default_button();
}

SearchDialog::~SearchDialog()
{
    unsubscribeAll();
    stop_and_wait();
}

void SearchDialog::select_user_node()
{
    lxTree* tree = active_tree();
    sElement* root = tree ? tree->get_root() : nullptr;
    if (auto* user = root ? dynamic_cast<cTreeNode*>(root->get_member(types::user_node)) : nullptr)
        set_look_in(user);
}

void SearchDialog::set_look_in(cTreeNode* node)
{
    if (!node)
        return;
    const QString label = QString::fromStdString(node->get_text());
    const std::string& image = node->get_image(0);
    int index = -1;
    for (int i = 0; i < look_in->count(); ++i) {
        if (look_in->itemText(i) == label && look_in_images[i] == image) {
            index = i;
            break;
        }
    }
    auto* work_node = dynamic_cast<lxNode*>(node);
    sAttributes* object = work_node ? work_node->get_core_object() : nullptr;
    if (index < 0) {
        auto* core = dynamic_cast<CoreObject*>(object);
        look_in->insertItem(0, cached_icon(icons, image), label);
        look_in_paths.insert(look_in_paths.begin(),
                             std::unique_ptr<sElement>(core ? core->make_context() : nullptr));
        look_in_images.insert(look_in_images.begin(), image);
        index = 0;
    }
    look_in_object = object;
    look_in->setCurrentIndex(index);
}

lxNode* SearchDialog::get_look_in()
{
    const int index = look_in->currentIndex();
    if (index < 0 || index >= static_cast<int>(look_in_paths.size()) || !look_in_paths[index])
        return nullptr;
    lxTree* tree = active_tree();
    return tree ? dynamic_cast<lxNode*>(tree->find_node_by_path(look_in_paths[index].get()))
                : nullptr;
}

QString SearchDialog::get_search_text() const
{
    return search_box->currentText();
}

bool SearchDialog::validate_look_in()
{
    if (get_look_in())
        return true;
    tell(this, res_text(string_ids::LookInNotVisible), Prompt::Icon::information);
    const int index = look_in->currentIndex();
    if (index >= 0) {
        look_in->removeItem(index);
        look_in_paths.erase(look_in_paths.begin() + index);
        look_in_images.erase(look_in_images.begin() + index);
    }
    if (look_in->count() == 0)
        select_user_node();
    else
        look_in->setCurrentIndex(0);
    return false;
}

bool SearchDialog::validate_search_text()
{
    if (!get_search_text().isEmpty())
        return true;
    tell(this, res_text(string_ids::EnterSearchText), Prompt::Icon::none);
    return false;
}

void SearchDialog::enable_choices(bool flag)
{
    for (QWidget* widget :
         std::initializer_list<QWidget*>{by_description, by_code, whole_words, match_case, look_in})
        widget->setEnabled(flag);
}

void SearchDialog::set_status(const QString& text)
{
    status->setText(text);
}

void SearchDialog::begin_run()
{
    search_box->setEnabled(false);
    stop_button->setEnabled(true);
    for (QPushButton* button : {find_button, find_all_button, browse_button, new_search_button})
        button->setEnabled(false);
    DocumentCore* core = document_core().get();
    run_criteria = core ? core->get_search_criteria() : nullptr;
    run_state = core ? core->get_search_state() : nullptr;
    if (!prepared) {
        clear_results();
        if (run_criteria) {
            run_criteria->text = get_search_text().toUtf8().constData();
            run_criteria->match_case = match_case->isChecked();
            run_criteria->whole_word = whole_words->isChecked();
            run_criteria->look_in = get_look_in();
            run_criteria->by_description = by_description->isChecked();
        }
        enable_choices(false);
        const QString text = get_search_text();
        search_box->insertItem(0, text);
        search_box->setCurrentIndex(0);
        set_status(res_text(string_ids::ConnectingToServer));
        if (core)
            core->connect_back_end();
    }
    run_look_in = run_criteria ? run_criteria->look_in : nullptr;
    set_status(res_text(string_ids::Searching));
}

void SearchDialog::measure_columns()
{
    column_unit = std::max(1, results->viewport()->width() / 8);
    results->setColumnWidth(0, column_unit);
    results->setColumnWidth(1, 3 * column_unit);
    results->setColumnWidth(2, 4 * column_unit);
    columns_measured = true;
}

void SearchDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only now is the list laid out in the dialog: its width gives the columns' unit.
    if (!columns_measured)
        measure_columns();
}

void SearchDialog::start_run(bool all)
{
    if (running || !validate_look_in() || !validate_search_text())
        return;
    // A Stop that came after the last run had looked for one must not end this one.
    search_stop_requested = false;
    begin_run();
    find_all_mode = all;
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) {
        main->setEnabled(false);
        setEnabled(true);
    }
    // Loading and writing nodes happen on this thread; the walk waits for each.
    previous_runner = search_work_runner().install(
        [this](const std::function<void()>& work) { on_ui_thread(work); });
    runner_installed = true;
    running = true;
    update_default_button();
    // The thread's first steps, taken here: they touch only the dialog and the search state, and
    // the thread would wait for them behind the window's drawing of the disabled controls.
    if (!prepared && run_state && run_criteria) {
        prepared = true;
        static_cast<void>(run_state->setup(run_criteria));
    }
    thread = std::make_unique<SearchThread>(this);
    if (all)
        results->setFocus();
}

void SearchDialog::OnFind()
{
    start_run(false);
}

void SearchDialog::OnFindAll()
{
    start_run(true);
}

void SearchDialog::on_ui_thread(const std::function<void()>& work)
{
    if (QThread::currentThread() == QObject::thread())
        work();
    else
        QMetaObject::invokeMethod(
            this,
            [this, &work] {
                ++serving_thread;
                work();
                --serving_thread;
            },
            Qt::BlockingQueuedConnection);
}

void SearchDialog::search_thread()
{
    if (!run_state) {
        on_ui_thread([this] { add_result(nullptr); });
    } else if (!find_all_mode) {
        lxNode* node = run_state->next_node();
        on_ui_thread([this, node] {
            add_result(node);
            if (node)
                set_status(QStringLiteral("%1 %2")
                               .arg(result_count())
                               .arg(res_text(string_ids::SearchItemsFound)));
            else
                set_status(QStringLiteral("%1 %2 %3")
                               .arg(res_text(string_ids::SearchFinished))
                               .arg(result_count())
                               .arg(res_text(string_ids::SearchItemsFound)));
            // The state keeps the match a stopped walk was looking for: nothing to take back.
            if (search_stop_requested.load()) {
                on_stopped();
            } else if (node) {
                find_button->setText(res_text(string_ids::FindNextCaption));
                find_button->setEnabled(true);
                find_all_button->setEnabled(true);
            }
        });
    } else {
        // Below a look-in node never loaded there would be nothing to walk.
        if (run_look_in)
            load_searched_node(run_look_in);
        sPtrArray<sElement> found;
        run_state->collect_all(&found);
        // The results go to the list a batch at a time, each batch one call: between two the
        // window handles its events, a Stop among them. The status goes with the first batch and
        // the run's end with the last, so that the window is not drawn once for each of them.
        int next = 0;
        bool ended = false;
        auto list_batch = [this, &found, &next, &ended] {
            next = add_batch(found, next);
            if (next >= found.get_count() && !search_stop_requested.load()) {
                end_run();
                ended = true;
            }
        };
        on_ui_thread([this, &found, &list_batch] {
            set_status(QStringLiteral("%1 %2 %3")
                           .arg(res_text(string_ids::SearchFinished))
                           .arg(found.get_count() + result_count())
                           .arg(res_text(string_ids::SearchItemsFound)));
            if (!search_stop_requested.load())
                list_batch();
        });
        while (!ended && next < found.get_count() && !search_stop_requested.load())
            on_ui_thread(list_batch);
        if (ended)
            return;
    }
    on_ui_thread([this] { end_run(); });
}

void SearchDialog::end_run()
{
    // A stopped run ends as a stop, also one whose Stop came after the run last looked for one,
    // so that the Stop neither stays announced nor stops the next run.
    if (search_stop_requested.load())
        on_stopped();
    search_box->setEnabled(true);
    new_search_button->setEnabled(true);
    stop_button->setEnabled(false);
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        main->setEnabled(true);
    setEnabled(true);
    running = false;
    update_default_button();
}

void SearchDialog::on_thread_finished()
{
    if (!thread)
        return;
    thread->wait();
    thread.reset();
    if (runner_installed) {
        search_work_runner().install(std::move(previous_runner));
        runner_installed = false;
    }
    run_look_in = nullptr;
    if (close_requested) {
        close_requested = false;
        hide();
    }
    emit run_ended();
}

void SearchDialog::stop_and_wait()
{
    if (!thread)
        return;
    search_stop_requested = true;
    if (!thread->is_finished()) {
        // The thread may be waiting for this thread to do its work: keep handling events.
        QEventLoop loop;
        connect(this, &SearchDialog::search_thread_ended, &loop, &QEventLoop::quit,
                Qt::QueuedConnection);
        if (!thread->is_finished())
            loop.exec();
    }
    // A run that ended before it looked at the flag leaves it set.
    search_stop_requested = false;
    on_thread_finished();
}

int SearchDialog::result_count() const
{
    return result_model->rowCount();
}

std::string SearchDialog::tree_path(const cTreeNode* node)
{
    std::string path;
    sElement* parent = node ? node->get_parent() : nullptr;
    if (!parent || !parent->get_parent())
        return path;
    auto label = [](sElement* element) {
        auto* tree_node = dynamic_cast<cTreeNode*>(element);
        return tree_node ? tree_node->get_text() : std::string();
    };
    path = label(parent);
    for (sElement* up = parent->get_parent(); up && up->get_parent(); up = up->get_parent())
        path = label(up) + "\\" + path;
    return path;
}

lxNode* SearchDialog::node_of(const QModelIndex& index)
{
    return static_cast<lxNode*>(
        index.siblingAtColumn(0).data(SearchResultModel::node_role).value<void*>());
}

void SearchDialog::add_result(lxNode* node)
{
    if (!node) {
        find_button->setEnabled(false);
        find_all_button->setEnabled(false);
        return;
    }
    std::vector<SearchResultModel::Row> rows;
    rows.push_back(make_row(node));
    add_rows(std::move(rows));
}

SearchResultModel::Row SearchDialog::make_row(lxNode* node)
{
    const std::string& image = node->get_image(0);
    // Results come mostly in runs of one image file: the rows share the last file's image in the
    // list (neither copied nor looked up) until another file comes. A node without image has
    // none; the "Type" column then sorts it first.
    if (image != last_image_file) {
        last_image_file = image;
        last_image = image.empty() ? -1
                                   : result_model->add_image(QString::fromStdString(image),
                                                             cached_icon(icons, image));
    }
    // Results come mostly in runs of siblings, which share their path.
    sElement* parent = node->get_parent();
    if (parent != path_parent || !parent) {
        path_parent = parent;
        path_index = result_model->add_path(QString::fromStdString(tree_path(node)));
    }
    // The label's bytes as the node keeps them, which the list copies among its own: no string
    // is made for each result.
    return {node, node->get_label(), last_image, path_index};
}

int SearchDialog::add_batch(const sPtrArray<sElement>& found, int from)
{
    QElapsedTimer clock;
    clock.start();
    std::vector<SearchResultModel::Row> rows;
    rows.reserve(static_cast<std::size_t>(found.get_count() - from));
    int next = from;
    // Small enough that the window answers at once; the columns are sized once per batch.
    while (next < found.get_count() && clock.elapsed() < batch_milliseconds) {
        for (const int end = std::min(found.get_count(), next + 64); next < end; ++next) {
            // The walk read these nodes long before: each is asked for a few rows ahead, the
            // text of its label a few rows later, once the node is in.
            if (next + 12 < found.get_count())
                prefetch_node(found.get_at(next + 12));
            // The results are of a few classes: each is cast once.
            if (next + 4 < found.get_count())
                if (const cTreeNode* soon = cTreeNode::of(found.get_at(next + 4)))
                    __builtin_prefetch(soon->get_label().data());
            if (auto* node = class_cast<lxNode>(found.get_at(next)))
                rows.push_back(make_row(node));
        }
    }
    add_rows(std::move(rows));
    return next;
}

void SearchDialog::add_rows(std::vector<SearchResultModel::Row>&& rows)
{
    if (rows.empty())
        return;
    if (!columns_measured)
        measure_columns();
    result_model->append(std::move(rows));
    // The last one added is the selected, focused and shown one.
    const QModelIndex last = result_model->index(result_model->rowCount() - 1, 0);
    results->selectionModel()->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    results->scrollTo(last);
    // The view measures the rows about the last one, and the heading; the widest measure of the
    // list so far stays, so that no earlier result is cut. A column is resized only when the
    // width it shows changes: each resize has the view draw the column again. The last column
    // stretches to the list's right edge and is never narrower than the room left there.
    QHeaderView* header = results->header();
    for (int column : {1, 2}) {
        const int measured = column == 1 ? measure_labels() : measure_paths();
        const int contents = std::max(measured, header->sectionSizeHint(column));
        content_width[column] = std::max(content_width[column], contents);
        const int width = content_width[column] <= column_unit ? (column == 1 ? 3 : 4) * column_unit
                                                               : content_width[column];
        int shown = width;
        if (column == 2 && header->stretchLastSection())
            shown = std::max(width, results->viewport()->width() - header->sectionPosition(2));
        if (shown != results->columnWidth(column))
            results->setColumnWidth(column, width);
    }
    // The list shows or hides its scroll bar for the new rows now and lays out its viewport for
    // it, rather than after the window has drawn the rows, which would draw them a second time:
    // setting the policy lays out the scroll bars at once, and a scroll bar shown or hidden asks
    // for the layout that narrows or widens the viewport.
    results->setVerticalScrollBarPolicy(results->verticalScrollBarPolicy());
    QCoreApplication::sendPostedEvents(results, QEvent::LayoutRequest);
}

int SearchDialog::measure_paths() const
{
    // A path's rows measure alike, and siblings come in runs: each run is measured by one row.
    const int count = result_model->rowCount();
    const int first = std::max(0, count - results->header()->resizeContentsPrecision());
    int widest = 0;
    int measured = -1;
    for (int row = first; row < count; ++row) {
        const int path = result_model->path_at(row);
        if (path == measured)
            continue;
        measured = path;
        widest = std::max(widest, results->sizeHintForIndex(result_model->index(row, 2)).width());
    }
    return widest;
}

namespace {

// Whether the text lies on one line as a cell shows it, as wide as its advance: nothing a text
// layout places apart from the font's advances, no space at an end, which a line leaves out.
bool plain_line(const QString& text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return false;
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
}

} // namespace

int SearchDialog::measure_labels() const
{
    // The rows the view measures for a column, the last ones. A plain line's cell is as wide as
    // any other of the same advance, and labels mostly share a few: the labels are measured as
    // cells one per advance, widest first, until the advances left cannot reach the widest cell.
    const int count = result_model->rowCount();
    const int first = std::max(0, count - results->header()->resizeContentsPrecision());
    const QFontMetricsF metrics(results->font());
    std::vector<std::pair<qreal, int>> by_advance; // advance, row
    by_advance.reserve(static_cast<std::size_t>(count - first));
    int widest = 0;
    for (int row = first; row < count; ++row) {
        const std::string_view bytes = result_model->label_at(row);
        const QString label = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        if (plain_line(label))
            by_advance.emplace_back(metrics.horizontalAdvance(label), row);
        else
            widest =
                std::max(widest, results->sizeHintForIndex(result_model->index(row, 1)).width());
    }
    std::sort(by_advance.begin(), by_advance.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    // A plain line's cell is its advance and the cell's margins, the same for every row; the
    // layout rounds the advance up.
    constexpr qreal rounding = 2;
    qreal margins = -1;
    qreal measured = -1;
    for (const auto& [advance, row] : by_advance) {
        if (margins >= 0 && advance + margins + rounding < widest)
            break;
        if (advance == measured)
            continue;
        measured = advance;
        const int width = results->sizeHintForIndex(result_model->index(row, 1)).width();
        if (margins < 0)
            margins = std::max<qreal>(0, width - advance);
        widest = std::max(widest, width);
    }
    return widest;
}

void SearchDialog::clear_results()
{
    result_model->clear();
    content_width[1] = content_width[2] = 0;
    last_image_file.clear();
    last_image = -1;
    path_parent = nullptr;
    path_index = -1;
}

void SearchDialog::OnStop()
{
    search_stop_requested = true;
    stop_button->setEnabled(false);
    set_status(res_text(string_ids::CancellingSearch));
}

void SearchDialog::on_stopped()
{
    set_status(res_text(string_ids::SearchCancelled));
    stop_button->setEnabled(false);
    find_button->setEnabled(true);
    find_all_button->setEnabled(true);
    search_stop_requested = false;
}

void SearchDialog::reset_search()
{
    clear_results();
    search_box->setEditText(QString());
    search_box->setFocus();
    set_status(QString());
    enable_choices(true);
    for (QPushButton* button : {browse_button, find_button, find_all_button})
        button->setEnabled(true);
    find_button->setText(res_text(string_ids::FindCaption));
    if (look_in->currentIndex() < 0) {
        select_user_node();
        if (look_in->currentIndex() < 0 && look_in->count() > 0)
            look_in->setCurrentIndex(0);
    }
    update_default_button();
}

void SearchDialog::OnNewSearch()
{
    reset_search();
}

void SearchDialog::OnSearchTextChanged()
{
    prepared = false;
    for (QWidget* widget :
         std::initializer_list<QWidget*>{find_button, find_all_button, browse_button})
        widget->setEnabled(true);
    enable_choices(true);
    find_button->setText(res_text(string_ids::FindCaption));
    update_default_button();
}

void SearchDialog::OnSearchTextSelected()
{
    prepared = false;
    find_button->setEnabled(true);
    find_all_button->setEnabled(true);
}

void SearchDialog::update_default_button()
{
    QPushButton* chosen = nullptr;
    if (find_button->isEnabled())
        chosen = find_button;
    else if (new_search_button->isEnabled())
        chosen = new_search_button;
    else if (stop_button->isEnabled())
        chosen = stop_button;
    else
        return;
    for (QPushButton* button : {find_button, new_search_button, stop_button, browse_button})
        button->setDefault(button == chosen);
}

void SearchDialog::OnResultColumnClick(int column)
{
    if (column < 0 || column >= 3)
        return;
    const int direction = click_sort_order(column, last_sorted_column, sort_direction);
    result_model->sort_by(column, direction == 1);
}

void SearchDialog::OnResultDblClk()
{
    if (running)
        return;
    lxNode* node = node_of(results->currentIndex());
    if (node && node->get_core_object())
        node->open();
    activateWindow();
    setFocus();
}

void SearchDialog::OnBrowse()
{
    const BrowseRunner& run = browse_runner().get();
    if (lxNode* node = run ? run(this) : nullptr)
        set_look_in(node);
}

void SearchDialog::OnCloseButton()
{
    close();
}

void SearchDialog::OnHelp()
{
    if (const HelpShower& show = help_shower().get())
        show(HelpTopic);
}

void SearchDialog::closeEvent(QCloseEvent* event)
{
    if (running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void SearchDialog::reject()
{
    if (running)
        return;
    QDialog::reject();
}

bool SearchDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (results->hasFocus())
                OnResultDblClk();
            else
                OnFind();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SearchDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (results->hasFocus())
            OnResultDblClk();
        else
            OnFind();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SearchDialog::process(sEvent& event)
{
    // The trees are about to be rebuilt: neither the run nor the results may reach their nodes.
    if (serving_thread > 0) {
        // Published by work the thread waits for: waiting here would never end. The walk stops
        // at the next node and the dialog closes when the run has ended.
        search_stop_requested = true;
        close_requested = true;
        clear_results();
        prepared = false;
        return;
    }
    stop_and_wait();
    clear_results();
    prepared = false;
    hide();
}
