// The shipped pill-box level: its data, the geometry the fixed poses need,
// and the level played by its bot through the joystick.
#include "pillbox_fixture.h"

#include "app/bots/bot_runner.h"
#include "frame/game_manager.h"
#include "frame/level.h"
#include "frame/level_manager.h"
#include "platform/core/assets.h"
#include "platform/data/asset_db.h"
#include "platform/render/camera.h"
#include "platform/services/random.h"
#include "platform/physics/physics.h"
#include "platform/ui/widgets.h"

namespace {

class ShippedLevel : public PillboxTest {
protected:
    // The main scene with only this level in its list (other levels' data
    // is not this test's business), played in test mode.
    void Load() {
        std::string err;
        auto doc = eng::data::ReadJson("scenes/main", err);
        ASSERT_TRUE(doc) << err;
        bool found = false;
        for (auto& o : (*doc)["objects"])
            for (auto& c : o["components"])
                if (c.value("type", "") == "LevelManager") {
                    c["levels"] = nlohmann::json::array({"levels/pillbox"});
                    c["testMode"] = true;
                    c["currentLevelIndex"] = 0;
                    found = true;
                }
        ASSERT_TRUE(found) << "the main scene has no LevelManager";
        Build(*doc);
    }
};

TEST_F(ShippedLevel, Loads) {
    Load();
    Frames(2);
    EXPECT_EQ(Comp<eng::Text3D>("TargetLine").text, "Target :0/10");
}

}  // namespace

namespace {

class BotPlay : public ShippedLevel {
protected:
    // Plays the level with its bot; returns the frames to the win (0 if not won).
    int Play(uint64_t seed, int max_frames, bool verbose) {
        eng::Random::Seed(seed);
        Load();
        BotRunner bot(false, seed);
        for (int i = 0; i < max_frames; ++i) {
            bot.BeforeFrame();
            rt->Frame(1.f / 60.f);
            if (verbose && i % 60 == 0) Report(i);
            if (getenv("TRACK") && i % 4 == 0) Track(i, getenv("TRACK"));
            if (bot.AfterFrame() == BotRunner::Outcome::Won) return i + 1;
        }
        return 0;
    }
    void Track(int frame, const char* name) {
        eng::GameObject* go = scene().Find(name);
        eng::Transform* geo = scene().Find("Geometry") ? &scene().Find("Geometry")->transform() : nullptr;
        if (!go || !geo) return;
        auto* ev = scene().FindObjectOfType<BulletEvents>();
        std::printf("  %d %s geo %s parent %s count %d\n", frame, name,
                    eng::ToString(geo->InverseTransformPoint(go->transform().position())).c_str(),
                    go->transform().parent() ? go->transform().parent()->gameObject().name().c_str() : "-",
                    ev ? ev->currentBulletCount : -1);
    }
    void Report(int frame) {
        auto* ev = scene().FindObjectOfType<BulletEvents>();
        if (!ev) return;
        std::string line = "frame " + std::to_string(frame) + ": counted " + std::to_string(ev->currentBulletCount) +
                           " events " + std::to_string(ev->eventCounter);
        for (auto* c : scene().FindObjectsOfType<BulletsCounter>())
            line += " " + c->gameObject().name() + "=" + std::to_string(c->insideBulletCount);
        if (eng::GameObject* st = ev->Cubuk.get()) line += " stick " + eng::ToString(st->transform().position());
        for (auto* b : scene().FindObjectsOfType<DrugBoxControler>())
            line += " " + b->gameObject().name() + (b->enabled() ? "+" : "-") + (b->docked() ? "D" : "") +
                    eng::ToString(b->transform().position());
        std::printf("%s\n", line.c_str());
        if (frame % 300 == 0 && ev->eventCounter > 0) {
            eng::Transform* geo = scene().Find("Geometry") ? &scene().Find("Geometry")->transform() : nullptr;
            for (eng::GameObject* go : scene().objects()) {
                if (!go->CompareTag("bullets") || !geo) continue;
                auto* rb = go->GetComponent<eng::Rigidbody>();
                std::printf("   %s geo %s v %s %s\n", go->name().c_str(),
                            eng::ToString(geo->InverseTransformPoint(go->transform().position())).c_str(),
                            eng::ToString(rb->velocity()).c_str(), rb->IsSleeping() ? "asleep" : "");
            }
        }
    }
};

TEST_F(BotPlay, Explore) {
    uint64_t seed = getenv("SEED") ? atoi(getenv("SEED")) : 1;
    int frames = Play(seed, 3600, getenv("VERBOSE") != nullptr);
    Frames(240);
    int lost = 0, in1 = 0, in2 = 0;
    for (eng::GameObject* go : scene().objects()) {
        if (!go->CompareTag("bullets")) continue;
        if (go->transform().position().y < -15) {
            ++lost;
            std::printf("  lost %s counted %d\n", go->name().c_str(), go->GetComponent<BulletScript>()->isCounted);
        }
        eng::Transform* p = go->transform().parent();
        if (p && p->gameObject().name() == "BulletBox1") ++in1;
        if (p && p->gameObject().name() == "BulletBox2") ++in2;
    }
    if (getenv("VERBOSE")) {
        auto& cam = eng::Camera::main()->transform();
        std::printf("camera %s euler %s; box1 %s box2 %s; marker %s\n", eng::ToString(cam.position()).c_str(),
                    eng::ToString(cam.eulerAngles()).c_str(), eng::ToString(Obj("BulletBox1").transform().position()).c_str(),
                    eng::ToString(Obj("BulletBox2").transform().position()).c_str(),
                    eng::ToString(Obj("CamEndPos").transform().position()).c_str());
    }
    std::printf("seed %llu won after %d frames; lost %d; in box1 %d box2 %d\n", (unsigned long long)seed, frames, lost, in1, in2);
}

}  // namespace
namespace {
TEST_F(ShippedLevel, ProbeTilt) {
    Load();
    Frames(5);
    auto* ev = scene().FindObjectOfType<BulletEvents>();
    eng::Transform& geo = Obj("Geometry").transform();
    eng::GameObject& p = Obj("Cartridge01");
    p.transform().SetPosition(geo.TransformPoint({-1.95f, -0.5f, -0.2f}));
    if (getenv("PARENT")) p.transform().SetParent(&Obj("Pieces").transform(), true);
    Frames(90);
    if (getenv("DROP")) {
        p.transform().SetPosition(geo.TransformPoint({-1.74f, 0.12f, -0.26f}));
        p.transform().SetParent(&Obj("Pieces").transform(), true);
        p.GetComponent<eng::Rigidbody>()->SetVelocity({-0.5f, 0, 0});
        Frames(3);
    }
    std::printf("settled %s\n", eng::ToString(geo.InverseTransformPoint(p.transform().position())).c_str());
    ev->CorrectEventLtoR();
    for (int i = 0; i < 40; ++i) {
        Frames(2);
        eng::Vec3 w = p.transform().position();
        eng::RaycastHit hit;
        bool got = eng::Physics::Raycast(w + eng::Vec3(0, 3, 0), {0, -1, 0}, hit, 10.f, eng::Layers::kDefaultRaycastMask,
                                         eng::QueryTriggers::Ignore);
        auto* rb = p.GetComponent<eng::Rigidbody>();
        std::printf("%d %s world y %.3f floor %s %.3f v %s %s\n", i, eng::ToString(geo.InverseTransformPoint(w)).c_str(),
                    w.y, got ? hit.collider->gameObject().name().c_str() : "-", got ? hit.point.y : 0.f,
                    eng::ToString(rb->velocity()).c_str(), rb->IsSleeping() ? "asleep" : "");
    }
}
}
namespace {
TEST_F(ShippedLevel, ProbeSwing) {
    Load();
    Frames(5);
    auto* ev = scene().FindObjectOfType<BulletEvents>();
    eng::Transform& geo = Obj("Geometry").transform();
    const char* names[] = {"Cartridge08", "Cartridge09", "Cartridge10", "Cartridge11", "Cartridge14"};
    int n = getenv("N") ? atoi(getenv("N")) : 5;
    if (getenv("SPHERE") || getenv("BOX"))
        for (const char* nm : names) {
            eng::GameObject& p = Obj(nm);
            eng::Destroy(p.GetComponent<eng::Collider>());
            if (getenv("SPHERE")) p.AddComponent<eng::SphereCollider>().radius = 0.08f;
            else p.AddComponent<eng::BoxCollider>().size = {0.14f, 0.14f, 0.3f};
        }
    for (int i = 0; i < n; ++i) {
        eng::GameObject& p = Obj(names[i]);
        p.transform().SetPosition(geo.TransformPoint({1.7f + 0.05f * i, -0.3f, 0.2f - 0.2f * i}));
        if (!getenv("NOPARENT")) p.transform().SetParent(&Obj("Pieces").transform(), true);
    }
    if (getenv("KILL")) {
        std::string kill = getenv("KILL");
        for (eng::GameObject* go : scene().objects())
            if (kill == "ALL" ? (go->name() != "PitFloorR" && !go->CompareTag("bullets") && go->GetComponent<eng::Collider>() &&
                                 !go->GetComponent<eng::Collider>()->isTrigger)
                              : kill.find("," + go->name() + ",") != std::string::npos)
                eng::Destroy(go->GetComponent<eng::Collider>());
        Frames(1);
    }
    if (getenv("NOLID")) {
        eng::Destroy(Obj("kapakR").GetComponent<eng::Rigidbody>());
        eng::Destroy(Obj("kapakL").GetComponent<eng::Rigidbody>());
    }
    if (getenv("WAKE")) for (int i = 0; i < n; ++i) Obj(names[i]).GetComponent<eng::Rigidbody>()->mass = 0.2f;
    Frames(60);
    if (!getenv("DIRECT")) ev->CorrectEventLtoR();
    Frames(150);
    if (getenv("WAKE")) for (int i = 0; i < n; ++i) Obj(names[i]).GetComponent<eng::Rigidbody>()->WakeUp();
    ev->CorrectEventRtoL();
    for (int k = 0; k < 30; ++k) {
        Frames(3);
        std::string line = std::to_string(k) + " end " + eng::ToString(geo.TransformPoint({2.3f, 0, 0})) + " euler " +
                           eng::ToString(Obj("BulletTable").transform().localEulerAngles());
        for (int i = 0; i < n; ++i) {
            eng::Vec3 w = Obj(names[i]).transform().position();
            line += " " + eng::ToString(geo.InverseTransformPoint(w));
            eng::RaycastHit hit;
            eng::Vec3 down = geo.TransformDirection({0, -1, 0});
            if (eng::Physics::Raycast(w - down * 0.5f, down, hit, 3.f, eng::Layers::kDefaultRaycastMask,
                                      eng::QueryTriggers::Ignore))
                line += " hit " + hit.collider->gameObject().name() + " at " +
                        eng::ToString(geo.InverseTransformPoint(hit.point));
        }
        std::printf("%s\n", line.c_str());
    }
}
}
