// Small components shared by the core tests.
#pragma once

#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/core/scene.h"

// Appends "<name>.<Hook>" to a shared journal for every hook it receives.
class Recorder : public eng::Component {
public:
    // One vector for the whole program, created on first use. It outlives scenes and tests, so
    // whoever checks it has to clear it first.
    static std::vector<std::string>& Journal() {
        static std::vector<std::string> j;
        return j;
    }
    explicit Recorder(std::string l = "r") : label(std::move(l)) {}
    // Also a loadable field, so a scene file can name its recorder; without one the entries start
    // with "r.".
    std::string label;
    void Note(const char* hook) { Journal().push_back(label + "." + hook); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// Fields of every kind, for the loader tests.
class Everything : public eng::Component {
public:
    // The values leave a gap on purpose of use: "Angry" has to load as 3, which its position in
    // the list would not give.
    enum class Mood { Calm = 0, Angry = 3 };
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string text;
    eng::Vec3 where{0, 0, 0};
    eng::Color tint;
    Mood mood = Mood::Calm;
    eng::Ref<eng::GameObject> other;
    eng::Ref<eng::Transform> otherTransform;
    eng::Ref<Everything> peer;
    std::vector<eng::Ref<eng::GameObject>> list;
    std::vector<int> numbers;
    eng::BoundCall onPoke;
    // Not registered as a field, so a scene file cannot set it; it changes only through Poke and
    // PokeBy.
    int poked = 0;
    void Poke() { ++poked; }
    void PokeBy(int n) { poked += n; }
};

// Files and calls by name reach members through the strings given here, so a new field or
// operation needs its own line. CoreTest calls this before each test, so the same names are
// registered repeatedly.
inline void RegisterTestComponents() {
    auto& r = eng::Registry::Get();
    r.Add<Recorder>("Recorder").Field("label", &Recorder::label);
    // These pairs repeat the enum by hand and must change together with Mood.
    eng::EnumNames::Register<Everything::Mood>({{"Calm", 0}, {"Angry", 3}});
    r.Add<Everything>("Everything")
        .Field("count", &Everything::count)
        .Field("speed", &Everything::speed)
        .Field("flag", &Everything::flag)
        .Field("text", &Everything::text)
        .Field("where", &Everything::where)
        .Field("tint", &Everything::tint)
        .Field("mood", &Everything::mood)
        .Field("other", &Everything::other)
        .Field("otherTransform", &Everything::otherTransform)
        .Field("peer", &Everything::peer)
        .Field("list", &Everything::list)
        .Field("numbers", &Everything::numbers)
        .Field("onPoke", &Everything::onPoke)
        .Op("Poke", &Everything::Poke)
        .Op("PokeBy", &Everything::PokeBy);
}

#include "tests/support/runtime_fixture.h"

// The runtime fixture plus the test components registered and an empty journal.
class CoreTest : public RuntimeTest {
protected:
    void SetUp() override {
        // The types are registered before the runtime fixture starts, so they are known by name to
        // whatever is built afterwards.
        RegisterTestComponents();
        Recorder::Journal().clear();
        RuntimeTest::SetUp();
    }
};
