#include "util/atomic_file.h"

#include <QSaveFile>

bool writeAtomically(const QString &path, const QByteArray &bytes, std::optional<QFileDevice::Permissions> permissions,
                     QString *error)
{
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && (!permissions || file.setPermissions(*permissions)) &&
                         file.write(bytes) == bytes.size() && file.commit();
    if (!written && error)
        *error = file.errorString();
    return written;
}
