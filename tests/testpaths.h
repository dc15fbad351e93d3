// Test paths as the program's file functions take them: the bytes the system uses.
#pragma once

#include <QFile>
#include <QString>
#include <string>

inline std::string NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }
