// Trigger and collision callbacks: which steps, how often, to whom.
#include "physics_fixture.h"

using namespace eng;

namespace {

class ContactsTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        PhysicsWorld::Get().SetGravity({0, -9.81f, 0});
    }
};

// Height of a body dropped from rest after n steps (semi-implicit Euler).
float DropHeight(float y0, int n) { return y0 - 9.81f * 0.02f * 0.02f * n * (n + 1) / 2.f; }

std::vector<int> Range(int from, int to) {  // [from, to)
    std::vector<int> v;
    for (int i = from; i < to; ++i) v.push_back(i);
    return v;
}

// Deactivates its own object at the first trigger enter.
class Deactivator : public Component {
public:
    void OnTriggerEnter(Collider&) override { gameObject().SetActive(false); }
};

// Destroys the other side's whole object tree and moves its own at a contact.
class Wrecker : public Component {
public:
    int calls = 0;
    void OnTriggerEnter(Collider& other) override {
        ++calls;
        gameObject().scene().Destroy(&other.transform().root().gameObject());
        transform().SetPosition({50, 0, 0});
    }
};

// Notes "<object> <callback> <other>" in a list that outlives the objects.
class Witness : public Component {
public:
    static std::vector<std::string>& Seen() {
        static std::vector<std::string> v;
        return v;
    }
    void OnTriggerEnter(Collider& o) override { Seen().push_back(gameObject().name() + " enter " + o.gameObject().name()); }
    void OnTriggerStay(Collider& o) override { Seen().push_back(gameObject().name() + " stay " + o.gameObject().name()); }
};

class Thrower : public Component {
public:
    void OnTriggerEnter(Collider&) override { throw std::runtime_error("kaput"); }
};

}  // namespace

TEST_F(ContactsTest, BodyFallingThroughTriggerEntersStaysAndExitsInTheRightSteps) {
    auto& trigger = Object("Gate", {0, 2, 0});
    Box(trigger, {2, 1, 2}, true);
    auto& gate = trigger.AddComponent<ContactJournal>();
    auto& ball = Object("Ball", {0, 4, 0});
    Sphere(ball, 0.25f);
    Body(ball);
    auto& j = ball.AddComponent<ContactJournal>();

    // Expected steps from the motion itself: inside while the sphere overlaps [1.5, 2.5].
    int enter = 0, exit = 0;
    for (int n = 1; n < 100 && !exit; ++n) {
        float y = DropHeight(4, n);
        ASSERT_GT(std::min(std::abs(y - 2.75f), std::abs(y - 1.25f)), 1e-3f) << "fixture too close to an edge";
        if (!enter && y - 0.25f <= 2.5f) enter = n;
        if (enter && y + 0.25f < 1.5f) exit = n;
    }
    ASSERT_GT(exit, enter + 5);
    Steps(exit + 20);

    for (const ContactJournal* side : {&j, &gate}) {
        EXPECT_EQ(side->Frames("enter"), std::vector<int>{enter});
        EXPECT_EQ(side->Frames("stay"), Range(enter, exit));
        EXPECT_EQ(side->Frames("exit"), std::vector<int>{exit});
        EXPECT_EQ(side->Count("collision"), 0);
    }
    EXPECT_EQ(j.entries.front().other, "Gate");
    EXPECT_EQ(gate.entries.front().other, "Ball");
    EXPECT_NEAR(ball.transform().position().y, DropHeight(4, exit + 20), 1e-3f);
}

TEST_F(ContactsTest, DisablingTriggerDropsOverlapSilentlyAndReEnablingEntersAgain) {
    auto& zone = Object("Zone", {0, 0, 0});
    auto& box = Box(zone, {4, 4, 4}, true);
    auto& zj = zone.AddComponent<ContactJournal>();
    auto& piece = Object("Piece", {0, 0, 0});
    Box(piece, {0.5f, 0.5f, 0.5f});
    Body(piece, false, false);
    auto& pj = piece.AddComponent<ContactJournal>();

    Steps(3);
    EXPECT_EQ(pj.Frames("enter"), std::vector<int>{1});
    box.SetEnabled(false);
    Steps(3);
    EXPECT_EQ(pj.Count("exit"), 0);
    EXPECT_EQ(pj.Frames("stay"), (std::vector<int>{1, 2, 3}));
    box.SetEnabled(true);
    Steps(2);
    EXPECT_EQ(pj.Frames("enter"), (std::vector<int>{1, 7}));
    EXPECT_EQ(zj.Frames("enter"), (std::vector<int>{1, 7}));

    // Deactivating or destroying the other side is just as silent.
    piece.SetActive(false);
    Steps(2);
    piece.SetActive(true);
    Steps(1);
    EXPECT_EQ(zj.Frames("enter"), (std::vector<int>{1, 7, 11}));
    scene().Destroy(&piece);
    Steps(2);
    EXPECT_EQ(zj.Count("exit"), 0);
    EXPECT_EQ(PhysicsWorld::Get().stats().overlaps, 0);
}

TEST_F(ContactsTest, TouchedBlockerThatBecomesTriggerReportsNoSecondEnter) {
    // A steered box carries a trigger; the static "Avoider" is solid first.
    auto& boxRoot = Object("BulletBox1", {0, 0, 0});
    Body(boxRoot, false, false);
    Box(boxRoot, {1, 1, 1});
    auto& sensor = Object("Sensor", {0, 0, 1.2f}, &boxRoot.transform());
    Box(sensor, {1, 1, 1}, true);
    auto& rootj = boxRoot.AddComponent<ContactJournal>();
    auto& avoider = Object("Avoider", {0, 0, 2});
    auto& plug = Box(avoider, {1, 1, 1});
    auto& aj = avoider.AddComponent<ContactJournal>();

    Steps(2);
    EXPECT_EQ(rootj.Frames("enter"), std::vector<int>{1});  // the sensor's overlap, heard by the body's object
    EXPECT_EQ(aj.Frames("enter"), std::vector<int>{1});
    plug.isTrigger = true;
    Steps(3);
    EXPECT_EQ(rootj.Frames("enter"), std::vector<int>{1});
    EXPECT_EQ(aj.Frames("enter"), std::vector<int>{1});
    EXPECT_EQ(rootj.Count("stay"), 5);
    EXPECT_EQ(rootj.Count("exit"), 0);
}

TEST_F(ContactsTest, BlockerTurnedTriggerLetsTheBodyThroughWithoutEnter) {
    auto& blocker = Object("Blocker", {0, 0, 0});
    auto& wall = Box(blocker, {4, 0.5f, 4});
    auto& ball = Object("Ball", {0, 0.75f, 0});
    Sphere(ball, 0.5f);
    Body(ball);
    auto& j = ball.AddComponent<ContactJournal>();

    Steps(50);
    EXPECT_NEAR(ball.transform().position().y, 0.75f, 0.02f);  // resting on it
    EXPECT_EQ(j.Count("collision"), 1);
    wall.isTrigger = true;
    Steps(60);
    EXPECT_LT(ball.transform().position().y, -1.f);  // fell through at once
    EXPECT_EQ(j.Count("collision"), 1);
    EXPECT_EQ(j.Count("enter"), 0);  // it was already touching: no second enter
    EXPECT_GT(j.Count("stay"), 0);
    EXPECT_EQ(j.Count("exit"), 1);
}

TEST_F(ContactsTest, BallLandingOnBoxReportsOneCollisionEnterWhileResting) {
    auto& table = Object("Table", {0, 0, 0});
    Box(table, {4, 1, 4});
    auto& tj = table.AddComponent<ContactJournal>();
    auto& ball = Object("Ball", {0.3f, 2, 0});
    Sphere(ball, 0.5f);
    auto& rb = Body(ball);
    auto& bj = ball.AddComponent<ContactJournal>();

    Steps(300);  // lands, rests, falls asleep
    EXPECT_EQ(bj.Count("collision"), 1);
    EXPECT_EQ(tj.Count("collision"), 1);
    EXPECT_NEAR(ball.transform().position().y, 1.0f, 0.02f);
    EXPECT_TRUE(rb.IsSleeping());
    ASSERT_FALSE(bj.last.contacts.empty());
    EXPECT_GT(bj.last.contacts[0].normal.y, 0.99f);  // from the table towards the ball
    EXPECT_LT(tj.last.contacts[0].normal.y, -0.99f);
    EXPECT_EQ(bj.last.collider.get(), table.GetComponent<Collider>());
    EXPECT_EQ(bj.last.thisCollider.get(), ball.GetComponent<Collider>());
    EXPECT_EQ(bj.last.rigidbody.get(), nullptr);
    EXPECT_EQ(tj.last.rigidbody.get(), &rb);

    // Sliding along keeps the contact: still one enter.
    rb.SetVelocity({2, 0, 0});
    Steps(30);
    EXPECT_EQ(bj.Count("collision"), 1);
    EXPECT_GT(ball.transform().position().x, 0.8f);
}

TEST_F(ContactsTest, DisabledComponentsHearContactsDeactivatedObjectsDoNot) {
    auto& zone = Object("Zone", {0, 0, 0});
    Box(zone, {4, 4, 4}, true);
    auto& piece = Object("Piece", {0, 0, 0});
    Box(piece, {0.5f, 0.5f, 0.5f});
    Body(piece, false, false);
    piece.AddComponent<Deactivator>();
    auto& after = piece.AddComponent<ContactJournal>();  // after the one that deactivates
    auto& other = Object("Other", {0.5f, 0, 0});
    Box(other, {0.5f, 0.5f, 0.5f});
    Body(other, false, false);
    auto& disabled = other.AddComponent<ContactJournal>();
    disabled.SetEnabled(false);

    Steps(3);
    EXPECT_EQ(disabled.Frames("enter"), std::vector<int>{1});
    EXPECT_EQ(disabled.Count("stay"), 3);
    EXPECT_FALSE(piece.activeSelf());
    EXPECT_TRUE(after.entries.empty());  // deactivated during the delivery: nothing more reaches it
}

TEST_F(ContactsTest, KinematicBoxMovedThroughStaticTriggerIsReported) {
    auto& gate = Object("Gate", {0, 0, 0});
    Box(gate, {1, 1, 1}, true);
    auto& gj = gate.AddComponent<ContactJournal>();
    auto& part = Object("Part", {-3, 0, 0});
    Box(part, {0.5f, 0.5f, 0.5f});
    Body(part, true);
    auto& pj = part.AddComponent<ContactJournal>();

    for (int i = 0; i < 60; ++i) {  // 0.1 per frame, as a tween would move it
        part.transform().SetPosition({-3 + 0.1f * (i + 1), 0, 0});
        Steps(1);
    }
    // Overlapping while |x| <= 0.75: x = -3 + 0.1 f.
    EXPECT_EQ(pj.Frames("enter"), std::vector<int>{23});
    EXPECT_EQ(pj.Frames("exit"), std::vector<int>{38});
    EXPECT_EQ(gj.Count("stay"), 38 - 23);
}

TEST_F(ContactsTest, MovedStaticTriggerAndKinematicPushReachDynamicBodies) {
    // A kinematic paddle moved by transform pushes a resting box along.
    auto& floor = Object("Floor", {0, -0.5f, 0});
    Box(floor, {20, 1, 20});
    auto& crate = Object("Crate", {0, 0.5f, 0});
    Box(crate, {1, 1, 1});
    Body(crate);
    auto& paddle = Object("Paddle", {-2, 0.5f, 0});
    Box(paddle, {0.2f, 1, 2});
    Body(paddle, true);
    Steps(20);
    for (int i = 0; i < 50; ++i) {
        paddle.transform().Translate({0.05f, 0, 0});
        Steps(1);
    }
    EXPECT_GT(crate.transform().position().x, 0.3f);
    EXPECT_LT(crate.transform().position().x, paddle.transform().position().x + 0.7f);

    // A trigger without a body moved onto a sleeping body is reported.
    Steps(200);
    auto& probe = Object("Probe", {5, 0.5f, 0});
    Box(probe, {1, 1, 1}, true);
    auto& pj = probe.AddComponent<ContactJournal>();
    Steps(2);
    EXPECT_EQ(pj.Count("enter"), 0);
    probe.transform().SetPosition(crate.transform().position());
    Steps(1);
    EXPECT_EQ(pj.Count("enter"), 1);
}

TEST_F(ContactsTest, CallbacksReachTheBodyObjectOfAChildColliderAndMayDestroyOrMove) {
    Witness::Seen().clear();
    auto& root = Object("Cart", {0, 0, 0});
    Body(root, false, false);
    auto& child = Object("Wheel", {0.5f, 0, 0}, &root.transform());
    Sphere(child, 0.25f);
    root.AddComponent<Witness>();
    child.AddComponent<Witness>();
    auto& zone = Object("Zone", {0.5f, 0, 0});
    Box(zone, {1, 1, 1}, true);
    zone.AddComponent<Thrower>();  // a throwing hook is logged, the others still run
    auto& wrecker = zone.AddComponent<Wrecker>();

    log::Capture capture;
    Steps(1);
    std::sort(Witness::Seen().begin(), Witness::Seen().end());
    // The wheel and its body's object both hear the enter (their side of the
    // pair is served first here); once the zone's callback has destroyed the
    // cart, the stay of the same step no longer reaches either of them.
    EXPECT_EQ(Witness::Seen(), (std::vector<std::string>{"Cart enter Zone", "Wheel enter Zone"}));
    EXPECT_EQ(wrecker.calls, 1);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "OnTriggerEnter of"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "failed: kaput"));
    EXPECT_EQ(scene().Find("Cart"), nullptr);
    Steps(3);
    EXPECT_EQ(zone.transform().position(), Vec3(50, 0, 0));
    EXPECT_EQ(wrecker.calls, 1);
    EXPECT_EQ(Witness::Seen().size(), 2u);
    EXPECT_EQ(PhysicsWorld::Get().stats().overlaps, 0);
}

TEST_F(ContactsTest, LayerMatrixKeepsLayersApart) {
    Layers::SetName(8, "PlayerBullet");
    Layers::SetName(9, "Player");
    PhysicsWorld::Get().Configure(nlohmann::json::parse(R"({"layerCollisions": [["PlayerBullet", "Player"]]})"));
    EXPECT_FALSE(PhysicsWorld::Get().LayersCollide(8, 9));
    EXPECT_TRUE(PhysicsWorld::Get().LayersCollide(8, 0));

    auto& player = Object("Player", {0, 0, 0});
    player.SetLayer(9);
    Box(player, {2, 0.2f, 2});
    auto& sensor = Object("Sensor", {0, 1, 0});
    sensor.SetLayer(9);
    Box(sensor, {2, 0.4f, 2}, true);
    auto& sj = sensor.AddComponent<ContactJournal>();
    auto& bullet = Object("Bullet", {0, 2, 0});
    bullet.SetLayer(8);
    Sphere(bullet, 0.1f);
    Body(bullet);
    Steps(60);
    EXPECT_LT(bullet.transform().position().y, -1.f);  // through the player's floor and sensor
    EXPECT_EQ(sj.Count("enter"), 0);

    // Same layers, one pair allowed again at run time: the next bullet lands.
    PhysicsWorld::Get().SetLayerCollision(8, 9, true);
    auto& second = Object("Bullet2", {0, 0.5f, 0});
    second.SetLayer(8);
    Sphere(second, 0.1f);
    Body(second);
    Steps(60);
    EXPECT_NEAR(second.transform().position().y, 0.2f, 0.02f);
    Layers::Reset();
}

// A body that falls asleep inside a trigger keeps its stays; moving the
// trigger off the sleeper ends the overlap, and a woken body that slides out
// exits at the step it leaves.
TEST_F(ContactsTest, APartnerAsleepInsideATriggerStaysUntilEitherSideMoves) {
    auto& floor = Object("Floor", {0, -0.5f, 0});
    Box(floor, {20, 1, 20});
    auto& zone = Object("Zone", {0, 0.5f, 0});
    Box(zone, {2, 2, 2}, true);
    auto& zj = zone.AddComponent<ContactJournal>();
    auto& piece = Object("Piece", {0, 0.1f, 0});
    auto& cap = piece.AddComponent<CapsuleCollider>();
    cap.radius = 0.1f;
    cap.height = 0.6f;
    cap.direction = 0;  // lying along X: spans x +- 0.3
    auto& rb = Body(piece);

    Steps(250);
    ASSERT_TRUE(rb.IsSleeping());
    EXPECT_EQ(zj.Frames("enter"), std::vector<int>{1});
    EXPECT_EQ(zj.Frames("stay"), Range(1, 251));
    EXPECT_EQ(zj.Count("exit"), 0);

    // The trigger moves just off the sleeper (still its broadphase
    // neighbour: its face 0.01 past the capsule's end), then back over it.
    zone.transform().SetPosition({1.31f, 0.5f, 0});
    Steps(1);
    EXPECT_EQ(zj.Frames("exit"), std::vector<int>{251});
    zone.transform().SetPosition({1.28f, 0.5f, 0});
    Steps(1);
    EXPECT_EQ(zj.Frames("enter"), (std::vector<int>{1, 252}));
    zone.transform().SetPosition({0, 0.5f, 0});
    Steps(1);
    EXPECT_EQ(zj.Frames("stay").back(), 253);
    EXPECT_TRUE(rb.IsSleeping());

    // Woken and sliding along +X: in while its rear end is within the zone.
    rb.SetVelocity({5, 0, 0});
    bool wasInside = true;
    for (int i = 0; i < 60; ++i) {
        Steps(1);
        const int frame = Time::frameCount();
        const float rear = piece.transform().position().x - 0.3f;  // half its length, caps included
        if (std::abs(rear - 1.f) < 1e-3f) continue;                   // too close to the edge to tell
        const bool inside = rear <= 1.f;
        auto last = [&](const char* kind) {
            auto f = zj.Frames(kind);
            return !f.empty() && f.back() == frame;
        };
        EXPECT_EQ(last("stay"), inside) << "frame " << frame;
        EXPECT_EQ(last("exit"), wasInside && !inside) << "frame " << frame;
        wasInside = inside;
    }
    EXPECT_FALSE(wasInside);
    EXPECT_EQ(zj.Count("exit"), 2);
}

// A kinematic trigger moved by its transform onto a body that sleeps is
// reported at the step it arrives, stays while held there, and exits and
// enters again as it leaves and comes back; the sleeper is not woken.
TEST_F(ContactsTest, AKinematicTriggerMovedOntoASleepingBodyEntersAtThatStep) {
    auto& floor = Object("Floor", {0, -0.5f, 0});
    Box(floor, {20, 1, 20});
    auto& crate = Object("Crate", {0, 0.25f, 0});
    Box(crate, {0.5f, 0.5f, 0.5f});
    auto& crateBody = Body(crate);
    auto& cj = crate.AddComponent<ContactJournal>();
    auto& probe = Object("Probe", {3, 0.25f, 0});
    Box(probe, {0.4f, 0.4f, 0.4f}, true);
    Body(probe, true);
    auto& pj = probe.AddComponent<ContactJournal>();

    Steps(200);
    ASSERT_TRUE(crateBody.IsSleeping());
    struct Move {
        float x;
        bool overlapping;
    };
    // Apart beyond 0.45 (half sizes 0.25 + 0.2), face to face; near moves
    // keep the two broadphase neighbours, so each needs a test of its own.
    const Move moves[] = {{2, false},    {0.47f, false}, {0.43f, true}, {0.43f, true}, {0.1f, true},
                          {0.47f, false}, {0.43f, true},  {3, false},    {-0.3f, true}, {-0.5f, false}};
    bool was = false;
    for (const Move& m : moves) {
        probe.transform().SetPosition({m.x, 0.25f, 0});
        Steps(1);
        const int frame = Time::frameCount();
        SCOPED_TRACE("probe at x = " + std::to_string(m.x));
        for (const ContactJournal* j : {&pj, &cj}) {
            auto last = [&](const char* kind) {
                auto f = j->Frames(kind);
                return !f.empty() && f.back() == frame;
            };
            EXPECT_EQ(last("enter"), m.overlapping && !was);
            EXPECT_EQ(last("stay"), m.overlapping);
            EXPECT_EQ(last("exit"), !m.overlapping && was);
        }
        was = m.overlapping;
    }
    EXPECT_EQ(pj.Count("enter"), 3);
    EXPECT_EQ(pj.entries.front().other, "Crate");
    EXPECT_TRUE(crateBody.IsSleeping());
}

// The body whose object hears a collider's callbacks follows the hierarchy
// and the bodies as they change between steps: a collider moved under
// another body, then given a body of its own.
TEST_F(ContactsTest, CallbacksReachTheBodyTheColliderBelongsToNow) {
    auto& zone = Object("Zone", {0, 0, 0});
    Box(zone, {4, 4, 4}, true);
    auto& cartA = Object("CartA", {0, 0, 0});
    Body(cartA, true);
    auto& aj = cartA.AddComponent<ContactJournal>();
    auto& cartB = Object("CartB", {0.5f, 0, 0});
    Body(cartB, true);
    auto& bj = cartB.AddComponent<ContactJournal>();
    auto& piece = Object("Piece", {0, 0, 0}, &cartA.transform());
    Sphere(piece, 0.2f);
    auto& pj = piece.AddComponent<ContactJournal>();

    Steps(2);
    EXPECT_EQ(aj.Frames("stay"), (std::vector<int>{1, 2}));
    EXPECT_TRUE(bj.entries.empty());

    piece.transform().SetParent(&cartB.transform());
    Steps(2);
    EXPECT_EQ(aj.Frames("stay"), (std::vector<int>{1, 2}));
    EXPECT_EQ(bj.Frames("stay"), (std::vector<int>{3, 4}));

    Body(piece, true);  // its own body now: its parent's object no longer hears it
    Steps(2);
    EXPECT_EQ(bj.Frames("stay"), (std::vector<int>{3, 4}));
    EXPECT_EQ(pj.Frames("stay"), Range(1, 7));
    EXPECT_EQ(pj.Count("exit"), 0);
}
