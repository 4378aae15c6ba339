/*
 * Keeps one shared list of tweens and steps it on each Advance call. Scale, Value and DelayedCall
 * append an entry through Add and return its id; Advance uses up the delay, starts the entry,
 * writes its value and completes it. Cancelling, completing or destroying the owner node just sets
 * a flag, and flagged entries are removed at the end of Advance, so callbacks can start or cancel
 * tweens during the walk. The list has no lock, so calls must not overlap across threads.
 */
#include "engine/tween/Tween.h"

#include <cstdint>   // tweeny's headers use the fixed-width types without including it

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include <tweeny/tweeny.h>

#include "engine/core/Node.h"

namespace engine {

namespace {

using EaseFn = float (*)(float, float, float);

// The argument serves only to deduce the easing's type; a lambda without captures converts to a
// plain function pointer, which lets differently typed easings share one table.
template <class E> constexpr EaseFn Wrap(const E&) {
    return [](float p, float a, float b) -> float { return E::template run<float>(p, a, b); };
}

using ez = tweeny::easing;
// Indexed by the integer value of Ease, so the order must match the enum: OutBack is 23, and entry
// 23 is backOut.
const std::array<EaseFn, 31> kEases = {
    Wrap(ez::linear),
    Wrap(ez::quadraticIn), Wrap(ez::quadraticOut), Wrap(ez::quadraticInOut),
    Wrap(ez::cubicIn), Wrap(ez::cubicOut), Wrap(ez::cubicInOut),
    Wrap(ez::quarticIn), Wrap(ez::quarticOut), Wrap(ez::quarticInOut),
    Wrap(ez::quinticIn), Wrap(ez::quinticOut), Wrap(ez::quinticInOut),
    Wrap(ez::sinusoidalIn), Wrap(ez::sinusoidalOut), Wrap(ez::sinusoidalInOut),
    Wrap(ez::exponentialIn), Wrap(ez::exponentialOut), Wrap(ez::exponentialInOut),
    Wrap(ez::circularIn), Wrap(ez::circularOut), Wrap(ez::circularInOut),
    Wrap(ez::backIn), Wrap(ez::backOut), Wrap(ez::backInOut),
    Wrap(ez::elasticIn), Wrap(ez::elasticOut), Wrap(ez::elasticInOut),
    Wrap(ez::bounceIn), Wrap(ez::bounceOut), Wrap(ez::bounceInOut),
};

// Values outside the table, such as -1 or 31 from a cast integer, fall back to linear.
EaseFn Fn(Ease e) {
    const int i = static_cast<int>(e);
    return i >= 0 && i < static_cast<int>(kEases.size()) ? kEases[static_cast<std::size_t>(i)] : kEases[0];
}

// tweeny counts in whole milliseconds of at most 16 bits; progress is given
// as a fraction instead, so its own duration is only a scale.
constexpr int kTweenyDuration = 1000;

enum class Kind { Call, Value, Scale };

struct Running {
    Kind kind = Kind::Call;
    Tween::Id id = 0;
    Node* owner = nullptr;
    float duration = 0.0f;
    float delay = 0.0f;
    float elapsed = 0.0f;
    bool unscaled = false;
    bool started = false;
    bool ended = false;
    // One of these drives the tween.
    std::unique_ptr<tweeny::tween<float>> value;
    // Stays null until the delay is over, as the starting scale is not known before.
    std::unique_ptr<tweeny::tween<float, float, float>> scale;
    std::function<void(float)> onUpdate;
    std::function<void()> onComplete;
    // Scale: the node's scale when the tween starts (after its delay).
    glm::vec3 target{1.0f};
    Ease ease = Ease::Linear;
};

struct State {
    std::vector<std::unique_ptr<Running>> tweens;
    // Raised before use, so the first id is 1 and 0 stays free for no tween.
    Tween::Id nextId = 0;
    bool hooked = false;
};
State& S() {
    // Never destroyed: nodes freed during program exit still call the hook.
    static State* s = new State;
    return *s;
}

void OnNodeDestroyed(Node* node) {
    for (auto& t : S().tweens)
        if (t->owner == node) {
            t->ended = true;
            // Cleared so that a later node at the same address is not taken for the owner.
            t->owner = nullptr;
        }
}

Running& Add(Node* owner, float duration, float delay, bool unscaled) {
    State& s = S();
    if (!s.hooked) {
        Node::AddDestroyHook(&OnNodeDestroyed);
        s.hooked = true;
    }
    auto r = std::make_unique<Running>();
    r->id = ++s.nextId;
    r->owner = owner;
    r->duration = std::max(0.0f, duration);
    r->delay = std::max(0.0f, delay);
    r->unscaled = unscaled;
    s.tweens.push_back(std::move(r));
    // The entry lives on the heap, so the reference stays good when the vector grows, and callers
    // fill in the rest through it.
    return *s.tweens.back();
}

// Writes the tween's value at progress p (0..1).
void Apply(Running& t, float p) {
    if (t.kind == Kind::Scale) {
        if (!t.owner) return;
        if (t.scale) {
            const auto v = t.scale->seek(p, true);
            t.owner->localScale = glm::vec3(v[0], v[1], v[2]);
        } else {
            t.owner->localScale = t.target;
        }
    } else if (t.value) {
        const float v = t.value->seek(p, true);
        if (t.onUpdate) t.onUpdate(v);
    }
}

} // namespace

float Tween::Interpolate(Ease ease, float from, float to, float t) {
    return Fn(ease)(std::clamp(t, 0.0f, 1.0f), from, to);
}

float Tween::Evaluate(Ease ease, float t) { return Interpolate(ease, 0.0f, 1.0f, t); }

Tween::Id Tween::Scale(Node* node, glm::vec3 to, float duration, Ease ease, Options o) {
    if (!node) return 0;
    Running& r = Add(node, duration, o.delay, o.unscaledTime);
    r.kind = Kind::Scale;
    r.target = to;
    r.ease = ease;
    r.onComplete = std::move(o.onComplete);
    return r.id;
}

Tween::Id Tween::Value(float from, float to, float duration, Ease ease, std::function<void(float)> onUpdate,
                       Options o) {
    Running& r = Add(o.owner, duration, o.delay, o.unscaledTime);
    const EaseFn f = Fn(ease);
    r.kind = Kind::Value;
    r.value = std::make_unique<tweeny::tween<float>>(tweeny::from(from).to(to).during(kTweenyDuration).via(f));
    r.onUpdate = std::move(onUpdate);
    r.onComplete = std::move(o.onComplete);
    return r.id;
}

Tween::Id Tween::DelayedCall(float delay, std::function<void()> call, Options o) {
    // With zero duration and the default kind Call, the entry writes no value and completes in the
    // frame its delay runs out.
    Running& r = Add(o.owner, 0.0f, delay, o.unscaledTime);
    r.onComplete = std::move(call);
    return r.id;
}

int Tween::Cancel(Node* node) {
    // Tweens without an owner hold null, so a null node must not reach the comparison below.
    if (!node) return 0;
    int n = 0;
    for (auto& t : S().tweens)
        if (!t->ended && t->owner == node) {
            t->ended = true;
            ++n;
        }
    return n;
}

bool Tween::Cancel(Id id) {
    for (auto& t : S().tweens)
        if (t->id == id && !t->ended) {
            t->ended = true;
            return true;
        }
    return false;
}

bool Tween::IsRunning(Id id) {
    for (auto& t : S().tweens)
        if (t->id == id) return !t->ended;
    return false;
}

int Tween::RunningCount() {
    int n = 0;
    for (auto& t : S().tweens) n += t->ended ? 0 : 1;
    return n;
}

int Tween::CountOn(const Node* node) {
    int n = 0;
    for (auto& t : S().tweens) n += (!t->ended && t->owner == node) ? 1 : 0;
    return n;
}

void Tween::Advance(float dt, float unscaledDt) {
    State& s = S();
    // Callbacks may start or cancel tweens: walk by index over the tweens
    // that existed when the frame began (each is held by pointer, so a
    // growing list leaves them in place).
    const std::size_t count = s.tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        Running* t = s.tweens[i].get();
        if (t->ended) continue;
        float step = t->unscaled ? unscaledDt : dt;
        if (t->delay > 0.0f) {
            // A delay of 0.1 with a step of 0.25 goes to -0.15, so the tween starts 0.15 in; with
            // a duration of 0.5 its progress is 0.3 this frame.
            t->delay -= step;
            if (t->delay > 0.0f) continue;
            step = -t->delay;   // what is left of this frame after the delay
            t->delay = 0.0f;
        }
        if (!t->started) {
            t->started = true;
            // The owner is not null here: Scale refuses a null node, and the tweens of a destroyed
            // one are ended and skipped above.
            if (t->kind == Kind::Scale) {
                // A scale tween starts from the scale the node has when it starts.
                const glm::vec3 from = t->owner->localScale;
                const EaseFn f = Fn(t->ease);
                t->scale = std::make_unique<tweeny::tween<float, float, float>>(
                    tweeny::from(from.x, from.y, from.z)
                        .to(t->target.x, t->target.y, t->target.z)
                        .during(kTweenyDuration)
                        .via(f, f, f));
            }
        }
        t->elapsed += step;
        const bool done = t->duration <= 0.0f || t->elapsed >= t->duration;
        // Completion passes exactly 1, which lands on the end value when a frame overshoots and
        // avoids dividing by a zero duration.
        if (t->kind != Kind::Call) Apply(*t, done ? 1.0f : t->elapsed / t->duration);
        if (done) {
            // Set before the callback, so code in it already sees this tween as not running.
            t->ended = true;
            auto complete = std::move(t->onComplete);
            if (complete) complete();
        }
    }
    // Entries are erased only after the walk, as removing one earlier would shift the indices.
    s.tweens.erase(std::remove_if(s.tweens.begin(), s.tweens.end(), [](const auto& t) { return t->ended; }),
                   s.tweens.end());
}

// Leaves nextId and hooked alone, so old ids are not reused and the destroy hook is not added
// twice.
void Tween::Reset() { S().tweens.clear(); }

} // namespace engine
