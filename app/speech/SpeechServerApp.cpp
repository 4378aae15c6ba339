/*
 * Runs the server process from start to shutdown: parse the options, start the speech engine,
 * serve, and wait for a signal. The exit code is 2 for a bad command line, 1 when the engine or
 * the port fails, and 0 for help or a normal stop.
 */
#include "app/speech/SpeechServerApp.h"

#include <csignal>
#include <pthread.h>

#include "app/speech/EspeakSynthesizer.h"
#include "app/speech/SpeechServer.h"
#include "app/speech/SpeechServerOptions.h"
#include "app/speech/SpeechService.h"
#include "engine/core/Log.h"

int SpeechServerApp::Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    std::string error;
    const auto options = SpeechServerOptions::Parse(argc, argv, error);
    if (!options) {
        err << "altuvo-speech-server: " << error << "\n" << SpeechServerOptions::Usage();
        return 2;
    }
    if (options->command == SpeechServerOptions::Command::Help) {
        out << SpeechServerOptions::Usage();
        return 0;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must precede the creation of the threads, which inherit this mask; SIGINT and SIGTERM then
    // stay pending until sigwait below takes them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A write to a connection the client has closed then returns an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    if (!EspeakSynthesizer::Initialize()) return 1;
    SpeechService service(options->key, options->maxText);
    SpeechServer server(service, options->threads);
    if (!server.Start(options->bindAddress, options->port)) return 1;
    engine::Log::Info("speech server: serving on " + options->bindAddress + ":" + std::to_string(server.Port()));
    int signal = 0;
    sigwait(&stopSignals, &signal);
    engine::Log::Info("speech server: stopping");
    server.Stop();
    return 0;
}
