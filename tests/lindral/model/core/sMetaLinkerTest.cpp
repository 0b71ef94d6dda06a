#include <support/CoreObjectTestKit.h>

#include <model/core/RecursiveMetaLinker.h>
#include <model/core/sMetaLinker.h>

#include <gtest/gtest.h>

using core_test::set;

namespace {

sElement* add(sElement* parent, const sType& type)
{
    auto* e = new sElement(type);
    EXPECT_EQ(parent->insert(e), 0);
    return e;
}

// Metamodel: defs( folder( item ) leaf ); a tree: top( folder( folder( item ) ) other ).
class MetaLinking : public ::testing::Test
{
protected:
    const sType folder{"ml_folder"}, item{"ml_item"}, leaf{"ml_leaf"}, other{"ml_other"};
    sElement defs{sType("ml_defs")};
    sElement* folder_def = add(&defs, folder);
    sElement* item_def = add(folder_def, item);
    sElement* leaf_def = add(&defs, leaf);

    sElement top{sType("ml_top")};
    sElement* outer = add(&top, folder);
    sElement* inner = add(outer, folder);
    sElement* inner_item = add(inner, item);
    sElement* stray = add(&top, other);
};

TEST_F(MetaLinking, ElementsFallBackOnTheFirstDefinitionOfTheirTypeInTheirParentsMeta)
{
    sMetaLinker linker(&defs);
    outer->apply_and_recurse(linker);
    EXPECT_EQ(outer->get_post_fallback(), folder_def);
    // The inner folder's meta container is the outer folder's meta, which defines no folder.
    EXPECT_EQ(inner->get_post_fallback(), nullptr);
    EXPECT_EQ(inner_item->get_post_fallback(), nullptr);
}

TEST_F(MetaLinking, RecursiveLinkerSharesTheParentsMetaOnlyForTheSameType)
{
    RecursiveMetaLinker linker(&defs);
    outer->apply_and_recurse(linker);
    EXPECT_EQ(outer->get_post_fallback(), folder_def);
    EXPECT_EQ(inner->get_post_fallback(), folder_def);
    EXPECT_EQ(inner_item->get_post_fallback(), item_def);
}

TEST_F(MetaLinking, RecursiveLinkerDoesNotShareAcrossDifferentTypes)
{
    // An item inside an item finds no definition in the item's meta; the types are equal, so it
    // shares; a leaf inside an item does not, since the types differ.
    sElement* nested_item = add(inner_item, item);
    sElement* nested_leaf = add(inner_item, leaf);
    RecursiveMetaLinker linker(&defs);
    outer->apply_and_recurse(linker);
    EXPECT_EQ(nested_item->get_post_fallback(), item_def);
    EXPECT_EQ(nested_leaf->get_post_fallback(), nullptr);
}

TEST_F(MetaLinking, AMissingDefinitionClearsAnOldLink)
{
    stray->set_post_fallback(leaf_def);
    sMetaLinker linker(&defs);
    stray->apply(linker);
    EXPECT_EQ(stray->get_post_fallback(), nullptr);
}

TEST_F(MetaLinking, WithoutAMetaRootTheStartParentsMetaIsUsed)
{
    top.set_post_fallback(&defs);
    RecursiveMetaLinker linker(nullptr);
    top.recurse(linker);
    EXPECT_EQ(outer->get_post_fallback(), folder_def);
    EXPECT_EQ(inner_item->get_post_fallback(), item_def);
    EXPECT_EQ(stray->get_post_fallback(), nullptr);

    sElement lone{leaf};
    RecursiveMetaLinker no_parent(nullptr);
    lone.apply(no_parent);
    EXPECT_EQ(lone.get_post_fallback(), nullptr);
}

TEST_F(MetaLinking, DefinitionsOfABaseTypeDoNotServeDerivedElements)
{
    // A member matches when its type is of the element's type: a definition of a derived type
    // serves an element of the base, not the other way round.
    sType special("ml_special_folder");
    ASSERT_EQ(special.set_base(folder), 0);
    sElement defs2{sType("ml_defs2")};
    sElement* special_def = add(&defs2, special);
    sElement plain_holder, special_holder;
    sElement* plain_folder = add(&plain_holder, folder);
    sElement* special_folder = add(&special_holder, sType("ml_special_folder"));
    sMetaLinker for_plain(&defs2);
    plain_folder->apply(for_plain);
    sMetaLinker for_special(&defs);
    special_folder->apply(for_special);
    EXPECT_EQ(plain_folder->get_post_fallback(), special_def);
    EXPECT_EQ(special_folder->get_post_fallback(), nullptr);
}

} // namespace
