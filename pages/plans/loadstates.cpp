/*
 * Builds a stack with a busy page and an error page, and switches between them. The caller adds
 * its content after these two and shows it itself; loading is recognised by index 0, so nothing
 * may be inserted before the busy page.
 */
#include "pages/plans/loadstates.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <string>

#include "pages/common/busyindicator.h"
#include "pages/common/qtext.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"

namespace qm::pages {

LoadStates makeLoadStates(std::string_view prefix, QWidget* parent) {
  const std::string name(prefix);
  // The stack owns both pages and the parent owns the stack; the returned struct holds plain
  // pointers and may be copied freely.
  auto* stack = new QStackedWidget(parent);
  auto* loading = new QWidget(stack);
  loading->setObjectName(qs(name + "Loading"));
  auto* column = new QVBoxLayout(loading);
  column->addWidget(new BusyIndicator(ui::kPlaceholderIconSize, loading), 0, Qt::AlignCenter);
  stack->addWidget(loading);
  QLabel* error = makeLabel(QString(), TypeRole::body, name + "Error", stack);
  setStyleRole(error, "error");
  error->setAlignment(Qt::AlignCenter);
  error->setWordWrap(true);
  error->setContentsMargins(ui::kPageMargin, 0, ui::kPageMargin, 0);
  stack->addWidget(error);
  return {stack, error};
}

void LoadStates::showLoading() const {
  stack->setCurrentIndex(0);
}

void LoadStates::showFailure(const services::AppLocalizations& texts,
                             const std::exception_ptr& failure) const {
  // The text is set before the page is shown, so an earlier failure's text never appears.
  error->setText(qs(failureText(texts, failure)));
  stack->setCurrentWidget(error);
}

bool LoadStates::isLoading() const {
  return stack->currentIndex() == 0;
}

bool LoadStates::isShowingError() const {
  return stack->currentWidget() == error;
}

}  // namespace qm::pages
