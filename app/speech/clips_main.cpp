// altuvo-speech-clips CONTENT_DIR [LOCALIZATION_DIR]: records the game's
// spoken texts into the content folder (see SpeechClipGenerator).
#include <iostream>

#include "app/speech/SpeechClipGenerator.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: altuvo-speech-clips CONTENT_DIR [LOCALIZATION_DIR]\n";
        return 2;
    }
    const int written = SpeechClipGenerator::Generate(argv[1], argc == 3 ? argv[2] : "");
    if (written < 0) return 1;
    std::cout << "altuvo-speech-clips: " << written << " clips\n";
    return 0;
}
