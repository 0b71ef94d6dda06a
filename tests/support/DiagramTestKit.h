#pragma once
// Stand-ins shared by the tests of the diagram model: the program's metamodel, a host that
// records what diagram objects ask of the document layer, and prompts answered at once.

#include <model/nodes/cTree.h>
#include <model/process/DiagramHost.h>
#include <model/process/lxObject.h>

#include <platform/Prompt.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sElement.h>
#include <kesto/sElementFactory.h>

#include <support/PromptRecorder.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace diagram_test {

// The program's metamodel, read as the application core reads it and installed as the
// definitions events are made over. Reading it also gives the diagram types their bases.
class Metamodel
{
public:
    Metamodel()
    {
        sElementFactory factory;
        TaggedElementReceiver receiver(&factory, root.get(), root.get(), 0, nullptr);
        TaggedFileReader reader(&receiver);
        result = reader.read(LINDRAL_METAMODEL_FILE);
        previous = cTree::metamodel().install(root.get());
    }
    Metamodel(const Metamodel&) = delete;
    Metamodel& operator=(const Metamodel&) = delete;
    ~Metamodel()
    {
        cTree::metamodel().install(previous);
        lxObject::set_event_factory(nullptr);
    }

    // The first definition of the type, at any depth.
    sElement* definition(const sType& type) const { return find(root.get(), type); }
    static sElement* find(sElement* in, const sType& type)
    {
        for (int i = 0; i < in->get_n_members(); ++i) {
            sElement* child = in->get_member(i);
            if (child->get_type() == type)
                return child;
            if (sElement* deeper = find(child, type))
                return deeper;
        }
        return nullptr;
    }

    std::unique_ptr<sElement> root = std::make_unique<sElement>(sType("metamodel"));
    int result = -1;

private:
    sElement* previous = nullptr;
};

// Records what the diagram objects ask of the document layer.
class RecordingHost : public DiagramHost
{
public:
    RecordingHost() { previous = diagram_host().install(this); }
    ~RecordingHost() override { diagram_host().install(previous); }

    sElement* get_active_container() override { return container; }
    sElement* get_component_icons() override { return icons; }
    void fetch_help_text(CoreObject* object) override { fetched.push_back(object); }
    void open_document(const std::string& document) override { opened.push_back(document); }

    sElement* container = nullptr; // not owned
    sElement* icons = nullptr;     // not owned
    std::vector<CoreObject*> fetched;
    std::vector<std::string> opened;

private:
    DiagramHost* previous = nullptr;
};

} // namespace diagram_test
