#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sElement.h>
#include <kesto/sElementFactory.h>
#include <kesto/sElementWriter.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Lookups of attributes as settings files give them: alias chains of any length, cycles, and
// lookups on several threads at once.

namespace {

using Clock = std::chrono::steady_clock;

// A settings file whose tevo_user_name heads a chain of `links` aliases ending in the name.
std::string chain_file(int links)
{
    std::string text = "% settings\n<settings>\n  <atr name=\"tevo_user_name\" alias=\"link1\"></atr>\n";
    for (int i = 1; i < links; ++i)
        text += "  <atr name=\"link" + std::to_string(i) + "\" alias=\"link" +
                std::to_string(i + 1) + "\"></atr>\n";
    text += "  <atr name=\"link" + std::to_string(links) + "\">smith</atr>\n</settings>\n";
    return text;
}

// The file's elements, read into a container as the program reads its settings.
struct ReadFile
{
    explicit ReadFile(const std::string& text)
    {
        TaggedElementReceiver receiver(&factory, nullptr, &container, 1, nullptr);
        TaggedFileReader reader(&receiver);
        std::istringstream in(text);
        result = reader.read(in);
    }
    sElement* first() { return container.get_n_members() ? container.get_member(0) : nullptr; }

    sElementFactory factory;
    sElement container;
    int result = -1;
};

std::string text_of(const sValue& v)
{
    const char* p = v.get_pointer();
    return p ? p : "(nil)";
}

} // namespace

TEST(LookupBoundsTest, AliasChainsFromASettingsFileResolveUpToTheBound)
{
    const struct
    {
        int links;
        const char* want;
    } cases[] = {{63, "smith"}, {1000, "smith"}, {100000, "(nil)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.links);
        ReadFile file(chain_file(c.links));
        ASSERT_EQ(file.result, 0);
        sElement* settings = file.first();
        ASSERT_NE(settings, nullptr);
        ASSERT_EQ(settings->get_n_attrs(), c.links + 1);

        const auto start = Clock::now();
        EXPECT_EQ(text_of(settings->get_value(sKey("tevo_user_name"))), c.want);
        // Also from a thread of its own, whose stack is no larger than the main thread's.
        std::string on_thread;
        std::thread([&] { on_thread = text_of(settings->get_value(sKey("tevo_user_name"))); })
            .join();
        EXPECT_EQ(on_thread, c.want);
        // Linear in the links followed: well under a second even where the bound stops it.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    }
}

TEST(LookupBoundsTest, SavingFiveThousandChainedAliasesTakesWellUnderASecond)
{
    ReadFile file(chain_file(5000));
    ASSERT_EQ(file.result, 0);
    sElement* settings = file.first();
    ASSERT_NE(settings, nullptr);
    std::ostringstream out;
    const auto start = Clock::now();
    out << *settings;
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(700));
    // Every link is written with the name the chain ends in.
    EXPECT_NE(out.str().find("<atr name=\"link4999\">smith</atr>"), std::string::npos);
    EXPECT_NE(out.str().find("<atr name=\"tevo_user_name\">smith</atr>"), std::string::npos);
}

TEST(LookupBoundsTest, EightThreadsLookingUpAtOnceAnswerAsOneThreadDoes)
{
    // More own attributes than a list searches without its index, a typed and a parent alias,
    // a cycle, and a chain; read from a file, so every value is a text.
    std::string text = "<folder>\n  <atr name=\"width\">30</atr>\n  <panel>\n"
                       "    <atr name=\"by_type\" alias=\"folder:width\"></atr>\n"
                       "    <atr name=\"by_parent\" alias=\"parent:width\"></atr>\n"
                       "    <atr name=\"x\" alias=\"y\"></atr><atr name=\"y\" alias=\"x\"></atr>\n"
                       "    <atr name=\"to_drop\">gone</atr>\n";
    for (int i = 0; i < 40; ++i)
        text += "    <atr name=\"own" + std::to_string(i) + "\">value " + std::to_string(i) +
                "</atr>\n";
    for (int i = 0; i < 100; ++i)
        text += "    <atr name=\"chain" + std::to_string(i) + "\" alias=\"chain" +
                std::to_string(i + 1) + "\"></atr>\n";
    text += "    <atr name=\"chain100\">end</atr>\n  </panel>\n</folder>\n";
    ReadFile file(text);
    ASSERT_EQ(file.result, 0);
    ASSERT_NE(file.first(), nullptr);
    ASSERT_EQ(file.first()->get_n_members(), 1);
    sElement* panel = file.first()->get_member(0);

    std::vector<std::string> keys = {"by_type", "by_parent", "x", "chain0", "chain50", "missing"};
    for (int i = 0; i < 40; ++i)
        keys.push_back("own" + std::to_string(i));
    std::vector<std::string> want;
    for (const std::string& k : keys)
        want.push_back(text_of(panel->get_value(sKey(k.c_str()))));
    EXPECT_EQ(want[0], "30");
    EXPECT_EQ(want[1], "30");
    EXPECT_EQ(want[2], "(nil)");
    EXPECT_EQ(want[3], "end");
    EXPECT_EQ(want[5], "(nil)");
    // Out of step with its list, the index is made again by whichever lookup comes first.
    EXPECT_EQ(panel->remove_value(sKey("to_drop")), 0);

    constexpr int n_threads = 8;
    std::atomic<int> wrong{0};
    std::atomic<long> lookups{0};
    std::latch start(n_threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < n_threads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            const auto until = Clock::now() + std::chrono::seconds(1);
            long n = 0;
            do {
                // Each thread begins at its own attribute, then asks for all of them.
                for (std::size_t i = 0; i < keys.size(); ++i) {
                    const std::size_t k = (i + std::size_t(t) * 5) % keys.size();
                    if (text_of(panel->get_value(sKey(keys[k].c_str()))) != want[k])
                        ++wrong;
                    ++n;
                }
            } while (Clock::now() < until);
            lookups += n;
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(lookups, n_threads * long(keys.size()));
}
