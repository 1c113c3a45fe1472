#include <gtest/gtest.h>

#include "platform/core/registry.h"
#include "platform/core/scene.h"

using namespace eng;

TEST(Smoke, CreateAndDestroy) {
    Scene s;
    Scene::SetCurrent(&s);
    GameObject& a = s.CreateObject("A");
    Ref<GameObject> ra(a);
    EXPECT_TRUE(ra);
    s.Destroy(&a);
    EXPECT_TRUE(ra);
    s.FlushDestroyed();
    EXPECT_FALSE(ra);
    Scene::SetCurrent(nullptr);
}
