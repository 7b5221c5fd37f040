#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QRect>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "pages/common/uimetrics.h"

namespace qm::test {

// Draws the page's children over a loud colour that stands in for a background image (the page
// leaves its own background out, as pages over the image do) and names every visible label and
// button with text through which that colour shows, its rounded corners aside.
inline std::vector<std::string> textsOnTheImage(QWidget& page) {
  const QColor image(Qt::magenta);
  QImage picture(page.size(), QImage::Format_ARGB32);
  picture.fill(image);
  page.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
  std::vector<std::string> bare;
  const auto check = [&](QWidget* widget, const QString& text) {
    if (text.isEmpty() || !widget->isVisibleTo(&page)) {
      return;
    }
    const QRect area = QRect(widget->mapTo(&page, QPoint(0, 0)), widget->size())
                           .adjusted(pages::ui::kRadiusSmall, pages::ui::kRadiusSmall,
                                     -pages::ui::kRadiusSmall, -pages::ui::kRadiusSmall)
                           .intersected(picture.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        if (picture.pixelColor(x, y) == image) {
          bare.push_back((widget->objectName() + QStringLiteral(": ") + text).toStdString());
          return;
        }
      }
    }
  };
  for (QLabel* label : page.findChildren<QLabel*>()) {
    check(label, label->text());
  }
  for (QAbstractButton* button : page.findChildren<QAbstractButton*>()) {
    check(button, button->text());
  }
  return bare;
}

}  // namespace qm::test
