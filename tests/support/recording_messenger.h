#pragma once
#include "util/messenger.h"

#include <QStringList>

// Records the notices a component asked for instead of showing them.
class RecordingMessenger : public Messenger
{
public:
    QStringList shown;      // plain notices, in order
    int networkNotices = 0; // network-error notices (with the diagnosis action)

    void show(const QString &text) override { shown << text; }
    void showWithUrl() override { ++networkNotices; }
};
