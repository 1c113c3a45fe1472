// The mod fitting on a small bench: one or two slots, parts dragged through
// the real pointer path, fits, colours, the counter and the win.
#include "minigames/workshop/mod_fitting.h"

#include <cmath>

#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "tests/workshop/workshop_fixture.h"

namespace {

const char* kBench = R"({"objects": [
  {"id": "gameplay", "name": "GamePlay", "components": [{"type": "GamePlay", "_weaponSO": "levels/modfit/weapon"}]},
  {"name": "ScopeSlot", "tag": "Scope", "position": [0, 0.6, 0], "components": [
    {"type": "MeshRenderer", "mesh": "workshop/mod/scope", "material": "levels/modfit/hologram"},
    {"type": "BoxCollider", "isTrigger": true, "size": [0.6, 0.6, 0.6]},
    {"type": "MatchControl", "_newMaterial": "levels/modfit/mod-scope", "_gamePlay": {"ref": "gameplay", "component": "GamePlay"}}],
   "children": [{"name": "ScopeSmoke", "active": false}]},
  {"name": "GripSlot", "tag": "Grip", "position": [-1.0, 0.3, 0], "components": [
    {"type": "MeshRenderer", "mesh": "workshop/mod/grip", "material": "levels/modfit/hologram"},
    {"type": "BoxCollider", "isTrigger": true, "size": [0.6, 0.6, 0.6]},
    {"type": "MatchControl", "_newMaterial": "levels/modfit/mod-grip", "_gamePlay": {"ref": "gameplay", "component": "GamePlay"}}],
   "children": [{"name": "GripSmoke", "active": false}]},
  {"name": "ScopePart", "tag": "Scope", "position": [0.9, 0.25, 0], "components": [
    {"type": "MeshRenderer", "mesh": "workshop/mod/scope", "material": "levels/modfit/mod-scope"},
    {"type": "BoxCollider", "size": [0.2, 0.1, 0.08]}, {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
    {"type": "WeaponModControl"}]},
  {"name": "GripPart", "tag": "Grip", "position": [-1.3, 0.95, 0], "components": [
    {"type": "MeshRenderer", "mesh": "workshop/mod/grip", "material": "levels/modfit/mod-grip"},
    {"type": "BoxCollider", "size": [0.1, 0.15, 0.08]}, {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
    {"type": "WeaponModControl"}]}]})";

class ModFitting : public WorkshopScene {
protected:
    void SetUp() override {
        WorkshopScene::SetUp();
        // The class-wide values outlive scenes; start each case as a fresh run does.
        WeaponModControl::_tag.reset();
        WeaponModControl::_gameObject.reset();
        Build(kBench);
        gp = rt->scene().FindObjectOfType<GamePlay>();
        gp->_weaponSO = std::make_shared<Weapon>();
        gp->_weaponSO->stage = 2;
        Frames(1);
    }
    MatchControl& Slot(const std::string& n) { return *Get(n).GetComponent<MatchControl>(); }
    eng::Material& SlotMaterial(const std::string& n) { return Get(n).GetComponent<eng::MeshRenderer>()->material(); }
    eng::Vec3 Pos(const std::string& n) { return Get(n).transform().position(); }
    bool Fitted(const std::string& part) { return !Get(part).GetComponent<eng::MeshRenderer>()->enabled(); }

    // Presses on the part and steers the finger until the part sits at `target`; the finger stays down.
    void DragTo(const std::string& part, eng::Vec3 target) {
        const eng::Camera* cam = eng::Camera::main();
        const float depth = cam->WorldToScreenPoint(Pos(part)).z;  // kept by the drag
        eng::Vec2 finger = ScreenOf(Pos(part));
        HoldAt(finger);
        Frames(1);
        for (int i = 0; i < 30; ++i) {
            const eng::Vec2 miss = ScreenOf(target) - ScreenOf(Pos(part));
            if (i > 2 && std::fabs(Pos(part).y - target.y) < 0.002f && std::fabs(Pos(part).x - target.x) < 0.004f) break;
            finger += miss;
            HoldAt(finger);
            Frames(1);
        }
        // The drag is linear in the finger at the press depth: one exact last step.
        const eng::Vec3 offset = Pos(part) - cam->ScreenToWorldPoint({finger.x, finger.y, depth});
        // (The bench camera looks along +Z, so the press depth is a plane of constant z.)
        eng::Vec3 q = target - offset;
        q.z = cam->transform().position().z + depth;
        const eng::Vec3 s = cam->WorldToScreenPoint(q);
        HoldAt({s.x, s.y});
        Frames(1);
    }

    GamePlay* gp = nullptr;
};

TEST_F(ModFitting, AReleaseFitsOnlyBelowTheHeightLimit) {
    struct Case {
        float dy;
        bool fits;
    } cases[] = {{0.3f, false}, {0.0702f, false}, {-0.0702f, false}, {0.05f, true}, {-0.05f, true}, {0.f, true}};
    for (const Case& c : cases) {
        SetUp();
        const eng::Vec3 start = Pos("ScopePart");
        DragTo("ScopePart", Pos("ScopeSlot") + eng::Vec3(0, c.dy, 0));
        ASSERT_NEAR(Pos("ScopePart").y - Pos("ScopeSlot").y, c.dy, 1e-4f);
        Release();
        Frames(2);
        // Measured at the release, before any fit could happen.
        EXPECT_NEAR(Slot("ScopeSlot").distance(), std::fabs(c.dy), 1e-4f) << c.dy;
        Seconds(0.4f);
        EXPECT_EQ(Fitted("ScopePart"), c.fits) << "dy " << c.dy;
        EXPECT_EQ(Slot("ScopeSlot").fitted(), c.fits);
        EXPECT_EQ(gp->weaponStage, c.fits ? 1 : 0);
        // Every release slides the part back to where it started, fitted or not.
        EXPECT_NEAR(glm::distance(Pos("ScopePart"), start), 0.f, 1e-4f);
        if (c.fits) {
            EXPECT_EQ(Get("ScopeSlot").GetComponent<eng::MeshRenderer>()->drawMaterial()->name,
                      eng::Assets::Get<eng::Material>("levels/modfit/mod-scope")->name);
            EXPECT_TRUE(Get("ScopeSmoke").activeSelf());
            EXPECT_FALSE(Get("ScopeSlot").GetComponent<eng::BoxCollider>());
            EXPECT_FALSE(Get("ScopePart").GetComponent<eng::BoxCollider>());  // gone 0.2 s after the fit
        } else {
            EXPECT_TRUE(Get("ScopeSlot").GetComponent<eng::BoxCollider>());
        }
        TearDown();
    }
    SetUp();
}

TEST_F(ModFitting, TheBoxColliderOfAFittedPartGoesAFifthOfASecondLater) {
    DragTo("ScopePart", Pos("ScopeSlot"));
    Release();
    Frames(3);
    ASSERT_TRUE(Fitted("ScopePart"));
    EXPECT_TRUE(Get("ScopePart").GetComponent<eng::BoxCollider>());
    Seconds(0.25f);
    EXPECT_FALSE(Get("ScopePart").GetComponent<eng::BoxCollider>());
}

TEST_F(ModFitting, SlotColoursRedOnAWrongPartGreenOnTheRightOneYellowOnALeave) {
    DragTo("GripPart", Pos("ScopeSlot"));
    Frames(2);
    EXPECT_EQ(SlotMaterial("ScopeSlot").color(), MatchControl::kRed);
    EXPECT_EQ(SlotMaterial("ScopeSlot").GetFloat("_GlowIntensity"), MatchControl::kStayGlow);
    DragTo("GripPart", Pos("ScopeSlot") + eng::Vec3(0.55, 0.35, 0));  // out again
    Frames(2);
    EXPECT_EQ(SlotMaterial("ScopeSlot").color(), MatchControl::kYellow);
    EXPECT_EQ(SlotMaterial("ScopeSlot").GetFloat("_GlowIntensity"), MatchControl::kLeaveGlow);
    EXPECT_EQ(SlotMaterial("ScopeSlot").GetFloat("_GlitchIntensity"), 0.f);
    Release();
    Frames(30);
    // The right part, held: green but not fitted.
    DragTo("ScopePart", Pos("ScopeSlot"));
    Frames(3);
    EXPECT_EQ(SlotMaterial("ScopeSlot").color(), MatchControl::kGreen);
    EXPECT_TRUE(Slot("ScopeSlot").isPressed);
    EXPECT_FALSE(Fitted("ScopePart"));
}

TEST_F(ModFitting, BeforeAnyPressEverythingInASlotIsAMismatch) {
    Get("ScopePart").transform().SetPosition(Pos("ScopeSlot"));
    Frames(3);
    EXPECT_EQ(SlotMaterial("ScopeSlot").color(), MatchControl::kRed);
    EXPECT_FALSE(Fitted("ScopePart"));
    EXPECT_EQ(gp->weaponStage, 0);
}

TEST_F(ModFitting, APartRestingInASlotIsNeverFittedInsteadOfTheReleasedOne) {
    // A second scope part rests in the slot; the pressed one is released at the slot's height, elsewhere.
    Build(R"({"objects": [{"name": "SpareScope", "tag": "Scope", "position": [0, 0.6, 0], "components": [
      {"type": "MeshRenderer", "mesh": "workshop/mod/scope", "material": "levels/modfit/mod-scope"},
      {"type": "BoxCollider", "size": [0.2, 0.1, 0.08]}, {"type": "Rigidbody", "isKinematic": true, "useGravity": false}]}]})");
    DragTo("ScopePart", Pos("ScopeSlot") + eng::Vec3(0.75, 0, 0));
    Release();
    Frames(30);
    EXPECT_LT(Slot("ScopeSlot").distance(), 0.07f);
    EXPECT_FALSE(Fitted("SpareScope"));
    EXPECT_FALSE(Slot("ScopeSlot").fitted());
    EXPECT_EQ(gp->weaponStage, 0);
}

TEST_F(ModFitting, TheHeightIsUnknownUntilMeasuredAndAgainFromEveryPress) {
    EXPECT_TRUE(std::isinf(Slot("ScopeSlot").distance()));
    DragTo("ScopePart", Pos("ScopeSlot") + eng::Vec3(0, 0.3, 0));
    Release();
    Frames(2);
    EXPECT_NEAR(Slot("ScopeSlot").distance(), 0.3f, 0.004f);
    Frames(30);
    HoldAt(ScreenOf(Pos("ScopePart")));
    Frames(1);
    EXPECT_TRUE(std::isinf(Slot("ScopeSlot").distance()));
}

TEST_F(ModFitting, DragsStayBetweenHeightsPointTwoAndOne) {
    for (float y : {2.5f, -1.5f}) {
        HoldAt(ScreenOf(Pos("ScopePart")));
        Frames(1);
        HoldAt(ScreenOf(eng::Vec3(0.9f, y, 0)));
        Frames(3);
        EXPECT_FLOAT_EQ(Pos("ScopePart").y, y > 0 ? 1.0f : 0.2f);
        Release();
        Frames(30);
    }
}

TEST_F(ModFitting, ANewPressStopsThatPartsSlideBack) {
    DragTo("ScopePart", eng::Vec3(0.2f, 0.8f, 0));
    Release();
    Frames(2);  // sliding back
    const eng::Vec3 caught = Pos("ScopePart");
    HoldAt(ScreenOf(caught));
    Frames(20);
    // It stays under the finger instead of finishing the slide.
    EXPECT_LT(glm::distance(Pos("ScopePart"), caught), 0.06f);
}

TEST_F(ModFitting, StageZeroWinsAtOnceAndExtraFitsDoNotWinAgain) {
    gp->_weaponSO->stage = 0;
    Frames(1);
    EXPECT_EQ(state(), GameManager::GameState::Win);
    EXPECT_EQ(events->completes, 1);
    // Stage 1: the first fit wins; the second does not win again.
    SetUp();
    gp->_weaponSO->stage = 1;
    DragTo("ScopePart", Pos("ScopeSlot"));
    Release();
    Seconds(0.4f);
    EXPECT_EQ(state(), GameManager::GameState::Win);
    DragTo("GripPart", Pos("GripSlot"));
    Release();
    Seconds(0.4f);
    EXPECT_EQ(gp->weaponStage, 2);
    EXPECT_EQ(events->completes, 1);
}

}  // namespace

namespace {

TEST_F(ModFitting, AfterAReloadTheLastTagStaysButNothingRestingIsFitted) {
    // As on a replay of the level: the class-wide tag still names a scope from the last run.
    SetUp();
    WeaponModControl::_tag = "Scope";
    Get("ScopePart").transform().SetPosition(Pos("ScopeSlot"));
    Frames(10);
    EXPECT_EQ(SlotMaterial("ScopeSlot").color(), MatchControl::kGreen);
    EXPECT_FALSE(Fitted("ScopePart"));
    EXPECT_EQ(gp->weaponStage, 0);
}

}  // namespace
