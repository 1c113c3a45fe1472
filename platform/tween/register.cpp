/*
 * Connects TweenAnimation and its enums to the data loader. RegisterTweenComponents first records
 * the enum names, then binds the component's fields and operations to their names in data. Enum
 * fields go through ReadLoose and the end value through ReadTo, while the other fields bind
 * straight to members. Both readers return an empty string on success or an error text, and leave
 * the component unchanged on error.
 */
#include "platform/tween/register.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/core/registry.h"
#include "platform/tween/tween_animation.h"

namespace eng {

namespace {

// The size test comes first because std::equal reads as many characters from b as a has. The casts
// matter too: tolower is undefined for a negative char.
bool SameLoose(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Enum names in any letter case ("outQuad", "OutQuad"), or the integer.
template <class E>
std::string ReadLoose(const Json& j, E& out) {
    // The names are looked up by enum type when a value is read, so the enum must have been
    // registered by then for the loose match to work.
    const auto* names = EnumNames::Find(typeid(E));
    if (j.is_string() && names) {
        std::string s = j.get<std::string>();
        for (auto& [n, v] : *names)
            if (SameLoose(n, s)) {
                // Takes the registered number as the enum value: "outquad" matches "OutQuad" and
                // gives 2, which is Ease::OutQuad.
                out = static_cast<E>(v);
                return {};
            }
    }
    // Integers and strings that matched no name end up here, so the codec decides whether they are
    // valid and words the error. The output is written only on success.
    int i = 0;
    std::string err = codec::ReadEnum(j, typeid(E), i);
    if (err.empty()) out = static_cast<E>(i);
    return err;
}

// A number (every component) or a list of 1 to 4 numbers.
std::string ReadTo(TweenAnimation& a, const Json& j) {
    if (j.is_number()) {
        float f = 0;
        if (std::string err = codec::ReadFloat(j, f); !err.empty()) return err;
        // One number fills all four components: 2 gives (2, 2, 2, 2), so a uniform scale needs no
        // list.
        a.to = Vec4(f, f, f, f);
        return {};
    }
    if (!j.is_array() || j.empty() || j.size() > 4)
        return "expected a number or a list of 1 to 4 numbers, got " + codec::Describe(j);
    // Components left out of a list keep these defaults: [5, 6] gives (5, 6, 0, 1). The last is 1,
    // not 0, unlike the single-number form, which sets it as well.
    Vec4 v{0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return "item " + std::to_string(i) + ": expected a number, got " + codec::Describe(j[i]);
        if (std::string err = codec::ReadFloat(j[i], v[static_cast<int>(i)]); !err.empty())
            return "item " + std::to_string(i) + ": " + err;
    }
    // Stored only after each item has been read, so a bad third item does not leave the first two
    // applied.
    a.to = v;
    return {};
}

}  // namespace

void RegisterTweenComponents(Registry& r) {
    // These numbers must follow the declaration order of Ease, because ReadLoose casts them
    // without a check. Inserting a curve in the middle of the enum means renumbering here.
    EnumNames::Register<Ease>({{"Linear", 0},
                               {"InQuad", 1},
                               {"OutQuad", 2},
                               {"InOutQuad", 3},
                               {"InCubic", 4},
                               {"OutCubic", 5},
                               {"InOutCubic", 6},
                               {"InSine", 7},
                               {"OutSine", 8},
                               {"InOutSine", 9},
                               {"InBack", 10},
                               {"OutBack", 11},
                               {"InBounce", 12},
                               {"OutBounce", 13},
                               {"InOutBounce", 14}});
    EnumNames::Register<LoopType>({{"Restart", 0}, {"Yoyo", 1}, {"Incremental", 2}});
    // The same cast applies to these, so each number must equal its TweenKind value.
    EnumNames::Register<TweenKind>({{"move", 0},
                                    {"localMove", 1},
                                    {"moveX", 2},
                                    {"moveY", 3},
                                    {"moveZ", 4},
                                    {"localMoveX", 5},
                                    {"localMoveY", 6},
                                    {"localMoveZ", 7},
                                    {"rotate", 8},
                                    {"localRotate", 9},
                                    {"scale", 10},
                                    {"fade", 11},
                                    {"color", 12},
                                    {"shakeScale", 13},
                                    {"lookAt", 14}});

    // The strings are the names data uses, separate from the C++ names: "PlayAll" runs PlayAllOp,
    // for example. Renaming a member leaves data valid; renaming a string does not.
    r.Add<TweenAnimation>("TweenAnimation")
        .FieldFn("kind", [](TweenAnimation& a, const Json& j, LoadContext&) { return ReadLoose(j, a.kind); })
        .FieldFn("to", [](TweenAnimation& a, const Json& j, LoadContext&) { return ReadTo(a, j); })
        .Field("duration", &TweenAnimation::duration)
        .Field("delay", &TweenAnimation::delay)
        .FieldFn("ease", [](TweenAnimation& a, const Json& j, LoadContext&) { return ReadLoose(j, a.ease); })
        .Field("loops", &TweenAnimation::loops)
        .FieldFn("loopType", [](TweenAnimation& a, const Json& j, LoadContext&) { return ReadLoose(j, a.loopType); })
        .Field("id", &TweenAnimation::id)
        .Field("autoPlay", &TweenAnimation::autoPlay)
        .Field("relative", &TweenAnimation::relative)
        .Field("target", &TweenAnimation::target)
        .Field("strength", &TweenAnimation::strength)
        .Field("vibrato", &TweenAnimation::vibrato)
        .Field("randomness", &TweenAnimation::randomness)
        .Field("fadeOut", &TweenAnimation::fadeOut)
        .Field("onStart", &TweenAnimation::onStart)
        .Field("onComplete", &TweenAnimation::onComplete)
        .Op("Play", &TweenAnimation::Play)
        .Op("Restart", &TweenAnimation::Restart)
        .Op("Pause", &TweenAnimation::Pause)
        .Op("Rewind", &TweenAnimation::Rewind)
        .Op("Complete", &TweenAnimation::Complete)
        .Op("Kill", &TweenAnimation::Kill)
        .Op("PlayAll", &TweenAnimation::PlayAllOp)
        .Op("PlayById", &TweenAnimation::PlayByIdOp)
        .Op("RestartAll", &TweenAnimation::RestartAllOp)
        .Op("RestartById", &TweenAnimation::RestartByIdOp);
}

}  // namespace eng
