/*
 * Builds a notice box with a wrapped explanation and, when a conversion function is given, a link
 * below it that runs that function.
 */
#include "pages/tasks/convertnotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "pages/common/qtext.h"
#include "pages/common/typography.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"

namespace qm::pages {

ConvertNotice::ConvertNotice(const services::AppLocalizations& texts,
                             std::function<void()> onConvert, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("convertNotice"));
  // The box, and the room of 16 below it.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, ui::kGap16);
  const NoticeBox notice = makeNoticeBox("convertNotice", this);
  QWidget* box = notice.box;
  outer->addWidget(box);
  auto* column = new QVBoxLayout();
  column->setSpacing(ui::kGap4);
  auto* text = makeLabel(
      qs(texts.pick("虚任务的可以修改的项较少，转换为实任务后可以修改所有项",
                    "Virtual tasks have fewer editable options. After converting to a real "
                    "task, all options can be modified.")),
      TypeRole::body, "convertNoticeText", box);
  text->setWordWrap(true);
  setStyleRole(text, "noticeText");
  column->addWidget(text);
  // An empty function tests false; m_link then stays null, so users of convertLink() must check
  // it. The test has to come before the function is moved into the slot.
  if (onConvert) {
    m_link = makeButton(qs(texts.pick("转换为实任务", "Convert to real task")), "link",
                        "convertNoticeLink", box);
    // The connection now owns the function, which lives as long as the link does.
    connect(m_link, &QPushButton::clicked, this,
            [onConvert = std::move(onConvert)] { runGuarded("Converting a task", onConvert); });
    // Left alignment keeps the link at its own width instead of stretching it across the column.
    column->addWidget(m_link, 0, Qt::AlignLeft);
  }
  notice.row->addLayout(column, 1);
}

}  // namespace qm::pages
