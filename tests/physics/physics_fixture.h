// A scene with physics, built in code and stepped one fixed step per frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/runtime.h"

// Notes every physics callback as "<frame> <object> <kind> <other>".
class ContactJournal : public eng::Component {
public:
    struct Entry {
        int frame;
        std::string kind;   // enter, stay, exit, collision
        // Names are stored as copies, so an entry stays readable after the other object is
        // destroyed.
        std::string other;  // the other collider's object
    };
    std::vector<Entry> entries;

    void OnTriggerEnter(eng::Collider& o) override { Note("enter", o.gameObject().name()); }
    void OnTriggerStay(eng::Collider& o) override { Note("stay", o.gameObject().name()); }
    void OnTriggerExit(eng::Collider& o) override { Note("exit", o.gameObject().name()); }
    void OnCollisionEnter(const eng::Collision& c) override {
        // A collision may carry no object, hence the placeholder name.
        Note("collision", c.gameObject ? c.gameObject->name() : "?");
        last = c;
    }
    // Frames at which `kind` arrived.
    std::vector<int> Frames(const std::string& kind) const {
        // Arrival order and repeats are kept, so a comparison with {1} also proves that the
        // callback came just once.
        std::vector<int> out;
        for (auto& e : entries)
            if (e.kind == kind) out.push_back(e.frame);
        return out;
    }
    int Count(const std::string& kind) const { return static_cast<int>(Frames(kind).size()); }
    // Holds the latest collision only, and a default value until the first one arrives.
    eng::Collision last;

private:
    void Note(const char* kind, const std::string& other) { entries.push_back({eng::Time::frameCount(), kind, other}); }
};

class PhysicsTest : public ::testing::Test {
protected:
    // Clock, input and physics world are shared by all tests in the process, so they are reset
    // before the new runtime and its scene are built.
    void SetUp() override {
        eng::Clock::Reset();
        eng::InputSystem::Get().Reset();
        eng::PhysicsWorld::Get().Configure(nlohmann::json::object());
        rt = std::make_unique<eng::Runtime>();
        rt->NewEmptyScene();
    }
    // Resetting an empty pointer does nothing, so a test may call this itself before the framework
    // does.
    void TearDown() override { rt.reset(); }

    eng::Scene& scene() { return rt->scene(); }
    // Runs `n` frames of exactly one physics step each.
    void Steps(int n) {
        // Expected frame numbers and fall heights in the tests count on 0.02 per frame; 50 steps
        // make one second.
        for (int i = 0; i < n; ++i) rt->Frame(0.02f);
    }

    // With a parent, pos is local: {0, -0.4, 0} under an unrotated, unscaled parent at y = 2 ends
    // up at y = 1.6.
    eng::GameObject& Object(const std::string& name, eng::Vec3 pos, eng::Transform* parent = nullptr) {
        auto& go = scene().CreateObject(name, parent);
        if (parent) go.transform().SetLocalPosition(pos);
        else go.transform().SetPosition(pos);
        return go;
    }
    eng::BoxCollider& Box(eng::GameObject& go, eng::Vec3 size, bool trigger = false) {
        auto& c = go.AddComponent<eng::BoxCollider>();
        // Full edge lengths, so 0.5 reaches 0.25 to each side of the centre.
        c.size = size;
        c.isTrigger = trigger;
        return c;
    }
    eng::SphereCollider& Sphere(eng::GameObject& go, float r, bool trigger = false) {
        auto& c = go.AddComponent<eng::SphereCollider>();
        c.radius = r;
        c.isTrigger = trigger;
        return c;
    }
    // Passing false for both flags gives a dynamic body that hovers where it was placed, which
    // suits overlap tests without a floor.
    eng::Rigidbody& Body(eng::GameObject& go, bool kinematic = false, bool gravity = true) {
        auto& b = go.AddComponent<eng::Rigidbody>();
        b.isKinematic = kinematic;
        b.useGravity = gravity;
        return b;
    }

    // Owns the scene, so references returned by the helpers above must not be used after TearDown.
    std::unique_ptr<eng::Runtime> rt;
};
