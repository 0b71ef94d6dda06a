#pragma once

#include <panes/SearchResultModel.h>

#include <model/bus/sPublisher.h>
#include <model/bus/sSubscriber.h>

#include <platform/Service.h>

#include <QDialog>
#include <QIcon>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QModelIndex;
class QTreeView;
class cTreeNode;
class lxNode;
class lxSearchCriteria;
class lxSearchState;
template <class T> class sPtrArray;
class sAttributes;
class sElement;

// The modeless Find dialog of a document: what to look for, where ("Look in") and how; Find
// gives the next match, Find All every remaining one, each run on the search thread.
//
// The search thread walks and matches the work tree. Whatever changes the model, a tree or the
// dialog (a node loading its children, items being written, results, texts, enabling) it hands to
// the UI thread with a blocking queued call, and only nodes that need loading or writing cost
// such a call. Find All's results go to the list in batches of one call each, so that the window
// answers, and Stop acts, between any two. While it runs the main window is disabled, so that no
// command reaches the trees.
// A refresh of the trees, and the dialog's end, first stop the run and wait for the thread,
// pumping events meanwhile (the thread may be waiting for the UI thread).
//
// The look-in box keeps each entry's context chain, never a node: an entry is resolved in the
// active work tree when a search starts.
class SearchDialog : public QDialog, public sPublisher, public sSubscriber
{
    Q_OBJECT

public:
    static constexpr int HelpTopic = 23;
    // How long one batch of Find All's results holds the window at most, about.
    static constexpr int batch_milliseconds = 20;

    explicit SearchDialog(QWidget* parent = nullptr);
    // Stops a running search and waits for its thread.
    ~SearchDialog() override;

    // New Search: clears the results and the text, enables the choices. After it a look-in
    // entry is selected (the user node's when none was).
    void reset_search();
    // Makes the node the selected look-in entry, adding it at the top when no entry has its text
    // and image.
    void set_look_in(cTreeNode* node);

    // The work-tree node the selected look-in entry names in the active work tree; null when none.
    // Resolving may load nodes on the way.
    lxNode* get_look_in();
    // The core object of the node last put into the look-in box (not owned); null when none.
    sAttributes* get_look_in_object() const { return look_in_object; }
    QString get_search_text() const;

    void OnFind();
    void OnFindAll();
    void OnStop();
    void OnNewSearch();
    void OnBrowse();
    void OnCloseButton();
    void OnHelp();
    void OnSearchTextChanged();
    void OnSearchTextSelected();
    void OnResultColumnClick(int column);
    void OnResultDblClk();

    // Stops the running search and waits, pumping events, until its thread has ended. Nothing
    // when none runs.
    void stop_and_wait();
    bool is_running() const { return running; }

    // Reacts to "refresh_event" and the types derived from it: the trees are rebuilt, so a
    // running search is stopped and waited for, the results go, and the dialog closes.
    void process(sEvent& event) override;
    // Esc hides the dialog, except during a run.
    void reject() override;

    QComboBox* get_look_in_box() const { return look_in; }
    QComboBox* get_search_box() const { return search_box; }
    QTreeView* get_results() const { return results; }
    QLabel* get_status() const { return status; }
    QPushButton* get_find_button() const { return find_button; }
    QPushButton* get_find_all_button() const { return find_all_button; }
    QPushButton* get_stop_button() const { return stop_button; }
    QPushButton* get_new_search_button() const { return new_search_button; }

    // The ancestors' labels joined by "\", without the topmost element and the node.
    static std::string tree_path(const cTreeNode* node);
    // The node a row of the result list stands for (not owned); null for none.
    static lxNode* node_of(const QModelIndex& index);

    // Runs the Look In dialog and answers the node chosen there; null when cancelled. Tests
    // replace it.
    using BrowseRunner = std::function<lxNode*(QWidget* parent)>;
    static Service<BrowseRunner>& browse_runner();
    // Shows a help topic by its context number; empty: nothing.
    using HelpShower = std::function<void(int topic)>;
    static Service<HelpShower>& help_shower();

signals:
    // Emitted on the UI thread when a run has ended and the dialog is updated.
    void run_ended();
    // Emitted by the search thread as it ends; the dialog takes it on its own thread.
    void search_thread_ended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The first show measures the result columns' unit.
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class SearchThread;

    bool validate_look_in();
    bool validate_search_text();
    void begin_run();
    void start_run(bool all);
    // The body of the search thread.
    void search_thread();
    // Runs the work on the UI thread and waits for it; at once when called there.
    void on_ui_thread(const std::function<void()>& work);
    void add_result(lxNode* node);
    // The result row of a node: its image, label and tree path.
    SearchResultModel::Row make_row(lxNode* node);
    // Appends the rows, then selects and shows the last and sizes the columns.
    void add_rows(std::vector<SearchResultModel::Row>&& rows);
    // Adds the work-tree nodes of `found` from index `from` on for about batch_milliseconds;
    // answers where the next batch starts.
    int add_batch(const sPtrArray<sElement>& found, int from);
    // The widest path among the last results, as many as the view measures for a column.
    int measure_paths() const;
    // The widest label among the same results, as the view measures its cells.
    int measure_labels() const;
    // The unit is an eighth of the list's width; the columns get 1, 3 and 4 units.
    void measure_columns();
    void on_stopped();
    // The run's last step on the UI thread: the controls enabled again, running := false.
    void end_run();
    void on_thread_finished();
    void update_default_button();
    void clear_results();
    void enable_choices(bool flag);
    void set_status(const QString& text);
    void select_user_node();
    int result_count() const;

    QCheckBox* whole_words;
    QCheckBox* match_case;
    QComboBox* search_box;
    QPushButton* find_button;
    QPushButton* find_all_button;
    QPushButton* stop_button;
    QPushButton* new_search_button;
    QPushButton* browse_button;
    QPushButton* close_button;
    QPushButton* help_button;
    QTreeView* results;
    SearchResultModel* result_model; // owned by the dialog
    QRadioButton* by_description;
    QRadioButton* by_code;
    QLabel* status;
    QComboBox* look_in;
    std::vector<std::unique_ptr<sElement>> look_in_paths; // one per look-in entry, in order
    std::vector<std::string> look_in_images;              // the image file of each entry
    sAttributes* look_in_object = nullptr;                // not owned
    std::map<std::string, QIcon> icons;                   // by image file
    // The image file of the last result made and its image in the result list (-1: none).
    std::string last_image_file;
    int last_image = -1;

    bool find_all_mode = false;
    bool prepared = false;
    bool running = false;
    bool close_requested = false;
    int column_unit = 0;
    bool columns_measured = false;
    int content_width[3] = {0, 0, 0}; // the widest measure of each column's results so far
    // The parent of the last result and its path in the result list, which the next sibling
    // shares.
    const sElement* path_parent = nullptr; // not owned
    int path_index = -1;
    int last_sorted_column = 1;
    int sort_direction[3] = {0, 0, 0};

    // What the current run works on (not owned), taken on the UI thread before it starts.
    lxSearchCriteria* run_criteria = nullptr;
    lxSearchState* run_state = nullptr;
    lxNode* run_look_in = nullptr;
    std::unique_ptr<SearchThread> thread;
    std::function<void(const std::function<void()>&)> previous_runner; // put back after a run
    bool runner_installed = false;
    int serving_thread = 0; // work of the thread being done on this thread
};
