// Modal panels: drawn and hit above all other UI, the joystick blocked, and
// the presses they take kept from the level's pointer reads. Driven through
// the real path (InputSystem -> runtime capture -> Input / Ui::Step).
#include "platform/core/registry.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/ui/joystick.h"
#include "platform/ui/widgets.h"
#include "ui_fixture.h"

using namespace eng;

namespace {

class Panels : public Component {
public:
    Ref<GameObject> store;
    int plays = 0;
    void OpenStore() { store->SetActive(true); }
    void CloseStore() { store->SetActive(false); }
    void Play() { ++plays; }
};

// Reads the pointer the way a level does.
class LevelReader : public Component {
public:
    int downs = 0, ups = 0, held = 0;
    void Update() override {
        downs += Input::GetMouseButtonDown(0);
        ups += Input::GetMouseButtonUp(0);
        held += Input::GetMouseButton(0);
    }
};

// The frame's canvas with the joystick written last (above the panels in
// plain hierarchy order), a compact result panel at the top and a
// full-screen store.
const char* kFrame = R"({ "objects": [
  { "id": "managers", "name": "Managers", "components": [ { "type": "Panels", "store": { "ref": "store" } } ] },
  { "name": "Canvas", "components": [ { "type": "Canvas", "sortOrder": 100 } ], "children": [
      { "name": "StartPanel", "components": [
          { "type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } ], "children": [
          { "name": "Play", "components": [
              { "type": "UIRect", "sizeDelta": [400, 160], "anchoredPosition": [0, 200] },
              { "type": "Image" },
              { "type": "Button", "onClick": [ { "target": { "ref": "managers", "component": "Panels" }, "call": "Play" } ] } ] },
          { "name": "Store", "components": [
              { "type": "UIRect", "sizeDelta": [300, 120], "anchoredPosition": [0, 500] },
              { "type": "Image" },
              { "type": "Button", "capturesPress": true, "onClick": [
                  { "target": { "ref": "managers", "component": "Panels" }, "call": "OpenStore" } ] } ] } ] },
      { "id": "result", "name": "Result", "active": false, "components": [
          { "type": "UIRect", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 500] },
          { "type": "Image", "color": [1, 1, 1, 1] },
          { "type": "ModalPanel" } ] },
      { "id": "store", "name": "StorePanel", "active": false, "components": [
          { "type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
          { "type": "Image", "color": [0, 0, 0.3, 0.9] },
          { "type": "ModalPanel" } ], "children": [
          { "name": "Back", "components": [
              { "type": "UIRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "sizeDelta": [400, 200],
                "anchoredPosition": [0, 250] },
              { "type": "Image" },
              { "type": "Button", "onClick": [
                  { "target": { "ref": "managers", "component": "Panels" }, "call": "CloseStore" } ] } ] } ] },
      { "name": "Joystick", "components": [
          { "type": "UIRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "sizeDelta": [400, 400],
            "anchoredPosition": [0, 250] },
          { "type": "VirtualJoystick" } ] } ] }
] })";

class ModalTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Registry::Get()
            .Add<Panels>("Panels")
            .Field("store", &Panels::store)
            .Op("OpenStore", &Panels::OpenStore)
            .Op("CloseStore", &Panels::CloseStore)
            .Op("Play", &Panels::Play);
        Ui::SetPointerSource(nullptr);  // the real path
        InputSystem::Get().Reset();
        Load(kFrame);
        panels = Obj("Managers").GetComponent<Panels>();
        reader = &rt->scene().CreateObject("Level").AddComponent<LevelReader>();
        stick = Obj("Joystick").GetComponent<VirtualJoystick>();
        Idle();
    }
    void TearDown() override {
        InputSystem::Get().Reset();
        UiFixture::TearDown();
    }
    void Down(Vec2 at) {
        InputSystem::Get().SetPointer(true, at);
        rt->Frame(1.f / 60);
    }
    void Up(Vec2 at) {
        InputSystem::Get().SetPointer(false, at);
        rt->Frame(1.f / 60);
        rt->Frame(1.f / 60);
    }
    void TapAt(Vec2 at) {
        Down(at);
        Up(at);
    }
    Vec2 Centre(const char* name) { return Ui::FindRect(name)->center(); }
    // The position in the draw list of the first item of `name`'s object.
    int DrawIndex(const char* name) {
        std::vector<UiDrawItem> items;
        Ui::BuildDrawList(rt->scene(), items);
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].object && items[i].object->name() == name) return static_cast<int>(i);
        return -1;
    }
    Panels* panels = nullptr;
    LevelReader* reader = nullptr;
    VirtualJoystick* stick = nullptr;
};

}  // namespace

TEST_F(ModalTest, TheStoreTakesItsPressesAndTheStartButtonsPressStillReachesTheLevel) {
    // The joystick (last in the hierarchy) works and is seen by the level
    // while no modal panel is up: the UI swallows nothing by default.
    Down(Centre("Joystick") + Vec2(150, 0));
    EXPECT_TRUE(stick->isHeld());
    EXPECT_GT(stick->Horizontal(), 0.5f);
    Up(Centre("Joystick"));
    EXPECT_EQ(reader->downs, 1);

    // "Store" captures its press: the level sees nothing of it.
    TapAt(Centre("Store"));
    ASSERT_TRUE(Obj("StorePanel").activeSelf());
    EXPECT_EQ(reader->downs, 1);
    EXPECT_EQ(reader->ups, 1);
    EXPECT_EQ(reader->held, 1);

    // The shown store draws above the joystick, which draws faded.
    EXPECT_GT(DrawIndex("StorePanel"), DrawIndex("Joystick"));
    EXPECT_GT(DrawIndex("Back"), DrawIndex("Joystick"));
    std::vector<UiDrawItem> items;
    Ui::BuildDrawList(rt->scene(), items);
    int faded = 0;
    for (const UiDrawItem& d : items) {
        if (d.object != &Obj("Joystick")) continue;
        EXPECT_LT(d.color.a, 0.3f);
        ++faded;
    }
    EXPECT_EQ(faded, 2) << "the ring and the knob";

    // "Back" lies over the joystick: the press is Back's, the joystick stays
    // released, and the level sees nothing; the store closes.
    ASSERT_TRUE(Ui::FindRect("Back")->Contains(Centre("Joystick")));
    Down(Centre("Back"));
    EXPECT_FALSE(stick->isHeld());
    EXPECT_EQ(Ui::Hit(Centre("Back")), Obj("Back").GetComponent<Button>());
    Up(Centre("Back"));
    EXPECT_FALSE(Obj("StorePanel").activeSelf());
    EXPECT_EQ(reader->downs, 1);
    EXPECT_EQ(reader->held, 1);

    // "Play" does not capture: its press is the level's too.
    TapAt(Centre("Play"));
    EXPECT_EQ(panels->plays, 1);
    EXPECT_EQ(reader->downs, 2);
    EXPECT_EQ(reader->ups, 2);
}

TEST_F(ModalTest, ACompactPanelBlocksTheJoystickAndEveryPressWhileShown) {
    // The joystick is held when the result panel comes up: it lets go.
    Down(Centre("Joystick") + Vec2(150, 0));
    ASSERT_GT(stick->Horizontal(), 0.5f);
    Obj("Result").SetActive(true);
    InputSystem::Get().SetPointer(true, Centre("Joystick") + Vec2(160, 0));
    rt->Frame(1.f / 60);
    EXPECT_FALSE(stick->isHeld());
    EXPECT_EQ(stick->Horizontal(), 0.f);
    Up(Centre("Joystick"));
    const int downs = reader->downs;

    // Pressing the joystick, well away from the panel, does nothing, and
    // neither that press nor one on the open play view reaches the level.
    ASSERT_FALSE(Ui::FindRect("Result")->Contains(Centre("Joystick")));
    ASSERT_FALSE(Ui::FindRect("Result")->Contains(Vec2(540, 1000)));
    Down(Centre("Joystick"));
    EXPECT_FALSE(stick->isHeld());
    Up(Centre("Joystick"));
    TapAt({540, 1000});
    EXPECT_EQ(reader->downs, downs);

    // Gone again: presses are the level's and the joystick takes them.
    Obj("Result").SetActive(false);
    Down(Centre("Joystick") + Vec2(150, 0));
    EXPECT_TRUE(stick->isHeld());
    EXPECT_EQ(reader->downs, downs + 1);
    Up(Centre("Joystick"));
}
