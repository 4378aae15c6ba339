/*
 * Implements the fade timer and a set of independent helpers for textures, GUI drawing, node
 * trees, angles, numbers and time. Only the Fader keeps state: starting it sets a flag, Update
 * moves the value, and the getters shape that value without changing it. The drawing helpers
 * compute their rectangle first and then pass it to the GUI. The tree helpers share
 * RecursiveSearch, so its match order also decides which node a pose is pasted onto and which path
 * is reported.
 */
#include "game/Utility.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>

#include "engine/core/Log.h"
#include "engine/gui/GUI.h"
#include "engine/core/Node.h"

namespace {

// Single precision on purpose: fades and angles are computed in floats
// everywhere else too, and the figures they are checked against assume it.
constexpr float kPi = 3.1415927f;
constexpr float kRad2Deg = 57.29578f;

// Clamping comes first because a channel above 1 would wrap in the narrowing cast: 1.2 would give
// 306, stored as 50. Rounding is to the nearest value, so 0.5 becomes 128.
std::uint8_t ToByte(float channel) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

// Written straight into the pixel buffer so the result does not depend on
// the renderer's pixel helpers; rows run bottom to top as in engine::Texture.
void StorePixel(engine::Texture& texture, int x, int y, const glm::vec4& rgba) {
    // Four bytes per pixel, row after row: x = 2, y = 1 in a 32-wide texture starts at byte 136.
    // There is no bounds check, so callers must keep x and y inside the texture.
    const std::size_t at = (static_cast<std::size_t>(y) * texture.width + x) * 4;
    texture.pixels[at + 0] = ToByte(rgba.r);
    texture.pixels[at + 1] = ToByte(rgba.g);
    texture.pixels[at + 2] = ToByte(rgba.b);
    texture.pixels[at + 3] = ToByte(rgba.a);
}

} // namespace

// --- Fader ------------------------------------------------------------------

void Utility::Fader::Update(float deltaTime) {
    if (!fading) return;
    // The enumerators' values, 1 and -1, serve directly as the sign of the step, so they must not
    // be renumbered.
    const float sign = static_cast<float>(static_cast<int>(direction));
    // A zero or negative duration would turn the step into inf or NaN (and a
    // NaN value never reaches an end): such a fader jumps straight to its end.
    const float step = duration > 0.0f ? deltaTime / duration : 1.0f;
    fader += step * sign;
    if (fader <= 0.0f) {
        fader = 0.0f;
        switch (modality) {
        case Modality::Once: fading = false; break;
        case Modality::Loop: fader = 1.0f; break;
        case Modality::PingPong: direction = Directions::up; break;
        }
    } else if (fader >= 1.0f) {
        fader = 1.0f;
        // Once stops and holds the end value, Loop jumps to the opposite end and keeps running,
        // and PingPong turns round. From 0.95 with a step of 0.1, PingPong gives 1.0 and then 0.9.
        switch (modality) {
        case Modality::Once: fading = false; break;
        case Modality::Loop: fader = 0.0f; break;
        case Modality::PingPong: direction = Directions::down; break;
        }
    }
}

void Utility::Fader::StartFading(Directions newDirection) {
    direction = newDirection;
    fading = true;
}

void Utility::Fader::StartFading(float fromValue, Directions newDirection, float newDuration) {
    direction = newDirection;
    fading = true;
    fader = fromValue;
    duration = newDuration;
}

// Only the value is reset. The direction stays as Invert, a PingPong turn or a setter last left
// it.
void Utility::Fader::StartNew() {
    fading = true;
    fader = startValue;
}

void Utility::Fader::StartIfNew() {
    // The test looks only at the present state, so a fader that has run back down to exactly 0
    // starts again too, while one resting at 1 does not.
    if (!fading && fader == 0.0f) fading = true;
}

// The value is kept, so a fade turned round at 0.3 needs only 0.3 of the duration to get back to
// 0. An idle fader is started as well.
void Utility::Fader::Invert() {
    fading = true;
    direction = direction == Directions::up ? Directions::down : Directions::up;
}

// Half a cosine wave, flat at both ends: 0.25 gives about 0.146, 0.5 gives 0.5 and 0.75 gives
// about 0.854.
float Utility::Fader::GetCosValue() const { return (1.0f - std::cos(kPi * fader)) * 0.5f; }

float Utility::Fader::GetSinValue(float multiplier) const {
    // A multiplier above 1 turns the peak into a plateau: with 2 the result stays at 1 for values
    // from 1/6 to 5/6. The lower clamp also removes the tiny negative sine that the rounded kPi
    // gives at value 1.
    return std::clamp(std::sin(kPi * fader) * multiplier, 0.0f, 1.0f);
}

// --- Textures -------------------------------------------------------------

engine::TexturePtr Utility::CreateColouredTexture(int width, int height, const glm::vec4& color) {
    if (width < 0 || height < 0) {
        engine::Log::Warning("Utility: coloured texture with a negative size, made empty");
        width = std::max(width, 0);
        height = std::max(height, 0);
    }
    auto texture = std::make_shared<engine::Texture>(width, height);
    texture->mipmaps = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) StorePixel(*texture, x, y, color);
    texture->Apply();
    return texture;
}

engine::TexturePtr Utility::GenerateGradient(const glm::vec4& startColor, const glm::vec4& endColor,
                                             GradientType gradientType) {
    constexpr int kSize = 32;
    constexpr float kCornerDistance = 22.627417f;   // from the centre point (16, 16) to a corner
    auto texture = std::make_shared<engine::Texture>(kSize, kSize);
    texture->mipmaps = true;
    texture->filter = engine::Texture::Filter::Trilinear;
    texture->wrap = engine::Texture::Wrap::Clamp;
    for (int j = 0; j < kSize; ++j) {
        for (int i = 0; i < kSize; ++i) {
            float t = 0.0f;
            if (gradientType == GradientType::Linear) {
                // Dividing by 31, the last column index, lets column 31 reach endColor exactly.
                t = std::clamp(static_cast<float>(i) / 31.0f, 0.0f, 1.0f);
            } else if (gradientType == GradientType::Radial) {
                const float dx = 16.0f - static_cast<float>(i);
                const float dy = 16.0f - static_cast<float>(j);
                // The centre is pixel (16, 16), so the gradient is slightly uneven: pixel (0, 0)
                // reaches t = 1, but pixel (31, 31) only 0.9375.
                t = std::min(std::sqrt(dx * dx + dy * dy) / kCornerDistance, 1.0f);
            } else {
                continue;   // an unknown type leaves the pixel as it was made
            }
            glm::vec4 c = startColor + (endColor - startColor) * t;
            c.a = 1.0f;
            StorePixel(*texture, i, j, c);
        }
    }
    texture->Apply();
    return texture;
}

// --- GUI drawing ----------------------------------------------------------

Utility::Rect Utility::QuadRect(float x, float y, float dimension, float ratio) {
    const float height = dimension * ratio;
    return Rect{x - dimension * 0.5f, y - height * 0.5f, dimension, height};
}

Utility::Rect Utility::DrawQuadTexture(float x, float y, float dimension, const engine::Texture* texture,
                                       float alpha, float ratio) {
    const Rect rect = QuadRect(x, y, dimension, ratio);
    if (!texture) return rect;
    const glm::vec4 previous = engine::GUI::color;
    engine::GUI::color = glm::vec4(1.0f, 1.0f, 1.0f, alpha);
    engine::GUI::DrawTexture(rect, texture);
    engine::GUI::color = previous;
    return rect;
}

// Each axis is handled alone: first the visible span in pixels, then its origin in the texture,
// and at the end its extent as visible size over full size. A chosen side is expected to be
// crossed by the rectangle. With Up, y = 20 and h = 100 the height would grow to 120 and dv to
// 1.2, beyond the texture.
Utility::ClampedDraw Utility::ClampedTexture(const Rect& position, VerticalClamp verticalClamp,
                                             HorizontalClamp horizontalClamp, float screenWidth,
                                             float screenHeight) {
    const float x = position.x, y = position.y, w = position.width, h = position.height;
    ClampedDraw out;
    // A rectangle without area has nothing to show, and would divide by zero.
    if (!(w > 0.0f) || !(h > 0.0f)) return ClampedDraw{Rect{}, TexCoords{0.0f, 0.0f, 0.0f, 0.0f}};

    bool valid = true;
    switch (verticalClamp) {
    case VerticalClamp::None: out.rect.y = y; out.rect.height = h; out.texCoords.v = 0.0f; break;
    // Cutting the top keeps the bottom of the texture, where v is 0: y = -20 and h = 100 leave a
    // height of 80 and dv = 0.8.
    case VerticalClamp::Up: out.rect.y = 0.0f; out.rect.height = y + h; out.texCoords.v = 0.0f; break;
    case VerticalClamp::Down:
        out.rect.y = y;
        out.rect.height = screenHeight - y;
        // Cutting the bottom raises v instead: y = 550, h = 100 on a 600-high screen leaves 50
        // pixels, so v = 0.5 and the upper half of the texture is shown.
        out.texCoords.v = 1.0f - out.rect.height / h;
        break;
    case VerticalClamp::Both:
        out.rect.y = 0.0f;
        out.rect.height = screenHeight;
        out.texCoords.v = 1.0f - (screenHeight - y) / h;
        break;
    default: valid = false; break;
    }
    switch (horizontalClamp) {
    case HorizontalClamp::None: out.rect.x = x; out.rect.width = w; out.texCoords.u = 0.0f; break;
    case HorizontalClamp::Left:
        out.rect.x = 0.0f;
        out.rect.width = x + w;
        out.texCoords.u = 1.0f - out.rect.width / w;
        break;
    case HorizontalClamp::Right: out.rect.x = x; out.rect.width = screenWidth - x; out.texCoords.u = 0.0f; break;
    case HorizontalClamp::Both:
        out.rect.x = 0.0f;
        out.rect.width = screenWidth;
        // The part left of the screen is skipped: x = -30 and w = 100 give u = 0.3.
        out.texCoords.u = -x / w;
        break;
    default: valid = false; break;
    }
    // Checked after both switches, so one unknown clamp value empties the whole result rather than
    // leaving one axis filled in.
    if (!valid) return ClampedDraw{Rect{}, TexCoords{0.0f, 0.0f, 0.0f, 0.0f}};
    out.texCoords.du = out.rect.width / w;
    out.texCoords.dv = out.rect.height / h;
    return out;
}

void Utility::DrawClampedTexture(const Rect& position, VerticalClamp verticalClamp,
                                 HorizontalClamp horizontalClamp, const engine::Texture* texture) {
    if (!texture) return;
    const ClampedDraw d = ClampedTexture(position, verticalClamp, horizontalClamp, engine::GUI::ScreenWidth(),
                                         engine::GUI::ScreenHeight());
    // A rectangle lying wholly beyond a cut edge comes back with a zero or negative size, for
    // example y = -150, h = 100 with Up gives -50.
    if (!(d.rect.width > 0.0f) || !(d.rect.height > 0.0f)) return;
    engine::GUI::DrawTextureWithTexCoords(d.rect, texture,
                                          engine::Rect{d.texCoords.u, d.texCoords.v, d.texCoords.du, d.texCoords.dv});
}

// --- Scene tree -------------------------------------------------------------

engine::Node* Utility::RecursiveSearch(const engine::Node* tras, std::string_view name) {
    if (!tras) return nullptr;
    // The direct lookup runs before any descent, so a near match wins over a deeper one in an
    // earlier child. It is repeated at each level, which lets an "a/b" path match further down.
    if (engine::Node* direct = tras->Find(name)) return direct;
    for (const auto& child : tras->Children())
        if (engine::Node* hit = RecursiveSearch(child.get(), name)) return hit;
    return nullptr;
}

namespace {
void CollectTransforms(const engine::Node* node, std::vector<Utility::MemTransform>& out) {
    out.emplace_back(node->name, node->localPosition, node->localRotation);
    for (const auto& child : node->Children()) CollectTransforms(child.get(), out);
}
} // namespace

std::vector<Utility::MemTransform> Utility::CopyTransforms(const engine::Node* transf) {
    std::vector<MemTransform> out;
    if (transf) CollectTransforms(transf, out);
    return out;
}

// Names are the only link between snapshot and tree. Entries sharing a name all land on the same
// first match, where the last one wins. The snapshot's first entry is its own top node, and since
// the search skips mainTransform itself, that node's pose is not put back by this entry.
void Utility::PasteTransforms(engine::Node* mainTransform, const std::vector<MemTransform>& memTransform) {
    for (const MemTransform& m : memTransform) {
        engine::Node* node = RecursiveSearch(mainTransform, m.name);
        if (!node) continue;
        node->localPosition = m.localPosition;
        node->localRotation = m.localRotation;
    }
}

int Utility::FindChildNumber(const engine::Node* transform) {
    if (!transform || !transform->Parent()) return -1;
    return transform->GetSiblingIndex();
}

void Utility::RecursiveDeepActivation(engine::Node* tras) {
    if (!tras) return;
    tras->SetActive(true);
    for (const auto& child : tras->Children()) RecursiveDeepActivation(child.get());
}

std::string Utility::FindTransformPath(const engine::Node* root, std::string_view name) {
    const engine::Node* node = RecursiveSearch(root, name);
    if (!node) return "";
    std::string path = node->name;
    // The search may have been given an "a/b" path, so the result is built from the nodes' own
    // names while climbing. Root's name is included, as in "Root/Arm/Hand".
    for (const engine::Node* n = node; n != root && n->Parent(); ) {
        n = n->Parent();
        path = n->name + "/" + path;
    }
    return path;
}

std::string Utility::FindUpperDifferentTag(const engine::Node* obj, const std::string& difTag) {
    // The climb begins with obj itself, so its own tag is returned if it already differs. A null
    // obj gives difTag.
    for (const engine::Node* n = obj; n; n = n->Parent())
        if (n->tag != difTag) return n->tag;
    return difTag;
}

// --- Angles and vectors -------------------------------------------------------

float Utility::SignedAngle(const glm::vec3& vectorA, const glm::vec3& vectorB) {
    const float n = std::sqrt(glm::dot(vectorA, vectorA) * glm::dot(vectorB, vectorB));
    // Rounding can push the quotient just past 1 for parallel vectors, and acos would then return
    // NaN; the clamp prevents that.
    const float angle = n < 1e-15f ? 0.0f : std::acos(std::clamp(glm::dot(vectorA, vectorB) / n, -1.0f, 1.0f)) * kRad2Deg;
    const float crossX = vectorA.y * vectorB.z - vectorA.z * vectorB.y;
    // From (0, 1, 0) to (0, 0, 1) the result is 90, and -90 the other way round. When the cross
    // product has no x component the angle stays positive.
    return crossX < 0.0f ? -angle : angle;
}

float Utility::SignedAngle(const glm::quat& rotationA, const glm::quat& rotationB) {
    const glm::vec3 fa = rotationA * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 fb = rotationB * glm::vec3(0.0f, 0.0f, 1.0f);
    float d = std::atan2(fb.x, fb.z) * kRad2Deg - std::atan2(fa.x, fa.z) * kRad2Deg;
    // Wraps the difference into one turn before the last line picks the shorter way: headings 170
    // and -170 differ by -340, which becomes 20.
    d = std::clamp(d - std::floor(d / 360.0f) * 360.0f, 0.0f, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

float Utility::ClampAngle(float angle, float min, float max) {
    // Corrects by a single turn only, so 350 becomes -10, but 800 becomes 440 and then ends at
    // max.
    if (angle < -180.0f) angle += 360.0f;
    if (angle > 180.0f) angle -= 360.0f;
    if (angle < min) return min;
    if (angle > max) return max;
    return angle;
}

float Utility::FloatInterpolation(float from, float to, float t) {
    // t is a distance, not a fraction: from 5 to 2 with t = 1 gives 4. The clamp below stops a
    // larger step at the target and a negative one at from.
    const float moved = to - from >= 0.0f ? from + t : from - t;
    return std::clamp(moved, std::min(from, to), std::max(from, to));
}

glm::vec3 Utility::Vector3Interpolation(const glm::vec3& from, const glm::vec3& to, float t) {
    return {FloatInterpolation(from.x, to.x, t), FloatInterpolation(from.y, to.y, t),
            FloatInterpolation(from.z, to.z, t)};
}

glm::vec3 Utility::CirclePosition(const glm::vec3& objPosition, float distance, float from, float angle,
                                  int maxNumber, int number) {
    // With a single element there is no spacing to divide; it sits at from.
    const float spacing = maxNumber > 1 ? angle / static_cast<float>(maxNumber - 1) : 0.0f;
    // Elements are spread from the start angle downwards, with both ends occupied: from 90, angle
    // 90 and four elements give 90, 60, 30 and 0 degrees.
    const float degrees = from - spacing * static_cast<float>(number);
    const glm::quat r = glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f));
    return objPosition + r * glm::vec3(1.0f, 0.0f, 0.0f) * distance;
}

glm::vec3 Utility::VectorClamp(const glm::vec3& vector, float min, float max) {
    glm::vec3 v = vector;
    float length = glm::length(v);
    if (length > max) {
        v = v / length * max;
        length = glm::length(v);
    }
    // Tested after the upper limit with the updated length, so min wins if it is larger than max.
    if (length < min) {
        if (length <= 0.00001f) return glm::vec3(0.0f);
        v = v / length * min;
    }
    return v;
}

glm::vec3 Utility::VectorMinMagnitute(const glm::vec3& first, const glm::vec3& second) {
    // Squared lengths order the same way as lengths and save the roots. On a tie the second vector
    // is returned.
    return glm::dot(first, first) < glm::dot(second, second) ? first : second;
}

// --- Numbers ---------------------------------------------------------------------

bool Utility::IsBetween(float value, float thresholdA, float thresholdB) {
    return std::min(thresholdA, thresholdB) <= value && value <= std::max(thresholdA, thresholdB);
}

float Utility::LinearCalculator(float value, float maxInt, float zeroDistance) {
    if (value < maxInt) return 1.0f;
    // No falloff length: a step straight to 0 instead of dividing by zero.
    if (!(zeroDistance > 0.0f)) return 0.0f;
    // With maxInt 10 and zeroDistance 4, a value of 12 gives 0.5 and 14 gives 0.
    return std::clamp(1.0f - (value - maxInt) / zeroDistance, 0.0f, 1.0f);
}

float Utility::LinearCalculatorReal(float value, float maxInt, float zeroDistance) {
    if (value < maxInt) return 1.0f;
    if (!(zeroDistance - maxInt > 0.0f)) return 0.0f;
    // Here zeroDistance is a position on the value axis, not a length: maxInt 10 and zeroDistance
    // 14 give 0.5 at 12.
    return std::clamp(1.0f - (value - maxInt) / (zeroDistance - maxInt), 0.0f, 1.0f);
}

float Utility::SinTimer(float time, float period, float min, float max) {
    // Starts midway at time 0, reaches max after a quarter period and min after three quarters.
    // The period must not be zero.
    return min + (max - min) * (std::sin(2.0f * kPi * time / period) + 1.0f) * 0.5f;
}

float Utility::VectorMid(std::span<const float> vector) {
    if (vector.empty()) return 0.0f;
    float sum = 0.0f;
    for (float f : vector) sum += std::fabs(f);
    return sum / static_cast<float>(vector.size());
}

// --- Time ---------------------------------------------------------------------

std::int64_t Utility::GetTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
        now.time_since_epoch());
    // The offset is in seconds and includes daylight saving, so it is scaled to ticks: one hour
    // adds 36,000,000,000. Differences taken across a clock change therefore contain that jump.
    return ticks.count() + static_cast<std::int64_t>(local.tm_gmtoff) * 10000000;
}

float Utility::CalcTime(std::int64_t timeFrom, std::int64_t timeTo) {
    // The ticks are subtracted as integers, before any rounding to floating point. 25,000,000
    // ticks make 2500 milliseconds, hence 2.5 seconds; the result is negative when timeTo is
    // earlier.
    const double milliseconds = static_cast<double>(timeTo - timeFrom) / 10000.0;
    return static_cast<float>(milliseconds / 1000.0);
}
