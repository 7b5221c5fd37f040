#include "pages/day/addtaskbar.h"

#include <utility>

#include "app/shell/routecontext.h"
#include "pages/common/uimetrics.h"

namespace qm::pages {

AddTaskBar::AddTaskBar(app::RouteContext& context, std::optional<model::DateTime> date,
                       QWidget* parent)
    : QWidget(parent), m_context(context), m_date(std::move(date)) {
  setObjectName(QStringLiteral("addTaskBar"));
  setFixedHeight(ui::kFieldHeight + ui::kGap16);
}

void AddTaskBar::setDate(std::optional<model::DateTime> date) {
  m_date = std::move(date);
}

void AddTaskBar::open() {}

}  // namespace qm::pages
