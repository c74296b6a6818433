#pragma once
#include <QString>

// The folder of helper programs shipped beside the executable. Resolved from the executable's
// own directory, never from the working directory, so a program planted there cannot run in
// a helper's place.
class ProxyFolder
{
public:
    explicit ProxyFolder(QString path);
    // "<directory of the running executable>/proxy"
    static ProxyFolder besideExecutable();

    const QString &path() const { return m_path; }
    // Absolute path of a helper program (or a file the helpers read), in the platform's native form.
    QString helper(const QString &name) const;

private:
    QString m_path;
};
