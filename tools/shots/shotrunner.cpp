/*
 * Takes each shot in English and Chinese, in light and where asked in dark, and writes one PNG per
 * combination. For each picture takeShots sets the theme, builds a fresh window with its own
 * presenter and snackbars, lets the shot fill it, runs the pending events and grabs the result
 * with an open dialog painted on top. The database, scheduler and clipboard are shared by the
 * whole run, so what one shot changes there, later ones see.
 */
#include "tools/shots/shotrunner.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <iostream>
#include <stdexcept>

#include "app/qt/qtscheduler.h"
#include "pages/common/colorscheme.h"
#include "pages/common/overlays.h"
#include "pages/common/qtdialogpresenter.h"
#include "pages/common/qttranslations.h"
#include "pages/common/theme.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"
#include "services/applocalizations.h"
#include "services/clipboard.h"

namespace qm::shots {
namespace {

// The shots never touch the system clipboard.
class MemoryClipboard final : public services::Clipboard {
 public:
  void setText(const std::string& text) override { m_text = text; }
  std::optional<std::string> text() const override { return m_text; }

 private:
  std::optional<std::string> m_text;
};

// Handling one event can queue others, such as a layout or a zero timer, so the queue is run three
// times. Timers with a longer delay are not waited for.
void settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
  }
}

// The window as it is, with an open dialog drawn centred over it behind the scrim.
QPixmap compose(QWidget& window, QDialog* dialog) {
  // A dialog is a window of its own, so this grab leaves it out.
  QPixmap picture = window.grab();
  if (!dialog || !dialog->isVisible()) {
    return picture;
  }
  dialog->adjustSize();
  settle();
  const QPixmap face = dialog->grab();
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor scrim(Qt::black);
  scrim.setAlphaF(static_cast<float>(pages::ui::kScrimAlphaPercent) / 100.0F);
  painter.fillRect(picture.rect(), scrim);
  // Centres the dialog: a face 400 wide on a picture 1000 wide starts at 300. A larger face starts
  // at a negative offset and is cropped on both sides.
  const QRect at(
      QPoint((picture.width() - face.width()) / 2, (picture.height() - face.height()) / 2),
      face.size());
  QPainterPath rounded;
  rounded.addRoundedRect(at, pages::ui::kRadiusLarge, pages::ui::kRadiusLarge);
  painter.setClipPath(rounded);
  painter.drawPixmap(at.topLeft(), face);
  return picture;
}

// The dialog open over the window: the stage's own, or one a page inside the window opened
// through the presenter of the program's window (a question asked from a list row).
QDialog* openDialog(QWidget& window, pages::QtDialogPresenter& dialogs) {
  if (QDialog* own = dialogs.currentDialog()) {
    return own;
  }
  // Hidden dialogs are passed over, as one that was closed can still be a child.
  for (QDialog* dialog : window.findChildren<QDialog*>()) {
    if (dialog->isVisible()) {
      return dialog;
    }
  }
  return nullptr;
}

}  // namespace

std::string drawBackgroundPicture(const std::filesystem::path& folder) {
  QImage image(pages::ui::kShotWidth, pages::ui::kShotHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, image.height());
  sky.setColorAt(0, QColor(22, 28, 64));
  sky.setColorAt(0.6, QColor(120, 66, 110));
  sky.setColorAt(1, QColor(236, 150, 96));
  painter.fillRect(image.rect(), sky);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(18, 24, 36));
  QPolygon hills;
  // y grows downwards, so 430 is the highest peak. The right edge and the bottom follow the image
  // size; the other positions are fixed pixels.
  hills << QPoint(0, image.height()) << QPoint(0, 560) << QPoint(260, 470) << QPoint(520, 560)
        << QPoint(800, 430) << QPoint(image.width(), 540) << QPoint(image.width(), image.height());
  painter.drawPolygon(hills);
  // Painting must be over before the image is saved.
  painter.end();
  const std::filesystem::path path = folder / "background_1.png";
  if (!image.save(QString::fromStdString(path.string()), "PNG")) {
    throw std::runtime_error("cannot write " + path.string());
  }
  return path.string();
}

void Stage::show(QWidget* page) const {
  // Hands the page to the window, which then deletes it. A widget added to a window already shown
  // stays hidden until it is shown itself.
  page->setParent(&window);
  window.layout()->addWidget(page);
  page->show();
}

// The folder must exist, as saving does not create it, and a failed save ends the run with an
// exception.
std::vector<std::filesystem::path> takeShots(const std::vector<Shot>& shots,
                                             const std::filesystem::path& folder,
                                             ShotDatabase& database, ShotOptions options) {
  std::vector<std::filesystem::path> written;
  QTemporaryDir pictures;
  const std::string background =
      options.background ? drawBackgroundPicture(pictures.path().toStdString()) : std::string();
  app::QtScheduler scheduler;
  MemoryClipboard clipboard;
  pages::QtTranslations translations;
  for (const char* locale : {"en", "zh"}) {
    const auto& texts = services::lookupAppLocalizations(locale);
    translations.setChinese(texts.isChinese());
    for (const Shot& shot : shots) {
      for (const bool dark : {false, true}) {
        // Without a background, a shot whose dark flag is false is taken in light only; with one,
        // both themes are taken regardless of the flag.
        if (dark && !shot.dark && !options.background) {
          continue;
        }
        pages::applyTheme(pages::colorSchemeFrom(0xFF2196F3, dark));
        // Declared before the window and so destroyed after it: pages in the window may use what
        // the shot asked to keep.
        std::vector<std::shared_ptr<void>> keep;
        QWidget window;
        window.setObjectName(QStringLiteral("shotWindow"));
        window.setAttribute(Qt::WA_StyledBackground);
        pages::setStyleRole(&window, "page");
        if (!background.empty()) {
          // As the shell's background draws it behind the pages, for the pages shown alone.
          window.setStyleSheet(QStringLiteral("#shotWindow { border-image: url(%1) 0 0 0 0 "
                                              "stretch stretch; }")
                                   .arg(QString::fromStdString(background)));
        }
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        window.resize(pages::ui::kShotWidth, pages::ui::kShotHeight);
        pages::QtDialogPresenter dialogs(&window);
        pages::SnackbarHost snackbars(&window, scheduler);
        Stage stage{window,   pages::PageContext{texts, dialogs, clipboard, snackbars, scheduler},
                    dialogs,  snackbars,
                    database, texts,
                    keep,     background};
        window.show();
        shot.stage(stage);
        settle();
        const QPixmap picture = compose(window, openDialog(window, dialogs));
        // Gives names such as shell-menu-en.png and settings-export-zh-dark.png.
        const std::filesystem::path file =
            folder / (shot.name + "-" + locale + (dark ? "-dark" : "") + ".png");
        if (!picture.save(QString::fromStdString(file.string()), "PNG")) {
          throw std::runtime_error("cannot write " + file.string());
        }
        written.push_back(file);
        // Rejecting the dialog and running the queue again lets follow-up work happen while the
        // stage's objects still exist.
        if (QDialog* open = openDialog(window, dialogs)) {
          open->reject();
        }
        settle();
      }
    }
  }
  return written;
}

}  // namespace qm::shots
