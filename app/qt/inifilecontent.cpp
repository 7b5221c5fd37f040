#include "app/qt/inifilecontent.h"

#include <QStringEncoder>
#include <QStringList>

namespace qm::app {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isHexDigit(char32_t ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

bool isPlainKeyCharacter(char32_t ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         ch == '_' || ch == '-' || ch == '.';
}

// A key as QSettings escapes it: a slash becomes a backslash, other characters outside the
// plain set %XX or %UXXXX.
void appendKey(const QString& key, QByteArray& out) {
  for (const QChar qch : key) {
    char32_t ch = qch.unicode();
    if (ch == '/') {
      out += '\\';
    } else if (isPlainKeyCharacter(ch)) {
      out += static_cast<char>(ch);
    } else if (ch <= 0xFF) {
      out += '%';
      out += kHexDigits[ch / 16];
      out += kHexDigits[ch % 16];
    } else {
      out += "%U";
      char hex[4];
      for (int i = 3; i >= 0; --i) {
        hex[i] = kHexDigits[ch % 16];
        ch >>= 4;
      }
      out.append(hex, 4);
    }
  }
}

// A text as QSettings escapes it, quoted when it holds a separator or starts or ends with a
// space.
void appendText(const QString& text, QByteArray& out) {
  const bool asBytes =
      text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant("));
  const qsizetype start = out.size();
  bool needsQuotes = false;
  // After a \x escape a hex digit would be read as part of it.
  bool escapeNextIfDigit = false;
  QStringEncoder toUtf8(QStringEncoder::Utf8);
  for (const QChar qch : text) {
    const char32_t ch = qch.unicode();
    if (ch == ';' || ch == ',' || ch == '=') {
      needsQuotes = true;
    }
    if (escapeNextIfDigit && isHexDigit(ch)) {
      out += "\\x" + QByteArray::number(static_cast<uint>(ch), 16);
      continue;
    }
    escapeNextIfDigit = false;
    switch (ch) {
      case '\0':
        out += "\\0";
        escapeNextIfDigit = true;
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\v':
        out += "\\v";
        break;
      case '"':
      case '\\':
        out += '\\';
        out += static_cast<char>(ch);
        break;
      default:
        if (ch <= 0x1F || (ch >= 0x7F && asBytes)) {
          out += "\\x" + QByteArray::number(static_cast<uint>(ch), 16);
          escapeNextIfDigit = true;
        } else if (ch >= 0x7F) {
          // The encoder keeps the first half of a surrogate pair for the second.
          out += toUtf8(QStringView(&qch, 1));
        } else {
          out += static_cast<char>(ch);
        }
        break;
    }
  }
  if (needsQuotes ||
      (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
    out.insert(start, '"');
    out += '"';
  }
}

// A single value's text as QSettings gives it: a leading @ doubled, since @ starts a typed value.
QString valueText(const QVariant& value) {
  if (!value.isValid()) {
    return QStringLiteral("@Invalid()");
  }
  if (value.typeId() == QMetaType::QByteArray) {
    return QStringLiteral("@ByteArray(") + QString::fromLatin1(value.toByteArray()) + u')';
  }
  QString text = value.toString();
  if (text.contains(QChar::Null)) {
    return QStringLiteral("@String(") + text + u')';
  }
  if (text.startsWith(u'@')) {
    text.prepend(u'@');
  }
  return text;
}

void appendValue(const QVariant& value, QByteArray& out) {
  if (value.typeId() != QMetaType::QStringList) {
    appendText(valueText(value), out);
    return;
  }
  const QStringList texts = value.toStringList();
  if (texts.isEmpty()) {
    // What QSettings reads back as an empty list.
    out += "@Invalid()";
    return;
  }
  for (qsizetype i = 0; i < texts.size(); ++i) {
    if (i != 0) {
      out += ", ";
    }
    appendText(valueText(texts.at(i)), out);
  }
}

}  // namespace

QByteArray iniFileContent(const QMap<QString, QVariant>& values) {
  // Keys without a group go to [General], the others to the group before their first slash.
  QMap<QString, QMap<QString, QVariant>> groups;
  for (auto entry = values.constBegin(); entry != values.constEnd(); ++entry) {
    const QString& key = entry.key();
    const qsizetype slash = key.indexOf(u'/');
    if (slash < 0) {
      groups[QString()].insert(key, entry.value());
    } else {
      groups[key.left(slash)].insert(key.mid(slash + 1), entry.value());
    }
  }
  QByteArray out;
  bool first = true;
  for (auto group = groups.constBegin(); group != groups.constEnd(); ++group) {
    QByteArray name;
    appendKey(group.key(), name);
    if (name.isEmpty()) {
      name = "General";
    } else if (name.compare("general", Qt::CaseInsensitive) == 0) {
      name = "%General";
    }
    if (!first) {
      out += '\n';
    }
    first = false;
    out += '[' + name + "]\n";
    for (auto entry = group.value().constBegin(); entry != group.value().constEnd(); ++entry) {
      appendKey(entry.key(), out);
      out += '=';
      appendValue(entry.value(), out);
      out += '\n';
    }
  }
  return out;
}

}  // namespace qm::app
