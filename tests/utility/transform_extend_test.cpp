#include <gtest/gtest.h>

#include "src/utility/transform_extend.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::GameObject;
using TransformExtendTest = test_support::WorldFixture;

TEST_F(TransformExtendTest, PathsOfAHierarchy) {
  GameObject* top = GameObject::Create("Top");
  GameObject* mid = GameObject::Create("Mid", top);
  GameObject* leaf = GameObject::Create("Leaf", mid);
  GameObject* other = GameObject::Create("Other");
  struct Case {
    GameObject* root;
    GameObject* child;
    const char* path;
  };
  const Case cases[] = {
      {top, leaf, "Mid/Leaf"},   {mid, leaf, "Leaf"},
      {leaf, leaf, ""},          {other, leaf, "Top/Mid/Leaf"},  // not below: up to the top
      {nullptr, mid, "Top/Mid"}, {top, nullptr, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TransformExtend::GetChildPath(c.root ? c.root->transform() : nullptr,
                                            c.child ? c.child->transform() : nullptr),
              c.path);
  EXPECT_EQ(TransformExtend::GetPath(leaf->transform()), "Top/Mid/Leaf");
  EXPECT_EQ(TransformExtend::GetPath(top->transform()), "Top");
  EXPECT_EQ(TransformExtend::GetPath(nullptr), "");
}

}  // namespace
