/*
 * Resolves a template name to an absolute file path by walking an ordered list of folders and
 * taking the first regular file found.
 */
#include "template_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zumraqa::reports {

QStringList templateDirectories() {
    QStringList dirs;
    QString env = qEnvironmentVariable("ZUMRAQA_TEMPLATES");
    if (!env.isEmpty()) dirs << env;
    QString exe = QCoreApplication::instance()
                      ? QCoreApplication::applicationDirPath()
                      : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    // The link target names the program file itself, so its last part is cut off to match
    // applicationDirPath, which is already a folder.
    if (!QCoreApplication::instance()) exe = QFileInfo(exe).absolutePath();
    if (!exe.isEmpty())
        dirs << QDir(exe).absoluteFilePath(QStringLiteral("../share/zumraqa/templates"));
    dirs << QStringLiteral(ZUMRAQA_SOURCE_TEMPLATES);
    return dirs;
}

QString findTemplate(const QString& nameOrPath) {
    if (QFileInfo(nameOrPath).isFile()) return QFileInfo(nameOrPath).absoluteFilePath();
    for (const QString& dir : templateDirectories()) {
        // Both spellings are tried in one folder before the next.
        for (const QString& name : {nameOrPath, nameOrPath + QStringLiteral(".json")}) {
            QFileInfo candidate(QDir(dir), name);
            if (candidate.isFile()) return QDir::cleanPath(candidate.absoluteFilePath());
        }
    }
    return {};
}

} // namespace zumraqa::reports
