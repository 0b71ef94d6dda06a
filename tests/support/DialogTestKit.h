#pragma once

// What the tests of the workplace's modal dialogs share: a host that records what the dialogs
// ask of the program, prompts kept instead of shown (PromptRecorder), and a driver that acts on
// each modal dialog as it opens.
#include <dialogs/DialogHost.h>

#include <platform/Prompt.h>

#include <kesto/sElement.h>

#include <support/PromptRecorder.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace dialog_test {

class TestHost : public DialogHost
{
public:
    QWidget* main_window() override { return &window; }
    OC_Document* active_record() override { return record; }
    int GetConnectionState() override { return state; }
    void FillRunProgramBox() override { calls.push_back("FillRunProgramBox"); }
    void ShowHelpTopic(int topic) override { topics.push_back(topic); }
    int get_roles(sElement* object, sElement* target) override
    {
        const char* id = object->get_value(sKey("id")).get_string();
        calls.push_back(std::string("GetRoles ") + (id ? id : ""));
        for (const auto& [id, excluded] : roles) {
            auto* role = new sElement(sType("role"));
            static_cast<void>(role->set_value(sKey("id"), sValue(id.c_str())));
            static_cast<void>(role->set_value(sKey("excluded"), sValue(excluded.c_str())));
            if (target->insert(role) != 0)
                delete role;
        }
        return 0;
    }
    bool run_session(OC_Document&, const std::string& code) override
    {
        calls.push_back("startSession " + code);
        return starts;
    }

    QWidget window;
    OC_Document* record = nullptr;
    int state = 1;
    bool starts = true;
    std::vector<std::pair<std::string, std::string>> roles{{"R1", "1"}};
    std::vector<std::string> calls;
    std::vector<int> topics;
};

// Runs one action on each modal dialog as it opens, in order; a dialog left open after the
// actions ran out (or after a while) is rejected and counted as stuck.
class ModalDriver
{
public:
    explicit ModalDriver(std::vector<std::function<void(QDialog&)>> actions)
        : actions(std::move(actions))
    {
        QObject::connect(&poll, &QTimer::timeout, [this] { step(); });
        poll.start(10);
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, [this] {
            while (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++stuck;
                dialog->reject();
                QApplication::processEvents();
            }
        });
        rescue.start(5000);
    }

    int opened = 0;
    int stuck = 0;

private:
    void step()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || seen.count(dialog))
            return;
        seen.insert(dialog);
        ++opened;
        // Queued: an action that opens a nested dialog waits inside it, and a timer does not
        // fire again while its own slot runs.
        if (next < actions.size())
            QTimer::singleShot(0, dialog, [this, dialog, act = actions[next++]] { act(*dialog); });
    }

    std::vector<std::function<void(QDialog&)>> actions;
    std::set<QDialog*> seen;
    std::size_t next = 0;
    QTimer poll;
    QTimer rescue;
};

inline QPushButton* button(QWidget& dialog, const QString& text)
{
    for (QPushButton* push : dialog.findChildren<QPushButton*>())
        if (push->text().remove('&') == text && push->isVisible())
            return push;
    return nullptr;
}

inline sElement* element(const char* type,
                         std::initializer_list<std::pair<const char*, const char*>> values)
{
    auto* made = new sElement(sType(type));
    for (const auto& [key, value] : values)
        static_cast<void>(made->set_value(sKey(key), sValue(value)));
    return made;
}

inline void add(sElement* parent, sElement* child)
{
    ASSERT_EQ(parent->insert(child), 0);
}

} // namespace dialog_test
