/*
 * Lays out, hit-tests and lists the UI for drawing through one recursive walk over the canvases,
 * back to front, so drawing and pointer hits follow the same order. Rectangles are worked out
 * afresh on each walk from parent to child; a single rectangle is found by climbing to its canvas
 * instead, with the same arithmetic. Once per frame a canvas runs Ui::Step, which gives a press to
 * a button or a joystick and remembers it in file-level references until the release. Modal panels
 * list themselves on construction; while one is shown it is walked last and joysticks are blocked.
 */
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/joystick.h"
#include "platform/ui/widgets.h"

namespace eng {

namespace {

// A rectangle in pixels and the pixels per canvas unit its children use.
struct Frame {
    Rect rect;
    // The axes are kept apart because local scales may differ in x and y.
    Vec2 unit{1, 1};
    float alpha = 1.f;  // drawing only: joysticks blocked by a modal panel draw faded
};

// How much of its colour a joystick keeps while a modal panel blocks it.
constexpr float kBlockedJoystickAlpha = 0.3f;

// The UI components of one object, found in one pass over its components
// (the first of each kind, as GetComponent would; destroyed ones skipped).
struct Parts {
    Canvas* canvas = nullptr;
    UIRect* rect = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
    Button* button = nullptr;
    VirtualJoystick* joystick = nullptr;
    ModalPanel* modal = nullptr;
};

template <class T>
void Take(T*& slot, Component* c) {
    // A filled slot is left alone, which is what makes the first component of a kind win.
    if (!slot)
        if (auto* p = dynamic_cast<T*>(c)) slot = p;
}

Parts Inspect(const GameObject& go) {
    Parts p;
    const auto& comps = go.components();
    for (size_t i = 1; i < comps.size(); ++i) {  // [0] is the transform
        Component* c = comps[i].get();
        if (c->destroying()) continue;
        // Exact types first (cheap); anything else may derive from one.
        const std::type_info& t = typeid(*c);
        if (t == typeid(UIRect)) Take(p.rect, c);
        else if (t == typeid(Image)) Take(p.image, c);
        else if (t == typeid(Text)) Take(p.text, c);
        else if (t == typeid(Button)) Take(p.button, c);
        else if (t == typeid(Canvas)) Take(p.canvas, c);
        else if (t == typeid(VirtualJoystick)) Take(p.joystick, c);
        else if (t == typeid(ModalPanel)) Take(p.modal, c);
        else {
            // Every slot is tried, so a class derived from Button, for example, still fills the
            // button slot.
            Take(p.rect, c);
            Take(p.image, c);
            Take(p.text, c);
            Take(p.button, c);
            Take(p.canvas, c);
            Take(p.joystick, c);
            Take(p.modal, c);
        }
    }
    return p;
}

// Blends the two ratios in log space, which equals widthRatio^(1-m) * heightRatio^m. With a
// 1080x1920 reference, a 1080x960 screen and match 0.5, the ratios are 1 and 0.5 and the result is
// about 0.71. A reference side of zero or less has no usable logarithm, so the scale falls back to
// 1.
float DefaultScale(const Vec2& ref, float match) {
    if (ref.x <= 0 || ref.y <= 0) return 1.f;
    float lw = std::log(static_cast<float>(Screen::width()) / ref.x);
    float lh = std::log(static_cast<float>(Screen::height()) / ref.y);
    float m = Clamp01(match);
    return std::exp(lw * (1.f - m) + lh * m);
}

Rect ScreenFull() { return {{0, 0}, {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}}; }

Frame CanvasFrame(const Canvas& c) {
    float s = c.scaleFactor();
    return {ScreenFull(), {s, s}};
}

Frame Place(const UIRect& r, const Button* button, const Frame& parent, bool look) {
    const Vec2 pmin = parent.rect.min, psize = parent.rect.size, u = parent.unit;
    Vec2 amin = pmin + r.anchorMin * psize;
    Vec2 amax = pmin + r.anchorMax * psize;
    Vec2 size = (amax - amin) + r.sizeDelta * u;
    Vec2 pivot_pos = amin + (amax - amin) * r.pivot + r.anchoredPosition() * u;
    Vec3 ls = r.transform().localScale();
    Vec2 s{ls.x, ls.y};
    // Hit tests pass look as false, so a pressed button that shrinks on screen keeps its full
    // touch area. The factor also enters the unit below, so the button's children shrink with it.
    if (look && button && button->isPressed()) s *= button->pressedScale;
    // Scaled after pivot_pos is fixed, so the rectangle grows around its pivot. With a pivot at
    // (540, 960), pivot 0.5 and size 100, a scale of 2 gives size 200 and min (440, 860).
    size *= s;
    Frame f;
    f.rect.min = pivot_pos - size * r.pivot;
    f.rect.size = size;
    // A negative scale mirrors: keep the rectangle well-formed.
    for (int i = 0; i < 2; ++i)
        if (f.rect.size[i] < 0) {
            // min 300 with size -200 becomes min 100 with size 200. The unit keeps its negative
            // sign, so the children's offsets stay mirrored.
            f.rect.min[i] += f.rect.size[i];
            f.rect.size[i] = -f.rect.size[i];
        }
    f.unit = u * s;
    f.alpha = parent.alpha;
    return f;
}

// The frame an object lays out in, computed upwards through its ancestors.
Frame FrameOf(const GameObject& go, bool look) {
    Parts parts = Inspect(go);
    // A canvas ends the climb and fills the screen, even if the object also has a UIRect.
    if (parts.canvas) return CanvasFrame(*parts.canvas);
    Frame parent;
    if (Transform* p = go.transform().parent()) {
        parent = FrameOf(p->gameObject(), look);
    } else {
        // With no canvas above, the rectangle is laid out as if under one with the default
        // reference resolution and match.
        float s = DefaultScale({1080, 1920}, 0.5f);
        parent = {ScreenFull(), {s, s}};
    }
    if (parts.rect) return Place(*parts.rect, parts.button, parent, look);
    return parent;
}

// Active, enabled canvases of a scene: sort order, then creation order.
std::vector<const Canvas*> SortedCanvases(const Scene& scene) {
    std::vector<const Canvas*> out;
    for (Canvas* c : scene.FindObjectsOfType<Canvas>())
        if (c->enabled()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

// A local static is built on first use, so the list exists whenever the first panel is
// constructed. It holds raw pointers, which stay valid because the ModalPanel destructor removes
// its own entry.
std::vector<ModalPanel*>& ModalPanels() {
    static std::vector<ModalPanel*> all;
    return all;
}

bool ModalIn(const Scene& scene) {
    // The list spans scenes, so a panel counts only for the scene it belongs to.
    for (const ModalPanel* m : ModalPanels())
        if (&m->gameObject().scene() == &scene && m->isActiveAndEnabled() && !m->destroying() &&
            !m->gameObject().destroying())
            return true;
    return false;
}

// A modal panel met in the first pass, walked again above everything else.
struct Deferred {
    const GameObject* go;
    Frame parent;
    // Kept for a panel that sits on the canvas object itself: without it the second pass would
    // take that object for a nested canvas and skip it.
    bool root;
    int order;
};

struct WalkState {
    bool look = false;           // the drawn look (pressed buttons scaled)
    bool dimJoysticks = false;   // a modal panel is shown
    std::vector<Deferred>* modal = nullptr;  // first pass: where modal panels go
};

// Visits every active object under each canvas, top to bottom of the draw
// order, with the frame it lays out in. A nested canvas is its own root.
template <class F>
void WalkObject(const GameObject& go, const Frame& parent, bool root, int order, const WalkState& ws, F& f) {
    if (go.destroying() || !go.activeSelf()) return;
    Parts parts = Inspect(go);
    // SortedCanvases lists nested canvases too, so going on here would visit their objects twice.
    // A disabled nested canvas is not listed, and its subtree is left out altogether.
    if (!root && parts.canvas) return;
    // Returning before f keeps the panel and its children out of the first pass. In the second
    // pass ws.modal is null, so a panel inside another panel is walked in place.
    if (ws.modal && parts.modal && parts.modal->enabled()) {
        ws.modal->push_back({&go, parent, root, order});
        return;
    }
    Frame fr = parent;
    if (!root && parts.rect) fr = Place(*parts.rect, parts.button, parent, ws.look);
    // Children start from this frame, so images under the joystick fade along with it.
    if (parts.joystick && ws.dimJoysticks) fr.alpha *= kBlockedJoystickAlpha;
    f(go, parts, fr, order);
    // Children come after their parent and later siblings after earlier ones, which puts them on
    // top.
    for (Transform* child : go.transform().children()) WalkObject(child->gameObject(), fr, false, order, ws, f);
}

// Every canvas in sort order, then the modal panels found on the way, so they
// draw above all and are hit first.
template <class F>
void WalkUi(const Scene& scene, bool look, F&& f) {
    std::vector<Deferred> modal;
    WalkState first{look, ModalIn(scene), &modal};
    for (const Canvas* c : SortedCanvases(scene)) WalkObject(c->gameObject(), CanvasFrame(*c), true, c->sortOrder, first, f);
    WalkState second{look, first.dimJoysticks, nullptr};
    // Panels keep the order in which they were found, so a later one lies over an earlier one.
    for (size_t i = 0; i < modal.size(); ++i) {
        const Deferred d = modal[i];
        WalkObject(*d.go, d.parent, d.root, d.order, second, f);
    }
}

bool IsRaycastTarget(const Parts& p) {
    if (p.image && p.image->enabled() && p.image->raycastTarget) return true;
    if (p.text && p.text->enabled() && p.text->raycastTarget) return true;
    // A button or joystick catches presses across its whole rectangle, with or without an image.
    // Whether the button is usable is left to ControlOf, so an unusable one still blocks what lies
    // beneath it.
    if (p.button && p.button->enabled()) return true;
    if (p.joystick && p.joystick->enabled()) return true;
    return false;
}

const GameObject* TopmostTarget(const Scene& scene, const Vec2& p) {
    const GameObject* hit = nullptr;
    WalkUi(scene, false, [&](const GameObject& go, const Parts& parts, const Frame& fr, int) {
        // The walk runs back to front, so the last match is the topmost one and the walk must run
        // to its end.
        if (fr.rect.Contains(p) && IsRaycastTarget(parts)) hit = &go;
    });
    return hit;
}

struct Control {
    Button* button = nullptr;
    VirtualJoystick* joystick = nullptr;
};

// From the hit object up to its canvas: the first Button or joystick.
Control ControlOf(const GameObject* go) {
    for (const GameObject* g = go; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr) {
        // An enabled but unusable button ends the climb with no control: it swallows the press
        // instead of passing it to a button or joystick higher up.
        if (Button* b = g->GetComponent<Button>(); b && b->enabled()) return {b->usable() ? b : nullptr, nullptr};
        if (VirtualJoystick* j = g->GetComponent<VirtualJoystick>(); j && j->isActiveAndEnabled()) return {nullptr, j};
        // Tested after the controls, so a button on the canvas object itself is still found.
        if (g->GetComponent<Canvas>()) break;
    }
    return {};
}

Control HitControl(const Scene& scene, const Vec2& p) { return ControlOf(TopmostTarget(scene, p)); }

// The enabled Button a press on `go` goes to (usable or not), or nullptr.
const Button* ButtonOf(const GameObject* go) {
    for (const GameObject* g = go; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr) {
        if (Button* b = g->GetComponent<Button>(); b && b->enabled()) return b;
        if (VirtualJoystick* j = g->GetComponent<VirtualJoystick>(); j && j->isActiveAndEnabled()) return nullptr;
        if (g->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

std::function<PointerState()>& Source() {
    static std::function<PointerState()> s;
    return s;
}

// The control that took the current press, kept across frames. Each use goes through get() and
// tests for null, as the object may go away before the release.
Ref<Button> g_pressed;
Ref<VirtualJoystick> g_stick;
Ref<Canvas> g_leader;  // the canvas that ran this frame's step
int g_leader_frame = -1;

}  // namespace

// --- Canvas / UIRect ------------------------------------------------------

float Canvas::scaleFactor() const { return DefaultScale(referenceResolution, match); }
Rect Canvas::screenRect() const { return ScreenFull(); }

void Canvas::Update() {
    int frame = Time::frameCount();
    // Another canvas has already run the step in this frame. If that canvas is gone, or this one
    // is the leader and updates again, the step runs.
    if (g_leader_frame == frame && g_leader.get() && g_leader.get() != this) return;
    g_leader_frame = frame;
    g_leader = Ref<Canvas>(this);
    Ui::Step(gameObject().scene());
}

Vec2 UIRect::anchoredPosition() const {
    Vec3 p = transform().localPosition();
    return {p.x, p.y};
}

void UIRect::SetAnchoredPosition(const Vec2& a) {
    Vec3 p = transform().localPosition();
    // Keeps z, so moving an element on screen does not change its depth.
    transform().SetLocalPosition({a.x, a.y, p.z});
}

Rect UIRect::screenRect() const { return FrameOf(gameObject(), false).rect; }

// Works Place backwards: it takes the parent frame and the rectangle's scaled size, then solves
// for the anchoredPosition that puts the centre on the given pixel.
void UIRect::SetScreenCenter(const Vec2& screen) {
    Frame parent;
    if (gameObject().GetComponent<Canvas>()) return;  // a canvas fills the screen
    if (Transform* p = transform().parent()) parent = FrameOf(p->gameObject(), false);
    else parent = {ScreenFull(), Vec2(DefaultScale({1080, 1920}, 0.5f))};
    const Vec2 u = parent.unit;
    // An ancestor scaled to zero leaves no unit to divide by, so the position stays as it is.
    if (std::fabs(u.x) < 1e-12f || std::fabs(u.y) < 1e-12f) return;
    Vec2 amin = parent.rect.min + anchorMin * parent.rect.size;
    Vec2 amax = parent.rect.min + anchorMax * parent.rect.size;
    Vec3 ls = transform().localScale();
    Vec2 size = ((amax - amin) + sizeDelta * u) * Vec2(ls.x, ls.y);
    // The centre lies size * (0.5 - pivot) away from the pivot point. On a 1080-wide parent with
    // unit 1, anchors 0.5, pivot 0 and width 100, asking for x = 540 gives 540 - 50 - 540 = -50.
    Vec2 ap = (screen - size * (Vec2(0.5f) - pivot) - amin - (amax - amin) * pivot) / u;
    SetAnchoredPosition(ap);
}

Canvas* UIRect::canvas() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>()) return c;
    return nullptr;
}

// --- ModalPanel -----------------------------------------------------------------

ModalPanel::ModalPanel() { ModalPanels().push_back(this); }
ModalPanel::~ModalPanel() {
    auto& all = ModalPanels();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}
const std::vector<ModalPanel*>& ModalPanel::All() { return ModalPanels(); }

// --- Image / Button -----------------------------------------------------------

void Image::SetFillAmount(float v) { fill_ = std::isnan(v) ? 0.f : Clamp01(v); }

// Cuts the rectangle and the texture coordinates by the same share, so the image is cropped and
// not squeezed. uv holds the near corner in its first two values and the far corner in the last
// two.
Rect Image::FilledRect(const Rect& r, Vec4* uv) const {
    Rect out = r;
    Vec4 tc{0, 0, 1, 1};
    int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
    float f = fill_;
    out.size[axis] = r.size[axis] * f;
    // With x 100, width 200 and a fill of 0.25, a horizontal fill from the end covers 250 to 300
    // and u from 0.75 to 1; from the start it covers 100 to 150 and u from 0 to 0.25.
    if (fillOrigin == FillOrigin::End) {
        out.min[axis] = r.min[axis] + r.size[axis] * (1.f - f);
        tc[axis] = 1.f - f;
    } else {
        tc[axis + 2] = f;
    }
    if (uv) *uv = tc;
    return out;
}

void Button::Click() {
    if (!usable()) return;
    ++clicks_;
    // Built before the calls, because the loops below work on locals alone and must not read the
    // button's members again.
    std::string source = "Button on '" + gameObject().name() + "'";
    // Copies: a call may change or destroy this button.
    std::vector<BoundCall> calls = onClick;
    std::vector<std::function<void()>> listeners = listeners_;
    for (const BoundCall& c : calls) c.Invoke(source);
    // Each listener has its own try, so one that throws is logged and the rest still run.
    for (auto& fn : listeners) {
        try {
            if (fn) fn();
        } catch (const std::exception& e) {
            log::Error(source + ": click listener failed: " + e.what());
        } catch (...) {
            log::Error(source + ": click listener failed: unknown error");
        }
    }
}

// --- VirtualJoystick -----------------------------------------------------------

void VirtualJoystick::Start() {
    // A press can come before Start; resetting then would hide the background under the finger.
    if (held_) return;
    Measure();
    Place();
    if (mode == JoystickMode::Floating)
        if (UIRect* bg = background.get()) bg->gameObject().SetActive(false);
}

void VirtualJoystick::Measure() {
    Rect r;
    // Measured anew on press, drag and release, as layout or a tween may have moved the rectangle.
    // With neither rectangle present, the centre and radius become 0 and PointerDrag reads no
    // direction.
    if (UIRect* bg = background.get()) r = bg->screenRect();
    else if (UIRect* area = GetComponent<UIRect>()) r = area->screenRect();
    center_ = r.center();
    radius_ = std::min(r.size.x, r.size.y) * 0.5f;
}

void VirtualJoystick::Place() {
    // handleCenter uses the direction before snapping, so the handle follows the finger smoothly
    // while the axes jump.
    if (UIRect* h = handle.get(); h && !h->destroying()) h->SetScreenCenter(handleCenter());
}

void VirtualJoystick::PointerDown(const Vec2& screen) {
    if (!isActiveAndEnabled()) return;
    held_ = true;
    if (mode == JoystickMode::Floating)
        if (UIRect* bg = background.get()) {
            bg->gameObject().SetActive(true);
            // Moved before PointerDrag measures, so the new centre is the press point and the
            // joystick starts at rest. A fixed joystick pressed off-centre deflects at once.
            bg->SetScreenCenter(screen);
        }
    Measure();
    PointerDrag(screen);
}

void VirtualJoystick::PointerDrag(const Vec2& screen) {
    if (!held_) return;
    Measure();
    // The lower bound keeps the division finite when handleRange is zero or negative; a zero
    // radius is caught on the next line. With radius 80 and handleRange 1, a pointer 40 pixels to
    // the right gives d = (0.5, 0).
    float range = radius_ * std::max(handleRange, 1e-4f);
    Vec2 d = range > 0 ? (screen - center_) / range : Vec2(0);
    if (axisOptions == AxisOptions::Horizontal) d.y = 0;
    if (axisOptions == AxisOptions::Vertical) d.x = 0;
    float m = glm::length(d);
    // The negated comparison also sends a NaN length to zero. Lengths past the dead zone are not
    // rescaled: with deadZone 0.2, a length of 0.1 reads 0 and 0.3 stays 0.3.
    if (!(m >= deadZone) || m == 0.f) d = Vec2(0);
    else if (m > 1.f) d /= m;
    raw_ = d;
    input_ = d;
    if (d != Vec2(0)) {
        // Snapping: by the angle from the vertical (0..180 degrees).
        float angle = glm::degrees(std::acos(Clamp(d.y / glm::length(d), -1.f, 1.f)));
        auto sign = [](float v) { return v > 0 ? 1.f : -1.f; };
        if (snapX && input_.x != 0) {
            // d = (0.3, 0.9) lies about 18 degrees from the vertical, so x snaps to 0 and y to 1.
            // At 45 degrees both axes snap to 1, which makes a direction longer than 1.
            if (axisOptions == AxisOptions::Both) input_.x = (angle < 22.5f || angle > 157.5f) ? 0.f : sign(d.x);
            else input_.x = sign(d.x);
        }
        if (snapY && input_.y != 0) {
            if (axisOptions == AxisOptions::Both) input_.y = (angle > 67.5f && angle < 112.5f) ? 0.f : sign(d.y);
            else input_.y = sign(d.y);
        }
    }
    Place();
}

void VirtualJoystick::PointerUp() {
    bool was_held = held_;
    held_ = false;
    input_ = raw_ = Vec2(0);
    // OnDisable comes here too, so the axes are cleared before this test. The handle and
    // background are touched only if the joystick was held and is still live.
    if (!was_held || destroying() || gameObject().destroying() || !isActiveAndEnabled()) return;
    Measure();
    Place();
    if (mode == JoystickMode::Floating)
        if (UIRect* bg = background.get()) bg->gameObject().SetActive(false);
}

// --- Ui ---------------------------------------------------------------------------

void Ui::SetPointerSource(std::function<PointerState()> source) { Source() = std::move(source); }

PointerState Ui::ReadPointer() {
    // A custom source replaces the input system entirely; setting an empty function brings it
    // back.
    if (Source()) return Source()();
    // The raw state: a press captured for the UI is the UI's to read.
    const InputSystem::State& s = InputSystem::Get().state();
    PointerState p;
    p.held = s.held;
    p.pressed = s.pressed;
    p.released = s.released;
    p.position = s.position;
    return p;
}

bool Ui::ModalShown(const Scene& scene) { return ModalIn(scene); }

bool Ui::CapturesPress(const Scene& scene, const Vec2& screen) {
    // A shown panel claims presses anywhere on the screen, also outside its own rectangle.
    if (ModalIn(scene)) return true;
    const Button* b = ButtonOf(TopmostTarget(scene, screen));
    return b && b->capturesPress;
}

void Ui::Step(Scene& scene) {
    PointerState p = ReadPointer();
    const bool modal = ModalIn(scene);
    if (modal)
        if (VirtualJoystick* held = g_stick.get()) {  // a panel came up over a held joystick
            held->PointerUp();
            g_stick.reset();
        }
    if (p.pressed) {
        Control c = HitControl(scene, p.position);
        // The hit test can still find a joystick that the panel does not cover.
        if (modal) c.joystick = nullptr;
        // ControlOf returns a button or a joystick but not both, so a press sets at most one of
        // the two references.
        g_pressed = Ref<Button>(c.button);
        // A new press can arrive while another joystick is still held; that one is released first,
        // so it does not keep its direction.
        if (VirtualJoystick* old = g_stick.get(); old && old != c.joystick) old->PointerUp();
        g_stick = Ref<VirtualJoystick>(c.joystick);
        if (c.joystick) c.joystick->PointerDown(p.position);
    }
    Button* b = g_pressed.get();
    VirtualJoystick* j = g_stick.get();
    // The pressed look belongs to the button that took the press: it goes when the pointer slides
    // off and returns when it slides back.
    if (b) b->pressed_ = p.held && b->usable() && HitControl(scene, p.position).button == b;
    if (j && p.held) j->PointerDrag(p.position);
    // A pointer that is simply no longer held drops the press without a click. A press and release
    // in the same frame pass through both blocks, so a quick tap still clicks.
    if (p.released || !p.held) {
        if (b) {
            // Cleared before Click, whose handlers may destroy the button.
            b->pressed_ = false;
            if (p.released && b->usable() && HitControl(scene, p.position).button == b) b->Click();
        }
        g_pressed.reset();
        if (VirtualJoystick* js = g_stick.get()) js->PointerUp();
        g_stick.reset();
    }
    // Comes after the release block, so the axes are not fed in the frame in which the joystick is
    // let go.
    if (VirtualJoystick* js = g_stick.get(); js && js->feedAxes && js->isHeld()) {
        InputSystem::Get().FeedAxis("Horizontal", js->Horizontal());
        InputSystem::Get().FeedAxis("Vertical", js->Vertical());
    }
}

Button* Ui::Hit(const Vec2& screen) {
    Scene* s = Scene::Current();
    return s ? HitControl(*s, screen).button : nullptr;
}

GameObject* Ui::HitObject(const Vec2& screen) {
    Scene* s = Scene::Current();
    return s ? const_cast<GameObject*>(TopmostTarget(*s, screen)) : nullptr;
}

std::optional<Rect> Ui::FindRect(std::string_view name) {
    Scene* s = Scene::Current();
    if (!s) return std::nullopt;
    std::optional<Rect> found;
    WalkUi(*s, false, [&](const GameObject& go, const Parts&, const Frame& fr, int) {
        // With duplicate names the first one visited wins, which is the lowest in the draw order.
        // Inactive objects are not visited and so are not found.
        if (!found && go.name() == name) found = fr.rect;
    });
    return found;
}

// Fills out back to front, so the renderer can draw the items in list order. The pressed look is
// on here, unlike in hit tests.
void Ui::BuildDrawList(const Scene& scene, std::vector<UiDrawItem>& out) {
    out.clear();
    WalkUi(scene, true, [&](const GameObject& go, const Parts& parts, const Frame& fr, int order) {
        if (const Image* img = parts.image; img && img->enabled()) {
            UiDrawItem d;
            d.kind = UiDrawItem::Kind::Image;
            d.rect = img->FilledRect(fr.rect, &d.uv);
            d.color = img->color;
            // The tint reaches the image on the button's own object, not its text or its
            // children's images.
            if (parts.button && parts.button->isPressed()) d.color = d.color * parts.button->pressedTint;
            d.color.a *= fr.alpha;
            d.texture = img->texture.get();
            d.sortOrder = order;
            d.object = &go;
            out.push_back(d);
        }
        if (const Text* t = parts.text; t && t->enabled() && !t->text.empty()) {
            UiDrawItem d;
            d.kind = UiDrawItem::Kind::Text;
            d.rect = fr.rect;
            d.color = t->color;
            d.color.a *= fr.alpha;
            d.text = t;
            // fontSize is in canvas units: 40 at half a pixel per unit gives 20 pixels. The
            // vertical unit is used, so a horizontal stretch leaves the font size alone.
            d.fontPixels = t->fontSize * fr.unit.y;
            d.sortOrder = order;
            d.object = &go;
            out.push_back(d);
        }
        if (const VirtualJoystick* j = parts.joystick; j && j->enabled() && !j->background && !j->handle) {
            // No images of its own: drawn from its state.
            Vec2 c = j->isHeld() ? j->backgroundCenter() : fr.rect.center();
            float r = j->isHeld() ? j->radius() : std::min(fr.rect.size.x, fr.rect.size.y) * 0.5f;
            Vec2 h = j->isHeld() ? j->handleCenter() : c;
            UiDrawItem bg;
            bg.kind = UiDrawItem::Kind::JoystickBackground;
            bg.rect = {c - Vec2(r), Vec2(2 * r)};
            bg.color = Color(1, 1, 1, 0.35f * fr.alpha);
            bg.sortOrder = order;
            bg.object = &go;
            out.push_back(bg);
            UiDrawItem hd = bg;
            hd.kind = UiDrawItem::Kind::JoystickHandle;
            // The handle is 0.4 of the radius in each direction: a radius of 100 gives a square of
            // 80 pixels.
            hd.rect = {h - Vec2(r * 0.4f), Vec2(r * 0.8f)};
            hd.color = Color(1, 1, 1, 0.8f * fr.alpha);
            out.push_back(hd);
        }
    });
}

}  // namespace eng
