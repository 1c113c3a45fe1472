// tiny-armory in a browser page (emscripten): the same game and frame as the
// desktop build; the browser calls OneFrame once per animation frame.
//
// The page's query string takes a few of the desktop options:
//   ?level=NAME   play one level in test mode (a short name, or a level file such as "fixture")
//   ?seed=S       seed of the game's random numbers
//   ?reset=1      forget the stored level progress first
//   ?bot=touch    the level's bot plays, but its input is handed to the page
//                 (ta_bot_take) for the browser test to play back as real touches
//
// Saves live in /save, an IndexedDB-backed folder: it is read before the game
// starts and written back after every frame in which a store file changed, so
// a reload or a closed tab keeps every committed write.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/bots/bot_runner.h"
#include "app/game_modules.h"
#include "frame/game_manager.h"
#include "frame/level.h"
#include "frame/level_manager.h"
#include "frame/ui_manager.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/asset_db.h"
#include "platform/gl/gl_renderer.h"
#include "platform/gl/window.h"
#include "platform/runtime/runtime.h"
#include "platform/services/data_dir.h"
#include "platform/services/preferences.h"
#include "platform/services/random.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace {

constexpr const char* kSaveDir = "/save";
constexpr const char* kCanvas = "#canvas";
// Phones keep 60 fps with the backbuffer at most this many pixels per CSS pixel.
constexpr double kMaxPixelRatio = 2.0;
// Longest frame handed to the game after the page was hidden or stalled.
constexpr double kMaxFrameSeconds = 0.1;

// The bot's input, queued for the page: each press, move and release in order,
// so a tap shorter than the page's polling still arrives whole.
class TouchQueue final : public BotInputSink {
  public:
    void Pointer(bool held, eng::Vec2 screen) override {
        const char* kind = held ? (down_ ? "move" : "down") : "up";
        if (!held && !down_) return;
        if (held && down_ && screen.x == last_.x && screen.y == last_.y) return;
        down_ = held;
        last_ = screen;
        Push(kind, screen);
    }
    void Key(eng::Key key, bool down) override {
        events_ += std::string(events_.empty() ? "" : ",") + "[\"" + (down ? "keydown" : "keyup") + "\",\"" +
                   eng::KeyName(key) + "\"]";
    }
    // The queued events as JSON, in CSS pixels from the canvas's top-left corner; then empty.
    std::string Take() {
        std::string out = "[" + events_ + "]";
        events_.clear();
        return out;
    }

  private:
    void Push(const char* kind, eng::Vec2 screen) {
        double css_w = 0, css_h = 0;
        emscripten_get_element_css_size("#canvas", &css_w, &css_h);
        const double x = screen.x * css_w / std::max(1, eng::Screen::width());
        const double y = (eng::Screen::height() - screen.y) * css_h / std::max(1, eng::Screen::height());
        events_ += std::string(events_.empty() ? "" : ",") + "[\"" + kind + "\"," + std::to_string(x) + "," +
                   std::to_string(y) + "]";
    }
    std::string events_;
    bool down_ = false;
    eng::Vec2 last_{0, 0};
};

struct Game {
    std::unique_ptr<eng::Window> window;
    std::unique_ptr<eng::Runtime> runtime;
    std::string level;  // ?level=
    std::shared_ptr<Level> extraLevel;
    double lastNow = 0;
    double fpsSince = 0;
    int fpsFrames = 0;
    long frames = 0;
    double fps = 0;  // over the last whole second
    bool paused = false;
    double savedStamp = 0;
    TouchQueue touches;
    std::unique_ptr<BotRunner> bot;
    BotRunner::Outcome outcome = BotRunner::Outcome::Playing;
};

Game* g_game = nullptr;

std::string QueryParam(const char* name) {
    char* value = reinterpret_cast<char*>(EM_ASM_INT(
        {
            var v = new URLSearchParams(window.location.search).get(UTF8ToString($0));
            return v === null ? 0 : stringToNewUTF8(v);
        },
        name));
    if (!value) return {};
    std::string s(value);
    std::free(value);
    return s;
}

// The newest change of a file in the save folder (milliseconds; the file
// system keeps them finer than stat's seconds), so a frame that wrote a store
// is followed by a write-back to IndexedDB.
double SaveStamp() {
    return EM_ASM_DOUBLE({
        var newest = 0;
        try {
            var names = FS.readdir('/save');
            for (var i = 0; i < names.length; ++i) {
                if (names[i] === '.' || names[i] === '..') continue;
                var node = FS.lookupPath('/save/' + names[i]).node;
                if (node.timestamp > newest) newest = node.timestamp;
            }
        } catch (e) {}
        return newest;
    });
}

void PersistSaves() {
    // Only one write-back runs at a time; a change during one is written by the next.
    EM_ASM({
        if (Module.taSyncing) { Module.taSyncAgain = true; return; }
        Module.taSyncing = true;
        FS.syncfs(false, function(err) {
            Module.taSyncing = false;
            if (err) console.warn('tiny-armory: saving to the browser storage failed: ' + err);
            if (Module.taSyncAgain) { Module.taSyncAgain = false; Module.ccall('ta_persist', null, [], []); }
        });
    });
}

// --level for the page: a short name of the scene's list, or any level file.
void ApplyLevel(Game& game, eng::Scene& scene) {
    if (game.level.empty()) return;
    LevelManager* lm = scene.FindObjectOfType<LevelManager>();
    if (!lm) return;
    lm->testMode = true;
    for (size_t i = 0; i < lm->levels.size(); ++i) {
        if (lm->levels[i] && lm->levels[i]->shortName() == game.level) {
            lm->currentLevelIndex = static_cast<int>(i);
            return;
        }
    }
    if (!game.extraLevel) {
        std::string err;
        const std::string id = "levels/" + game.level;
        if (eng::data::IsValidId(id)) game.extraLevel = eng::Assets::Get<Level>(id, &err);
        if (!game.extraLevel) {
            eng::log::Error("page: no level '" + game.level + "'" + (err.empty() ? "" : ": " + err));
            game.level.clear();
            lm->testMode = false;
            return;
        }
    }
    lm->levels.push_back(game.extraLevel);
    lm->currentLevelIndex = static_cast<int>(lm->levels.size()) - 1;
}

// The canvas backbuffer follows the page: CSS size times the device pixel ratio (capped).
void FitCanvas(Game& game) {
    double css_w = 0, css_h = 0;
    emscripten_get_element_css_size(kCanvas, &css_w, &css_h);
    const double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
    int w = std::max(1, static_cast<int>(std::lround(css_w * ratio)));
    int h = std::max(1, static_cast<int>(std::lround(css_h * ratio)));
    int cw = 0, ch = 0;
    emscripten_get_canvas_element_size(kCanvas, &cw, &ch);
    if (cw != w || ch != h) {
        emscripten_set_canvas_element_size(kCanvas, w, h);
        SDL_SetWindowSize(game.window->sdlWindow(), static_cast<int>(css_w), static_cast<int>(css_h));
        game.window->SyncSize();
        // SDL may have put its own size on the canvas; ours wins.
        emscripten_set_canvas_element_size(kCanvas, w, h);
        game.window->SyncSize();
    }
}

// A hidden page (another tab, the phone's home screen) and the phone's back
// gesture pause the game; the frame clock does not jump when it comes back.
bool g_hidden = false, g_held = false;

void UpdatePause() {
    if (!g_game) return;
    g_game->paused = g_hidden || g_held;
    if (g_game->paused) PersistSaves();
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    g_hidden = e->hidden;
    UpdatePause();
    return EM_FALSE;
}

void OneFrame() {
    Game& game = *g_game;
    const double now = emscripten_get_now() / 1000.0;
    game.window->PumpEvents();  // Escape has no meaning in a page: the tab is closed instead
    if (game.paused) {
        game.lastNow = now;
        return;
    }
    FitCanvas(game);
    double dt = game.lastNow > 0 ? now - game.lastNow : 1.0 / 60.0;
    game.lastNow = now;
    dt = std::clamp(dt, 0.001, kMaxFrameSeconds);
    if (game.bot && game.outcome == BotRunner::Outcome::Playing) game.bot->BeforeFrame();
    game.runtime->Frame(static_cast<float>(dt));
    if (game.bot && game.outcome == BotRunner::Outcome::Playing) game.outcome = game.bot->AfterFrame();
    ++game.frames;
    if (game.frames == 1) {
        EM_ASM({
            console.log('tiny-armory: first frame at ' + performance.now().toFixed(0) + ' ms');
            if (Module.taFirstFrame) Module.taFirstFrame();
        });
    }
    ++game.fpsFrames;
    if (now - game.fpsSince >= 1.0) {
        const double fps = game.fpsFrames / (now - game.fpsSince);
        if (game.fpsSince > 0) {
            game.fps = fps;
            EM_ASM({ Module.taFps = $0; }, fps);
        }
        game.fpsSince = now;
        game.fpsFrames = 0;
    }
    if (double stamp = SaveStamp(); stamp != game.savedStamp) {
        game.savedStamp = stamp;
        PersistSaves();
    }
}

}  // namespace

extern "C" {

// Writes the save folder back to IndexedDB (also called from the page).
EMSCRIPTEN_KEEPALIVE void ta_persist() { PersistSaves(); }

// Called by the page once /save holds what IndexedDB had.
EMSCRIPTEN_KEEPALIVE void ta_start() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // one tap is one press
    auto* game = new Game();  // lives as long as the page
    g_game = game;
    game->level = QueryParam("level");
    if (QueryParam("bot") == "touch") game->bot = std::make_unique<BotRunner>(false, 0, &game->touches);
    if (std::string seed = QueryParam("seed"); !seed.empty())
        eng::Random::Seed(std::strtoull(seed.c_str(), nullptr, 10));
    eng::SetUserDataDir(kSaveDir);
    RegisterGameModules();
    eng::data::Install();
    if (QueryParam("reset") == "1") eng::Preferences::Get().DeleteKey("currentLevel");

    std::string error;
    eng::WindowSettings settings;
    settings.vsync = false;  // the browser paces the frames
    settings.offscreenWithoutDisplay = false;  // a page has no DISPLAY, and needs none
    game->window = eng::Window::Create(settings, error);
    if (!game->window) {
        EM_ASM({ Module.taFatal(UTF8ToString($0)); }, error.c_str());
        return;
    }
    // A phone's browser (and a software rasteriser) has less to spend per
    // pixel than a desktop: no multisampling by default, a smaller shadow map.
    eng::GlRendererSettings quality;
    quality.msaaSamples = 1;
    quality.shadowMapSize = 512;
    if (std::string v = QueryParam("msaa"); !v.empty()) quality.msaaSamples = std::atoi(v.c_str());
    if (std::string v = QueryParam("shadows"); !v.empty()) quality.shadowMapSize = std::atoi(v.c_str());
    std::unique_ptr<eng::Renderer> renderer = eng::GlRenderer::Create(*game->window, error, quality);
    if (!renderer) {
        EM_ASM({ Module.taFatal(UTF8ToString($0)); }, error.c_str());
        return;
    }
    game->runtime = std::make_unique<eng::Runtime>(std::move(renderer));
    game->runtime->onSceneLoaded = [game](eng::Scene& scene) { ApplyLevel(*game, scene); };
    if (!game->runtime->LoadScene("scenes/main", error)) {
        EM_ASM({ Module.taFatal(UTF8ToString($0)); }, error.c_str());
        return;
    }
    ApplyLevel(*game, game->runtime->scene());
    game->savedStamp = SaveStamp();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    FitCanvas(*game);
    emscripten_set_main_loop(OneFrame, 0, false);
}

// For the page and its tests: the state of play as JSON.
EMSCRIPTEN_KEEPALIVE const char* ta_status() {
    static std::string out;
    int state = -1;
    std::string level_text;
    if (GameManager* gm = GameManager::Instance.get()) state = static_cast<int>(gm->state);
    if (UIManager* ui = UIManager::Instance.get())
        if (eng::Text* t = ui->levelText.get()) level_text = t->text;
    std::string playing;
    if (g_game && g_game->runtime)
        if (LevelManager* lm = g_game->runtime->scene().FindObjectOfType<LevelManager>())
            if (const Level* l = lm->playing()) playing = l->shortName();
    auto quote = [](const std::string& s) {
        std::string q = "\"";
        for (char c : s) {
            if (c == '"' || c == '\\') q += '\\';
            if (static_cast<unsigned char>(c) >= 0x20) q += c;
        }
        return q + "\"";
    };
    out = "{\"frames\":" + std::to_string(g_game ? g_game->frames : 0) + ",\"state\":" + std::to_string(state) +
          ",\"levelText\":" + quote(level_text) + ",\"level\":" + quote(playing) +
          ",\"screen\":[" + std::to_string(eng::Screen::width()) + "," + std::to_string(eng::Screen::height()) +
          "],\"fps\":" + std::to_string(g_game ? g_game->fps : 0.0) + "}";
    return out.c_str();
}

// The page's pause overlay (shown after the phone's back gesture): 1 pauses, 0 resumes.
EMSCRIPTEN_KEEPALIVE void ta_pause(int on) {
    g_held = on != 0;
    UpdatePause();
}

// Short names of the shipped levels (the main scene's list), comma-separated.
EMSCRIPTEN_KEEPALIVE const char* ta_levels() {
    static std::string out;
    out.clear();
    if (g_game && g_game->runtime)
        if (LevelManager* lm = g_game->runtime->scene().FindObjectOfType<LevelManager>())
            for (const auto& l : lm->levels)
                if (l && l != g_game->extraLevel) out += (out.empty() ? "" : ",") + l->shortName();
    return out.c_str();
}

// The bot's queued input for the page to play back (?bot=touch), as JSON.
EMSCRIPTEN_KEEPALIVE const char* ta_bot_take() {
    static std::string out;
    out = g_game ? g_game->touches.Take() : "[]";
    if (g_game && g_game->outcome == BotRunner::Outcome::Failed) {
        eng::log::Error("page: " + g_game->bot->error());
        g_game->outcome = BotRunner::Outcome::Lost;
    }
    return out.c_str();
}

// Where the active UI object `name` is, in CSS pixels from the canvas's top-left
// corner ("" when there is none): "x y w h".
EMSCRIPTEN_KEEPALIVE const char* ta_ui_rect(const char* name) {
    static std::string out;
    out.clear();
    auto r = eng::Ui::FindRect(name ? name : "");
    if (!r) return out.c_str();
    double css_w = 0, css_h = 0;
    emscripten_get_element_css_size(kCanvas, &css_w, &css_h);
    const double kx = css_w / std::max(1, eng::Screen::width()), ky = css_h / std::max(1, eng::Screen::height());
    const double top = (eng::Screen::height() - r->max().y) * ky;
    out = std::to_string(r->min.x * kx) + " " + std::to_string(top) + " " + std::to_string(r->size.x * kx) + " " +
          std::to_string(r->size.y * ky);
    return out.c_str();
}

}  // extern "C"

int main() {
    eng::SetAppIdentity("tiny-armory", "TINY_ARMORY_DATA_DIR");
    // Mount the save folder and read it back from IndexedDB, then start.
    EM_ASM({
        FS.mkdir('/save');
        FS.mount(IDBFS, {}, '/save');
        FS.syncfs(true, function(err) {
            if (err) console.warn('tiny-armory: the browser storage could not be read (' + err + '); starting clean');
            Module.ccall('ta_start', null, [], []);
        });
    });
    return 0;
}
