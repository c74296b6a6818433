#pragma once
#include <QObject>

// The system clipboard for QML (copyable texts).
class Clipboard : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY changed)
public:
    explicit Clipboard(QObject *parent = nullptr);
    QString text() const;
    Q_INVOKABLE void setText(const QString &text);
signals:
    void changed();
};
