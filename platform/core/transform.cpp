/*
 * Keeps local position, rotation and scale and derives world values by recursing up the parent
 * chain on each call, with nothing cached. World setters go the other way: they convert the wanted
 * value into the parent's space and store it locally. Pose writes end in Touch, which stamps the
 * transform from one counter shared by all transforms, so a reader can spot a change by comparing
 * numbers. SetParent rewires the child lists on both sides, restores the world pose if asked and
 * reports an activation change last.
 */
#include "platform/core/game_object.h"
#include "platform/core/transform.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>

namespace eng {
namespace {
uint64_t g_version = 0;
uint64_t g_hierarchy_version = 0;
}  // namespace

uint64_t Transform::hierarchyVersion() { return g_hierarchy_version; }

void Transform::Touch() { own_version_ = ++g_version; }

// Takes the newest stamp on the path to the root. Because stamps share one counter, a later write
// to an ancestor exceeds older ones: own 5 under parent 9 gives 9, and 12 once the parent is
// stamped 12.
uint64_t Transform::version() const {
    uint64_t v = own_version_;
    for (Transform* p = parent_; p; p = p->parent_) v = std::max(v, p->own_version_);
    return v;
}

void Transform::SetLocalPosition(const Vec3& p) {
    local_position_ = p;
    Touch();
}
void Transform::SetLocalRotation(const Quat& q) {
    local_rotation_ = glm::normalize(q);
    Touch();
}
void Transform::SetLocalScale(const Vec3& s) {
    local_scale_ = s;
    Touch();
}

Vec3 Transform::position() const {
    if (!parent_) return local_position_;
    return parent_->TransformPoint(local_position_);
}

Quat Transform::rotation() const {
    if (!parent_) return local_rotation_;
    return glm::normalize(parent_->rotation() * local_rotation_);
}

// Multiplies axis by axis and ignores rotation between levels, so a rotated child of an unevenly
// scaled parent gets an approximation; localToWorldMatrix keeps the shear.
Vec3 Transform::lossyScale() const {
    if (!parent_) return local_scale_;
    return parent_->lossyScale() * local_scale_;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    Vec3 p = local_position_ + local_rotation_ * (local_scale_ * local);
    return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint from the outermost ancestor inwards, then removes this level's
// translation, rotation and scale in that order.
Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vec3 d = glm::inverse(local_rotation_) * (p - local_position_);
    // A flattened axis has no inverse, so its coordinate becomes 0 instead of infinity.
    auto safe = [](float s) { return std::abs(s) < 1e-12f ? 0.f : 1.f / s; };
    return {d.x * safe(local_scale_.x), d.y * safe(local_scale_.y), d.z * safe(local_scale_.z)};
}

void Transform::SetPosition(const Vec3& p) {
    local_position_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Touch();
}

void Transform::SetRotation(const Quat& q) {
    local_rotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
    Touch();
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::Rotate(const Vec3& degrees) { SetLocalRotation(local_rotation_ * Euler(degrees)); }

Mat4 Transform::localToWorldMatrix() const {
    Mat4 m = glm::translate(Mat4(1.f), local_position_) * glm::mat4_cast(local_rotation_) *
             glm::scale(Mat4(1.f), local_scale_);
    return parent_ ? parent_->localToWorldMatrix() * m : m;
}

void Transform::SetParent(Transform* parent, bool keep_world_pose) {
    if (parent == parent_) {
        // Re-appending to the same parent moves it to the end, as elsewhere.
        if (parent) {
            auto& ch = parent->children_;
            ch.erase(std::find(ch.begin(), ch.end(), this));
            ch.push_back(this);
        }
        return;
    }
    // Checked before anything changes: a loop in the parent chain would keep the upward walks from
    // ending.
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) throw std::invalid_argument("SetParent: '" + gameObject().name() + "' cannot become a child of its own descendant");
    // World values and activity must be read while the old parent is still linked.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    bool was_active = gameObject().activeInHierarchy();
    if (parent_) {
        auto& ch = parent_->children_;
        ch.erase(std::find(ch.begin(), ch.end(), this));
    }
    parent_ = parent;
    ++g_hierarchy_version;
    if (parent_) parent_->children_.push_back(this);
    gameObject().RefreshActiveInHierarchy();
    if (keep_world_pose) {
        local_position_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
        local_rotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * wr) : wr;
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        // World scale 6 under a parent scale of 2 stores 3; under a parent scale near zero the
        // world value is stored as it is.
        auto div = [](float a, float b) { return std::abs(b) < 1e-12f ? a : a / b; };
        local_scale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    // World values may have moved even if the local ones did not, so the stamp has to advance
    // either way.
    Touch();
    bool now_active = gameObject().activeInHierarchy();
    if (was_active != now_active) gameObject().ActivateTree(now_active);
}

Transform& Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        throw std::out_of_range("child index " + std::to_string(index) + " is out of range: '" +
                                gameObject().name() + "' has " + std::to_string(childCount()) + " children");
    return *children_[index];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& ch = parent_->children_;
    return static_cast<int>(std::find(ch.begin(), ch.end(), this) - ch.begin());
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::Find(std::string_view name) const {
    // A child is tested before its own subtree, and that subtree is finished before the next
    // sibling. This transform itself is not tested.
    for (Transform* c : children_) {
        if (c->gameObject().name() == name) return c;
        if (Transform* d = c->Find(name)) return d;
    }
    return nullptr;
}

}  // namespace eng
