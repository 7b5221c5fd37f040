#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

namespace qm::app {

// The bytes of an INI file that QSettings reads back as exactly these values (keys as QSettings
// names them, "group/key" for a key in a group). Texts, lists of texts and byte arrays keep
// their type; a value of another type is written as its text.
QByteArray iniFileContent(const QMap<QString, QVariant>& values);

}  // namespace qm::app
