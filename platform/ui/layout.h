// Grid layout: places the active children of a UIRect in rows of equal
// cells, filled left to right from the top, each row centred (so a short
// last row sits in the middle).
//
// Each laid-out child gets anchors and pivot at the centre of the top edge
// of the parent (0.5, 1), sizeDelta = cellSize and the anchoredPosition of
// its cell. Children without a UIRect are skipped. Layout runs in Update
// before the UI step (order -1001), and at once through Apply().
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace eng {

class GridLayout : public Component {
  public:
    static constexpr const char* kRefTypeName = "GridLayout";

    Vec2 cellSize{300, 300};  // canvas units
    Vec2 spacing{20, 20};     // between cells, canvas units
    int columns = 3;          // at least 1
    float paddingTop = 0;     // from the parent's top edge to the first row

    void Update() override { Apply(); }
    // Lays the children out now. Returns the number of cells placed.
    int Apply();
    // The height the rows take (paddingTop included), canvas units.
    float ContentHeight() const;
};

}  // namespace eng
