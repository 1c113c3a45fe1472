/*
 * Makes IndentDraw and IndentActor known to the registry under their scene-data names, exposing
 * the fields IndentDraw reads in Awake and while stamping; IndentActor has no data of its own.
 */
#include "indent/register.h"

#include "indent/indent_draw.h"
#include "platform/core/registry.h"

void RegisterIndentComponents(eng::Registry& r) {
    using namespace Fenwarl::IndentSurface;
    r.Add<IndentDraw>("IndentDraw")
        .Field("texture", &IndentDraw::texture)
        .Field("stampTexture", &IndentDraw::stampTexture)
        .Field("tempTestRenderTexture", &IndentDraw::tempTestRenderTexture)
        .Field("rtWidth", &IndentDraw::rtWidth)
        .Field("rtHeight", &IndentDraw::rtHeight)
        .Field("mat", &IndentDraw::mat);
    r.Add<IndentActor>("IndentActor");
}
