#pragma once
#include "loopback_ports.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/types.h>
#include <vector>

// The programs a benchmark starts, each ended with it: roles of the benchmark's own executable
// (which print their port first) and other programs (which listen on a port given to them).
class Children
{
public:
    explicit Children(const QString &dir = QString()) : m_dir(dir) {}
    ~Children()
    {
        for (auto &process : m_processes) {
            process->kill();
            process->waitForFinished(2000);
        }
    }

    // A role of this executable; returns the port it reports.
    quint16 role(const QString &name, quint16 socksPort, pid_t *pid = nullptr)
    {
        return role(name, {QString::number(socksPort)}, pid);
    }
    quint16 role(const QString &name, const QStringList &arguments, pid_t *pid = nullptr)
    {
        QProcess *process = launch(QCoreApplication::applicationFilePath(), QStringList {name} + arguments, false);
        process->waitForReadyRead(10000);
        if (pid)
            *pid = pid_t(process->processId());
        return quint16(process->readLine().trimmed().toUInt());
    }

    // Another program that listens on port once it is up.
    pid_t program(const QString &name, const QStringList &arguments, quint16 port)
    {
        QProcess *process = launch(name, arguments, true);
        for (int i = 0; i < 200 && !listening(port, 100); ++i)
            QThread::msleep(20);
        if (!listening(port, 100)) {
            std::fprintf(stderr, "%s never listened on %u\n", qPrintable(name), port);
            std::exit(1);
        }
        return pid_t(process->processId());
    }

private:
    QProcess *launch(const QString &program, const QStringList &arguments, bool quiet)
    {
        auto process = std::make_unique<QProcess>();
        process->setWorkingDirectory(m_dir);
        if (quiet)
            process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(program, arguments);
        if (!process->waitForStarted()) {
            std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
            std::exit(1);
        }
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    QString m_dir;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

