/*
 * Shows a title bar with a busy ring first, then puts a CategoryEditor in their place once the
 * category has been read. The constructor only posts load to the scheduler, so editor() stays null
 * until that task has run. load either adds the editor and hides the loading part, or leaves the
 * loading part up and writes the failure into it, where the back button still works.
 */
#include "pages/plans/categorydialog.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "model/scheduler.h"
#include "pages/common/busyindicator.h"
#include "pages/common/pageservices.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/router.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/plans/categoryeditor.h"
#include "services/applocalizations.h"

namespace qm::pages {

CategoryDialog::CategoryDialog(RouteContext& context, std::optional<model::UuidBytes> category,
                               QWidget* parent)
    : QWidget(parent), m_context(context), m_category(std::move(category)) {
  setObjectName(QStringLiteral("categoryDialog"));
  const services::AppLocalizations& texts = context.page.texts;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  m_loading = new QWidget(this);
  m_loading->setObjectName(QStringLiteral("categoryDialogLoading"));
  auto* column = new QVBoxLayout(m_loading);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const BackTitleBar header =
      makeBackTitleBar(qs(texts.pick("返回", "Back")),
                       qs(m_category ? texts.pick("编辑分类", "Edit Category")
                                     : texts.pick("添加分类", "Add Category")),
                       "categoryDialog", m_loading);
  Router* router = &context.router;
  connect(header.back, &QAbstractButton::clicked, this,
          [router] { runGuarded("Leaving the category", [router] { router->pop(); }); });
  column->addWidget(header.bar);
  m_busy = new BusyIndicator(ui::kPlaceholderIconSize, m_loading);
  column->addWidget(m_busy, 1, Qt::AlignCenter);
  layout->addWidget(m_loading);

  // The page shows before the database is asked.
  QPointer<CategoryDialog> self(this);
  // The page can be closed before the posted task runs. The QPointer is null by then, and load is
  // skipped instead of running on a deleted widget.
  context.page.scheduler.post([self] {
    if (self) {
      self->load();
    }
  });
}

void CategoryDialog::load() {
  runGuarded(
      "Loading the category",
      [this] {
        const model::PlanCatg category =
            PageServices(m_context.container).categories().categoryOrDefault(m_category);
        // Whether the editor is for a new category follows from the uuid asked for, not from what
        // the read found, so its title agrees with the one shown while loading.
        m_editor = new CategoryEditor(m_context, category, !m_category.has_value(), this);
        layout()->addWidget(m_editor);
        // Hidden only after the editor exists: if the read or the editor's construction throws,
        // the loading part is still visible to carry the failure.
        m_loading->hide();
        setFocusProxy(m_editor);
        // The proxy only redirects focus given from now on. A page already on screen may have had
        // its focus before the editor existed, so it is passed on here.
        if (isVisible()) {
          m_editor->setFocus(Qt::OtherFocusReason);
        }
      },
      [this](std::exception_ptr error) {
        auto* failure = makeLabel(qs(failureText(m_context.page.texts, error)), TypeRole::body,
                                  "categoryDialogError", m_loading);
        setStyleRole(failure, "error");
        failure->setAlignment(Qt::AlignCenter);
        failure->setWordWrap(true);
        // The failure takes the ring's place: nothing is loading any more.
        m_busy->hide();
        if (auto* column = qobject_cast<QVBoxLayout*>(m_loading->layout())) {
          column->addWidget(failure, 1);
        }
      });
}

}  // namespace qm::pages
