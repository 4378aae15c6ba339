/*
 * Parses the options and runs the App; a bad command line exits with 2 and help with 0, before any
 * App exists.
 */
#include <cstdio>

#include "app/altuvo/App.h"
#include "app/altuvo/CommandLine.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = CommandLine::Parse(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "altuvo: %s\n%s", error.c_str(), CommandLine::Usage());
        return 2;
    }
    if (options->showHelp) {
        std::fputs(CommandLine::Usage(), stdout);
        return 0;
    }
    return App(std::move(*options)).Run();
}
