#pragma once
// ---------------------------------------------------------------------------
// Utility: stateless helpers shared by the game scene and the menu: the
// Fader timer behind every fade, blend and pulse; GUI texture drawing;
// plain and gradient textures; tree search by name; snapshots of a
// subtree's local poses; a few small maths helpers.
//
// The rectangles and texture coordinates of the drawing helpers are computed
// by pure functions (QuadRect, ClampedTexture) so they can be checked without
// a GUI pass; the Draw... functions only hand the result to engine::GUI.
// Everything runs on the main thread.
// ---------------------------------------------------------------------------
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Random.h"
#include "engine/gui/Rect.h"
#include "engine/render/Texture.h"

namespace engine {
class Node;
}

class Utility {
public:
    Utility() = delete;

    // --- Fader -------------------------------------------------------------
    // A 0-to-1 timer. Owners call Update(frame time) once a frame and read the
    // value whenever they like (also in physics steps). To restart a fade
    // owners usually assign a fresh Fader rather than reuse the old one.
    class Fader {
    public:
        enum class Directions : int { up = 1, down = -1 };
        enum class Modality : int { Once = 0, Loop = 1, PingPong = 2 };

        Fader() = default;
        explicit Fader(float duration) : duration(duration) {}
        Fader(float startValue, Directions direction, float duration)
            : fader(startValue), duration(duration), startValue(startValue), direction(direction) {}
        Fader(float startValue, Directions direction, float duration, Modality modality)
            : fader(startValue), duration(duration), startValue(startValue), direction(direction),
              modality(modality) {}

        // Moves the value by deltaTime / duration in the current direction
        // while running; what happens at an end depends on the modality. The
        // overshoot past an end is dropped.
        void Update(float deltaTime);

        void StartFading() { fading = true; }   // resumes from the current value
        void StartFading(Directions newDirection);
        // Leaves the stored startValue alone: StartNew still returns to the
        // constructor's start value.
        void StartFading(float fromValue, Directions newDirection, float newDuration);
        void StartNew();
        // Starts only a fader that has never moved (idle at exactly 0).
        void StartIfNew();
        void StopFading() { fading = false; }
        void Invert();

        float GetValue() const { return fader; }
        float GetCosValue() const;                     // ease-in-out of the value, 0 to 1
        float GetSinValue(float multiplier) const;     // bump: 0 at both ends, peak at 0.5; clamped to [0, 1]
        float GetDuration() const { return duration; }
        void SetDuration(float newDuration) { duration = newDuration; }

        bool IsFading() const { return fading; }
        Directions GetDirection() const { return direction; }
        void SetDirection(Directions newDirection) { direction = newDirection; }

    private:
        bool fading = false;
        float fader = 0.0f;                     // current value, kept within [0, 1] by Update
        float duration = 1.0f;                  // seconds for a full run from one end to the other
        float startValue = 0.0f;                // where StartNew restarts
        Directions direction = Directions::up;
        Modality modality = Modality::Once;
    };

    // --- Enumerations ------------------------------------------------------
    enum class GradientType : int { Linear = 0, Radial = 1 };
    enum class VerticalClamp : int { None = 0, Up = 1, Down = 2, Both = 3 };
    enum class HorizontalClamp : int { None = 0, Left = 1, Right = 2, Both = 3 };

    // --- Records -------------------------------------------------------------
    // One remembered node of a pose snapshot.
    struct MemTransform {
        MemTransform(std::string name, const glm::vec3& localPosition, const glm::quat& localRotation)
            : name(std::move(name)), localPosition(localPosition), localRotation(localRotation) {}
        std::string name;
        glm::vec3 localPosition{0.0f};
        glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    struct EvadePoint {
        glm::vec3 centre{0.0f};
        float dimension = 0.0f;
        float intensity = 0.0f;
    };

    // A GUI rectangle in pixels, origin top left, y downwards.
    // GUI rectangles (origin top left, y down) are the GUI layer's own.
    using Rect = engine::Rect;

    // Texture coordinates of the drawn part: origin (u, v) and extent
    // (du, dv), in texture units; v counts from the bottom of the texture.
    struct TexCoords {
        float u = 0.0f;
        float v = 0.0f;
        float du = 1.0f;
        float dv = 1.0f;
        bool operator==(const TexCoords&) const = default;
    };

    struct ClampedDraw {
        Rect rect;            // zero-sized when there is nothing to draw
        TexCoords texCoords;
    };

    // --- Textures ----------------------------------------------------------
    // A width x height texture filled with color (RGBA 0-1), no mipmaps,
    // marked for upload. A negative size is logged and taken as 0.
    static engine::TexturePtr CreateColouredTexture(int width, int height, const glm::vec4& color);
    // A 32 x 32 opaque gradient from startColor to endColor (RGBA 0-1; the
    // format keeps no alpha), mipmapped, trilinear, clamped.
    static engine::TexturePtr GenerateGradient(const glm::vec4& startColor, const glm::vec4& endColor,
                                               GradientType gradientType);

    // --- GUI drawing ---------------------------------------------------------
    // The rectangle centred on (x, y), dimension wide and dimension * ratio high.
    static Rect QuadRect(float x, float y, float dimension, float ratio);
    // Draws texture stretched over QuadRect, tinted white at opacity alpha,
    // restoring the GUI tint afterwards; returns the rectangle (also when
    // texture is null, so callers can still hit-test it).
    static Rect DrawQuadTexture(float x, float y, float dimension, const engine::Texture* texture, float alpha,
                                float ratio);

    // What is left of a texture laid over position once the chosen sides are
    // cut at the screen edges (screen screenWidth x screenHeight), without
    // rescaling the texture.
    static ClampedDraw ClampedTexture(const Rect& position, VerticalClamp verticalClamp,
                                      HorizontalClamp horizontalClamp, float screenWidth, float screenHeight);
    static void DrawClampedTexture(const Rect& position, VerticalClamp verticalClamp,
                                   HorizontalClamp horizontalClamp, const engine::Texture* texture);

    // --- Scene tree ------------------------------------------------------------
    // A descendant by name or "a/b" path directly below tras first, else the
    // first hit of a depth-first search through the children in order. tras
    // itself never matches its own name.
    static engine::Node* RecursiveSearch(const engine::Node* tras, std::string_view name);
    // The node and every descendant, depth first, the node itself first.
    static std::vector<MemTransform> CopyTransforms(const engine::Node* transf);
    // Every entry whose name RecursiveSearch finds below mainTransform gets
    // the remembered local position and rotation; the others are skipped.
    static void PasteTransforms(engine::Node* mainTransform, const std::vector<MemTransform>& memTransform);
    // Index among the parent's children; -1 for a node without a parent.
    static int FindChildNumber(const engine::Node* transform);
    static void RecursiveDeepActivation(engine::Node* tras);
    // "" when RecursiveSearch finds nothing; else the names from root (or the
    // topmost ancestor) down to the node, joined with "/".
    static std::string FindTransformPath(const engine::Node* root, std::string_view name);
    // The first tag up the chain from obj that differs from difTag; difTag
    // when the top is reached.
    static std::string FindUpperDifferentTag(const engine::Node* obj, const std::string& difTag);

    // --- Angles and vectors ----------------------------------------------------
    // Degrees between the vectors, signed by the x component of A x B (a
    // rotation about the x axis); 0 for a degenerate vector.
    static float SignedAngle(const glm::vec3& vectorA, const glm::vec3& vectorB);
    // Heading change (degrees, -180 to 180) from A's forward axis to B's.
    static float SignedAngle(const glm::quat& rotationA, const glm::quat& rotationB);
    static float ClampAngle(float angle, float min, float max);
    // A fixed step of t towards to, per component, never past it.
    static glm::vec3 Vector3Interpolation(const glm::vec3& from, const glm::vec3& to, float t);
    static float FloatInterpolation(float from, float to, float t);
    static glm::vec3 CirclePosition(const glm::vec3& objPosition, float distance, float from, float angle,
                                    int maxNumber, int number);
    // Rescales into [min, max] length; a vector of length <= 0.00001 that is
    // too short becomes zero.
    static glm::vec3 VectorClamp(const glm::vec3& vector, float min, float max);
    static glm::vec3 VectorMinMagnitute(const glm::vec3& first, const glm::vec3& second);

    // --- Numbers -----------------------------------------------------------------
    static bool IsBetween(float value, float thresholdA, float thresholdB);
    // 1 below maxInt, then falling linearly to 0 over zeroDistance.
    static float LinearCalculator(float value, float maxInt, float zeroDistance);
    // 1 below maxInt, then falling linearly to 0 at zeroDistance.
    static float LinearCalculatorReal(float value, float maxInt, float zeroDistance);
    static float SinTimer(float time, float period, float min, float max);
    static float VectorMid(std::span<const float> vector);   // mean of absolute values; 0 when empty

    // --- Time --------------------------------------------------------------------
    static std::int64_t GetTime();   // local date and time in 100-nanosecond ticks
    static float CalcTime(std::int64_t timeFrom, std::int64_t timeTo);   // seconds

    // --- Containers --------------------------------------------------------------
    // An element at a uniformly drawn index; a value-initialised T for an
    // empty vector.
    template <class T> static T RandomElement(const std::vector<T>& vector) {
        if (vector.empty()) return T{};
        return vector[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(vector.size())))];
    }
    template <class T> static void CopyVector(std::span<const T> source, std::span<T> dest) {
        const std::size_t n = source.size() < dest.size() ? source.size() : dest.size();
        for (std::size_t i = 0; i < n; ++i) dest[i] = source[i];
    }
    template <class T> static void ShuffleVector(std::vector<T>& vec) {
        const int n = static_cast<int>(vec.size());
        for (int i = 0; i < n; ++i) std::swap(vec[i], vec[engine::Random::Range(0, n)]);
    }
    template <class T> static void InitializeVector(std::vector<T>& vec) {
        for (std::size_t i = 0; i < vec.size(); ++i) vec[i] = static_cast<T>(i);
    }
};
