/*
 * Runs pairs of source and target values through an attribute synchronizer, driven by a loop over
 * the source, and checks the text the target ends up with.
 */
#include <support/CoreObjectTestKit.h>

#include <model/core/sAttributeSynchronizer.h>

#include <gtest/gtest.h>

using core_test::set;
using core_test::text;

namespace {

TEST(sAttributeSynchronizerTest, ValuesSetOnEitherSideBecomeTheSources)
{
    const struct
    {
        const char* label;
        const char* source;
        // Null leaves the attribute off the target, while "" sets it to an empty value.
        const char* target;
        const char* want;
    } cases[] = {
        {"changed", "2", "1", "2"},
        {"new", "2", nullptr, "2"},
        {"cleared to zero", "0", "1", "0"},
        {"cleared to empty", "", "1", ""},
        {"zero over empty stays", "0", "", ""},
        {"empty over zero stays", "", "0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        sElement source, target;
        set(&source, keys::expanded, c.source);
        if (c.target)
            set(&target, keys::expanded, c.target);
        sAttributeSynchronizer sync(&source, &target);
        // Zero and empty count as equal here, so "0" over "" leaves the target at "".
        source.loop(sync);
        EXPECT_EQ(text(&target, keys::expanded), c.want);
    }
}

} // namespace
