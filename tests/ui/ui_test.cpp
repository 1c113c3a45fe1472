// Canvas layout, image fill, buttons clicked through the pointer, hit tests
// and the draw list the renderer reads.
#include <cmath>

#include "platform/core/registry.h"
#include "platform/input/input.h"
#include "platform/core/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"
#include "ui_fixture.h"

using namespace eng;

namespace {

// The target of the menu's button bindings; its counters show which calls arrived.
class Ops : public Component {
public:
    int starts = 0;
    int controlTrue = 0;
    void StartButtonDo() { ++starts; }
    // Only true is counted, so the `false` that "Under" passes leaves the counter alone.
    void Control(bool on) { controlTrue += on ? 1 : 0; }
};

// "Start" and "Under" have the same rectangle on canvases of different sort order, so one point
// tests which of them wins. "Label" stretches over the whole of "Start" and is the topmost image
// there. Some bindings name no component, so the operation has to be found on the target object
// itself.
const char* kMenu = R"({ "objects": [
  { "id": "managers", "name": "Managers", "components": [ { "type": "Ops" } ] },
  { "name": "FrameCanvas", "components": [ { "type": "Canvas", "sortOrder": 10 } ], "children": [
      { "id": "startPanel", "name": "StartPanel", "components": [
          { "type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } ], "children": [
          { "name": "Start", "components": [
              { "type": "UIRect", "sizeDelta": [400, 200], "anchoredPosition": [0, -300] },
              { "type": "Image", "color": [0.2, 0.6, 1, 1] },
              { "type": "Button", "onClick": [
                  { "target": { "ref": "managers", "component": "Ops" }, "call": "StartButtonDo" },
                  { "target": { "ref": "managers" }, "call": "Control", "arg": true } ] } ],
            "children": [
              { "name": "Label", "components": [
                  { "type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                  { "type": "Image", "color": [0, 0, 0, 0.2] },
                  { "type": "Text", "text": "Start", "fontSize": 64 } ] } ] } ] } ] },
  { "name": "LevelCanvas", "components": [ { "type": "Canvas", "sortOrder": 0 } ], "children": [
      { "name": "Under", "components": [
          { "type": "UIRect", "sizeDelta": [400, 200], "anchoredPosition": [0, -300] },
          { "type": "Image" },
          { "type": "Button", "onClick": [ { "target": { "ref": "managers" }, "call": "Control", "arg": false } ] } ] },
      { "name": "Elsewhere", "components": [
          { "type": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
            "sizeDelta": [200, 100], "anchoredPosition": [20, -20] },
          { "type": "Button" } ] } ] }
] })";

// Reads the raw pointer the way game code does.
class PointerReader : public Component {
public:
    // Counts frames, not gestures: each frame adds 0 or 1 to each counter, so a repeated edge
    // would show up as a 2.
    int downs = 0, ups = 0, held = 0;
    void Update() override {
        downs += Input::GetMouseButtonDown(0);
        ups += Input::GetMouseButtonUp(0);
        held += Input::GetMouseButton(0);
    }
};

class UiTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // Must happen before LoadMenu, because the JSON refers to the component and its operations
        // by these names.
        Registry::Get()
            .Add<Ops>("Ops")
            .Op("StartButtonDo", &Ops::StartButtonDo)
            .Op("Control", &Ops::Control);
    }
    Ops* LoadMenu() {
        Load(kMenu);
        return Obj("Managers").GetComponent<Ops>();
    }
};

// Takes the lower-left corner and the size, since y grows upwards; the tolerance absorbs float
// rounding in the scaled layouts.
void ExpectRect(const Rect& r, Vec2 min, Vec2 size) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.size.x, size.x, 1e-3f);
    EXPECT_NEAR(r.size.y, size.y, 1e-3f);
}

}  // namespace

// Rectangles are read right after each change, with no frame run, so the layout has to be worked
// out from the current values on every read.
TEST_F(UiTest, LayoutFollowsAnchorsPivotSizeAndScreen) {
    LoadMenu();
    const UIRect& start = *Obj("Start").GetComponent<UIRect>();
    // The canvas centre (540, 960) moved down by 300 is (540, 660); minus half of 400x200 that
    // gives the corner (340, 560).
    ExpectRect(start.screenRect(), {340, 560}, {400, 200});
    ExpectRect(Obj("Label").GetComponent<UIRect>()->screenRect(), {340, 560}, {400, 200});
    // Top-left corner, 20 units in.
    ExpectRect(Obj("Elsewhere").GetComponent<UIRect>()->screenRect(), {20, 1920 - 20 - 100}, {200, 100});

    // Half the reference size: everything halves.
    Screen::SetSize(540, 960);
    ExpectRect(start.screenRect(), {170, 280}, {200, 100});
    ExpectRect(Obj("Elsewhere").GetComponent<UIRect>()->screenRect(), {10, 960 - 10 - 50}, {100, 50});
    // A longer screen: match 0.5 blends width and height geometrically.
    Screen::SetSize(1080, 2400);
    // The width ratio is 1 and the height ratio 1.25, so the blend is sqrt(1 * 1.25), about 1.118.
    // Offsets and sizes both scale by it around the new centre height of 1200.
    float s = std::sqrt(2400.f / 1920.f);
    EXPECT_NEAR(Obj("FrameCanvas").GetComponent<Canvas>()->scaleFactor(), s, 1e-5f);
    ExpectRect(start.screenRect(), {540 - 200 * s, 1200 - 300 * s - 100 * s}, {400 * s, 200 * s});
    Screen::SetSize(1080, 1920);

    // Stretch with margins, a scaled parent, and a moved pivot.
    UIRect& panel = *Obj("StartPanel").GetComponent<UIRect>();
    // On a stretched rectangle sizeDelta is added to the anchored span: 1080 - 100 = 980 and 1920
    // - 200 = 1720, with half of each margin on either side.
    panel.sizeDelta = {-100, -200};
    ExpectRect(panel.screenRect(), {50, 100}, {980, 1720});
    // Scaling works around the pivot, here the middle, so the size halves to 490x860 and the
    // corner moves in by half of what is lost, 245 and 430.
    Obj("StartPanel").transform().SetLocalScale({0.5f, 0.5f, 1});
    ExpectRect(panel.screenRect(), {50 + 245, 100 + 430}, {490, 860});
    // The child inherits the scale in its offset as well as its size: 300 down becomes 150, and
    // 400x200 becomes 200x100.
    ExpectRect(start.screenRect(), {540 - 100, 960 - 150 - 50}, {200, 100});
    Obj("StartPanel").transform().SetLocalScale({1, 1, 1});
    UIRect& s2 = *Obj("Start").GetComponent<UIRect>();
    // With the pivot in the lower-left corner, that corner lands on the anchored point (540, 660)
    // instead of the rectangle's centre.
    s2.pivot = {0, 0};
    ExpectRect(s2.screenRect(), {540, 660}, {400, 200});
    // Sets the centre whatever the pivot is: with the pivot still at the corner, a centre of (100,
    // 100) puts the corner at (-100, 0).
    s2.SetScreenCenter({100, 100});
    ExpectRect(s2.screenRect(), {-100, 0}, {400, 200});
}

TEST_F(UiTest, ImageFillIsClampedOnWrite) {
    GameObject& go = rt->scene().CreateObject("Bar");
    Image& bar = go.AddComponent<Image>();
    // Not-a-number needs its own care, as it compares false with both limits; it must end as 0,
    // while infinity clamps to 1 like a large value.
    const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {1.5f, 1.f}, {-0.2f, 0.f}, {NAN, 0.f}, {INFINITY, 1.f}};
    for (auto [in, want] : cases) {
        bar.SetFillAmount(in);
        EXPECT_EQ(bar.fillAmount(), want) << in;
    }
    bar.SetFillAmount(0.95f);
    // Each step adds 0.09, so the first already passes 1. Without the clamp on write the stored
    // value would climb to about 1.85.
    for (int i = 0; i < 10; ++i) bar.SetFillAmount(bar.fillAmount() + 0.09f * 0.1f * 10);
    EXPECT_EQ(bar.fillAmount(), 1.f) << "read, add, write stays at 1";

    bar.SetFillAmount(0.25f);
    Vec4 uv;
    // A quarter of the 100 px width is 25 px, and the texture range is cut to match, so the image
    // is cropped and not squeezed.
    Rect r = bar.FilledRect({{10, 20}, {100, 8}}, &uv);
    ExpectRect(r, {10, 20}, {25, 8});
    EXPECT_EQ(uv, Vec4(0, 0, 0.25f, 1));
    // Filling from the end keeps the right edge: x starts at 10 + 75 = 85 and the texture range at
    // 0.75.
    bar.fillOrigin = FillOrigin::End;
    r = bar.FilledRect({{10, 20}, {100, 8}}, &uv);
    ExpectRect(r, {85, 20}, {25, 8});
    EXPECT_EQ(uv, Vec4(0.75f, 0, 1, 1));

    // A value from JSON has to pass the same clamp as one set in code.
    auto roots = Load(R"({"objects": [{"name": "P", "components": [{"type": "Image", "fillAmount": 3}]}]})");
    EXPECT_EQ(roots[0]->GetComponent<Image>()->fillAmount(), 1.f);
}

TEST_F(UiTest, ScriptedClickCallsTheBoundOperations) {
    Ops* ops = LoadMenu();
    Button& start = *Obj("Start").GetComponent<Button>();
    Vec2 centre = start.GetComponent<UIRect>()->screenRect().center();
    Press(centre);
    EXPECT_TRUE(start.isPressed());
    EXPECT_EQ(ops->starts, 0) << "clicks on release, not on press";
    // 150 px right of the centre is x 690, inside the right edge at 740, so moving within the
    // button does not cancel the click.
    Hold(centre + Vec2(150, 0));  // still inside
    Release(centre + Vec2(150, 0));
    EXPECT_EQ(ops->starts, 1);
    EXPECT_EQ(ops->controlTrue, 1) << "the constant argument is passed";
    EXPECT_FALSE(start.isPressed());
    EXPECT_EQ(Obj("Under").GetComponent<Button>()->clickCount(), 0) << "the upper canvas takes the press";

    // Released outside: no click, and the pressed look goes when the pointer leaves.
    Press(centre);
    Hold({10, 10});
    // Checked before the release: leaving the rectangle is enough to drop the pressed state.
    EXPECT_FALSE(start.isPressed());
    Release({10, 10});
    // Pressed elsewhere, released over it: no click either.
    Press({10, 10});
    // A click needs both ends on the same button; this press began where no button lies.
    Release(centre);
    EXPECT_EQ(ops->starts, 1);

    // A press on the label (a child image) reaches its button.
    Tap(Obj("Label").GetComponent<UIRect>()->screenRect().center());
    EXPECT_EQ(ops->starts, 2);

    // A hidden panel takes no presses; what is below it now gets them.
    Obj("StartPanel").SetActive(false);
    Tap(centre);
    // The start panel's own button is unchanged, so hiding a parent is enough to take it out of
    // the hit test.
    EXPECT_EQ(ops->starts, 2);
    EXPECT_EQ(Obj("Under").GetComponent<Button>()->clickCount(), 1);

    // Not interactable: no click.
    Obj("StartPanel").SetActive(true);
    start.interactable = false;
    Tap(centre);
    EXPECT_EQ(ops->starts, 2);
    // The count stays at the 1 from the previous step, so the press did not fall through to
    // "Under".
    EXPECT_EQ(Obj("Under").GetComponent<Button>()->clickCount(), 1) << "a disabled button still covers what is below";
}

// The throwing listener is added before the counting one, so `heard` reaches 1 only if the
// exception is caught per call. The operations bound in JSON must run as well.
TEST_F(UiTest, CodeListenersAndFailingCallsDoNotStopTheOthers) {
    Ops* ops = LoadMenu();
    Button& start = *Obj("Start").GetComponent<Button>();
    int heard = 0;
    start.AddListener([&] { throw std::runtime_error("bad listener"); });
    start.AddListener([&] { ++heard; });
    Tap(start.GetComponent<UIRect>()->screenRect().center());
    EXPECT_EQ(ops->starts, 1);
    EXPECT_EQ(heard, 1);
}

TEST_F(UiTest, HitAndFindRectForBots) {
    // Here Hit answers with the button that would take the press and HitObject with the topmost
    // object, which differ because the label covers its button.
    LoadMenu();
    std::optional<Rect> r = Ui::FindRect("Start");
    ASSERT_TRUE(r);
    EXPECT_EQ(Ui::Hit(r->center()), Obj("Start").GetComponent<Button>());
    EXPECT_EQ(Ui::HitObject(r->center()), &Obj("Label"));
    // The stretched start panel covers this point, but it has no image or button and so takes no
    // hit.
    EXPECT_EQ(Ui::Hit({540, 1500}), nullptr);
    EXPECT_FALSE(Ui::FindRect("NoSuchThing"));
    Obj("StartPanel").SetActive(false);
    // The object still exists; FindRect treats one under an inactive parent as not found. `r`
    // keeps the rectangle from before for the next check.
    EXPECT_FALSE(Ui::FindRect("Start"));
    EXPECT_EQ(Ui::Hit(r->center()), Obj("Under").GetComponent<Button>());
}

TEST_F(UiTest, DrawListInOrderWithThePressedLook) {
    LoadMenu();
    std::vector<UiDrawItem> items;
    Ui::BuildDrawList(rt->scene(), items);
    // Level canvas (sort 0) first: Under; then the frame canvas: Start, Label image, Label text.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].object, &Obj("Under"));
    EXPECT_EQ(items[1].object, &Obj("Start"));
    EXPECT_EQ(items[2].kind, UiDrawItem::Kind::Image);
    EXPECT_EQ(items[3].kind, UiDrawItem::Kind::Text);
    EXPECT_EQ(items[3].text->text, "Start");
    EXPECT_FLOAT_EQ(items[3].fontPixels, 64.f);
    EXPECT_EQ(items[1].sortOrder, 10);

    Press(Ui::FindRect("Start")->center());
    // The vector is reused, so the same indices hold only if the old items are replaced and not
    // appended to.
    Ui::BuildDrawList(rt->scene(), items);
    // The pressed tint multiplies the image's own colour: green goes from 0.6 to 0.468.
    Color tinted = Color(0.2f, 0.6f, 1, 1) * Color(0.78f, 0.78f, 0.78f, 1);
    EXPECT_NEAR(items[1].color.g, tinted.g, 1e-6f);
    // The pressed look shrinks the button to 0.95 around its centre (540, 660), so 400x200 becomes
    // 380x190.
    ExpectRect(items[1].rect, {540 - 190, 660 - 95}, {380, 190});
    ExpectRect(items[2].rect, {540 - 190, 660 - 95}, {380, 190});  // children scale with it
    // If the shrunken rectangle were used for hits, a press near the edge would leave the button
    // just by pressing it.
    EXPECT_EQ(*Ui::FindRect("Start"), (Rect{{340, 560}, {400, 200}})) << "hit tests use the plain layout";
    Release(Ui::FindRect("Start")->center());
}

// The button does not capture its press, so the click and the reader's counts must both come from
// the same pointer events.
TEST_F(UiTest, ClickThroughTheInputSystemLeavesThePointerToTheGame) {
    Ops* ops = LoadMenu();
    auto& reader = rt->scene().CreateObject("Reader").AddComponent<PointerReader>();
    Ui::SetPointerSource(nullptr);  // the real path: InputSystem -> Input -> Ui::Step
    InputSystem& in = InputSystem::Get();
    // The input system is shared between tests, so it is cleared before use and again at the end.
    in.Reset();
    Vec2 centre = Ui::FindRect("Start")->center();
    in.SetPointer(true, centre);
    rt->Frame(1.f / 60);
    EXPECT_TRUE(Obj("Start").GetComponent<Button>()->isPressed());
    in.SetPointer(false, centre);
    rt->Frame(1.f / 60);
    // This extra frame must add nothing: the counters below still expect one down, one up and one
    // held frame.
    rt->Frame(1.f / 60);
    EXPECT_EQ(ops->starts, 1);
    EXPECT_EQ(reader.downs, 1);
    EXPECT_EQ(reader.ups, 1);
    EXPECT_EQ(reader.held, 1);
    in.Reset();
}

// Grid layout: rows from the top, each row centred, inactive children and
// children without a rectangle skipped; buttons in the cells take presses
// where they are drawn in the first frame.
TEST_F(UiFixture, GridLayoutPlacesActiveChildrenInCentredRows) {
    // The cells give no size of their own, so any size they end up with comes from the grid.
    // "Hidden" and "NoRect" stand between the others to show that a skipped child leaves no gap.
    Load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Grid", "components": [
            {"type": "UIRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
             "anchoredPosition": [0, -100], "sizeDelta": [1000, 800]},
            {"type": "GridLayout", "cellSize": [300, 200], "spacing": [30, 20], "columns": 3, "paddingTop": 10}],
         "children": [
            {"name": "A", "components": [{"type": "UIRect"}, {"type": "Image"}, {"type": "Button"}]},
            {"name": "Hidden", "active": false, "components": [{"type": "UIRect"}]},
            {"name": "B", "components": [{"type": "UIRect"}]},
            {"name": "NoRect"},
            {"name": "C", "components": [{"type": "UIRect"}]},
            {"name": "D", "components": [{"type": "UIRect"}]},
            {"name": "E", "components": [{"type": "UIRect"}, {"type": "Image"}, {"type": "Button"}]}]}]}]})");
    Idle();
    auto centre = [&](const char* n) { return Obj(n).GetComponent<eng::UIRect>()->screenRect().center(); };
    auto size = [&](const char* n) { return Obj(n).GetComponent<eng::UIRect>()->screenRect().size; };
    // Grid top edge at 1920 - 100; first row centre 10 + 100 below it.
    EXPECT_EQ(centre("A"), (eng::Vec2{540 - 330, 1710}));
    // Columns are 300 + 30 = 330 apart, so three cells centre on 540 with the outer two 330 to
    // each side.
    EXPECT_EQ(centre("B"), (eng::Vec2{540, 1710}));
    EXPECT_EQ(centre("C"), (eng::Vec2{540 + 330, 1710}));
    // The short second row sits in the middle.
    EXPECT_EQ(centre("D"), (eng::Vec2{540 - 165, 1490}));
    // Two cells centre on 540 at half the column step, 165 each way. The row is 200 + 20 = 220
    // below the first.
    EXPECT_EQ(centre("E"), (eng::Vec2{540 + 165, 1490}));
    EXPECT_EQ(size("E"), (eng::Vec2{300, 200}));
    // Top padding, two rows and the one gap between them, 430 in all; it does not depend on the
    // grid's own height of 800.
    EXPECT_FLOAT_EQ(Obj("Grid").GetComponent<eng::GridLayout>()->ContentHeight(), 10 + 200 + 20 + 200);
    // Showing the hidden child reflows the grid at once.
    Obj("Hidden").SetActive(true);
    // Apply returns the number of children placed: six, as "NoRect" is still left out.
    EXPECT_EQ(Obj("Grid").GetComponent<eng::GridLayout>()->Apply(), 6);
    // Cells follow child order, so "Hidden" takes the second place and pushes "B" and the rest
    // along; "E" becomes sixth, at the right end of the second row.
    EXPECT_EQ(centre("Hidden"), (eng::Vec2{540, 1710}));
    EXPECT_EQ(centre("E"), (eng::Vec2{540 + 330, 1490}));
    // The press has to land on the moved cell, so hits must use the new layout and not the first
    // one.
    Tap(centre("E"));
    EXPECT_EQ(Obj("E").GetComponent<eng::Button>()->clickCount(), 1);
}
