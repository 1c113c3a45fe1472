// The stored record of the skin the gun-cleaning level applied: one field,
// mainTexture. Its JSON form (weapons/stored_skin.h) names the texture by its
// stable asset id, so it survives reloads and restarts.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/render/texture.h"

struct SaveWeapon {
    std::shared_ptr<eng::Texture2D> mainTexture;

    explicit SaveWeapon(std::shared_ptr<eng::Texture2D> mainTexture) : mainTexture(std::move(mainTexture)) {}

    // {"mainTexture":"<asset id>"}; "" when the texture has no stable id
    // (made at run time) or is not a weapon skin.
    std::string ToJson() const;
    // The record of stored text, resolved through the asset catalogue;
    // nullopt (with the reason in `why`) for anything unusable.
    static std::optional<SaveWeapon> FromJson(const std::string& text, std::string* why = nullptr);
};
