#pragma once
// ---------------------------------------------------------------------------
// SubtitleManager: shows a spoken text as subtitles: the text is cut into
// lines of at most maxCharactersNum characters at spaces, each line gets a
// share of the speaking time in proportion to its length, and the lines
// follow one another in a panel at the bottom of the screen, with the
// speaker's name above them when there is one; the panel hides after the
// last line (which stays 1.5 s longer).
//
//   subtitles->ShowSubtitle(text, "", clipSeconds);   // 0: 0.07 s a character
// ---------------------------------------------------------------------------
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Texture.h"

namespace ostrane {

class SubtitleManager : public engine::Component {
public:
    static constexpr float FINAL_SENTENCE_EXTRA_TIME = 1.5f;
    static constexpr float READ_TIME_PER_CHARACTER = 0.07f;
    static const char* const LOREM_IPSUM;   // 231 characters, for sizing the panel

    // --- Settings ------------------------------------------------------------
    int m_maxCharactersNum = 90;
    bool m_showSubtitles = true;
    bool drawn = true;            // draw the panel at the bottom on GUI passes
    int guiDepth = -10;           // in front of the menu screens

    int maxCharactersNum() const { return m_maxCharactersNum; }
    void SetMaxCharactersNum(int n) { m_maxCharactersNum = n; }
    bool showSubtitles() const { return m_showSubtitles; }
    void SetShowSubtitles(bool on) { m_showSubtitles = on; }

    // --- The panel and its labels ----------------------------------------------
    bool panelVisible = false;
    std::string subtitleText;
    std::string subjectText;
    bool hasSubjectText = true;

    // --- State ---------------------------------------------------------------
    std::optional<std::vector<std::string>> sentences;   // none when idle
    std::vector<float> durations;
    int currentSentence = 0;
    float currentSentenceTimer = 0.0f;

    void ShowSubtitle(const std::string& text);
    void ShowSubtitle(const std::string& text, const std::string& subject, float totalDuration);
    void EraseSubtitle();
    void SetCharacterNum(float num);
    void ShowPanel();
    void HidePanel();

    static std::vector<std::string> DivideText(const std::string& text, int maxCharactersNum);
    static std::vector<float> CalculateDuration(const std::vector<std::string>& sentences, float totalDuration);
    static int PreviousCharacterOccurence(const std::string& text, int index, char character);
    static int FirstCharacterOccurence(const std::string& text, int index, char character);

    void Awake() override;
    void Update() override;
    void OnGUI() override;

private:
    engine::TexturePtr band;   // white, tinted dark behind the line
};

} // namespace ostrane
