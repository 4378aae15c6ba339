/*
 * Switches two lists of nodes on a matching platform; the shared activated flag blocks just the
 * activate list, so deactivate is still applied.
 */
#include "toolbox/presentation/SetActiveOnPlatform.h"

#include "engine/core/Node.h"

namespace ostrane::toolbox {

void SetActiveOnPlatform::Awake() {
    if (ExperienceSwitcher::currentPlatform() != platform) return;
    if (!activated)
        for (engine::Node* n : activate)
            if (n) n->SetActive(true);
    for (engine::Node* n : deactivate)
        if (n) n->SetActive(false);
}

} // namespace ostrane::toolbox
