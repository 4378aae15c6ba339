#pragma once
// SpeechServerApp: the command line of altuvo-speech-server.
#include <ostream>

class SpeechServerApp {
public:
    static int Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
};
