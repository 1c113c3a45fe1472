/*
 * Ties the UI component types, their fields and their enum values to names in the registry, so
 * that they can be filled from JSON. Fields bind through member pointers, except the two whose
 * values sit behind setters: those decode the JSON first and then call the setter. The update
 * orders given here put grid layout before the UI step, and the UI step before game code.
 */
#include "platform/ui/register.h"

#include <nlohmann/json.hpp>

#include "platform/core/registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/joystick.h"
#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"

namespace eng {

void RegisterUiComponents(Registry& r) {
    EnumNames::Register<FillMethod>({{"Horizontal", 0}, {"Vertical", 1}});
    // Several names share a value because the origin is relative to the fill method: Left and
    // Bottom both mean the start of the axis. FilledRect picks the axis from the method and only
    // asks whether the origin is the end.
    EnumNames::Register<FillOrigin>({{"Left", 0}, {"Right", 1}, {"Bottom", 0}, {"Top", 1}, {"Start", 0}, {"End", 1}});
    // Values run row by row, three to a row: MiddleRight is 1 * 3 + 2 = 5.
    EnumNames::Register<TextAlign>({{"UpperLeft", 0},
                                    {"UpperCenter", 1},
                                    {"UpperRight", 2},
                                    {"MiddleLeft", 3},
                                    {"MiddleCenter", 4},
                                    {"MiddleRight", 5},
                                    {"LowerLeft", 6},
                                    {"LowerCenter", 7},
                                    {"LowerRight", 8}});
    EnumNames::Register<JoystickMode>({{"Fixed", 0}, {"Floating", 1}});
    EnumNames::Register<AxisOptions>({{"Both", 0}, {"Horizontal", 1}, {"Vertical", 2}});

    r.Add<Canvas>("Canvas")
        .Order(-1000)  // the UI step runs before game Updates
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("match", &Canvas::match)
        .Field("sortOrder", &Canvas::sortOrder);
    r.Add<UIRect>("UIRect")
        .Field("anchorMin", &UIRect::anchorMin)
        .Field("anchorMax", &UIRect::anchorMax)
        .Field("pivot", &UIRect::pivot)
        .Field("sizeDelta", &UIRect::sizeDelta)
        .FieldFn("anchoredPosition", [](UIRect& u, const Json& j, LoadContext& ctx) {
            // The position is stored in the transform, so it goes through the setter, which also
            // keeps the local z. A failed read writes nothing and hands the error text back.
            Vec2 p{0, 0};
            std::string err = FieldCodec<Vec2>::Read(j, ctx, p);
            if (err.empty()) u.SetAnchoredPosition(p);
            return err;
        });
    r.Add<Image>("Image")
        .Field("color", &Image::color)
        .Field("texture", &Image::texture)
        .FieldFn("fillAmount",
                 [](Image& i, const Json& j, LoadContext& ctx) {
                     // The setter limits the value to 0..1, so 1.5 in the data gives a full image.
                     // On a failed read the fill amount stays as it was.
                     float f = 1;
                     std::string err = FieldCodec<float>::Read(j, ctx, f);
                     if (err.empty()) i.SetFillAmount(f);
                     return err;
                 })
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("raycastTarget", &Image::raycastTarget);
    r.Add<Text>("Text")
        .Field("text", &Text::text)
        .Field("color", &Text::color)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("bold", &Text::bold)
        .Field("raycastTarget", &Text::raycastTarget);
    // Click is the same method that Ui::Step calls on release, so a call by name is also ignored
    // while the button is not usable.
    r.Add<Button>("Button")
        .Field("onClick", &Button::onClick)
        .Field("interactable", &Button::interactable)
        .Field("pressedTint", &Button::pressedTint)
        .Field("pressedScale", &Button::pressedScale)
        .Field("capturesPress", &Button::capturesPress)
        .Op("Click", &Button::Click);
    r.Add<GridLayout>("GridLayout")
        .Order(-1001)  // cells are placed before the UI step hit-tests them
        .Field("cellSize", &GridLayout::cellSize)
        .Field("spacing", &GridLayout::spacing)
        .Field("columns", &GridLayout::columns)
        .Field("paddingTop", &GridLayout::paddingTop);
    r.Add<ModalPanel>("ModalPanel");
    r.Add<Text3D>("Text3D")
        .Field("text", &Text3D::text)
        .Field("color", &Text3D::color)
        .Field("size", &Text3D::size)
        .Field("alignment", &Text3D::alignment)
        .Field("bold", &Text3D::bold);
    // background and handle may both stay unset: BuildDrawList then draws the joystick from its
    // own state.
    r.Add<VirtualJoystick>("VirtualJoystick")
        .Field("mode", &VirtualJoystick::mode)
        .Field("axisOptions", &VirtualJoystick::axisOptions)
        .Field("snapX", &VirtualJoystick::snapX)
        .Field("snapY", &VirtualJoystick::snapY)
        .Field("deadZone", &VirtualJoystick::deadZone)
        .Field("handleRange", &VirtualJoystick::handleRange)
        .Field("feedAxes", &VirtualJoystick::feedAxes)
        .Field("background", &VirtualJoystick::background)
        .Field("handle", &VirtualJoystick::handle);
}

}  // namespace eng
