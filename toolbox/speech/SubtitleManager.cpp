/*
 * Plays a text as a timed series of subtitle lines. ShowSubtitle cuts the text, works out a time
 * for each line and shows the first; Update counts the timer down and moves on; OnGUI draws
 * whatever line is current. The optional sentences is the running state: while it is empty Update
 * does nothing, and HidePanel empties it to stop the series.
 */
#include "toolbox/speech/SubtitleManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUISkin.h"

namespace ostrane {

const char* const SubtitleManager::LOREM_IPSUM =
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et "
    "dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip ex "
    "ea commodo consequat.";

void SubtitleManager::Awake() { HidePanel(); }

void SubtitleManager::ShowSubtitle(const std::string& text) { ShowSubtitle(text, "", 0.0f); }

// With subtitles switched off this returns before touching any state, so a series already running
// plays to its end.
void SubtitleManager::ShowSubtitle(const std::string& text, const std::string& subject, float totalDuration) {
    if (!m_showSubtitles) return;
    if (hasSubjectText) subjectText = subject;
    if (text.empty()) {
        HidePanel();
        return;
    }
    ShowPanel();
    // Without a given duration the text's length sets it: 100 characters take 7 s. size() counts
    // bytes, so a UTF-8 letter of two bytes counts twice.
    if (totalDuration <= 0.0f) totalDuration = static_cast<float>(text.size()) * READ_TIME_PER_CHARACTER;
    sentences = DivideText(text, m_maxCharactersNum);
    durations = CalculateDuration(*sentences, totalDuration);
    currentSentence = 0;
    // Index 0 is valid because DivideText returns at least one line.
    subtitleText = (*sentences)[0];
    currentSentenceTimer = durations[0] + (sentences->size() == 1 ? FINAL_SENTENCE_EXTRA_TIME : 0.0f);
}

void SubtitleManager::EraseSubtitle() { HidePanel(); }

// Takes effect at the next ShowSubtitle; lines already cut stay as they are. 89.9 becomes 89.
void SubtitleManager::SetCharacterNum(float num) { m_maxCharactersNum = static_cast<int>(std::floor(num)); }

void SubtitleManager::ShowPanel() { panelVisible = true; }

void SubtitleManager::HidePanel() {
    subtitleText.clear();
    subjectText.clear();
    sentences.reset();
    panelVisible = false;
}

// Searches backwards from index, clamped to the last character, and returns the position after the
// match, not the match itself: in "ab cd" from 4, the space at 2 gives 3.
int SubtitleManager::PreviousCharacterOccurence(const std::string& text, int index, char character) {
    if (text.empty()) return -1;
    for (int i = std::min(index, static_cast<int>(text.size()) - 1); i >= 0; --i)
        if (text[static_cast<std::size_t>(i)] == character) return i + 1;
    return -1;
}

int SubtitleManager::FirstCharacterOccurence(const std::string& text, int index, char character) {
    for (int i = std::max(index, 0); i < static_cast<int>(text.size()); ++i)
        if (text[static_cast<std::size_t>(i)] == character) return i + 1;
    return -1;
}

// Cuts greedily at the last space that fits and drops that space. The search starts at index
// limit, one past a full line, so a line may use the whole limit: "one two three" with 7 gives
// "one two" and "three".
std::vector<std::string> SubtitleManager::DivideText(const std::string& text, int max) {
    std::vector<std::string> lines;
    std::string r = text;
    const int limit = std::max(max, 0);
    while (static_cast<int>(r.size()) > limit) {
        const int after = PreviousCharacterOccurence(r, limit, ' ');
        // Stopping here keeps the whole rest as one line, even over the limit. Going on would cut
        // an empty line or pass a negative position to substr.
        if (after <= 1) break;   // no space, or only the first character
        lines.push_back(r.substr(0, static_cast<std::size_t>(after - 1)));
        r = r.substr(static_cast<std::size_t>(after));
    }
    // A short rest joins the line before it instead of flashing up alone. With a limit of 90 that
    // means up to 20 characters, so the last line can reach 90 + 1 + 20 = 111.
    if (static_cast<float>(r.size()) <= static_cast<float>(limit) / 4.5f && !lines.empty()) lines.back() += " " + r;
    else lines.push_back(r);
    return lines;
}

// Lines of 30 and 10 characters sharing 8 s get 6 s and 2 s. Lines with no characters at all get
// 0, which avoids dividing by zero.
std::vector<float> SubtitleManager::CalculateDuration(const std::vector<std::string>& lines, float totalDuration) {
    std::size_t total = 0;
    for (const auto& l : lines) total += l.size();
    std::vector<float> d;
    d.reserve(lines.size());
    for (const auto& l : lines)
        d.push_back(total == 0 ? 0.0f
                               : totalDuration * static_cast<float>(l.size()) / static_cast<float>(total));
    return d;
}

void SubtitleManager::Update() {
    if (!sentences) return;
    currentSentenceTimer -= engine::Time::deltaTime;
    if (currentSentenceTimer > 0.0f) return;
    // Tested before the increment so that currentSentence stays a valid index into both sentences
    // and durations.
    if (currentSentence + 1 >= static_cast<int>(sentences->size())) {
        HidePanel();
        return;
    }
    ++currentSentence;
    subtitleText = (*sentences)[static_cast<std::size_t>(currentSentence)];
    currentSentenceTimer = durations[static_cast<std::size_t>(currentSentence)] +
                           (currentSentence + 1 == static_cast<int>(sentences->size()) ? FINAL_SENTENCE_EXTRA_TIME
                                                                                       : 0.0f);
}

void SubtitleManager::OnGUI() {
    if (!drawn || !panelVisible) return;
    const float w = engine::GUI::ScreenWidth(), h = engine::GUI::ScreenHeight();
    // Depth and colour are shared by all GUI drawing, so both are put back at the end.
    const int depthBefore = engine::GUI::depth;
    const glm::vec4 colorBefore = engine::GUI::color;
    engine::GUI::depth = guiDepth;

    // A dark band across the bottom, the line in white on it.
    const float panelHeight = 0.1f * h;
    const engine::Rect panel{0.06f * w, h - panelHeight - 0.015f * h, 0.88f * w, panelHeight};
    // Made on the first draw and reused afterwards. Its pixels are all 255, so the colour set
    // before drawing decides how the band looks.
    if (!band) {
        band = std::make_shared<engine::Texture>(2, 2);
        band->mipmaps = false;
        std::fill(band->pixels.begin(), band->pixels.end(), std::uint8_t{255});
        band->Apply();
    }
    engine::GUI::color = glm::vec4(0.05f, 0.05f, 0.05f, 0.72f);
    engine::GUI::SetNextControlName("Subtitles");
    engine::GUI::DrawTexture(panel, band.get());
    engine::GUI::color = glm::vec4(1.0f, 1.0f, 1.0f, 1.0f);
    engine::GUIStyle line = engine::GUISkin::Default().label;
    // Sizes follow the screen height: at 1080 the line is 34 high. The floor of 8 keeps text from
    // vanishing in a tiny window.
    line.fontSize = std::max(8, static_cast<int>(0.032f * h));
    line.alignment = engine::TextAnchor::MiddleCenter;
    line.wordWrap = true;
    line.normal.textColor = glm::vec4(1.0f, 1.0f, 1.0f, 1.0f);
    engine::GUI::Label(panel, subtitleText, line);
    if (!subjectText.empty()) {
        engine::GUIStyle subject = line;
        subject.fontSize = std::max(8, static_cast<int>(0.026f * h));
        subject.normal.textColor = glm::vec4(1.0f, 0.85f, 0.2f, 1.0f);
        engine::GUI::Label(engine::Rect{panel.x, panel.y - 0.04f * h, panel.width, 0.04f * h}, subjectText, subject);
    }
    engine::GUI::depth = depthBefore;
    engine::GUI::color = colorBefore;
}

} // namespace ostrane
