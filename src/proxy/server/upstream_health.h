#pragma once
#include <QObject>

// Counts the requests carried towards the node that got no answer at all, in a row. Browsers
// show such failures as empty pages; several in a row mean the node, or the way to it, is down.
class UpstreamHealth : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSilentAfter = 5;

    using QObject::QObject;

    void failed();
    void answered();
    int failuresInARow() const { return m_failures; }

signals:
    // At the kSilentAfter-th failure in a row; after that only again once an answer came.
    void silent();

private:
    int m_failures = 0;
};
