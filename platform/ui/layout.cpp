/*
 * Turns the active child rectangles into centred rows of cells. Apply writes anchors, size and
 * position into the children, and ContentHeight works out the height from the same list of cells,
 * so the two agree on the count.
 */
#include "platform/ui/layout.h"

#include <algorithm>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/ui/canvas.h"

namespace eng {
namespace {
std::vector<UIRect*> Cells(const GameObject& go) {
    std::vector<UIRect*> out;
    const Transform& t = go.transform();
    for (int i = 0; i < t.childCount(); ++i) {
        GameObject& child = t.GetChild(i).gameObject();
        if (!child.activeSelf() || child.destroying()) continue;
        if (UIRect* r = child.GetComponent<UIRect>()) out.push_back(r);
    }
    return out;
}
}  // namespace

int GridLayout::Apply() {
    const int cols = std::max(1, columns);
    std::vector<UIRect*> cells = Cells(gameObject());
    const int n = static_cast<int>(cells.size());
    for (int i = 0; i < n; ++i) {
        const int row = i / cols, col = i % cols;
        const int in_row = std::min(cols, n - row * cols);
        UIRect& r = *cells[i];
        r.anchorMin = r.anchorMax = {0.5f, 1};
        r.pivot = {0.5f, 0.5f};
        r.sizeDelta = cellSize;
        // Offset from the middle of the row: three cells 300 wide with spacing 20 land at -320, 0
        // and 320, and a last row of two at -160 and 160.
        const float x = (col - (in_row - 1) * 0.5f) * (cellSize.x + spacing.x);
        const float y = -(paddingTop + row * (cellSize.y + spacing.y) + cellSize.y * 0.5f);
        r.SetAnchoredPosition({x, y});
    }
    return n;
}

float GridLayout::ContentHeight() const {
    const int n = static_cast<int>(Cells(gameObject()).size());
    // Rounds up: 7 cells in 3 columns make 3 rows.
    const int rows = (n + std::max(1, columns) - 1) / std::max(1, columns);
    return paddingTop + (rows > 0 ? rows * cellSize.y + (rows - 1) * spacing.y : 0);
}

}  // namespace eng
