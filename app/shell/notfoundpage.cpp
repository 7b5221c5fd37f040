/*
 * Lays out a header over one message that fills the rest of the page, and words that page for a
 * location nothing answers to. makeNoPageFor builds title and message from the context's texts
 * before the constructor runs, so the finished page holds plain strings and has to be made anew to
 * change language.
 */
#include "app/shell/notfoundpage.h"

#include <QLabel>
#include <QVBoxLayout>

#include "pages/common/location.h"
#include "pages/common/pageheader.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"

namespace qm::app {

namespace ui = pages::ui;
using pages::qs;

NotFoundPage::NotFoundPage(pages::RouteContext& context, const std::string& title,
                           const std::string& message, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("notFoundPage"));
  // Qt paints no style sheet background for a QWidget subclass without this attribute.
  setAttribute(Qt::WA_StyledBackground);
  pages::setStyleRole(this, "page");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_header = new pages::PageHeader(context, title, this);
  column->addWidget(m_header);
  m_message = pages::makeLabel(qs(message), pages::TypeRole::body, "notFoundMessage", this);
  m_message->setAlignment(Qt::AlignCenter);
  m_message->setWordWrap(true);
  m_message->setContentsMargins(ui::kPageMargin, ui::kPageMargin, ui::kPageMargin, ui::kPageMargin);
  // The stretch hands the message the height the header leaves, so AlignCenter centres it within
  // that whole area.
  column->addWidget(m_message, 1);
}

// The page has no parent, so the caller must take ownership.
QWidget* makeNoPageFor(pages::RouteContext& context, const std::string& location) {
  const auto& texts = context.page.texts;
  const std::string path = pages::parseLocation(location).path;
  return new NotFoundPage(context, texts.pick("页面未找到", "Page Not Found"),
                          texts.pick("“" + path + "”处没有页面", "There is no page at " + path));
}

}  // namespace qm::app
