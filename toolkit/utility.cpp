/*
 * Answers small questions about numbers, lists and the pointer, keeping no state between calls.
 * The functions are independent of each other, apart from one list lookup that falls back on the
 * minimum search. Only the timed wait spans frames, and only the pointer lookup needs a main
 * camera.
 */
#include "toolkit/utility.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"

namespace TarquellUtility {

// The draw is 0 or 1, so exactly one of the two values answers true.
bool UtilityManager::GetRandomPossibilities() { return eng::Random::Range(0, 2) > 0; }

float UtilityManager::GetIsoscelesDistance(const eng::Vec3& pos1, const eng::Vec3& pos2) {
    // A leg is the hypotenuse divided by the square root of 2: points 10 apart give about 7.07.
    return glm::length(pos2 - pos1) / 1.4142135f;
}

eng::Routine UtilityManager::WaitForSeconds(float second) {
    float timer = 0;
    while (timer < second) {
        // The running frame counts too, as its time is added before the wait: 0.05 s with frames
        // of 0.02 s sums to 0.02, 0.04, 0.06, so three waits.
        timer += eng::Time::deltaTime();
        co_await eng::WaitEndOfFrame{};
    }
}

int UtilityManager::GetMinimumIndexInList(const std::vector<int>& _list) {
    if (_list.empty()) return -1;
    int best = 0;
    for (int i = 1; i < static_cast<int>(_list.size()); ++i)
        if (_list[static_cast<size_t>(i)] < _list[static_cast<size_t>(best)]) best = i;
    return best;
}

int UtilityManager::GetMaximumIndexInList(const std::vector<int>& _list) {
    if (_list.empty()) return -1;
    int best = 0;
    for (int i = 1; i < static_cast<int>(_list.size()); ++i)
        if (_list[static_cast<size_t>(i)] > _list[static_cast<size_t>(best)]) best = i;
    return best;
}

int UtilityManager::GetClosestMinimumIndexInList(const std::vector<int>& _list, int index) {
    // Widened before adding 1, so the largest int does not overflow.
    const long long next = static_cast<long long>(index) + 1;
    if (next >= 0 && next < static_cast<long long>(_list.size())) return _list[static_cast<size_t>(next)];
    return GetMinimumIndexInList(_list);
}

int UtilityManager::GetValueIndexInList(const std::vector<int>& _list, int value) {
    auto it = std::find(_list.begin(), _list.end(), value);
    return it == _list.end() ? -1 : static_cast<int>(it - _list.begin());
}

bool UtilityManager::IsValueBetweenThem(float value, float minValue, float maxValue) {
    return value >= minValue && value <= maxValue;
}

eng::Vec3 UtilityMouse::GetMouseWorldPosition(const eng::Vec3& mousePos) {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) {
        eng::log::Error("UtilityMouse.GetMouseWorldPosition: no main camera");
        return {0, 0, 0};
    }
    return cam->ScreenToWorldPoint({mousePos.x, mousePos.y, 10.f});
}

}  // namespace TarquellUtility
