/*
 * Hands the arguments and standard streams to ServerApp::Main, whose result becomes the exit code.
 */
#include <iostream>

#include "app/server/ServerApp.h"

int main(int argc, char** argv) { return ServerApp::Main(argc, argv, std::cout, std::cerr); }
