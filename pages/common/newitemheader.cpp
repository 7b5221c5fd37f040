#include "pages/common/newitemheader.h"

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

NewItemHeader::NewItemHeader(const services::AppLocalizations& texts, const std::string& title,
                             std::function<void()> onCancel, std::function<void()> onAdd,
                             QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("newItemHeader"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new QWidget(this);
  // A minimum and not a fixed height, so the bar can grow when large text needs more room.
  bar->setMinimumHeight(ui::kHeaderHeight);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(ui::kGap8, 0, ui::kGap8, 0);
  auto* cancel = makeButton(qs(texts.pick("取消", "Cancel")), "text", "newItemCancel", bar);
  auto* heading = makeLabel(qs(title), TypeRole::title, "newItemTitle", bar);
  heading->setAlignment(Qt::AlignCenter);
  auto* add = makeButton(qs(texts.pick("添加", "Add")), "textStrong", "newItemAdd", bar);
  row->addWidget(cancel);
  // The title takes the space the buttons leave and is centred within it, so buttons of different
  // widths shift it from the exact middle of the bar.
  row->addWidget(heading, 1);
  row->addWidget(add);
  column->addWidget(bar);
  auto* line = new QWidget(this);
  line->setObjectName(QStringLiteral("newItemDivider"));
  line->setAttribute(Qt::WA_StyledBackground);
  line->setFixedHeight(ui::kBorderWidth);
  setStyleRole(line, "divider");
  column->addWidget(line);
  // The callback is moved into the connection, which ends with this header. An empty function is
  // allowed and makes the button do nothing.
  connect(cancel, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] {
    runGuarded("Cancelling a new item", [&] {
      if (onCancel) {
        onCancel();
      }
    });
  });
  connect(add, &QPushButton::clicked, this, [onAdd = std::move(onAdd)] {
    runGuarded("Adding a new item", [&] {
      if (onAdd) {
        onAdd();
      }
    });
  });
}

ImagePlaceholder::ImagePlaceholder(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("imagePlaceholder"));
  // Qt doesn't paint a style sheet background for a QWidget subclass by itself; without this
  // attribute the placeholder's colour would be missing.
  setAttribute(Qt::WA_StyledBackground);
  setStyleRole(this, "placeholder");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      makeIconLabel(Icon::brokenImage, ui::kPlaceholderIconSize, "imagePlaceholderIcon", this), 0,
      Qt::AlignCenter);
}

}  // namespace qm::pages
