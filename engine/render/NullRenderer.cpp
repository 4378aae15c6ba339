#include "engine/render/NullRenderer.h"

#include "engine/render/Mesh.h"

namespace engine {

// Nothing is on a GPU, but the list of released meshes must not grow.
void NullRenderer::BeginFrame() { (void)Mesh::TakeReleased(); }

void NullRenderer::FinishFrame() {
    ++framesFinished;
    const std::string shot = TakePendingScreenshot();
    if (!shot.empty()) Screenshot(shot);
}

} // namespace engine
