#include "platform/proxy_folder.h"

#include <QCoreApplication>
#include <QDir>

ProxyFolder::ProxyFolder(QString path) : m_path(QDir::cleanPath(QDir(path).absolutePath())) {}

ProxyFolder ProxyFolder::besideExecutable()
{
    return ProxyFolder(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("proxy")));
}

QString ProxyFolder::helper(const QString &name) const
{
    return QDir::toNativeSeparators(QDir(m_path).filePath(name));
}
