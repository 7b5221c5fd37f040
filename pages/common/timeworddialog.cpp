/*
 * Builds the body of a start-time dialog, where text is typed or taken from a chip and its meaning
 * is shown below the field. Both ways of entry meet in the field: a chip only sets its text, and
 * the field's change signal runs describe(), which turns the kind found by previewTimeWord() into
 * a line and a style role. open() puts the widget in a content dialog and mirrors the field into a
 * shared string for the answer. The preview does not hold back Confirm: text shown as an error is
 * handed on too.
 */
#include "pages/common/timeworddialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "model/attime.h"
#include "model/datefunctions.h"
#include "pages/common/dialogpresenter.h"
#include "pages/common/flowlayout.h"
#include "pages/common/qtext.h"
#include "pages/common/timewordpreview.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"

namespace qm::pages {
namespace {

constexpr const char* kTimeWordConfirm = "confirm";
constexpr int kChipAreaHeight = 120;

}  // namespace

// The texts are kept by reference and must outlive the widget. The moment is a copy, so a dialog
// left open past midnight still counts today from when it was opened.
TimeWordDialog::TimeWordDialog(const services::AppLocalizations& texts, const std::string& word,
                               model::SettingsModel settings, model::DateTime now, QWidget* parent)
    : QWidget(parent),
      m_texts(texts),
      m_settings(std::move(settings)),
      m_now(now),
      m_field(new QLineEdit(this)),
      m_preview(makeLabel(QString(), TypeRole::caption, "timeWordPreview", this)) {
  setObjectName(QStringLiteral("timeWordDialog"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_field->setObjectName(QStringLiteral("timeWordField"));
  m_field->setPlaceholderText(qs(texts.pick("输入时间词", "Enter time word")));
  m_field->setAccessibleName(qs(texts.pick("时间词", "Time word")));
  setStyleRole(m_field, "outlined");
  m_field->setText(qs(word));
  column->addWidget(m_field);
  m_preview->setWordWrap(true);
  m_preview->setContentsMargins(ui::kGap4, ui::kGap4, 0, 0);
  column->addWidget(m_preview);
  column->addSpacing(ui::kGap16);

  auto* area = makeControlsScrollArea("timeWordChipArea", this);
  area->setFixedHeight(kChipAreaHeight);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* chips = new QWidget(area);
  auto* flow = new FlowLayout(chips, ui::kChipGap);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const auto& [name, time] : model::defaultTimeWordTable().items()) {
    const QString chipText = qs(name);
    auto* chip = makeButton(chipText, "chip", "timeWordChip", chips);
    chip->setAccessibleName(chipText);
    // Replaces the whole text, including an offset typed after a word. The text is captured by
    // value because the click comes long after the loop variable is gone.
    connect(chip, &QPushButton::clicked, this, [this, chipText] { m_field->setText(chipText); });
    flow->addWidget(chip);
  }
  area->setWidget(chips);
  column->addWidget(area);
  connect(m_field, &QLineEdit::textChanged, this, [this] { describe(); });
  // The initial text was set before the signal was connected, so the first preview needs this
  // call.
  describe();
}

QString TimeWordDialog::text() const {
  return m_field->text();
}

void TimeWordDialog::describe() {
  const TimeWordPreview preview = previewTimeWord(toStd(m_field->text()), m_settings, m_now);
  QString line;
  // Each run starts from the muted role, so an error look goes away once the text reads well
  // again.
  const char* role = "muted";
  switch (preview.kind) {
    case TimeWordPreview::Kind::empty:
      break;
    case TimeWordPreview::Kind::time: {
      const model::DateTime& at = *preview.at;
      const QString clock = qs(model::formatHm(at));
      // Both days are measured from the stored moment: with it on 5 March, a time on the 6th reads
      // as tomorrow, while one on the 4th or 7th shows its date key.
      if (model::isSameDay(at, m_now)) {
        line = qs(m_texts.pick("今天 ", "Today ")) + clock;
      } else if (model::isSameDay(at, m_now.plusDays(1))) {
        line = qs(m_texts.pick("明天 ", "Tomorrow ")) + clock;
      } else {
        line = qs(model::dateKey(at)) + QLatin1Char(' ') + clock;
      }
      break;
    }
    case TimeWordPreview::Kind::noClockTime:
      line = qs(m_texts.pick("没有具体时间", "No clock time"));
      break;
    case TimeWordPreview::Kind::absentToday:
      line = qs(m_texts.pick("此地今天没有这个时刻", "This does not happen here today"));
      role = "error";
      break;
    case TimeWordPreview::Kind::notAClockTime:
      line = qs(m_texts.pick(preview.problem->chinese, preview.problem->english));
      role = "error";
      break;
    case TimeWordPreview::Kind::invalid:
      line = qs(m_texts.pick("不是时间或时间词", "Not a time or a time word"));
      role = "error";
      break;
  }
  m_preview->setText(line);
  // A hidden label takes no room in the column, so a blank field leaves no empty line below it.
  m_preview->setVisible(!line.isEmpty());
  setStyleRole(m_preview, role);
}

void TimeWordDialog::open(PageContext context, const model::SettingsModel& settings,
                          const model::DateTime& now, const std::string& word,
                          std::function<void(std::optional<std::string>)> onTimeWordSelected) {
  // The text as it stands when the dialog closes; the answer runs after the dialog is gone.
  auto typed = std::make_shared<QString>(qs(word));
  const auto& texts = context.texts;
  ContentDialogRequest request;
  request.objectName = "timeWordDialogBox";
  request.title = texts.pick("开始时间", "Start Time");
  // Settings, moment and word are copied into the builder, but the texts are captured by reference
  // and must last as long as the dialog.
  request.content = [&texts, settings, now, word, typed](DialogFinish) {
    auto* body = new TimeWordDialog(texts, word, settings, now);
    QObject::connect(body->field(), &QLineEdit::textChanged, body,
                     [typed](const QString& text) { *typed = text; });
    return body;
  };
  request.buttons = {DialogButton{.label = texts.pick("取消", "Cancel"),
                                  .value = "",
                                  .style = ButtonStyle::text,
                                  .objectName = "timeWordCancel"},
                     DialogButton{.label = texts.pick("确认", "Confirm"),
                                  .value = kTimeWordConfirm,
                                  .style = ButtonStyle::text,
                                  .objectName = "timeWordConfirm"}};
  context.dialogs.showContent(request, [typed, onTimeWordSelected = std::move(onTimeWordSelected)](
                                           const std::optional<std::string>& value) {
    // Cancel's empty value and a missing value both differ from the confirm value, so neither
    // reaches the callback.
    if (value != std::optional<std::string>(kTimeWordConfirm) || !onTimeWordSelected) {
      return;
    }
    // Only a truly empty text becomes none: a single space is handed on as it is, although the
    // preview treats it as blank.
    onTimeWordSelected(typed->isEmpty() ? std::nullopt : std::optional<std::string>(toStd(*typed)));
  });
}

}  // namespace qm::pages
