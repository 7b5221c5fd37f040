/*
 * Builds two panels that ask for an amount, one with a single wheel of whole numbers and one with
 * a wheel of whole numbers beside a wheel of tenths. Each static open() gives the presenter a
 * factory for the panel and a callback for its answer. While the panel is up, the wheels write
 * their position into the panel's members, and Confirm reads those members, not the wheels. The
 * answer travels as text through the finish callback: empty for Cancel, digits for Confirm. The
 * callback in open() turns the digits back into a number and passes it to onPicked.
 */
#include "pages/progress/adjustdialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "pages/common/dialogs.h"
#include "pages/common/qtext.h"
#include "pages/common/uimetrics.h"
#include "pages/common/wheelpicker.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"

namespace qm::pages {
namespace {

constexpr int kPanelHeight = 280;
constexpr int kWheelWidth = 64;

// The bar of both panels: Cancel (no value) and Confirm (the panel's value), a line below.
void addBar(QWidget* panel, QVBoxLayout* column, const services::AppLocalizations& texts,
            const char* prefix, std::function<void()> onCancel, std::function<void()> onConfirm) {
  auto* bar = new QHBoxLayout();
  bar->setContentsMargins(ui::kGap8, 0, ui::kGap8, ui::kGap8);
  auto* cancel =
      makeButton(qs(texts.pick("取消", "Cancel")), "text", std::string(prefix) + "Cancel", panel);
  auto* confirm = makeButton(qs(texts.pick("确认", "Confirm")), "textStrong",
                             std::string(prefix) + "Confirm", panel);
  bar->addWidget(cancel);
  bar->addStretch(1);
  bar->addWidget(confirm);
  column->addLayout(bar);
  auto* divider = new QWidget(panel);
  divider->setAttribute(Qt::WA_StyledBackground);
  divider->setFixedHeight(ui::kBorderWidth);
  setStyleRole(divider, "divider");
  column->addWidget(divider);
  // The panel is the context object of both connections, so they end with it and neither callback
  // runs on a destroyed panel.
  QObject::connect(cancel, &QPushButton::clicked, panel, std::move(onCancel));
  QObject::connect(confirm, &QPushButton::clicked, panel, std::move(onConfirm));
  pressOnEnter(panel, confirm);
}

// Both ends are included, so the text at index i is first + i; the wheel callbacks below rely on
// this to turn an index into a value.
QStringList numbers(int first, int last) {
  QStringList texts;
  for (int i = first; i <= last; ++i) {
    texts << QString::number(i);
  }
  return texts;
}

}  // namespace

// The start value is forced into 1 to kLargest before the wheel exists, because the wheel's start
// index is derived from it: 0 becomes 1, 40 becomes 25.
AdjustValueDialog::AdjustValueDialog(const services::AppLocalizations& texts, std::int64_t initial,
                                     DialogFinish finish, QWidget* parent)
    : QWidget(parent), m_value(std::clamp<std::int64_t>(initial, 1, kLargest)) {
  setObjectName(QStringLiteral("adjustValueDialog"));
  setFixedHeight(kPanelHeight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, ui::kGap16);
  column->setSpacing(0);
  addBar(
      this, column, texts, "adjustValue", [finish] { finish(std::string()); },
      [this, finish] { finish(std::to_string(m_value)); });
  column->addStretch(1);
  // The wheel counts from 0 and the amounts from 1, so the index is one less than the value in
  // both directions: value 25 starts at index 24, and index 24 gives 25 again.
  m_wheel = new WheelPicker(
      numbers(1, static_cast<int>(kLargest)), static_cast<int>(m_value - 1), kWheelWidth,
      [this](int index) { m_value = index + 1; }, this);
  m_wheel->setObjectName(QStringLiteral("adjustValueWheel"));
  // The keyboard starts on the wheel, so that Enter right away confirms.
  setFocusProxy(m_wheel);
  column->addWidget(m_wheel, 0, Qt::AlignHCenter);
  column->addStretch(1);
}

void AdjustValueDialog::open(DialogPresenter& presenter, const services::AppLocalizations& texts,
                             std::int64_t initial, std::function<void(std::int64_t)> onPicked) {
  ContentDialogRequest request;
  request.objectName = "adjustValueSheet";
  request.placement = DialogPlacement::bottomSheet;
  // The factory holds texts by reference, so texts must still exist when the presenter calls it;
  // initial is copied.
  request.content = [&texts, initial](DialogFinish finish) {
    return new AdjustValueDialog(texts, initial, std::move(finish));
  };
  presenter.showContent(request,
                        [onPicked = std::move(onPicked)](const std::optional<std::string>& value) {
                          // No value, the empty text of Cancel and an empty onPicked all end here
                          // without a change.
                          if (!value || value->empty() || !onPicked) {
                            return;
                          }
                          std::int64_t amount = 0;
                          const char* end = value->data() + value->size();
                          // The text counts only if the parser consumed it to the end; a stray
                          // character would leave ptr short of end and drop the answer.
                          if (std::from_chars(value->data(), end, amount).ptr == end) {
                            onPicked(amount);
                          }
                        });
}

AdjustDecimalDialog::AdjustDecimalDialog(const services::AppLocalizations& texts, double initial,
                                         DialogFinish finish, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("adjustDecimalDialog"));
  setFixedHeight(kPanelHeight);
  // NaN and infinity start at 0.0, since converting them to int below would be undefined; other
  // values are held to 0.0 to 100.9, the range the wheels can show.
  const double start = std::isfinite(initial) ? std::clamp(initial, 0.0, kLargestWhole + 0.9) : 0.0;
  m_whole = static_cast<int>(std::trunc(start));
  // Rounding absorbs binary fractions such as 0.8999, but it can reach 10, which the tenths wheel
  // lacks. So 2.97 gives whole 2 and tenths 10, cut to 9, and the panel starts at 2.9.
  m_tenths = std::clamp(static_cast<int>(std::lround((start - m_whole) * 10)), 0, 9);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, ui::kGap16);
  column->setSpacing(0);
  addBar(
      this, column, texts, "adjustDecimal", [finish] { finish(std::string()); },
      [this, finish] { finish(std::to_string(m_whole * 10 + m_tenths)); });
  column->addStretch(1);
  auto* wheels = new QHBoxLayout();
  wheels->setSpacing(ui::kGap4);
  wheels->addStretch(1);
  // Both wheels start at 0, so here the index is the value itself, without the shift of the
  // whole-number panel.
  m_wholeWheel = new WheelPicker(
      numbers(0, kLargestWhole), m_whole, kWheelWidth, [this](int index) { m_whole = index; },
      this);
  m_wholeWheel->setObjectName(QStringLiteral("adjustDecimalWhole"));
  wheels->addWidget(m_wholeWheel);
  wheels->addWidget(makeLabel(QStringLiteral("."), TypeRole::title, "adjustDecimalPoint", this));
  m_tenthsWheel = new WheelPicker(
      numbers(0, 9), m_tenths, kWheelWidth, [this](int index) { m_tenths = index; }, this);
  m_tenthsWheel->setObjectName(QStringLiteral("adjustDecimalTenths"));
  setFocusProxy(m_wholeWheel);
  wheels->addWidget(m_tenthsWheel);
  wheels->addStretch(1);
  column->addLayout(wheels);
  column->addStretch(1);
}

void AdjustDecimalDialog::open(DialogPresenter& presenter, const services::AppLocalizations& texts,
                               double initial, std::function<void(double)> onPicked) {
  ContentDialogRequest request;
  request.objectName = "adjustDecimalSheet";
  request.placement = DialogPlacement::bottomSheet;
  request.content = [&texts, initial](DialogFinish finish) {
    return new AdjustDecimalDialog(texts, initial, std::move(finish));
  };
  // The answer counts tenths, so no decimal text is read back.
  presenter.showContent(request,
                        [onPicked = std::move(onPicked)](const std::optional<std::string>& value) {
                          if (!value || value->empty() || !onPicked) {
                            return;
                          }
                          int tenths = 0;
                          const char* end = value->data() + value->size();
                          if (std::from_chars(value->data(), end, tenths).ptr == end) {
                            // Undoes the packing done by Confirm: whole 10 and tenths 9 travel as
                            // 109, and 109 / 10 + 9 / 10.0 gives 10.9. The first division is an
                            // integer one on purpose; it yields the whole part.
                            onPicked(tenths / 10 + (tenths % 10) / 10.0);
                          }
                        });
}

}  // namespace qm::pages
