// The sand table as a player uses it: the joystick rolls the ball, the dents
// trail behind it, and Back returns to the game with the progress untouched.
#include <gtest/gtest.h>

#include "app/game_modules.h"
#include "indent/indent_draw.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/services/preferences.h"
#include "platform/ui/ui.h"
#include "tests/support/temp_dir.h"

using namespace eng;
using Fenwarl::IndentSurface::IndentDraw;

namespace {

int Dented(const Texture2D& map) {
    int n = 0;
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x) n += map.GetPixel(x, y).r > 0 ? 1 : 0;
    return n;
}

}  // namespace

TEST(SandboxTest, TheJoystickRollsTheBallAndDentsTrailBehindItThenBackReturns) {
    RegisterGameModules();
    data::Install();
    Clock::Reset();
    TempDir saves;
    Preferences::Open(saves.path);
    Preferences::Get().SetInt("currentLevel", 2);
    Screen::SetSize(540, 960);
    Runtime rt;
    std::string err;
    ASSERT_TRUE(rt.LoadScene("scenes/sandbox", err)) << err;
    rt.Frame(1 / 60.f);
    GameObject* ball = rt.scene().Find("Ball");
    IndentDraw* sand = rt.scene().FindObjectOfType<IndentDraw>();
    ASSERT_TRUE(ball && sand);
    const Vec3 start = ball->transform().position();
    const int at_rest = Dented(*sand->targetTexture());
    EXPECT_GT(at_rest, 0);  // stamped below the ball even before it moves

    // Hold the stick up and to the right, through the real input path.
    auto stick = Ui::FindRect("Joystick");
    ASSERT_TRUE(stick);
    InputSystem::Get().SetPointer(true, stick->center());
    rt.Frame(1 / 60.f);
    InputSystem::Get().SetPointer(true, stick->center() + Vec2{60, 90});
    for (int i = 0; i < 120; ++i) rt.Frame(1 / 60.f);
    InputSystem::Get().SetPointer(false, stick->center());
    rt.Frame(1 / 60.f);
    const Vec3 moved = ball->transform().position();
    EXPECT_GT(moved.z - start.z, 0.5f) << "pushing the stick up rolls the ball away from the camera";
    EXPECT_GT(moved.x - start.x, 0.2f);
    EXPECT_GT(Dented(*sand->targetTexture()), at_rest * 4) << "the path is dented, not only the start";

    // Back: the main scene again, the stored progress as it was.
    auto back = Ui::FindRect("BackButton");
    ASSERT_TRUE(back);
    InputSystem::Get().SetPointer(true, back->center());
    rt.Frame(1 / 60.f);
    InputSystem::Get().SetPointer(false, back->center());
    rt.Frame(1 / 60.f);
    rt.Frame(1 / 60.f);
    EXPECT_EQ(rt.sceneId(), "scenes/main");
    EXPECT_EQ(Preferences::Get().GetInt("currentLevel", -1), 2);
    Preferences::Close();
}
