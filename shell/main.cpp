// Gedenkor: the program's entry. Everything else lives in the libraries.
#include "shell/startup.h"
#include "ui/application.h"

int main(int argc, char** argv) {
    KeepCommandLine(argc, argv);
    TApplication app(argc, argv);
    CreateWindows();
    RunProgram();
}
