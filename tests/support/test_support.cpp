#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>

QString TestSupport::sourcePath(const QString &relative)
{
    return QDir(QStringLiteral(KIVO_SOURCE_DIR)).filePath(relative);
}

void TestSupport::flushEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
