#include "app/shell/mainwindow.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>

#include "app/shell/appbackground.h"
#include "app/shell/databaseproblemnotice.h"
#include "app/shell/keptrunningbar.h"
#include "app/shell/navigationmenu.h"
#include "app/shell/pagestack.h"
#include "app/shell/preferencesproblemnotice.h"
#include "pages/common/backaction.h"
#include "pages/common/entityeditor.h"
#include "pages/common/focusorder.h"
#include "pages/common/overlays.h"
#include "pages/common/qtdialogpresenter.h"
#include "pages/common/qtext.h"
#include "pages/common/router.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "services/applocalizations.h"

namespace qm::app {
namespace {

// Qt's platform windows append " — " and the application's display name to a title that does
// not end with it. The display name stays the product's name as the user reads it, in the active
// language, and so the title the desktop shows is the product title alone.
void showProductTitle(QWidget& window, const services::AppLocalizations& texts) {
  const QString title = pages::qs(appTitle(texts));
  QGuiApplication::setApplicationDisplayName(title);
  window.setWindowTitle(title);
}

}  // namespace

MainWindow::MainWindow(model::Scheduler& scheduler, services::Clipboard& clipboard, QWidget* parent)
    : QWidget(parent), m_scheduler(scheduler), m_clipboard(clipboard) {
  setObjectName(QStringLiteral("mainWindow"));
  // Narrower, the pages' own controls would no longer fit beside each other.
  setMinimumSize(pages::ui::kWindowMinWidth, pages::ui::kWindowMinHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_dialogs = std::make_unique<pages::QtDialogPresenter>(this, [this](std::exception_ptr error) {
    if (m_texts) {
      m_snackbars->showSnackbar(pages::failureText(*m_texts, error), pages::SnackbarKind::error);
    }
  });
  m_drawer = new pages::SideDrawer(this);
  m_sheet = new pages::BottomSheet(this);
  m_snackbars = new pages::SnackbarHost(this, scheduler);

  auto* menuKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), this);
  menuKey->setObjectName(QStringLiteral("menuShortcut"));
  menuKey->setContext(Qt::WindowShortcut);
  connect(menuKey, &QShortcut::activated, this,
          [this] { pages::runGuarded("The menu shortcut", [this] { toggleMenu(); }); });
  auto* backKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
  backKey->setObjectName(QStringLiteral("backShortcut"));
  backKey->setContext(Qt::WindowShortcut);
  connect(backKey, &QShortcut::activated, this, [this] {
    pages::runGuarded("The back shortcut", [this] {
      if (!m_router || m_databaseProblem || m_drawer->isOpen() || m_sheet->isOpen()) {
        return;
      }
      // A page with a back action of its own decides; an editor with unsaved changes asks
      // first and closes itself.
      if (auto* page =
              dynamic_cast<pages::BackActionHandler*>(m_pages ? m_pages->currentPage() : nullptr);
          page && m_router->canPop()) {
        page->handleBack();
        return;
      }
      if (pages::EntityEditor* editor = currentEditor(); editor && !editor->requestClose()) {
        return;
      }
      m_router->pop();
    });
  });
}

MainWindow::~MainWindow() {
  // The pages go before the overlays and services they were given.
  delete m_background;
  m_background = nullptr;
  m_pages = nullptr;
}

void MainWindow::attach(state::ProviderContainer& container, const pages::RouteTable& routes,
                        pages::Router& router, services::FilePicker& files,
                        const services::AppLocalizations& texts) {
  if (m_container) {
    throw std::logic_error("The window shows one application");
  }
  m_container = &container;
  m_routes = &routes;
  m_router = &router;
  m_files = &files;
  m_texts = &texts;
  showProductTitle(*this, texts);
  m_background = new AppBackground(container, this);
  auto* over = new QVBoxLayout(m_background);
  over->setContentsMargins(0, 0, 0, 0);
  over->setSpacing(0);
  m_pages = new PageStack(
      routes, router, [this](bool isRoot) { return contextFor(isRoot); }, m_background);
  over->addWidget(m_pages);
  // The pages take whatever height the line above them (KeptRunningBar) leaves.
  static_cast<QVBoxLayout*>(layout())->addWidget(m_background, 1);
  // The overlays lie above the pages.
  m_drawer->raise();
  m_sheet->raise();
  m_snackbars->raise();
}

void MainWindow::setLocalizations(const services::AppLocalizations& texts) {
  if (m_texts == &texts) {
    return;
  }
  m_texts = &texts;
  showProductTitle(*this, texts);
  closeMenu();
  m_sheet->dismiss();
  if (m_databaseProblem) {
    m_databaseProblem->setLocalizations(texts);
  }
  if (m_keptRunning) {
    m_keptRunning->setLocalizations(texts);
  }
  if (m_pages) {
    m_pages->rebuild();
  }
}

pages::RouteContext MainWindow::contextFor(bool isRoot) {
  return pages::RouteContext{
      *m_container,
      *m_router,
      pages::PageContext{*m_texts, *m_dialogs, m_clipboard, *m_snackbars, m_scheduler},
      *m_sheet,
      *m_files,
      [this] { openMenu(); },
      isRoot};
}

void MainWindow::showDatabaseProblem(const engine::DatabaseRefusal& refusal) {
  if (m_databaseProblem || !m_texts) {
    return;
  }
  closeMenu();
  m_sheet->dismiss();
  m_databaseProblem = new DatabaseProblemNotice(refusal, *m_texts, this);
  if (m_background) {
    m_background->hide();
  }
  mountNotice(m_databaseProblem);
}

void MainWindow::showPreferencesProblem(const PreferencesProblem& problem,
                                        const services::AppLocalizations& texts) {
  if (m_preferencesProblem || m_container) {
    return;
  }
  m_texts = &texts;
  showProductTitle(*this, texts);
  m_preferencesProblem = new PreferencesProblemNotice(problem, texts, this);
  mountNotice(m_preferencesProblem);
}

void MainWindow::mountNotice(QWidget* notice) {
  static_cast<QVBoxLayout*>(layout())->addWidget(notice, 1);
  // The overlays stay above it.
  m_drawer->raise();
  m_sheet->raise();
  m_snackbars->raise();
  notice->show();
}

void MainWindow::showKeptRunning(std::size_t pending, std::function<void()> quit) {
  if (!m_texts) {
    return;
  }
  m_quit = std::move(quit);
  if (!m_keptRunning) {
    m_keptRunning = new KeptRunningBar(
        [this] {
          if (m_quit) {
            m_quit();
          }
        },
        this);
    // Above the pages and whatever notice replaced them, as high as its text needs; the
    // overlays stay above it.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_keptRunning, 0);
    m_drawer->raise();
    m_sheet->raise();
    m_snackbars->raise();
  }
  m_keptRunning->show();
  m_keptRunning->setPending(pending, *m_texts);
  // A window that never had the focus would give it to its first stop, Quit, and a key meant
  // for the page would end the program: the page's first stop takes it instead.
  if (focusWidget() == nullptr) {
    QWidget* last = m_keptRunning->dismissButton();
    for (QWidget* next = last->nextInFocusChain(); next != last; next = next->nextInFocusChain()) {
      if (isAncestorOf(next) && !m_keptRunning->isAncestorOf(next) && pages::canShowFocus(next)) {
        next->setFocus(Qt::OtherFocusReason);
        break;
      }
    }
  }
}

void MainWindow::hideKeptRunning() {
  if (m_keptRunning) {
    m_keptRunning->hide();
  }
}

void MainWindow::openMenu() {
  if (!m_container || m_databaseProblem || m_drawer->isOpen()) {
    return;
  }
  auto* menu =
      new NavigationMenu(*m_texts, *m_container, *m_router, *m_routes, [this] { closeMenu(); });
  // Unsaved changes of an editor are asked about before the menu leaves it.
  menu->setLeaveGuard([this](std::function<void()> proceed) {
    auto* page =
        dynamic_cast<pages::BackActionHandler*>(m_pages ? m_pages->currentPage() : nullptr);
    if (page && page->hasUnsavedChanges()) {
      // The page asks; the user goes on from the menu once it is answered.
      page->handleBack();
      return;
    }
    if (pages::EntityEditor* editor = currentEditor()) {
      editor->leaveThen(std::move(proceed));
    } else {
      proceed();
    }
  });
  m_drawer->open(menu);
}

bool MainWindow::focusNextPrevChild(bool next) {
  return pages::focusNextStop(this, next) || QWidget::focusNextPrevChild(next);
}

pages::EntityEditor* MainWindow::currentEditor() const {
  QWidget* page = m_pages ? m_pages->currentPage() : nullptr;
  if (!page) {
    return nullptr;
  }
  if (auto* editor = qobject_cast<pages::EntityEditor*>(page)) {
    return editor;
  }
  return page->findChild<pages::EntityEditor*>();
}

void MainWindow::closeMenu() {
  m_drawer->dismiss();
}

bool MainWindow::isMenuOpen() const {
  return m_drawer->isOpen();
}

void MainWindow::toggleMenu() {
  if (isMenuOpen()) {
    closeMenu();
  } else {
    openMenu();
  }
}

}  // namespace qm::app
