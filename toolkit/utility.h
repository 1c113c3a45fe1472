// Small stateless helpers: random picks from lists, positions of the smallest
// and largest numbers, a range test, a distance rule, a frame-counted wait and
// the world point under the pointer. Lists are never changed; -1 means
// "nothing" for the index answers. Random draws use eng::Random (integer
// ranges exclude the upper bound).
#pragma once

#include <algorithm>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "platform/services/random.h"

namespace TarquellUtility {

class UtilityManager {
  public:
    // A fair coin.
    static bool GetRandomPossibilities();

    // Indexes of `list` not in `pickedIndexesList`, ascending (entries out of range are ignored).
    template <class T>
    static std::vector<int> GetUnpickedIndexList(const std::vector<T>& list, const std::vector<int>& pickedIndexesList) {
        std::vector<int> out;
        for (int i = 0; i < static_cast<int>(list.size()); ++i)
            if (std::find(pickedIndexesList.begin(), pickedIndexesList.end(), i) == pickedIndexesList.end())
                out.push_back(i);
        return out;
    }
    // A random unpicked index, or -1. The caller adds the answer to its picked list.
    template <class T>
    static int PickUnpickedIndexInList(const std::vector<T>& list, const std::vector<int>& pickedIndexesList) {
        if (list.empty()) return -1;
        std::vector<int> unpicked = GetUnpickedIndexList(list, pickedIndexesList);
        if (unpicked.empty()) return -1;
        return unpicked[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(unpicked.size())))];
    }

    // The equal sides of a right isosceles triangle whose hypotenuse joins the points.
    static float GetIsoscelesDistance(const eng::Vec3& pos1, const eng::Vec3& pos2);

    // Ends at the end of the first frame at which the summed frame times reach
    // `second`; at once (without waiting) for 0 or less.
    static eng::Routine WaitForSeconds(float second);

    // A random element, or T{} (none) for an empty array.
    template <class T>
    static T GetRandomValueFromArray(const std::vector<T>& values) {
        if (values.empty()) return T{};
        return values[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(values.size())))];
    }

    // 0 .. count-1.
    template <class T>
    static std::vector<int> GetAllIndexesInList(const std::vector<T>& _list) {
        std::vector<int> out(_list.size());
        for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int>(i);
        return out;
    }

    // Position of the smallest / largest value (ties: the earliest), -1 when empty.
    static int GetMinimumIndexInList(const std::vector<int>& _list);
    static int GetMaximumIndexInList(const std::vector<int>& _list);
    // The VALUE stored at index + 1 while that is inside the list; otherwise
    // (also for index + 1 below 0) the POSITION of the smallest value.
    static int GetClosestMinimumIndexInList(const std::vector<int>& _list, int index);
    // First position holding `value`, or -1.
    static int GetValueIndexInList(const std::vector<int>& _list, int value);
    // minValue <= value <= maxValue (false for NaN).
    static bool IsValueBetweenThem(float value, float minValue, float maxValue);
};

class UtilityList {
  public:
    // A random index, or -1 for an empty list.
    template <class T>
    static int GetRandomIndexFromList(const std::vector<T>& list) {
        if (list.empty()) return -1;
        return eng::Random::Range(0, static_cast<int>(list.size()));
    }
    // A random element, or T{} for an empty list.
    template <class T>
    static T GetRandomValueFromIndex(const std::vector<T>& list) {
        if (list.empty()) return T{};
        return list[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(list.size())))];
    }
};

class UtilityMouse {
  public:
    // The main camera's world point under screen point (x, y), 10 units in
    // front of it; mousePos.z is ignored. Without a main camera: an error line and (0, 0, 0).
    static eng::Vec3 GetMouseWorldPosition(const eng::Vec3& mousePos);
};

}  // namespace TarquellUtility
