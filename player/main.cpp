#include "morvane.h"

#include <QApplication>

#include <csignal>
#include <unistd.h>

namespace {

// A termination request from the system ends the program as quitting does.
extern "C" void endOnSignal(int)
{
    _exit(0);
}

} // namespace

int main(int argc, char *argv[])
{
    std::signal(SIGTERM, endOnSignal);
    std::signal(SIGHUP, endOnSignal);

    QApplication app(argc, argv);
    Morvane window;
    window.start();
    return app.exec();
}
