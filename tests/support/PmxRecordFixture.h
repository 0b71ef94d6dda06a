#pragma once

// A document record of the core and a process-model link connected to the back-end stand-in,
// the record's data set naming user "jdoe" of company "100"; a `Frame` is the core's frame link
// and the notices are kept. The test gives the record the link (set_tevo_link) when it wants.
#include <support/BackendStandinFixture.h>
#include <support/RecordFakes.h>
#include <support/TevoTestKit.h>

#include <backend/Tevo5Link.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <model/bus/Vocabulary.h>
#include <model/status/UserNotice.h>

#include <kesto/sElement.h>

#include <memory>
#include <string>
#include <vector>

template <class Frame = record_test::QuietFrame>
class PmxRecordFixture : public BackendStandinFixture
{
protected:
    void SetUp() override
    {
        BackendStandinFixture::SetUp();
        setting = std::make_unique<LinkSetting>(top);
        notice_target().install([this](const std::string& t) { notices.push_back(t); });
        install();
        ObjectCore::frame_link().install(&frame);
        record = ObjectCore::instance().create_document(record_test::some_document());
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(link.connect("Tevo.Application"), 0);
        sElement* dataset = record->get_settings(types::sct, {types::pmx, types::dataset});
        static_cast<void>(dataset->set_value(keys::user, sValue("jdoe")));
        static_cast<void>(dataset->set_value(keys::company, sValue("100")));
    }
    void TearDown() override
    {
        ObjectCore::release();
        ObjectCore::frame_link().install(nullptr);
        notice_target().install({});
        setting.reset();
        BackendStandinFixture::TearDown();
    }

    std::unique_ptr<LinkSetting> setting;
    Frame frame;
    Tevo5Link link;
    OC_Document* record = nullptr; // owned by the core
    std::vector<std::string> notices;
};
