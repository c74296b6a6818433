#pragma once
#include <QQmlNetworkAccessManagerFactory>
#include <QString>

// QML's network access (remote images) through a disk cache in the per-user cache directory.
// Images are taken from the cache when present, whatever the server's cache headers say; entries
// are kept by the image's own address, not the local relay's address of the run.
class ImageCacheFactory : public QQmlNetworkAccessManagerFactory
{
public:
    // directory: where the cache lives; empty = "<cache location>/images".
    explicit ImageCacheFactory(QString directory = {});
    QNetworkAccessManager *create(QObject *parent) override;

private:
    QString m_directory;
};
