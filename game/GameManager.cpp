#include "game/GameManager.h"

bool GameManager::IsFirstGameVersionScene(std::string_view sceneName) {
    return !sceneName.ends_with(scenarioBSuffix);
}
