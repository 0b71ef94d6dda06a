#include <platform/Service.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// The one pattern of the program-wide seams: whoever installs gets back what it replaced, and a
// scope puts it back, so that tests never leave another test's value behind.

TEST(ServiceTest, InstallHandsBackTheValueItReplaces)
{
    Service<int> service(7);
    EXPECT_EQ(service.get(), 7);
    const struct
    {
        int next;
        int handed_back;
    } steps[] = {{1, 7}, {2, 1}, {2, 2}, {0, 2}, {7, 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.next);
        EXPECT_EQ(service.install(s.next), s.handed_back);
        EXPECT_EQ(service.get(), s.next);
    }
}

TEST(ServiceTest, UnsetPointerAndFunctionServicesHoldNothing)
{
    Service<int*> pointer;
    Service<std::function<int()>> function;
    EXPECT_EQ(pointer.get(), nullptr);
    EXPECT_FALSE(function.get());
}

TEST(ServiceTest, NestedScopesPutBackWhatEachReplaced)
{
    Service<std::function<std::string()>> source;
    {
        ScopedService<std::function<std::string()>> outer(source, [] { return std::string("a"); });
        EXPECT_EQ(source.get()(), "a");
        {
            ScopedService<std::function<std::string()>> inner(source,
                                                              [] { return std::string("b"); });
            EXPECT_EQ(source.get()(), "b");
        }
        EXPECT_EQ(source.get()(), "a");
        // A plain install inside the scope is undone too: the scope restores what it found.
        source.install([] { return std::string("c"); });
    }
    EXPECT_FALSE(source.get());
}
