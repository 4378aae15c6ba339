/*
 * Ties the names used in scene descriptions to members of the camera, light and mesh renderer
 * classes. The fields shared by both mesh renderer types are listed once in RendererFields, which
 * is applied to each type's builder. The strings are the scene's keys, so renaming one changes
 * what scenes must write.
 */
#include "engine/render/RenderComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

namespace {
// The member types are named because a base-class member does not deduce
// against the derived builder.
template <class T> ComponentRegistry::Builder<T>& RendererFields(ComponentRegistry::Builder<T>& b) {
    // With the type named, a pointer to a MeshRenderer member converts to a pointer to a member of
    // T, which deduction would not do. The template keyword is needed because b's type depends on
    // T.
    return b.template Field<std::string>("shape", &MeshRenderer::shape)
        .template Field<glm::vec3>("size", &MeshRenderer::size)
        .template Field<float>("radius", &MeshRenderer::radius)
        .template Field<float>("height", &MeshRenderer::height)
        .template Field<int>("axis", &MeshRenderer::axis)
        .template Field<int>("segments", &MeshRenderer::segments)
        .template Field<std::string>("gltf", &MeshRenderer::gltf)
        .template Field<glm::vec4>("color", &MeshRenderer::color)
        .template Field<std::string>("texture", &MeshRenderer::texture)
        .template Field<std::string>("shader", &MeshRenderer::shader)
        .template Field<glm::vec2>("textureOffset", &MeshRenderer::textureOffset)
        .template Field<glm::vec2>("textureScale", &MeshRenderer::textureScale)
        .template Field<int>("renderQueue", &MeshRenderer::renderQueue)
        .template Field<std::vector<float>>("blendShapeWeights", &MeshRenderer::blendShapeWeights);
}
} // namespace

void RegisterRenderComponents() {
    ComponentRegistry::Type<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("depth", &Camera::depth);

    // ambientColor goes through Static because it is one value shared by the whole class, not a
    // field of each light.
    ComponentRegistry::Type<Light>("Light")
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Static("ambientColor", &Light::ambientColor);

    auto mesh = ComponentRegistry::Type<MeshRenderer>("MeshRenderer");
    RendererFields(mesh);
    auto skinned = ComponentRegistry::Type<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    // RendererFields returns the same builder, still typed for SkinnedMeshRenderer, so the derived
    // class's own fields can be chained on.
    RendererFields(skinned)
        .Field("bones", &SkinnedMeshRenderer::bones)
        .Field("rootBone", &SkinnedMeshRenderer::rootBone);
}

} // namespace engine
