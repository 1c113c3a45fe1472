// How mesh and texture ids become assets (installed by RegisterRenderComponents).
//
// Meshes: "primitive/<kind>[/<numbers joined by x>]":
//   primitive/box[/WxHxD]          primitive/sphere[/R[xSEGMENTS]]
//   primitive/cylinder[/RxH[xSEGMENTS]]  primitive/capsule[/RxH[xSEGMENTS]]
//   primitive/cone[/RxH[xSEGMENTS]]      primitive/plane[/WxD[xSUBDIVISIONS]]
//   primitive/quad[/WxH]                 primitive/torus[/RxTUBE[xSEGMENTSxSIDES]]
//   primitive/roundedbox[/WxHxD[xCORNER[xSTEPS]]] (STEPS cuts per rounded edge, default 3)
// Counts default to 24 segments (torus 32 x 16); small props look the same with fewer.
// e.g. "primitive/box/1x0.2x1". Sizes are world units (0 < size <= 1000).
//
// Textures: procedural ids "tex/..." (see procedural.h), and PNG files under
// assets/textures: "textures/wood" reads assets/textures/wood.png. An id that
// is not a well-formed asset id is refused before anything is opened.
#pragma once

#include <memory>
#include <string>

#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace eng {

std::shared_ptr<Mesh> ResolveMeshId(const std::string& id, std::string& error);
std::shared_ptr<Texture2D> ResolveTextureId(const std::string& id, std::string& error);
// Decodes a PNG (or any format stb_image reads) held in memory; row 0 of the
// result is the bottom row. nullptr and a sentence in `error` on bad data.
std::shared_ptr<Texture2D> DecodeImage(const unsigned char* bytes, size_t size, std::string& error);
// Sets the resolvers of Mesh and Texture2D in the asset catalogue.
void InstallRenderResolvers();

}  // namespace eng
