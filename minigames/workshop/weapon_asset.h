// `Weapon`: a data asset describing one weapon of the workshop. Only
// `stage` (the number of mods to fit) drives behaviour (GamePlay); the rest
// is for makers and display.
//
//   assets/levels/modfit/weapon.json
//   { "id": 1, "stage": 4, "weaponName": "Scout carbine",
//     "weapon": "<template id>", "weaponParts": ["<template id>", ...],
//     "weaponMaterial": ["<material id>", ...], "weaponMods": ["<template id>", ...] }
//
// Every key but "stage" is optional; unknown keys, a negative or non-integer
// stage, and ids that do not resolve are load errors naming the file and key.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/builder.h"
#include "platform/render/material.h"

struct Weapon {
    static constexpr const char* kAssetKind = "weapon";

    int id = 0;
    int stage = 0;
    std::string weaponName;
    std::shared_ptr<eng::Template> weapon;
    std::vector<std::shared_ptr<eng::Template>> weaponParts;
    std::vector<std::shared_ptr<eng::Material>> weaponMaterial;
    std::vector<std::shared_ptr<eng::Template>> weaponMods;
};

// Reads the weapon file `id` (the catalogue's resolver for Weapon).
std::shared_ptr<Weapon> LoadWeaponAsset(const std::string& id, std::string& error);
