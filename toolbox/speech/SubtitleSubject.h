#pragma once
// SubtitleSubject: a speaker's name for the subtitles.
#include <string>

namespace ostrane {

class SubtitleSubject {
public:
    std::string m_subjectName;
    const std::string& subjectName() const { return m_subjectName; }
};

} // namespace ostrane
