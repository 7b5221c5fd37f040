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
#include <string>
#include <vector>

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

// The fonts of the configuration that match the pattern, with the given property of each.
std::vector<std::string> listFonts(FcPattern* pattern, const char* property) {
  std::vector<std::string> values;
  FcObjectSet* objects = FcObjectSetBuild(property, nullptr);
  if (objects == nullptr) {
    return values;
  }
  if (FcFontSet* fonts = FcFontList(nullptr, pattern, objects)) {
    for (int i = 0; i < fonts->nfont; ++i) {
      FcChar8* value = nullptr;
      if (FcPatternGetString(fonts->fonts[i], property, 0, &value) == FcResultMatch) {
        values.emplace_back(reinterpret_cast<const char*>(value));
      }
    }
    FcFontSetDestroy(fonts);
  }
  FcObjectSetDestroy(objects);
  return values;
}

// The family of the font file when the font configuration offers that file already (the icon
// font's package installs it among the system's fonts) and no other file of that family, else
// empty.
QString offeredFamilyOf(const char* file) {
  std::string family;
  if (FcPattern* byFile = FcPatternCreate()) {
    if (FcPatternAddString(byFile, FC_FILE, reinterpret_cast<const FcChar8*>(file))) {
      const std::vector<std::string> families = listFonts(byFile, FC_FAMILY);
      family = families.size() == 1 ? families.front() : std::string();
    }
    FcPatternDestroy(byFile);
  }
  if (family.empty()) {
    return {};
  }
  std::vector<std::string> files;
  if (FcPattern* byFamily = FcPatternCreate()) {
    if (FcPatternAddString(byFamily, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()))) {
      files = listFonts(byFamily, FC_FILE);
    }
    FcPatternDestroy(byFamily);
  }
  if (files.size() != 1 || files.front() != file) {
    return {};
  }
  return QString::fromStdString(family);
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
  // The system's own entry for the file draws the same glyphs; registering the file again would
  // read it and build its character map before the first frame.
  iconFamily() = offeredFamilyOf(kIconFontFile);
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
  if (role != TypeRole::monospace) {
    // As the application's font: the text face the toolkit loads for one is then the other's too,
    // instead of a second face of the same family and size made for a different hint.
    font.setStyleHint(QFont::SansSerif);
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

void putOnPlate(QWidget* widget) {
  widget->setProperty("qmPlate", true);
  if (widget->testAttribute(Qt::WA_WState_Polished)) {
    restyle(widget);
  }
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
