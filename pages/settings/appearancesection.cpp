/*
 * Turns choices of theme mode, theme colour and background images into calls on a shared settings
 * controller, and redraws from that controller's draft. AppearanceSection and its two
 * BackgroundImageSetting widgets listen to the controller, so they show what the draft holds
 * rather than what was last clicked. A new image goes from the address field or the file picker to
 * the store, which gives back a path; the path goes into the draft and the replaced file is handed
 * to the store for removal. Downloads can end after their widget is gone, so their callbacks test
 * a QPointer first.
 */
#include "pages/settings/appearancesection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "engine/settingseditcontroller.h"
#include "model/enums.h"
#include "model/logger.h"
#include "model/settingsmodel.h"
#include "pages/common/colorscheme.h"
#include "pages/common/flowlayout.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/snackbarsink.h"
#include "pages/common/theme.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/settings/backgroundimages.h"
#include "pages/settings/settingscontrols.h"
#include "pages/settings/settingsmetrics.h"
#include "services/applocalizations.h"
#include "services/filepicker.h"

namespace qm::pages {
namespace {

// Gives the segment key for a mode; the keys must match those passed to SegmentedControl below.
// The system case leaves the switch and shares the last return with values outside the
// enumeration.
std::string modeValue(model::ThemeMode mode) {
  switch (mode) {
    case model::ThemeMode::light:
      return "light";
    case model::ThemeMode::dark:
      return "dark";
    case model::ThemeMode::system:
      break;
  }
  return "system";
}

// The inverse of modeValue. Text that is neither "light" nor "dark" counts as the system mode, so
// an unknown key doesn't fail.
model::ThemeMode modeOf(const std::string& value) {
  if (value == "light") {
    return model::ThemeMode::light;
  }
  if (value == "dark") {
    return model::ThemeMode::dark;
  }
  return model::ThemeMode::system;
}

// Writes the six hex digits of red, green and blue, from bit 20 down to bit 0, and drops the alpha
// byte: 0xFF3366CC becomes "#3366CC". Two colours that differ only in alpha get the same name.
std::string colourName(std::uint32_t argb) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string name = "#";
  for (int shift = 20; shift >= 0; shift -= 4) {
    name += digits[(argb >> shift) & 0xFU];
  }
  return name;
}

}  // namespace

// ---- ImageUrlField -----------------------------------------------------------------------------

ImageUrlField::ImageUrlField(const std::string& current, const std::string& namePrefix,
                             const QString& label, const QString& confirmText,
                             std::function<void(const std::string&)> onConfirm, QWidget* parent)
    : QWidget(parent), m_current(current), m_onConfirm(std::move(onConfirm)) {
  setObjectName(qs(namePrefix + "UrlField"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(ui::kGap4);
  m_edit = new QLineEdit(this);
  m_edit->setObjectName(qs(namePrefix + "UrlInput"));
  m_edit->setText(qs(current));
  m_edit->setPlaceholderText(QStringLiteral("https://example.com/image.jpg"));
  m_edit->setInputMethodHints(Qt::ImhUrlCharactersOnly);
  setStyleRole(m_edit, "outlined");
  QLabel* above =
      makeLabel(literalMnemonics(label), TypeRole::caption, namePrefix + "UrlLabel", this);
  setStyleRole(above, "muted");
  above->setBuddy(m_edit);
  column->addWidget(above);
  auto* row = new QHBoxLayout();
  row->setSpacing(ui::kGap4);
  row->addWidget(m_edit, 1);
  m_confirm = makeIconButton(Icon::check, confirmText, namePrefix + "UrlConfirm", "",
                             ui::kRowIconSize, this);
  row->addWidget(m_confirm);
  column->addLayout(row);
  // Enter reaches this even while the button is disabled, so the enabled state is tested here to
  // hold back both ways of confirming. The text is copied first because the callback may lead to
  // setCurrent, which rewrites the field.
  const auto confirm = [this] {
    const std::string text = toStd(m_edit->text());
    runGuarded("Confirming an image address", [&] {
      if (m_onConfirm && m_confirm->isEnabled()) {
        m_onConfirm(text);
      }
    });
  };
  connect(m_confirm, &QToolButton::clicked, this, confirm);
  connect(m_edit, &QLineEdit::returnPressed, this, confirm);
  // Focus given to the whole widget lands in the line edit.
  setFocusProxy(m_edit);
}

// Compares with the last value of the setting, not with the text in the field. A refresh caused by
// some other setting thus leaves a half-typed address alone; only a real change of this value
// overwrites it.
void ImageUrlField::setCurrent(const std::string& current) {
  if (current == m_current) {
    return;
  }
  m_current = current;
  m_edit->setText(qs(current));
}

// Disabling the button also blocks Enter, through the test in the confirm lambda. The text itself
// stays editable.
void ImageUrlField::setBusy(bool busy) {
  m_confirm->setEnabled(!busy);
}

// ---- BackgroundPreview -------------------------------------------------------------------------

BackgroundPreview::BackgroundPreview(std::shared_ptr<BackgroundImageStore> store, QWidget* parent)
    : QWidget(parent), m_store(std::move(store)) {
  setFixedHeight(ui::kBackgroundPreviewHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize BackgroundPreview::sizeHint() const {
  return {ui::kBackgroundPreviewHeight * 2, ui::kBackgroundPreviewHeight};
}

// Drops the old image at once, then takes one of three ways: nothing for an empty value, a direct
// load for a file, a fetch for a web address. Setting the same value again does nothing, so a
// failed load or fetch is not retried that way.
void BackgroundPreview::setValue(const std::string& value) {
  if (value == m_value) {
    return;
  }
  m_value = value;
  m_image = QImage();
  // Raised on each change, before any return, so that a late fetch can't replace a newer image. If
  // a first address starts as generation 1 and a second value makes it 2, the first body arrives
  // with 1 and is ignored.
  const std::uint64_t generation = ++m_generation;
  if (value.empty()) {
    update();
    return;
  }
  if (!isWebImage(value)) {
    if (!m_image.load(qs(value))) {
      m_image = QImage();
    }
    update();
    return;
  }
  // A web address (set outside this page): shown once fetched, checked like a download.
  QPointer<BackgroundPreview> self(this);
  // Declared outside the try because the callbacks are attached after it. The fetch can fail in
  // two ways: by throwing here, which is logged, or later through the future, which leaves the
  // placeholder in place.
  model::Future<std::string> fetched;
  try {
    fetched = m_store->fetch(value);
  } catch (const std::exception& e) {
    model::logWarning(std::string("The background image could not be fetched: ") + e.what());
    update();
    return;
  }
  fetched.onComplete(
      [self, generation](const std::string& body) {
        if (!self || self->m_generation != generation) {
          return;
        }
        // A body that can't be decoded throws; the image is then left null, which paintEvent shows
        // as the placeholder.
        try {
          self->m_image = decodeBackgroundImage(QByteArray::fromStdString(body)).image;
        } catch (const std::exception&) {
          self->m_image = QImage();
        }
        self->update();
      },
      [](std::exception_ptr) {});
  // Paints the placeholder while the fetch runs, since the old image has already been cleared.
  update();
}

void BackgroundPreview::paintEvent(QPaintEvent*) {
  const ColorScheme& scheme = activeColorScheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), ui::kRadiusSmall, ui::kRadiusSmall);
  // The clip gives both the placeholder and the image their rounded corners, so it has to be set
  // before either is drawn.
  painter.setClipPath(shape);
  if (m_image.isNull()) {
    painter.fillRect(rect(), toQColor(scheme.surfaceVariant));
    painter.setPen(toQColor(scheme.onSurfaceVariant));
    painter.setFont(iconFont(ui::kPlaceholderIconSize));
    painter.drawText(rect(), Qt::AlignCenter, iconGlyph(Icon::brokenImage));
    return;
  }
  // The image is enlarged or reduced until it covers the widget, keeping its proportions, and the
  // overhang is cut evenly. An 800 by 600 image in a 400 by 100 widget becomes 400 by 300 and is
  // drawn at y = (100 - 300) / 2 = -100, which shows its middle third.
  const QSize covered = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
  const QImage scaled = m_image.scaled(covered, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  painter.drawImage((width() - covered.width()) / 2, (height() - covered.height()) / 2, scaled);
}

// ---- BackgroundImageSetting --------------------------------------------------------------------

BackgroundImageSetting::BackgroundImageSetting(SettingsSectionInput input,
                                               std::shared_ptr<BackgroundImageStore> store,
                                               bool dark, QWidget* parent)
    : QWidget(parent), m_input(input), m_store(std::move(store)), m_dark(dark) {
  const services::AppLocalizations& texts = m_input.context.page.texts;
  const std::string prefix = dark ? "darkBackground" : "lightBackground";
  setObjectName(qs(prefix + "Setting"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(ui::kGap8);
  auto* heading = new QHBoxLayout();
  heading->setSpacing(ui::kGap8);
  heading->addWidget(makeLabel(qs(dark ? texts.pick("深色模式背景", "Dark Mode Background")
                                       : texts.pick("背景图片", "Background Image")),
                               TypeRole::label, prefix + "Heading", this));
  if (dark) {
    QLabel* note = makeLabel(qs(texts.pick("深色模式下使用，未设置则使用默认背景",
                                           "Used in dark mode, falls back to default if not set")),
                             TypeRole::caption, prefix + "Note", this);
    note->setWordWrap(true);
    setStyleRole(note, "muted");
    heading->addWidget(note, 1);
  } else {
    heading->addStretch(1);
  }
  column->addLayout(heading);

  auto* row = new QHBoxLayout();
  row->setSpacing(ui::kGap8);
  // The field starts with current(), which reads m_input and m_dark, so both must be set before
  // this point.
  m_url = new ImageUrlField(
      current(), prefix, qs(texts.pick("图片地址", "Image URL")), qs(texts.pick("确认", "Confirm")),
      [this](const std::string& text) { confirm(text); }, this);
  row->addWidget(m_url, 1, Qt::AlignBottom);
  m_gallery = makeButton(qs(texts.pick("相册", "Gallery")), "tonal", prefix + "Gallery", this);
  row->addWidget(m_gallery, 0, Qt::AlignBottom);
  m_clear = makeIconButton(Icon::clear, qs(texts.pick("清除", "Clear")), prefix + "Clear", "",
                           ui::kRowIconSize, this);
  row->addWidget(m_clear, 0, Qt::AlignBottom);
  column->addLayout(row);
  m_preview = new BackgroundPreview(m_store, this);
  m_preview->setObjectName(qs(prefix + "Preview"));
  column->addWidget(m_preview);

  connect(m_gallery, &QPushButton::clicked, this,
          [this] { runGuarded("Picking a background image", [this] { pickFromGallery(); }); });
  connect(m_clear, &QToolButton::clicked, this,
          [this] { runGuarded("Clearing a background image", [this] { clear(); }); });
  // The subscription is kept in a member for as long as the widget lives. The refresh after it
  // fills the preview and sets visibility now, without waiting for a change.
  m_listening = m_input.controller.addListener([this] { refresh(); });
  refresh();
}

// An unset image and an empty string both come back as empty text, so callers need just one test.
// The draft is read anew on each call.
std::string BackgroundImageSetting::current() const {
  const model::SettingsModel& draft = m_input.controller.value();
  return (m_dark ? draft.backgroundImageDark : draft.backgroundImage).value_or(std::string());
}

void BackgroundImageSetting::refresh() {
  const std::string value = current();
  m_url->setCurrent(value);
  m_clear->setVisible(!value.empty());
  m_preview->setVisible(!value.empty());
  m_preview->setValue(value);
}

// An empty optional unsets the image. The lambda refers to the path parameter and moves from it,
// so it must run before this method returns, and no more than once.
void BackgroundImageSetting::setImage(std::optional<std::string> path) {
  reportSettingFailure(m_input.context.page, "Setting a background image", [&] {
    if (m_dark) {
      m_input.controller.setBackgroundImageDark(std::move(path));
    } else {
      m_input.controller.setBackgroundImage(std::move(path));
    }
  });
}

// The flag matters besides the disabled buttons: confirm and pickFromGallery are public and test
// it themselves when called directly.
void BackgroundImageSetting::setBusy(bool busy) {
  m_busy = busy;
  m_url->setBusy(busy);
  m_gallery->setEnabled(!busy);
  m_clear->setEnabled(!busy);
}

void BackgroundImageSetting::fail(std::exception_ptr error) {
  model::logWarning("A background image could not be taken");
  m_input.context.page.snackbars.showSnackbar(
      backgroundFailureText(error, m_input.context.page.texts), SnackbarKind::error);
}

// Empty text clears the image, a web address starts a download, and other text is ignored. While a
// download runs, further calls return at once.
void BackgroundImageSetting::confirm(const std::string& text) {
  if (m_busy) {
    return;
  }
  const std::string old = current();
  if (text.empty()) {
    setImage(std::nullopt);
    m_store->removeOwn(old);
    return;
  }
  if (!isWebImage(text)) {
    // The stored path itself, or other text: nothing to take.
    return;
  }
  // Set before the download starts, so that the completion callbacks, which reset it, come after.
  setBusy(true);
  QPointer<BackgroundImageSetting> self(this);
  std::shared_ptr<BackgroundImageStore> store = m_store;
  // The store is captured as a shared pointer of its own because the callback needs it even when
  // this widget, and its member, are gone.
  m_store->download(text).onComplete(
      [self, store](const std::string& path) {
        if (!self) {
          // The page went while the image came: nobody will use the file.
          store->removeOwn(path);
          return;
        }
        self->setBusy(false);
        // The image set now, which may have changed while the download ran.
        const std::string replaced = self->current();
        // The replaced path is read before this call, since current() would return the new one
        // afterwards. If the setting went from A to B during the download, B is the file handed
        // over for removal.
        self->setImage(path);
        store->removeOwn(replaced);
      },
      [self](std::exception_ptr error) {
        if (self) {
          self->setBusy(false);
          self->fail(error);
        }
      });
}

void BackgroundImageSetting::pickFromGallery() {
  if (m_busy) {
    return;
  }
  const services::AppLocalizations& texts = m_input.context.page.texts;
  services::FilePickRequest request{
      .title = texts.pick("选择背景图片", "Choose a Background Image"),
      .filters = {services::FileTypeFilter{
          .label = texts.pick("图片", "Images"),
          .patterns = {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.bmp", "*.webp"}}},
      .start = std::nullopt};
  QPointer<BackgroundImageSetting> self(this);
  // The picker may answer after the widget is gone, or with no file when nothing was chosen; both
  // leave the setting as it is.
  m_input.context.files.pickFileToOpen(request, [self](std::optional<std::filesystem::path> file) {
    if (!self || !file) {
      return;
    }
    runGuarded(
        "Storing a picked background image",
        [&] {
          // The order matters: the old path is read while it is still set, and the picked file is
          // stored before the setting changes. If storing throws, the setting and the old file are
          // left untouched.
          const std::string old = self->current();
          const std::string path = self->m_store->storePicked(*file);
          self->setImage(path);
          self->m_store->removeOwn(old);
        },
        [self](std::exception_ptr error) {
          if (self) {
            self->fail(error);
          }
        });
  });
}

void BackgroundImageSetting::clear() {
  // Read before the setting is emptied; afterwards the path to remove would be lost.
  const std::string old = current();
  setImage(std::nullopt);
  m_store->removeOwn(old);
}

// ---- AppearanceSection -------------------------------------------------------------------------

AppearanceSection::AppearanceSection(SettingsSectionInput input,
                                     std::shared_ptr<BackgroundImageStore> store, QWidget* parent)
    : QWidget(parent), m_input(input) {
  const services::AppLocalizations& texts = m_input.context.page.texts;
  engine::SettingsEditController& controller = m_input.controller;
  setObjectName(QStringLiteral("appearanceSection"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  const SettingsCard card =
      makeSettingsCard(qs(texts.pick("外观", "Appearance")), "appearanceCard", this);
  outer->addWidget(card.card);

  card.body->addWidget(makeLabel(qs(texts.pick("主题模式", "Theme Mode")), TypeRole::label,
                                 "themeModeLabel", card.card));
  // Copied so that the click handlers hold their own page context instead of a reference to this
  // local.
  PageContext page = m_input.context.page;
  m_mode = new SegmentedControl(
      {{"light", qs(texts.pick("浅色", "Light"))},
       {"dark", qs(texts.pick("深色", "Dark"))},
       {"system", qs(texts.pick("跟随系统", "System"))}},
      "themeModeSegments",
      [&controller, page](const std::string& value) {
        reportSettingFailure(page, "Choosing the theme mode",
                             [&] { controller.setThemeMode(modeOf(value)); });
      },
      card.card);
  card.body->addWidget(m_mode);

  card.body->addWidget(makeLabel(qs(texts.pick("主题颜色", "Theme Color")), TypeRole::label,
                                 "themeColorLabel", card.card));
  auto* swatches = new QWidget(card.card);
  swatches->setObjectName(QStringLiteral("themeColorSwatches"));
  auto* flow = new FlowLayout(swatches, ui::kGap12);
  for (const std::uint32_t argb : themePalette()) {
    auto* swatch = new ColorSwatch(argb, qs(colourName(argb)), swatches);
    // The leading "#" is cut off for the object name, giving for example themeColor-3366CC.
    swatch->setObjectName(qs("themeColor-" + colourName(argb).substr(1)));
    flow->addWidget(swatch);
    m_swatches.push_back(swatch);
    connect(swatch, &QAbstractButton::clicked, this, [this, argb, page] {
      reportSettingFailure(page, "Choosing the theme colour",
                           [&] { m_input.controller.setThemeColor(argb); });
      // A click can flip the mark of a checkable button by itself. Refreshing from the draft puts
      // the marks right even if the colour was already chosen or couldn't be set.
      refresh();
    });
  }
  card.body->addWidget(swatches);

  // Both settings use the same store and differ by the flag, which selects the draft field, the
  // texts and the object names.
  m_light = new BackgroundImageSetting(input, store, false, card.card);
  card.body->addWidget(m_light);
  m_darkImage = new BackgroundImageSetting(input, store, true, card.card);
  card.body->addWidget(m_darkImage);

  m_listening = controller.addListener([this] { refresh(); });
  refresh();
}

void AppearanceSection::refresh() {
  const model::SettingsModel& draft = m_input.controller.value();
  m_mode->setSelected(modeValue(draft.themeMode));
  for (ColorSwatch* swatch : m_swatches) {
    // The whole value is compared, alpha included, so a theme colour outside the palette leaves no
    // swatch marked.
    swatch->setChecked(swatch->argb() == draft.themeColor);
    swatch->update();
  }
  // An empty string counts as no light image, as in current(). Hiding the dark setting doesn't
  // clear its value, so it shows again unchanged once a light image is set.
  m_darkImage->setVisible(draft.backgroundImage.has_value() && !draft.backgroundImage->empty());
}

}  // namespace qm::pages
