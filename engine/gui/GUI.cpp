/*
 * Implements an immediate-mode GUI: RunPasses calls the OnGUI code once each for layout, input and
 * repaint, and a control call works out its place, reaction and drawing from the current pass.
 * Begin turns a control's rectangle into screen coordinates and a key. The input pass compares
 * that key with the pressed button or focused field remembered in Context, and the repaint pass
 * records draw commands. EndPass sorts and publishes these together with the hit and named
 * rectangles, so readers between frames see the last finished repaint. The state is one unlocked
 * static, so all calls belong on one thread.
 */
#include "engine/gui/GUI.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/gui/Event.h"
#include "engine/gui/GuiFont.h"
#include "engine/input/Input.h"

namespace engine {

namespace {

constexpr Rect noClip{-1e6f, -1e6f, 2e6f, 2e6f};

// One level of the scroll stack. Offset and clip are already combined with those of the enclosing
// views, so controls need only the top entry.
struct ScrollFrame {
    glm::vec2 offset{0.0f, 0.0f};   // added to content coordinates to get screen coordinates
    Rect clip = noClip;             // screen area outside which nothing shows or reacts
};

// Everything the GUI keeps between calls.
struct Context {
    EventType pass = EventType::Layout;
    bool inPass = false;

    // Scroll views of this pass; the bottom entry is the screen.
    std::vector<ScrollFrame> scroll{ScrollFrame{}};
    // Shared by both kinds of scroll view mismatch, so at most one warning appears until Reset
    // instead of one per pass.
    bool reportedUnbalanced = false;

    // Set by SetNextControlName and consumed by the next control of whatever type.
    std::string nextName;
    float layoutY = 0.0f;   // LayoutBox cursor

    // Controls are told apart by a key: a hash of the name, or of the rectangle.
    std::uint64_t activeKey = 0;    // button pressed and not yet released
    std::uint64_t focusKey = 0;     // text field with the keyboard focus
    bool focusClaimed = false;      // a text field took this pass's press
    bool focusSeen = false;         // the focused field was drawn in this pass

    std::vector<DrawCommand> commands;     // this repaint pass
    std::vector<HitRect> hits;             // this pass
    std::unordered_map<std::string, Rect> names;   // this pass

    // Results of the last completed repaint. The public queries read these, so they do not see a
    // half-built pass.
    std::vector<DrawCommand> lastCommands;
    std::vector<HitRect> lastHits;
    std::unordered_map<std::string, Rect> lastNames;
    bool lastFocus = false;
};

// Built on first use, which avoids depending on the initialization order of other static objects.
Context& Ctx() {
    static Context context;
    return context;
}

// One control call: where it is on screen and who it is.
struct Control {
    Rect screen;            // rect with scroll offsets applied
    Rect clip;
    std::uint64_t key = 0;
    bool hovered = false;   // pointer inside (and inside the clip)
};

// Folds one value into a running hash. The order of calls matters, so rectangles with x and y
// swapped get different keys.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

// A control has no object that lives between calls, so this key is its identity. A named control
// keeps its key when it moves or scrolls; an unnamed one is known by its screen rectangle and
// loses its press or focus when that changes. The kind is mixed in so that a button and a text
// field in the same place stay apart. For unnamed controls 10.0 and 10.2 both round to 20
// half-pixels and match.
std::uint64_t KeyOf(const std::string& name, const Rect& screen, int kind) {
    std::uint64_t h = Mix(0xcbf29ce484222325ULL, static_cast<std::uint64_t>(kind));
    if (!name.empty()) return Mix(h, std::hash<std::string>{}(name));
    // Half-pixel steps: the same layout recomputed from the screen size
    // every pass lands on the same key despite float noise.
    for (float v : {screen.x, screen.y, screen.width, screen.height})
        h = Mix(h, static_cast<std::uint64_t>(static_cast<std::int64_t>(std::lround(v * 2.0f))));
    return h | 1ULL;   // never 0, which means "none"
}

bool Inside(const Control& c, glm::vec2 p) { return c.screen.Contains(p) && c.clip.Contains(p); }

enum ControlKind : int { kLabel = 1, kBox, kButton, kTexture, kTextField };

// Starts a control: applies the scroll offset, takes the pending name and
// records the hit rectangle when the control is pressable or named.
Control Begin(const Rect& rect, int kind, bool pressable) {
    Context& ctx = Ctx();
    const ScrollFrame& f = ctx.scroll.back();
    Control c;
    c.screen = rect.Offset(f.offset);
    c.clip = f.clip;
    // The name is taken by this control in every pass. A moved-from string has no guaranteed
    // content, hence the explicit clear.
    std::string name = std::move(ctx.nextName);
    ctx.nextName.clear();
    c.key = KeyOf(name, c.screen, kind);
    c.hovered = Inside(c, Input::mousePosition);
    // The recorded rectangle is not cut to the clip. If a name is used twice, hits keeps both
    // entries while names keeps the later one.
    if (pressable || !name.empty()) ctx.hits.push_back(HitRect{name, c.screen, GUI::depth});
    if (!name.empty()) ctx.names[name] = c.screen;
    return c;
}

bool Drawing() { return Ctx().pass == EventType::Repaint; }
// Tests the pass stored by BeginPass and not Event::current, so calling Use() on the event does
// not stop later controls from reacting.
bool Reacting() { return Ctx().inPass && Ctx().pass != EventType::Layout && Ctx().pass != EventType::Repaint; }

glm::vec4 Tint(const glm::vec4& c) { return c * GUI::color; }

// Stamps the current depth and clip on a command. Callers must check Drawing() first, since the
// pass is not tested here.
void Push(DrawCommand cmd) {
    if (cmd.color.a <= 0.0f) return;   // invisible: nothing to draw
    cmd.depth = GUI::depth;
    cmd.clip = Ctx().scroll.back().clip;
    Ctx().commands.push_back(std::move(cmd));
}

// A null or unloaded texture and an empty rectangle are skipped silently, so callers may pass them
// without a check.
void PushImage(const Rect& r, const Texture* t, const Rect& uv, const glm::vec4& col, bool alphaBlend) {
    if (!t || t->width <= 0 || t->height <= 0 || r.width <= 0.0f || r.height <= 0.0f) return;
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Image;
    cmd.rect = r;
    cmd.uv = uv;
    cmd.texture = t;
    cmd.color = col;
    cmd.alphaBlend = alphaBlend;
    Push(std::move(cmd));
}

void PushFill(const Rect& r, const glm::vec4& col) {
    if (r.width <= 0.0f || r.height <= 0.0f) return;
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Fill;
    cmd.rect = r;
    cmd.color = col;
    Push(std::move(cmd));
}

// A style background, as nine slices when the style has a border: the
// corners keep their pixel size, the edges and the middle stretch.
void DrawBackground(const GUIStyle& style, const GUIStyleState& state, const Rect& r) {
    const Texture* t = state.background.get();
    if (!t || t->width <= 0 || t->height <= 0) return;
    const glm::vec4 col = Tint(glm::vec4(1.0f));
    const RectOffset& b = style.border;
    if (b.horizontal() == 0 && b.vertical() == 0) {
        PushImage(r, t, Rect{0.0f, 0.0f, 1.0f, 1.0f}, col, true);
        return;
    }
    // Borders wider than the rectangle shrink in proportion.
    const float sx = b.horizontal() > 0 ? std::min(1.0f, r.width / static_cast<float>(b.horizontal())) : 1.0f;
    // A 10-pixel rectangle with borders of 10 and 10 gets factor 0.5: two 5-pixel edges meet and
    // the middle slice has size 0, which PushImage drops. Texture coordinates below still use the
    // full border, so the corners are squeezed and not cut.
    const float sy = b.vertical() > 0 ? std::min(1.0f, r.height / static_cast<float>(b.vertical())) : 1.0f;
    // Four cut positions per axis bound three slices; index i to i + 1 is one slice, both here and
    // in the texture coordinates.
    const float xs[4] = {r.x, r.x + b.left * sx, r.xMax() - b.right * sx, r.xMax()};
    const float ys[4] = {r.y, r.y + b.top * sy, r.yMax() - b.bottom * sy, r.yMax()};
    const float tw = static_cast<float>(t->width), th = static_cast<float>(t->height);
    const float us[4] = {0.0f, b.left / tw, 1.0f - b.right / tw, 1.0f};
    // Screen rows go down, v goes up: the top slice is the top of the image.
    const float vs[4] = {1.0f, 1.0f - b.top / th, b.bottom / th, 0.0f};
    for (int row = 0; row < 3; ++row)
        for (int col3 = 0; col3 < 3; ++col3) {
            const Rect cell{xs[col3], ys[row], xs[col3 + 1] - xs[col3], ys[row + 1] - ys[row]};
            // v falls as rows go down, so the slice starts at the lower value vs[row + 1] and its
            // height stays positive.
            const Rect uv{us[col3], vs[row + 1], us[col3 + 1] - us[col3], vs[row] - vs[row + 1]};
            PushImage(cell, t, uv, col, true);
        }
}

Rect Padded(const GUIStyle& s, const Rect& r) {
    return Rect{r.x + s.padding.left, r.y + s.padding.top, r.width - static_cast<float>(s.padding.horizontal()),
                r.height - static_cast<float>(s.padding.vertical())};
}

// Anchors are numbered row by row: 5 is column 2 and row 1, middle right.
int Column(TextAnchor a) { return static_cast<int>(a) % 3; }   // 0 left, 1 centre, 2 right
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }      // 0 upper, 1 middle, 2 lower

// Lays out and records a text block inside the padded rectangle. xShift
// moves the whole block (text fields scroll long text with it). Returns the
// right end of the last line, where a caret goes.
glm::vec2 DrawText(const GUIStyle& style, const glm::vec4& textColor, const Rect& content, std::string_view text,
                   bool wrap, float xShift = 0.0f, const Rect* clip = nullptr) {
    const int size = style.EffectiveFontSize();
    // Width 0 stands for no wrapping, so a wrapped block in a very narrow rectangle must ask for
    // at least 1 pixel.
    const float wrapWidth = wrap ? std::max(1.0f, content.width) : 0.0f;
    GuiFont::Layout layout = GuiFont::Instance().LayoutText(text, size, wrapWidth);
    const float lineHeight = static_cast<float>(size);
    float y = content.y;
    // The block's full height is aligned, so several lines are centred or bottom-aligned together;
    // horizontally each line is aligned by itself below.
    if (Row(style.alignment) == 1) y += (content.height - layout.size.y) * 0.5f;
    else if (Row(style.alignment) == 2) y += content.height - layout.size.y;

    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Text;
    cmd.text = std::string(text);
    cmd.fontSize = size;
    cmd.color = Tint(textColor);
    float minX = 1e30f, maxX = -1e30f;
    glm::vec2 caret{content.x + xShift, std::round(y)};
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const GuiFont::Line& l = layout.lines[i];
        float x = content.x + xShift;
        if (Column(style.alignment) == 1) x += (content.width - l.width) * 0.5f;
        else if (Column(style.alignment) == 2) x += content.width - l.width;
        // Positions are rounded to whole pixels per line, after alignment, so glyphs do not start
        // between pixels.
        const glm::vec2 pos{std::round(x), std::round(y + lineHeight * static_cast<float>(i))};
        cmd.lines.push_back(DrawCommand::TextLine{l.begin, l.end, pos, l.width});
        minX = std::min(minX, pos.x);
        maxX = std::max(maxX, pos.x + l.width);
        caret = {pos.x + l.width, pos.y};
    }
    cmd.rect = Rect{minX, std::round(y), maxX - minX, layout.size.y};
    // Does not use Push, because a text field needs a clip narrower than the scroll view's. Empty
    // text records nothing, which also keeps the unset minX and maxX out of the list.
    if (!text.empty() && cmd.color.a > 0.0f) {
        cmd.depth = GUI::depth;
        const Rect& outer = Ctx().scroll.back().clip;
        cmd.clip = clip ? outer.Intersect(*clip) : outer;
        Ctx().commands.push_back(std::move(cmd));
    }
    return caret;
}

// The order is the priority: a held button looks active even after the pointer has left it, and
// focus wins over hover. A button released in this frame's input pass has already cleared
// activeKey, so the repaint no longer shows it as active.
const GUIStyleState& StateFor(const GUIStyle& s, const Control& c, bool focused = false) {
    const Context& ctx = Ctx();
    if (ctx.activeKey == c.key && Input::GetMouseButton(0)) return s.active;
    if (focused) return s.focused;
    if (c.hovered) return s.hover;
    return s.normal;
}

// Labels and boxes only draw, but Begin must run in every pass so that a pending name is consumed
// by this control and not by the next one.
void DrawLabelLike(const Rect& rect, std::string_view text, const GUIStyle& style, int kind) {
    const Control c = Begin(rect, kind, false);
    if (!Drawing()) return;
    const GUIStyleState& st = c.hovered ? style.hover : style.normal;
    DrawBackground(style, st, c.screen);
    if (!text.empty()) DrawText(style, st.textColor, Padded(style, c.screen), text, style.wordWrap);
}

// The press-and-release logic shared by both button forms.
bool ButtonLogic(const Control& c) {
    if (!Reacting() || !GUI::enabled) return false;
    // Greater depth lies further behind, so with modalDepth 5 a button at depth 6 ignores input
    // while one at 5 still works.
    if (GUI::modalDepth && GUI::depth > *GUI::modalDepth) return false;
    Context& ctx = Ctx();
    // Uses the position of the press, not the current pointer, which may have moved since. Where
    // buttons overlap, the one called last takes the key.
    if (Input::GetMouseButtonDown(0) && c.screen.Contains(Input::pressPosition) && c.clip.Contains(Input::pressPosition))
        ctx.activeKey = c.key;
    if (Input::GetMouseButtonUp(0) && ctx.activeKey == c.key) {
        ctx.activeKey = 0;
        return Inside(c, Input::mousePosition);
    }
    return false;
}

// UTF-8 helpers for the text field.
std::size_t CodePoints(std::string_view s) {
    // Continuation bytes have the form 10xxxxxx; counting the other bytes counts characters, so
    // the two-byte "é" is 1.
    std::size_t n = 0;
    for (unsigned char ch : s)
        if ((ch & 0xC0) != 0x80) ++n;
    return n;
}

// Removes bytes from the end until one that is not a continuation byte has gone: "aé" loses two
// bytes and leaves "a". Empty text stays empty.
void PopCodePoint(std::string& s) {
    while (!s.empty()) {
        const unsigned char ch = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((ch & 0xC0) != 0x80) break;
    }
}

// Appends typed text without control characters, up to maxLength code points.
void AppendTyped(std::string& s, std::string_view typed, int maxLength) {
    std::size_t count = CodePoints(s);
    std::size_t i = 0;
    while (i < typed.size()) {
        const unsigned char lead = static_cast<unsigned char>(typed[i]);
        std::size_t len = 1;
        if (lead >= 0xF0) len = 4;
        else if (lead >= 0xE0) len = 3;
        else if (lead >= 0xC0) len = 2;
        // A sequence cut short at the end of the input must not run past it.
        len = std::min(len, typed.size() - i);
        const bool control = lead < 0x20 || lead == 0x7F;
        if (!control) {
            if (maxLength >= 0 && count >= static_cast<std::size_t>(maxLength)) break;
            s.append(typed.substr(i, len));
            ++count;
        }
        i += len;
    }
}

Key FirstKeyDown() {
    // Starts at 1 because 0 is not a key. If several keys went down, the lowest number wins.
    for (int k = 1; k < keyTableSize; ++k)
        if (Input::GetKeyDown(static_cast<Key>(k))) return static_cast<Key>(k);
    return Key::None;
}

} // namespace

// ===== Passes =================================================================

EventType GUI::InputEventType() {
    for (int b = 0; b < Input::mouseButtonCount; ++b)
        if (Input::GetMouseButtonDown(b)) return EventType::MouseDown;
    for (int b = 0; b < Input::mouseButtonCount; ++b)
        if (Input::GetMouseButtonUp(b)) return EventType::MouseUp;
    if (FirstKeyDown() != Key::None || !Input::inputString.empty()) return EventType::KeyDown;
    if (Input::mouseDelta != glm::vec2(0.0f)) {
        for (int b = 0; b < Input::mouseButtonCount; ++b)
            if (Input::GetMouseButton(b)) return EventType::MouseDrag;
        return EventType::MouseMove;
    }
    return EventType::Ignore;
}

// Clears what belongs to a single pass and restores the public drawing settings, so a depth or
// colour left over from OnGUI does not leak into the next pass. activeKey and focusKey survive
// because they link passes and frames; modalDepth is left alone too.
void GUI::BeginPass(EventType type) {
    Context& ctx = Ctx();
    ctx.pass = type;
    ctx.inPass = true;
    ctx.scroll.assign(1, ScrollFrame{});
    ctx.nextName.clear();
    ctx.layoutY = 0.0f;
    ctx.hits.clear();
    ctx.names.clear();
    ctx.focusClaimed = false;
    ctx.focusSeen = false;
    if (type == EventType::Repaint) ctx.commands.clear();

    depth = 0;
    color = glm::vec4(1.0f);
    skin = nullptr;
    enabled = true;

    Event e;
    e.type = type;
    e.mousePosition = Input::mousePosition;
    e.delta = Input::mouseDelta;
    // The lowest-numbered button that changed is reported; with none, button stays 0.
    for (int b = 0; b < Input::mouseButtonCount; ++b)
        if (Input::GetMouseButtonDown(b) || Input::GetMouseButtonUp(b)) {
            e.button = b;
            break;
        }
    e.keyCode = FirstKeyDown();
    e.characters = Input::inputString;
    Event::current = std::move(e);
}

// Closes the pass and must follow its BeginPass. Focus is settled here because only after all
// controls have run is it known whether a press missed every text field or the focused field was
// absent.
void GUI::EndPass() {
    Context& ctx = Ctx();
    if (ctx.scroll.size() > 1 && !ctx.reportedUnbalanced) {
        ctx.reportedUnbalanced = true;
        Log::Warning("GUI: BeginScrollView without EndScrollView in OnGUI code");
    }
    ctx.scroll.assign(1, ScrollFrame{});
    ctx.nextName.clear();
    const bool input = ctx.pass != EventType::Layout && ctx.pass != EventType::Repaint;
    if (input && Input::GetMouseButtonDown(0) && !ctx.focusClaimed) ctx.focusKey = 0;
    if (ctx.pass == EventType::Repaint) {
        // Back to front, greatest depth first. The sort must be stable so that commands of equal
        // depth keep their call order.
        std::stable_sort(ctx.commands.begin(), ctx.commands.end(),
                         [](const DrawCommand& a, const DrawCommand& b) { return a.depth > b.depth; });
        // Swapping hands the list over without copying, and the old buffer is reused by the next
        // repaint.
        ctx.lastCommands.swap(ctx.commands);
        ctx.commands.clear();
        ctx.lastHits = ctx.hits;
        ctx.lastNames = ctx.names;
        // The frame ends here: a press nobody released is forgotten once the
        // button is up, and a focused field that is no longer drawn loses it.
        if (!Input::GetMouseButton(0)) ctx.activeKey = 0;
        if (!ctx.focusSeen) ctx.focusKey = 0;
        ctx.lastFocus = ctx.focusKey != 0;
        // Tells the input side whether typed text is wanted, from the focus that survived this
        // frame.
        Input::textInputRequested = ctx.lastFocus;
    }
    ctx.inPass = false;
}

void GUI::RunPasses() {
    // The list is built before the loop starts, so the input type is fixed before any OnGUI code
    // runs.
    for (EventType type : {EventType::Layout, InputEventType(), EventType::Repaint}) {
        BeginPass(type);
        Loop::CallOnGUI();
        EndPass();
    }
}

float GUI::ScreenWidth() { return static_cast<float>(Input::screenWidth); }
float GUI::ScreenHeight() { return static_cast<float>(Input::screenHeight); }

// ===== Controls ===============================================================

void GUI::Label(const Rect& rect, std::string_view text) { Label(rect, text, CurrentSkin().label); }
void GUI::Label(const Rect& rect, std::string_view text, const GUIStyle& style) {
    DrawLabelLike(rect, text, style, kLabel);
}

void GUI::Box(const Rect& rect, std::string_view text) { Box(rect, text, CurrentSkin().box); }
void GUI::Box(const Rect& rect, std::string_view text, const GUIStyle& style) { DrawLabelLike(rect, text, style, kBox); }

// Stacks boxes at the left edge: three boxes 20 pixels high land at y = 0, 20 and 40. The cursor
// must advance in every pass so that positions agree; BeginPass sets it back to 0.
void GUI::LayoutBox(std::string_view text) {
    const GUIStyle& style = CurrentSkin().box;
    const glm::vec2 size = style.CalcSize(text);
    const Rect r{0.0f, Ctx().layoutY, size.x, size.y};
    Ctx().layoutY += size.y;
    DrawLabelLike(r, text, style, kBox);
}

bool GUI::Button(const Rect& rect, std::string_view text) { return Button(rect, text, CurrentSkin().button); }
bool GUI::Button(const Rect& rect, std::string_view text, const GUIStyle& style) {
    const Control c = Begin(rect, kButton, true);
    const bool clicked = ButtonLogic(c);
    if (Drawing()) {
        const GUIStyleState& st = StateFor(style, c);
        DrawBackground(style, st, c.screen);
        if (!text.empty()) DrawText(style, st.textColor, Padded(style, c.screen), text, style.wordWrap);
    }
    return clicked;
}

bool GUI::Button(const Rect& rect, const Texture* image) { return Button(rect, image, CurrentSkin().button); }
bool GUI::Button(const Rect& rect, const Texture* image, const GUIStyle& style) {
    const Control c = Begin(rect, kButton, true);
    const bool clicked = ButtonLogic(c);
    if (Drawing()) {
        DrawBackground(style, StateFor(style, c), c.screen);
        if (image && image->width > 0 && image->height > 0) {
            // The image keeps its aspect, centred in the padded rectangle.
            const Rect content = Padded(style, c.screen);
            const float aspect = static_cast<float>(image->width) / static_cast<float>(image->height);
            // Fits the width first and falls back to the height if that is too tall: a 64x32 image
            // in a 100x100 area becomes 100x50, placed 25 pixels down.
            float w = content.width, h = content.width / aspect;
            if (h > content.height) {
                h = content.height;
                w = h * aspect;
            }
            const Rect r{content.x + (content.width - w) * 0.5f, content.y + (content.height - h) * 0.5f, w, h};
            PushImage(r, image, Rect{0.0f, 0.0f, 1.0f, 1.0f}, Tint(glm::vec4(1.0f)), true);
        }
    }
    return clicked;
}

void GUI::DrawTexture(const Rect& rect, const Texture* texture, ScaleMode scaleMode, bool alphaBlend, float imageAspect) {
    const Control c = Begin(rect, kTexture, false);
    if (!Drawing() || !texture || texture->width <= 0 || texture->height <= 0) return;
    // A positive imageAspect overrides the texture's own proportions.
    const float aspect = imageAspect > 0.0f ? imageAspect
                                            : static_cast<float>(texture->width) / static_cast<float>(texture->height);
    Rect r = c.screen;
    Rect uv{0.0f, 0.0f, 1.0f, 1.0f};
    // A rectangle without height would divide by zero; taking the image's aspect keeps the
    // arithmetic finite, and PushImage then drops it.
    const float rectAspect = r.height > 0.0f ? r.width / r.height : aspect;
    if (scaleMode == ScaleMode::ScaleToFit) {
        // For a square image in a 200x100 rectangle the drawn part is 100x100, starting 50 pixels
        // in.
        if (rectAspect > aspect) {   // rectangle wider than the image
            const float w = r.height * aspect;
            r = Rect{r.x + (r.width - w) * 0.5f, r.y, w, r.height};
        } else {
            const float h = r.width / aspect;
            r = Rect{r.x, r.y + (r.height - h) * 0.5f, r.width, h};
        }
    } else if (scaleMode == ScaleMode::ScaleAndCrop) {
        // Here the rectangle stays whole and the texture window shrinks: a square image in 200x100
        // gives dv = 0.5 and shows v from 0.25 to 0.75.
        if (rectAspect > aspect) {   // crop top and bottom
            const float dv = aspect / rectAspect;
            uv = Rect{0.0f, (1.0f - dv) * 0.5f, 1.0f, dv};
        } else {                     // crop the sides
            const float du = rectAspect / aspect;
            uv = Rect{(1.0f - du) * 0.5f, 0.0f, du, 1.0f};
        }
    }
    PushImage(r, texture, uv, Tint(glm::vec4(1.0f)), alphaBlend);
}

void GUI::DrawTextureWithTexCoords(const Rect& rect, const Texture* texture, const Rect& texCoords, bool alphaBlend) {
    const Control c = Begin(rect, kTexture, false);
    if (!Drawing()) return;
    PushImage(c.screen, texture, texCoords, Tint(glm::vec4(1.0f)), alphaBlend);
}

std::string GUI::TextField(const Rect& rect, std::string_view text, int maxLength) {
    return TextField(rect, text, maxLength, CurrentSkin().textField);
}

// The field stores no text. Typed characters exist only in the return value, so the caller must
// pass the result back in, or the repaint shows the old text. Only the focus key is kept here.
std::string GUI::TextField(const Rect& rect, std::string_view text, int maxLength, const GUIStyle& style) {
    Context& ctx = Ctx();
    const Control c = Begin(rect, kTextField, true);
    std::string out(text);
    if (Reacting() && enabled && Input::GetMouseButtonDown(0) && c.screen.Contains(Input::pressPosition) &&
        c.clip.Contains(Input::pressPosition)) {
        ctx.focusKey = c.key;
        // Tells EndPass that the press hit a field; otherwise it would clear the focus just set.
        ctx.focusClaimed = true;
    }
    const bool focused = ctx.focusKey == c.key;
    // Recorded in every pass, but EndPass checks it after repaint: a field not called there loses
    // the focus.
    if (focused) ctx.focusSeen = true;
    if (focused && Reacting() && enabled) {
        AppendTyped(out, Input::inputString, maxLength);
        if (Input::GetKeyDown(Key::Backspace)) PopCodePoint(out);
    }
    if (Drawing()) {
        const GUIStyleState& st = StateFor(style, c, focused);
        DrawBackground(style, st, c.screen);
        const Rect content = Padded(style, c.screen);
        // Scales with the font: 1 pixel at size 14, 2 at size 28.
        const float caretWidth = std::max(1.0f, std::round(static_cast<float>(style.EffectiveFontSize()) / 14.0f));
        // Long text scrolls left so its end, where typing goes, stays visible.
        const float textWidth = GuiFont::Instance().Measure(out, style.EffectiveFontSize()).x;
        float shift = 0.0f;
        // With 100 pixels of room, 130 of text and a 1-pixel caret the shift is -31, which puts
        // the caret against the right edge.
        if (focused && textWidth + caretWidth > content.width) shift = content.width - textWidth - caretWidth;
        GUIStyle single = style;
        // The shift is measured from the left edge, so a centred or right-aligned style must
        // become left-aligned. Row times 3 keeps the vertical part: 5, middle right, becomes 3,
        // middle left.
        if (shift != 0.0f) single.alignment = static_cast<TextAnchor>(Row(style.alignment) * 3);   // left
        const glm::vec2 caret = DrawText(single, st.textColor, content, out, false, shift, &content);
        if (focused) {
            const float size = static_cast<float>(style.EffectiveFontSize());
            // Empty text has no line end to follow, so the caret goes where the alignment would
            // place the first character.
            const float x = out.empty() ? content.x + (Column(single.alignment) == 1 ? content.width * 0.5f
                                                      : Column(single.alignment) == 2 ? content.width : 0.0f)
                                        : caret.x;
            float y = content.y;
            if (Row(style.alignment) == 1) y += (content.height - size) * 0.5f;
            else if (Row(style.alignment) == 2) y += content.height - size;
            PushFill(Rect{std::round(x), std::round(y), caretWidth, size}, Tint(st.textColor));
        }
    }
    return out;
}

bool GUI::HasKeyboardFocus() { return Ctx().lastFocus; }

// Opens a nested coordinate system and returns the clamped scroll position, which the caller
// should keep for the next call. It must be matched by EndScrollView in the same pass.
glm::vec2 GUI::BeginScrollView(const Rect& position, glm::vec2 scrollPosition, const Rect& viewRect) {
    Context& ctx = Ctx();
    const ScrollFrame& outer = ctx.scroll.back();
    const Rect screen = position.Offset(outer.offset);
    const glm::vec2 maxScroll{std::max(0.0f, viewRect.width - position.width),
                              std::max(0.0f, viewRect.height - position.height)};
    glm::vec2 s = glm::clamp(scrollPosition, glm::vec2(0.0f), maxScroll);
    // Clamping does not reliably remove NaN, which would spread into every position inside the
    // view.
    if (!std::isfinite(s.x)) s.x = 0.0f;
    if (!std::isfinite(s.y)) s.y = 0.0f;
    ScrollFrame f;
    // A view at (10, 20) showing content from (0, 0) scrolled down by 30 gets offset (10, -10), so
    // content at y = 30 appears at y = 20, the view's top edge.
    f.offset = screen.position() - viewRect.position() - s;
    // Intersecting keeps an inner view from showing or reacting outside its parent.
    f.clip = outer.clip.Intersect(screen);
    ctx.scroll.push_back(f);
    return s;
}

void GUI::EndScrollView() {
    Context& ctx = Ctx();
    // The bottom entry is the screen and must stay, because Begin reads the top of the stack
    // unconditionally.
    if (ctx.scroll.size() > 1) {
        ctx.scroll.pop_back();
    } else if (!ctx.reportedUnbalanced) {
        ctx.reportedUnbalanced = true;
        Log::Warning("GUI: EndScrollView without BeginScrollView in OnGUI code");
    }
}

// ===== Names and results ======================================================

void GUI::SetNextControlName(std::string_view name) { Ctx().nextName = std::string(name); }

// Returns screen coordinates from the last repaint, so a control called for the first time in this
// frame is not found until that repaint ends.
std::optional<Rect> GUI::FindNamedRect(std::string_view name) {
    const auto& names = Ctx().lastNames;
    if (auto it = names.find(std::string(name)); it != names.end()) return it->second;
    return std::nullopt;
}

const std::vector<HitRect>& GUI::HitRects() { return Ctx().lastHits; }
const std::vector<DrawCommand>& GUI::DrawCommands() { return Ctx().lastCommands; }

// Drops focus, presses and published results as well as the public settings. Unlike BeginPass it
// also clears modalDepth. It replaces the whole context, so it must not be called from inside
// OnGUI code.
void GUI::Reset() {
    Ctx() = Context{};
    modalDepth.reset();
    depth = 0;
    color = glm::vec4(1.0f);
    skin = nullptr;
    enabled = true;
    Event::current = Event{};
    Input::textInputRequested = false;
}

} // namespace engine
