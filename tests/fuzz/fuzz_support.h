#pragma once
// What several harnesses need once per process, under libFuzzer's main and the replay main alike.
#include <QCoreApplication>

namespace FuzzSupport {

// An application object for code that needs one (event loop, sockets); the replay main has its own.
inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "kivo_fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

// Millions of runs must not print a warning each: messages are dropped.
inline void silenceMessages()
{
    static const bool silenced = (qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {}), true);
    (void)silenced;
}

} // namespace FuzzSupport
