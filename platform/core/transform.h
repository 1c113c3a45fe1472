// Position, rotation and scale of a GameObject, and its place in the hierarchy.
//
// Children are ordered: SetParent appends at the end of the new parent's
// children, so indices of earlier children stay stable. World values are
// derived from the parent chain on every read (hierarchies are shallow).
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace eng {

class Transform final : public Component {
public:
    static constexpr const char* kRefTypeName = "Transform";

    // --- local ---
    Vec3 localPosition() const { return local_position_; }
    void SetLocalPosition(const Vec3& p);
    Quat localRotation() const { return local_rotation_; }
    void SetLocalRotation(const Quat& q);
    Vec3 localEulerAngles() const { return ToEuler(local_rotation_); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(Euler(degrees)); }
    Vec3 localScale() const { return local_scale_; }
    void SetLocalScale(const Vec3& s);

    // --- world ---
    Vec3 position() const;
    void SetPosition(const Vec3& p);
    Quat rotation() const;
    void SetRotation(const Quat& q);
    Vec3 eulerAngles() const { return ToEuler(rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(Euler(degrees)); }
    Vec3 lossyScale() const;
    void SetPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const { return rotation() * vec3::forward; }
    Vec3 up() const { return rotation() * vec3::up; }
    Vec3 right() const { return rotation() * vec3::right; }

    // Rotates by Euler angles about the local axes (local rotation * Euler(angles)).
    void Rotate(const Vec3& degrees);
    void Translate(const Vec3& world_delta) { SetPosition(position() + world_delta); }

    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
    Mat4 localToWorldMatrix() const;

    // --- hierarchy ---
    Transform* parent() const { return parent_; }
    // Re-parents (nullptr = scene root). With keep_world_pose the world pose
    // is kept; otherwise the local values are kept. Appends at the end.
    void SetParent(Transform* parent, bool keep_world_pose = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    // Child by index; throws std::out_of_range naming this object when out of range.
    Transform& GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    bool IsChildOf(const Transform& ancestor) const;
    Transform& root();
    // First descendant (depth-first) with this name, or nullptr.
    Transform* Find(std::string_view name) const;

    // Moves whenever this transform or an ancestor changes; physics compares it.
    uint64_t version() const;
    // Moves whenever any transform changes parent (the ancestry of some
    // transform changed): caches of what sits on ancestors compare it.
    static uint64_t hierarchyVersion();

private:
    friend class GameObject;
    friend class Scene;
    void Touch();

    Vec3 local_position_{0, 0, 0};
    Quat local_rotation_{1, 0, 0, 0};
    Vec3 local_scale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    uint64_t own_version_ = 0;
};

}  // namespace eng
