/*
 * Runs SpeechServerApp::Main on the standard streams; its result is the exit code.
 */
#include <iostream>

#include "app/speech/SpeechServerApp.h"

int main(int argc, char** argv) { return SpeechServerApp::Main(argc, argv, std::cout, std::cerr); }
