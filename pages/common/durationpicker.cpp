/*
 * Lets the user pick a duration on three wheels, and shows a duration as a list row that opens
 * this picker. A duration is split into hours, minutes and seconds, the wheels write their changes
 * into those parts, and confirming sends the joined value as decimal microseconds through the
 * dialog's string answer. open() turns that text back into a duration and drops cancelled answers.
 * The wheels are replaced as a set when a quick button changes the minutes, so the parts, not the
 * wheels, hold the state. The row passes a picked value to its callback and leaves its own value
 * alone.
 */
#include "pages/common/durationpicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

#include "model/compactduration.h"
#include "pages/common/dialogs.h"
#include "pages/common/qtext.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/wheelpicker.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"

namespace qm::pages {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr int kPanelHeight = 320;
constexpr int kPanelBottomSpace = 20;
constexpr int kWheelWidth = 64;
constexpr int kQuickMinutes[] = {0, 15, 30, 45};

// The list runs from 0 to last inclusive, so an entry's index equals its number. Shorter numbers
// are padded with zeros: width 2 turns 5 into "05", width 1 leaves both 5 and 12 as they are.
QStringList numberTexts(std::int64_t last, int width) {
  QStringList texts;
  for (std::int64_t i = 0; i <= last; ++i) {
    texts << QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0'));
  }
  return texts;
}

// Keeps the event from the finish of a panel that is gone.
class Finisher {
 public:
  explicit Finisher(DialogFinish finish) : m_finish(std::move(finish)) {}
  void operator()(std::string value) const {
    // Calling an empty std::function throws, so a panel without a finish lets its buttons do
    // nothing.
    if (m_finish) {
      m_finish(std::move(value));
    }
  }

 private:
  DialogFinish m_finish;
};

}  // namespace

// Fractions of a second are cut off: 3,661,500,000 microseconds become 3661 seconds, thus 1 hour,
// 1 minute and 1 second. A negative duration gives default parts. Above the hour limit only the
// hours are capped; minutes and seconds keep their remainders.
DurationParts splitDuration(model::Duration duration) {
  const std::int64_t micros = duration.count();
  if (micros < 0) {
    return {};
  }
  const std::int64_t seconds = micros / kMicrosPerSecond;
  return DurationParts{.hours = std::min(seconds / 3600, kMaxPickerHours),
                       .minutes = static_cast<int>((seconds / 60) % 60),
                       .seconds = static_cast<int>(seconds % 60)};
}

model::Duration joinDuration(const DurationParts& parts) {
  // Every part is in range, so the sum fits easily.
  const std::int64_t hours = std::clamp<std::int64_t>(parts.hours, 0, kMaxPickerHours);
  // Out-of-range parts are pulled to the nearest bound, not carried over: 75 minutes count as 59.
  // For valid parts, 1 hour 30 minutes gives 5400 seconds, or 5,400,000,000 microseconds.
  const std::int64_t minutes = std::clamp(parts.minutes, 0, 59);
  const std::int64_t seconds = std::clamp(parts.seconds, 0, 59);
  return model::Duration((hours * 3600 + minutes * 60 + seconds) * kMicrosPerSecond);
}

// The hours wheel ends at 23 unless the starting value is higher: 5 hours gives 23, 30 hours gives
// 30 if the limit allows. This way the starting hour is on the wheel. The clamp needs a limit of
// at least 23.
std::int64_t lastPickerHour(std::int64_t initialHours) {
  return std::clamp<std::int64_t>(initialHours, 23, kMaxPickerHours);
}

// m_parts has to be initialised before m_lastHour, which reads its hours. The range of the hours
// wheel is settled here and reused whenever the wheels are rebuilt.
DurationPickerDialog::DurationPickerDialog(const services::AppLocalizations& texts,
                                           model::Duration initial, DialogFinish finish,
                                           QWidget* parent)
    : QWidget(parent),
      m_texts(texts),
      m_parts(splitDuration(initial)),
      m_lastHour(lastPickerHour(m_parts.hours)),
      m_wheelRow(new QHBoxLayout()) {
  setObjectName(QStringLiteral("durationPicker"));
  setFixedHeight(kPanelHeight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, kPanelBottomSpace);
  column->setSpacing(0);
  // Each button's lambda keeps its own copy, because this local is gone once the constructor
  // returns.
  const Finisher done(std::move(finish));

  // 1. The top bar.
  auto* bar = new QHBoxLayout();
  bar->setContentsMargins(ui::kGap8, 0, ui::kGap8, ui::kGap8);
  auto* cancel = makeButton(qs(texts.pick("取消", "Cancel")), "text", "durationPickerCancel", this);
  auto* confirm =
      makeButton(qs(texts.pick("确认", "Confirm")), "textStrong", "durationPickerConfirm", this);
  bar->addWidget(cancel);
  bar->addStretch(1);
  bar->addWidget(confirm);
  column->addLayout(bar);
  auto* divider = new QWidget(this);
  divider->setObjectName(QStringLiteral("durationPickerDivider"));
  divider->setAttribute(Qt::WA_StyledBackground);
  divider->setFixedHeight(ui::kBorderWidth);
  setStyleRole(divider, "divider");
  column->addWidget(divider);
  // An empty text means cancelled. A confirmed duration of zero sends "0", so the two stay
  // distinct.
  connect(cancel, &QPushButton::clicked, this, [done] { done(std::string()); });
  connect(confirm, &QPushButton::clicked, this,
          [this, done] { done(std::to_string(duration().count())); });

  // 2. The wheels, in the middle.
  column->addStretch(1);
  m_wheelRow->setContentsMargins(ui::kGap16, 0, ui::kGap16, 0);
  m_wheelRow->setSpacing(ui::kGap4);
  column->addLayout(m_wheelRow);
  column->addStretch(1);
  // Must be set before the wheels are built, since rebuildWheels starts the tab order from this
  // button.
  m_beforeWheels = confirm;
  rebuildWheels();

  // 3. The quick buttons.
  auto* quick = new QHBoxLayout();
  quick->setContentsMargins(ui::kGap8, ui::kGap8, ui::kGap8, ui::kGap8);
  quick->setSpacing(ui::kGap8);
  quick->addStretch(1);
  for (const int minutes : kQuickMinutes) {
    // The same text in both languages.
    auto* button = makeButton(QString::number(minutes) + QStringLiteral("min"), "text",
                              "durationQuick" + std::to_string(minutes), this);
    button->setContentsMargins(ui::kGap8, ui::kGap4, ui::kGap8, ui::kGap4);
    connect(button, &QPushButton::clicked, this, [this, minutes] { setMinutes(minutes); });
    quick->addWidget(button);
  }
  quick->addStretch(1);
  column->addLayout(quick);

  // Enter confirms, or presses the button that has the focus; Escape (the sheet's) cancels.
  pressOnEnter(this, confirm);
}

// Hours and seconds keep what the wheels last reported: 1:20:10 with the 45 button becomes
// 1:45:10. A wheel gets its position when it is constructed, so new ones are made to show the
// change.
void DurationPickerDialog::setMinutes(int minutes) {
  m_parts.minutes = std::clamp(minutes, 0, 59);
  rebuildWheels();
}

void DurationPickerDialog::rebuildWheels() {
  // takeAt hands over the layout item, which must be deleted here, but deleting it does not delete
  // its widget. The widget is hidden at once so that old and new wheels are not seen together, and
  // destroyed later from the event loop. Stretches and spacings have no widget.
  while (QLayoutItem* item = m_wheelRow->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  const auto unit = [this](const char* chinese, const char* english) {
    auto* label = makeLabel(qs(m_texts.pick(chinese, english)), TypeRole::label, {}, this);
    setStyleRole(label, "muted");
    return label;
  };
  // The index is in range because m_lastHour is never below the starting hours. As the texts start
  // at 0, the index a wheel reports can be stored directly as the part's value.
  m_hours = new WheelPicker(
      numberTexts(m_lastHour, 1), static_cast<int>(m_parts.hours), kWheelWidth,
      [this](int index) { m_parts.hours = index; }, this);
  m_hours->setObjectName(QStringLiteral("durationHours"));
  m_minutes = new WheelPicker(
      numberTexts(59, 2), m_parts.minutes, kWheelWidth,
      [this](int index) { m_parts.minutes = index; }, this);
  m_minutes->setObjectName(QStringLiteral("durationMinutes"));
  m_seconds = new WheelPicker(
      numberTexts(59, 2), m_parts.seconds, kWheelWidth,
      [this](int index) { m_parts.seconds = index; }, this);
  m_seconds->setObjectName(QStringLiteral("durationSeconds"));
  // This stretch and the one at the end share the spare width, which keeps the wheels centred.
  m_wheelRow->addStretch(1);
  m_wheelRow->addWidget(m_hours);
  m_wheelRow->addWidget(unit("小时", "hours"));
  m_wheelRow->addSpacing(ui::kGap12);
  m_wheelRow->addWidget(m_minutes);
  m_wheelRow->addWidget(unit("分", "min"));
  m_wheelRow->addSpacing(ui::kGap12);
  m_wheelRow->addWidget(m_seconds);
  m_wheelRow->addWidget(unit("秒", "sec"));
  m_wheelRow->addStretch(1);
  // Shown now, not on the layout's next turn, so that the next key already reaches them.
  for (int i = 0; i < m_wheelRow->count(); ++i) {
    if (QWidget* widget = m_wheelRow->itemAt(i)->widget()) {
      widget->show();
    }
  }
  // New wheels join the end of the focus chain; Tab follows the panel from top to bottom.
  setTabOrder(m_beforeWheels, m_hours);
  // Each call puts its second widget right after its first, so the chain has to be built in this
  // order.
  setTabOrder(m_hours, m_minutes);
  setTabOrder(m_minutes, m_seconds);
  // The keyboard starts on the wheels, so that Enter right away confirms.
  setFocusProxy(m_hours);
}

// Returns without waiting; onPicked runs later and only for a confirmed value. texts is captured
// by reference, so it must still exist when the presenter makes the content.
void DurationPickerDialog::open(DialogPresenter& presenter, const services::AppLocalizations& texts,
                                model::Duration initial,
                                std::function<void(model::Duration)> onPicked) {
  ContentDialogRequest request;
  request.objectName = "durationPickerSheet";
  request.placement = DialogPlacement::bottomSheet;
  request.content = [&texts, initial](DialogFinish finish) {
    // Created without a parent, since the dialog takes ownership of its content.
    return new DurationPickerDialog(texts, initial, std::move(finish));
  };
  presenter.showContent(request,
                        [onPicked = std::move(onPicked)](const std::optional<std::string>& value) {
                          // No value means the sheet was dismissed, an empty one that Cancel was
                          // pressed; both leave the caller's duration as it was.
                          if (!value || value->empty() || !onPicked) {
                            return;
                          }
                          std::int64_t micros = 0;
                          const char* end = value->data() + value->size();
                          // The parse must reach the end of the text: "5400000000" does, while
                          // "12x" stops at the x and is dropped.
                          if (std::from_chars(value->data(), end, micros).ptr == end) {
                            onPicked(model::Duration(micros));
                          }
                        });
}

DurationField::DurationField(PageContext context, model::Duration duration,
                             std::function<void(model::Duration)> onChanged, QWidget* parent)
    : ListRow(Icon::timer, qs(context.texts.pick("时长", "Duration")), "durationField", parent),
      m_context(context),
      m_duration(duration),
      m_onChanged(std::move(onChanged)) {
  setSubtitle(qs(model::formatDurationCompact(m_duration)));
  // Without a callback the row gets no action here and merely displays the duration.
  if (m_onChanged) {
    setAction([this] { pick(); });
  }
}

// Does not call m_onChanged, so an owner can set the value from inside that callback without
// starting a loop.
void DurationField::setDuration(model::Duration duration) {
  m_duration = duration;
  setSubtitle(qs(model::formatDurationCompact(m_duration)));
}

void DurationField::pick() {
  if (!m_onChanged) {
    return;
  }
  releaseTextFocus();
  // The answer arrives after this method has returned, and the row may have been destroyed by
  // then; the QPointer turns null in that case.
  QPointer<DurationField> self(this);
  DurationPickerDialog::open(m_context.dialogs, m_context.texts, m_duration,
                             [self](model::Duration picked) {
                               if (self && self->m_onChanged) {
                                 // The row still shows the old duration at this point; the
                                 // receiver calls setDuration if it accepts the new one.
                                 self->m_onChanged(picked);
                               }
                             });
}

}  // namespace qm::pages
