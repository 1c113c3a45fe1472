/*
 * Drops a ball on a kinematic table, tilts the table to 15 degrees and prints where the ball ends
 * up, for four set-ups; the position is not checked, so the printed lines are the result.
 */
#include "pillbox_fixture.h"
#include "platform/tween/tween.h"
namespace {
class Probe : public PillboxTest {};
TEST_F(Probe, RestingOnKinematicCompound) {
    using nlohmann::json;
    // The two bits of mode are separate switches: 1 parents the ball under Pieces, 2 turns the
    // Blocker on. Mode 0 does neither and mode 3 does both.
    for (int mode = 0; mode < 4; ++mode) {
        TearDown(); SetUp();
        json objects = json::array();
        objects.push_back({{"name","Table"},{"id","t"},{"components",{{{"type","Rigidbody"},{"isKinematic",true},{"useGravity",false}}}},
          {"children",{{{"name","Pieces"}},{{"name","Floor"},{"position",{0,-0.05,0}},{"components",{{{"type","BoxCollider"},{"size",{4,0.1,4}}}}}},
                        {{"name","Blocker"},{"position",{1.5,0.3,0}},{"components",{{{"type","BoxCollider"},{"size",{0.1,0.5,1}},{"enabled",false}}}}}}}});
        objects.push_back({{"name","Ball"},{"position",{0,0.1,0}},{"components",{{{"type","Rigidbody"}},{{"type","SphereCollider"},{"radius",0.1}}}}});
        Build({{"objects",objects}});
        Frames(120);
        if (mode & 1) Obj("Ball").transform().SetParent(&Obj("Pieces").transform(), true);
        Frames(10);
        if (mode & 2) Obj("Blocker").GetComponent<eng::BoxCollider>()->SetEnabled(true);
        eng::tween::LocalRotateTo(Obj("Table").transform(), {0,0,15}, 1.f);
        Frames(90);
        std::printf("mode %d ball %s\n", mode, eng::ToString(Obj("Ball").transform().position()).c_str());
    }
}
}
