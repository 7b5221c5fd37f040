#include "pages/common/typography.h"

#include <fontconfig/fontconfig.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRawFont>
#include <QStyle>
#include <QWidget>

#include "model/logger.h"
#include "pages/common/uimetrics.h"

namespace qm::pages {
namespace {

// Installed by the fonts-material-design-icons-iconfont package.
constexpr const char* kIconFontFile =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

QString& iconFamily() {
  static QString family;
  return family;
}

const char* typeName(TypeRole role) {
  switch (role) {
    case TypeRole::title:
      return "title";
    case TypeRole::subtitle:
      return "subtitle";
    case TypeRole::body:
      return "body";
    case TypeRole::label:
      return "label";
    case TypeRole::caption:
      return "caption";
    case TypeRole::monospace:
      return "monospace";
  }
  return "body";
}

}  // namespace

void leaveOutWebFontFiles() {
  static constexpr const char* kRule =
      "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">"
      "<fontconfig><selectfont><rejectfont><glob>*.woff</glob><glob>*.woff2</glob>"
      "</rejectfont></selectfont></fontconfig>";
  FcConfig* config = FcInitLoadConfig();
  if (config == nullptr) {
    return;
  }
  // On any failure the default configuration stays: slower, never without fonts.
  if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kRule), FcFalse) &&
      FcConfigBuildFonts(config)) {
    FcConfigSetCurrent(config);
  }
  FcConfigDestroy(config);
}

bool loadApplicationFonts() {
  QFont font(QString::fromUtf8(ui::kFontFamily));
  font.setPixelSize(ui::kBodySize);
  font.setStyleHint(QFont::SansSerif);
  QGuiApplication::setFont(font);
  if (!iconFamily().isEmpty()) {
    return true;
  }
  const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(kIconFontFile));
  const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
  if (families.isEmpty()) {
    std::string message = "The icon font could not be loaded from ";
    message.append(kIconFontFile);
    model::logWarning(message);
    return false;
  }
  iconFamily() = families.front();
  return true;
}

QFont typeFont(TypeRole role) {
  QFont font(
      QString::fromUtf8(role == TypeRole::monospace ? ui::kMonospaceFamily : ui::kFontFamily));
  switch (role) {
    case TypeRole::title:
      font.setPixelSize(ui::kTitleSize);
      font.setWeight(static_cast<QFont::Weight>(ui::kWeightMedium));
      break;
    case TypeRole::subtitle:
      font.setPixelSize(ui::kSubtitleSize);
      break;
    case TypeRole::body:
      font.setPixelSize(ui::kBodySize);
      break;
    case TypeRole::label:
      font.setPixelSize(ui::kLabelSize);
      font.setWeight(static_cast<QFont::Weight>(ui::kWeightMedium));
      break;
    case TypeRole::caption:
      font.setPixelSize(ui::kCaptionSize);
      break;
    case TypeRole::monospace:
      font.setPixelSize(ui::kMonospaceSize);
      break;
  }
  return font;
}

QFont iconFont(int pixelSize) {
  QFont font(iconFamily());
  font.setPixelSize(pixelSize);
  font.setStyleStrategy(QFont::NoFontMerging);
  return font;
}

QString iconGlyph(Icon icon) {
  return QString(QChar(static_cast<char16_t>(icon)));
}

bool hasIconGlyph(Icon icon) {
  if (iconFamily().isEmpty()) {
    return false;
  }
  const QRawFont raw = QRawFont::fromFont(iconFont(ui::kBarIconSize));
  return raw.isValid() && raw.supportsCharacter(QChar(static_cast<char16_t>(icon)));
}

void setTypeRole(QWidget* widget, TypeRole role) {
  widget->setProperty("qmType", QString::fromUtf8(typeName(role)));
  widget->setFont(typeFont(role));
}

void setStyleRole(QWidget* widget, const char* role) {
  widget->setProperty("qmRole", QString::fromUtf8(role));
  // A widget styled already (shown, or asked for its size) keeps its old look until it is styled
  // again.
  if (widget->testAttribute(Qt::WA_WState_Polished)) {
    restyle(widget);
  }
}

void restyle(QWidget* widget) {
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  // Frames (labels among them) take their padding and borders into their geometry only when
  // told the style changed.
  QEvent changed(QEvent::StyleChange);
  QCoreApplication::sendEvent(widget, &changed);
  widget->update();
}

}  // namespace qm::pages
