/*
 * Builds a card that shows two addresses with copy buttons and, below them, a row that leads to
 * the licence page. The constructor lays out the card and calls addressRow once per address;
 * addressRow makes the widgets and returns the row, which the card body then places. Clicks come
 * later and are handled by lambdas that hold their own copies or pointers, so they don't depend on
 * locals that are gone by then.
 */
#include "pages/settings/aboutsection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <string>

#include "pages/common/listrow.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/routepaths.h"
#include "pages/common/router.h"
#include "pages/common/snackbarsink.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/settings/settingscontrols.h"
#include "pages/settings/settingsmetrics.h"
#include "services/applocalizations.h"
#include "services/clipboard.h"

namespace qm::pages {

AboutSection::AboutSection(RouteContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
  const services::AppLocalizations& texts = context.page.texts;
  setObjectName(QStringLiteral("aboutSection"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  const SettingsCard card = makeSettingsCard(qs(texts.pick("关于", "About")), "aboutCard", this);
  outer->addWidget(card.card);
  card.body->setSpacing(ui::kGap8);
  card.body->addWidget(addressRow(texts.pick("网站", "Website"), kWebsiteAddress, "website"));
  card.body->addWidget(addressRow(texts.pick("论坛", "Forum"), kForumAddress, "forum"));

  m_licenses = new ListRow(Icon::info, qs(texts.pick("开源许可证", "Open Source Licenses")),
                           "licensesRow", card.card);
  m_licenses->addTrailing(makeIconLabel(Icon::chevronRight, ui::kRowIconSize, "licensesArrow"));
  // The action runs after the constructor has returned, so it keeps a pointer to the router, which
  // must outlive this row.
  Router* router = &context.router;
  m_licenses->setAction([router] { router->push(std::string(routes::kLicense)); });
  card.body->addWidget(m_licenses);
}

// The name prefixes the object names of the row's parts: "website" gives websiteRow, websiteLabel,
// websiteAddress and websiteCopy. Two rows need different names to be told apart.
QWidget* AboutSection::addressRow(const std::string& label, const std::string& address,
                                  const std::string& name) {
  auto* row = new QWidget(this);
  row->setObjectName(qs(name + "Row"));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(ui::kGap16, 0, 0, 0);
  line->setSpacing(ui::kGap8);
  QLabel* title = makeLabel(qs(label), TypeRole::label, name + "Label", row);
  // A fixed width starts both addresses at the same column, whatever the length of their labels.
  title->setFixedWidth(ui::kAddressLabelWidth);
  line->addWidget(title);
  QLabel* value = makeElidingLabel(qs(address), TypeRole::body, name + "Address", row);
  value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  line->addWidget(value, 1);
  const services::AppLocalizations& texts = m_context.page.texts;
  QToolButton* copy = makeIconButton(Icon::contentCopy, qs(texts.pick("复制", "Copy")),
                                     name + "Copy", "", ui::kRowIconSize, row);
  line->addWidget(copy);
  const PageContext page = m_context.page;
  // The full address is captured, not read back from the label, which may show it shortened. The
  // confirmation follows setText, so an exception there skips it and the handler below reports the
  // failure instead.
  connect(copy, &QToolButton::clicked, this, [page, address] {
    runGuarded(
        "Copying an address",
        [&] {
          page.clipboard.setText(address);
          page.snackbars.showSnackbar(page.texts.pick("已复制到剪贴板", "Copied to clipboard"));
        },
        [page](std::exception_ptr error) {
          page.snackbars.showSnackbar(failureText(page.texts, error), SnackbarKind::error);
        });
  });
  return row;
}

}  // namespace qm::pages
