// The screen panels around every level: start, win, lose, store and
// gameplay; the level text; the scene's virtual joystick; and the handlers
// of the three frame buttons (bound in the scene).
//
// Each Show*Panel property keeps a flag: writing the value it already has
// does nothing, so a panel is shown at most once per change. The flags are
// read from the panels on the first frame and change only through the
// properties afterwards.
#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/ui/joystick.h"
#include "platform/ui/widgets.h"

class UIManager : public eng::Component {
  public:
    static constexpr const char* kRefTypeName = "UIManager";
    static eng::Ref<UIManager> Instance;

    eng::Ref<eng::GameObject> winPanel;       // continue -> WinContinueDo
    eng::Ref<eng::GameObject> losePanel;      // continue -> LoseContinueDo
    eng::Ref<eng::GameObject> storePanel;     // shown only by scene controls
    eng::Ref<eng::GameObject> startPanel;     // start -> StartButtonDo
    eng::Ref<eng::GameObject> gamePlayPanel;  // no code touches it
    eng::Ref<eng::Text> levelText;            // "Level N"
    eng::Ref<eng::VirtualJoystick> joyStick;  // taken by the gun-cleaning level

    void Awake() override;
    void Start() override;

    bool ShowWinPanel() const { return showingWinPanel; }
    void ShowWinPanel(bool show);
    bool ShowLosePanel() const { return showingLosePanel; }
    void ShowLosePanel(bool show);
    bool ShowStartPanel() const { return showingStartPanel; }
    void ShowStartPanel(bool show);
    bool ShowStorePanel() const { return showingStorePanel; }
    void ShowStorePanel(bool show);

    // Button handlers.
    void StartButtonDo();   // state Play, then hides the start panel
    void WinContinueDo();   // LevelManager::LoadLevel (progress already advanced)
    void LoseContinueDo();  // LevelManager::LoadLevel (same progress)

  private:
    void Show(bool& flag, const eng::Ref<eng::GameObject>& panel, const char* field, bool show);

    bool showingWinPanel = false;
    bool showingLosePanel = false;
    bool showingStartPanel = false;
    bool showingStorePanel = false;
};
