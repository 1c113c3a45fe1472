// Tween engine (frame step 7).
#pragma once

namespace eng {

class TweenEngine {
public:
    static TweenEngine& Get();
    // Advances every live tween by the frame time, in creation order.
    void Update(float dt);
    // Ends every tween without callbacks (scene reload).
    void KillAll();
};

}  // namespace eng
