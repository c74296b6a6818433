#pragma once
#include <QObject>
#include <QtQml/qqmlregistration.h>

// What the download dialog shows of one installer download: the state and the received share.
// The total may be unknown (no length announced): the bar is then indeterminate until the end.
class InstallerDownload : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the update check")
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(bool known READ known NOTIFY changed)
    Q_PROPERTY(int percent READ percent NOTIFY changed)
public:
    enum class State { Running, Done, Failed };
    Q_ENUM(State)

    using QObject::QObject;

    State state() const { return m_state; }
    double fraction() const { return m_state == State::Done ? 1.0 : m_fraction; }
    // False while the total is unknown and the download runs.
    bool known() const { return m_state == State::Done || m_known; }
    // floor(fraction × 100); 100 once done; -1 while unknown.
    int percent() const;

    // From the transport's progress: total is -1 (or 0) when the answer gave no length.
    void progress(qint64 received, qint64 total);
    void finish(State state);

    // The dialog's one button: "取消" while running, "關閉" after.
    Q_INVOKABLE void press() { emit pressed(); }

signals:
    void changed();
    void pressed();

private:
    State m_state = State::Running;
    double m_fraction = 0;
    bool m_known = true;
};
