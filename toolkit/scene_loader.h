// A scene control: opens another scene at the end of the frame, e.g. a
// button's { "call": "LoadScene", "arg": "scenes/sandbox" }. Stored progress is
// not touched; everything of the current scene goes, as with a reload.
#pragma once

#include <string>

#include "platform/core/component.h"

class SceneLoader : public eng::Component {
  public:
    // An id that names no scene file is an error line and the scene stays.
    void LoadScene(const std::string& id);
};
