/*
 * Shows one day's tasks, or those without a date, under a header with the day, the filter and a
 * menu. The container holds the chosen day; m_unspecified and m_date are copies that follow()
 * refreshes whenever either provider changes. From there the header, the add bar and the two
 * watches on the list are brought up to date. Choosing a day therefore just writes to the
 * container, and the page hears of it through its listeners. The watches wait until the list has
 * started. The add bar floats over the body, so it is placed again whenever sizes change.
 */
#include "pages/day/mydaypage.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

#include "engine/dayselection.h"
#include "engine/listroom.h"
#include "engine/maintenanceproviders.h"
#include "engine/providers.h"
#include "exchange/daysummary.h"
#include "exchange/taskimport.h"
#include "model/settingsmodel.h"
#include "pages/common/filterbar.h"
#include "pages/common/filtersheet.h"
#include "pages/common/focusorder.h"
#include "pages/common/icons.h"
#include "pages/common/importdialog.h"
#include "pages/common/overlays.h"
#include "pages/common/pageservices.h"
#include "pages/common/popupmenu.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/router.h"
#include "pages/common/shortcuttip.h"
#include "pages/common/theme.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/day/addtaskbar.h"
#include "pages/day/dayselector.h"
#include "pages/tasks/daytasklist.h"
#include "services/applocalizations.h"
#include "services/datelocalenamesprovider.h"
#include "services/settingsproviders.h"
#include "state/asyncvalue.h"
#include "state/providercontainer.h"

namespace qm::pages {

// ---- DayLineButton ----------------------------------------------------------------------------

DayLineButton::DayLineButton(QWidget* parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("myDayDayLine"));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // Through the style sheet's type role: a font set by hand is replaced when the sheet polishes.
  setTypeRole(this, TypeRole::subtitle);
  // A layout may make the button narrower than its hint but not wider, so the clickable area ends
  // by the arrow instead of filling the header.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize DayLineButton::sizeHint() const {
  const QFontMetrics metrics(font());
  // Rounded up: a width rounded down would cut the text it was measured for.
  const int advance = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
  // The width has to match what paintEvent takes off again. A text of 81.2 pixels becomes 82, and
  // three kGap4 and the icon are added; paintEvent subtracts the same three gaps and the icon and
  // has 82 left, so the text is not elided at this size.
  return {advance + ui::kGap4 + ui::kRowIconSize + 2 * ui::kGap4,
          std::max(metrics.height(), ui::kRowIconSize) + ui::kGap4};
}

void DayLineButton::paintEvent(QPaintEvent*) {
  const ColorScheme& scheme = activeColorScheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Drawn a pixel inside the widget, because the focus ring's pen straddles this edge and its
  // outer half would otherwise be cut.
  const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
  // Pressed is tested first, since the pointer is normally over the button during a press and
  // hover would hide it.
  if (isDown()) {
    painter.fillRect(area, withOpacity(scheme.onPrimary, ui::kPressedPercent));
  } else if (underMouse()) {
    painter.fillRect(area, withOpacity(scheme.onPrimary, ui::kHoverPercent));
  }
  if (hasFocus()) {
    painter.setPen(QPen(toQColor(scheme.onPrimary), ui::kFocusRingWidth));
    painter.drawRoundedRect(area, ui::kRadiusSmall / 2, ui::kRadiusSmall / 2);
  }
  painter.setPen(toQColor(scheme.onPrimary));
  painter.setFont(font());
  const QFontMetrics metrics(font());
  const int arrowWidth = ui::kRowIconSize;
  // Below the hinted width the text gives way and the arrow keeps its full size; the max stops a
  // very narrow button from asking for a negative width.
  const int textWidth = std::max(0, width() - 2 * ui::kGap4 - ui::kGap4 - arrowWidth);
  const QString shown = metrics.elidedText(text(), Qt::ElideRight, textWidth);
  const QRect textArea(ui::kGap4, 0, textWidth, height());
  painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
  // Measured from the elided text, so the arrow stands right behind the words that are drawn and
  // not at the right edge.
  const int arrowLeft = ui::kGap4 + metrics.horizontalAdvance(shown) + ui::kGap4;
  painter.setFont(iconFont(ui::kRowIconSize));
  painter.drawText(QRect(arrowLeft, 0, arrowWidth, height()), Qt::AlignCenter,
                   iconGlyph(icons::kDropDown));
}

// Adds Return and Enter as ways to press the button; other keys, Space among them, are left to the
// base class. animateClick shows the button pressed for a moment, so the clicked signal comes
// after this method has returned.
void DayLineButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    animateClick();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

// ---- MyDayPage --------------------------------------------------------------------------------

MyDayPage::MyDayPage(RouteContext& context, MyDayPageLinks links, QWidget* parent)
    : QWidget(parent), m_context(context), m_links(std::move(links)) {
  setObjectName(QStringLiteral("myDayPage"));
  const services::AppLocalizations& texts = context.page.texts;
  state::ProviderContainer& container = context.container;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("myDayHeader"));
  header->setAttribute(Qt::WA_StyledBackground);
  header->setFixedHeight(ui::kHeaderHeight);
  setStyleRole(header, "headerBar");
  auto* bar = new QHBoxLayout(header);
  bar->setContentsMargins(ui::kGap8, 0, ui::kGap8, 0);
  bar->setSpacing(ui::kGap8);
  QToolButton* drawer = makeIconButton(Icon::menu, qs(texts.pick("菜单", "Menu")), "pageMenuButton",
                                       "onPrimaryIcon", ui::kBarIconSize, header);
  connect(drawer, &QToolButton::clicked, this, [this] {
    runGuarded("The menu button", [this] {
      if (m_context.openMenu) {
        m_context.openMenu();
      }
    });
  });
  bar->addWidget(drawer);

  auto* titles = new QVBoxLayout();
  titles->setContentsMargins(ui::kGap4, 0, 0, 0);
  titles->setSpacing(0);
  m_title = makeElidingLabel(QString(), TypeRole::title, "myDayTitle", header);
  titles->addStretch(1);
  titles->addWidget(m_title);
  // The second header line exists twice: this button for a day, which can be changed, and the
  // plain label below for the tasks without a date. follow() gives both the same text and shows
  // exactly one.
  m_dayLine = new DayLineButton(header);
  connect(m_dayLine, &QAbstractButton::clicked, this,
          [this] { runPageAction(m_context.page, "The day line", [this] { openDaySelector(); }); });
  titles->addWidget(m_dayLine, 0, Qt::AlignLeft);
  m_unscheduled = makeElidingLabel(QString(), TypeRole::subtitle, "myDayUnscheduled", header);
  m_unscheduled->setContentsMargins(ui::kGap4, 0, 0, 0);
  titles->addWidget(m_unscheduled);
  titles->addStretch(1);
  bar->addLayout(titles, 1);

  // The day is looked up when the loader is called, not when it is made, so one filter button
  // serves every day the page goes on to show.
  TagsLoader tags = [this](std::function<void(const TagsValue&)> onValue) {
    const engine::DayArgument day{m_unspecified ? std::nullopt
                                                : std::optional<model::DateTime>(m_date)};
    return tagsOf(m_context.container, engine::taskTagsProvider(day))(std::move(onValue));
  };
  m_filter = new FilterButton(context.page, container, std::move(tags), header, "onPrimaryIcon");
  bar->addWidget(m_filter);
  m_menuButton = makeIconButton(Icon::moreVert, qs(texts.pick("更多", "More")), "myDayMenuButton",
                                "onPrimaryIcon", ui::kBarIconSize, header);
  connect(m_menuButton, &QToolButton::clicked, this,
          [this] { runPageAction(m_context.page, "The My Day menu", [this] { openMenu(); }); });
  bar->addWidget(m_menuButton);
  column->addWidget(header);

  m_body = new QWidget(this);
  m_body->setObjectName(QStringLiteral("myDayBody"));
  auto* body = new QVBoxLayout(m_body);
  body->setContentsMargins(0, 0, 0, 0);
  // The add-task bar's room is kept below the list's viewport (placeAddTaskBar), not in the
  // footer: no row, current or last, ever lies under the bar.
  DayTaskList::Input input{.selectionMode = false,
                           .askViewDate =
                               [this](const model::DateTime& date) {
                                 confirmViewDateTasks(m_context.page, m_context.container, date);
                               },
                           .openItem = m_links.openItem,
                           .bottomRoom = 0};
  // A list stored with more tasks than a list takes says so above the list, with how many it
  // leaves out, so that they are not taken for lost and a refused add is understood.
  m_overflow = new QWidget(m_body);
  m_overflow->setObjectName(QStringLiteral("dayOverflowNotice"));
  auto* overflowRoom = new QVBoxLayout(m_overflow);
  overflowRoom->setContentsMargins(ui::kGap12, ui::kGap8, ui::kGap12, 0);
  const NoticeBox overflowBox = makeNoticeBox("dayOverflow", m_overflow);
  // Its words follow the list's count, set as it arrives.
  QLabel* overflowText = makeLabel(QString(), TypeRole::body, "dayOverflowText", overflowBox.box);
  m_overflowText = overflowText;
  overflowText->setWordWrap(true);
  setStyleRole(overflowText, "noticeText");
  overflowBox.row->addWidget(overflowText, 1);
  overflowRoom->addWidget(overflowBox.box);
  m_overflow->hide();
  body->addWidget(m_overflow);
  m_list = new DayTaskList(context.page, container, std::move(input), m_body);
  body->addWidget(m_list, 1);
  column->addWidget(m_body, 1);
  // The bar is a child of the body but is in no layout; placeAddTaskBar sets its geometry by hand.
  // It has to exist before follow() runs at the end of this constructor, as do the list and the
  // overflow notice.
  m_addBar = new AddTaskBar(context, std::nullopt, m_body);
  m_addBar->setToolTip(
      withShortcut(qs(texts.pick("添加任务", "Add a Task")), QKeySequence(QKeySequence::New)));
  auto* newKey = new QShortcut(QKeySequence::New, this);
  newKey->setObjectName(QStringLiteral("myDayNewTaskShortcut"));
  // The key works while the focus is in this page or its children, so another page in the same
  // window can use the same key for itself.
  newKey->setContext(Qt::WidgetWithChildrenShortcut);
  connect(newKey, &QShortcut::activated, this, [this] {
    runPageAction(m_context.page, "Opening the new task", [this] { m_addBar->open(); });
  });
  // The page starts on its list; a proxy would also send a Tab from the last control back to the
  // list instead of on to the header.
  startFocusOn(this, m_list);
  m_list->view()->viewport()->installEventFilter(this);
  // The potential-task check is a query too: it starts with the list, after the first frame.
  connect(m_list, &DayTaskList::started, this, [this] {
    runGuarded("The potential-task check", [this] {
      listenToPotentialTasks();
      listenToOverflow();
    });
  });

  // Both watches lead to follow(), which reads both values afresh, so it does not matter which of
  // the two changes first. The lambdas ignore the value they are handed for that reason.
  m_dayKind =
      container.listen(engine::dateIsUnspecifiedProvider, [this](const bool&) { follow(); });
  m_selectedDate =
      container.listen(engine::selectedDateProvider, [this](const model::DateTime&) { follow(); });
  m_yesterday = container.listen(
      engine::yesterdayUncompletedCountProvider, [this](const std::optional<std::int64_t>&) {
        runGuarded("The yesterday notice", [this] { announceYesterday(); });
      });
  // Fills the page from the values present now; the watches above bring the later changes. It
  // comes last because it touches nearly every widget made before.
  follow();
  announceYesterday();
}

// Read from the settings at each call and not stored, so the next query or step uses a changed
// time zone.
std::optional<std::string> MyDayPage::zone() const {
  return m_context.container.read(services::settingsProvider).timezone;
}

// Brings the page in line with the chosen day. The two copies are refreshed first, because the
// functions called at the end work from them. Running it twice for the same day gives the same
// page, apart from renewing the watches.
void MyDayPage::follow() {
  state::ProviderContainer& container = m_context.container;
  const services::AppLocalizations& texts = m_context.page.texts;
  m_unspecified = container.read(engine::dateIsUnspecifiedProvider);
  m_date = container.read(engine::selectedDateProvider);
  const engine::DayHeaderTexts header = engine::dayHeaderTexts(
      m_unspecified, m_date, container.read(services::dateLocaleNamesProvider), texts);
  m_title->setText(qs(header.title));
  m_dayLine->setText(qs(header.subtitle));
  m_dayLine->setAccessibleName(qs(header.subtitle));
  m_dayLine->updateGeometry();
  m_unscheduled->setText(qs(header.subtitle));
  m_dayLine->setVisible(!m_unspecified);
  m_unscheduled->setVisible(m_unspecified);
  // Without a date the bar gets nullopt, not the last chosen day, although m_date still holds one.
  m_addBar->setDate(m_unspecified ? std::nullopt : std::optional<model::DateTime>(m_date));
  listenToPotentialTasks();
  listenToOverflow();
  placeAddTaskBar();
}

// Watches whether the shown day has potential tasks, for the menu. m_potentialEmpty has three
// states: true, false, and no value while the answer is loading, has failed or does not apply.
void MyDayPage::listenToPotentialTasks() {
  // The old watch and its answer go before any early return, so the menu cannot offer something on
  // the strength of the day shown before.
  m_potential = {};
  m_potentialEmpty.reset();
  // Called from the constructor, this normally finds the list not started and leaves; the list's
  // started signal then calls it again.
  if (m_unspecified || !m_list->isStarted()) {
    return;
  }
  const engine::DayZoneArgument day{m_date, zone()};
  const auto take = [this](const state::AsyncValue<bool>& value) {
    m_potentialEmpty = value.hasData() ? std::optional<bool>(*value.value()) : std::nullopt;
  };
  m_potential = m_context.container.listen(engine::pTasksIsEmptyProvider(day), take);
  // The watch covers later changes, and this read takes in the answer that may already be there.
  take(m_context.container.read(engine::pTasksIsEmptyProvider(day)));
}

// Keeps the notice above the list in step with the list's size. Unlike the potential-task check it
// also runs for the tasks without a date, which are asked for with an empty date.
void MyDayPage::listenToOverflow() {
  m_overflowWatch = {};
  // Hidden at once, so that a count from the previous day does not stand above the new list while
  // the new count loads.
  m_overflow->hide();
  if (!m_list->isStarted()) {
    return;
  }
  const engine::ListZoneArgument list{
      m_unspecified ? std::nullopt : std::optional<model::DateTime>(m_date), zone()};
  const auto take = [this](const state::AsyncValue<std::size_t>& value) {
    std::optional<std::string> notice;
    if (value.hasData()) {
      notice = engine::listSizeNotice(
          !m_unspecified, *value.value(),
          m_context.container.read(engine::filterProvider).includeDeleted, m_context.page.texts);
    }
    // The text changes only when there is a notice. With no data yet, or a size that needs no
    // words, the box is hidden and keeps its old text unseen.
    if (notice) {
      m_overflowText->setText(qs(*notice));
    }
    m_overflow->setVisible(notice.has_value());
  };
  m_overflowWatch = m_context.container.listen(engine::listSizeProvider(list), take);
  take(m_context.container.read(engine::listSizeProvider(list)));
}

// Runs once when the page is made and again at each change of yesterday's count. Whether there is
// something to say is the engine's decision; no text means no snackbar.
void MyDayPage::announceYesterday() {
  if (const std::optional<std::string> text =
          engine::takeYesterdayNotice(m_context.container, m_context.page.texts)) {
    m_context.page.snackbars.showSnackbar(*text);
  }
}

// Works out the entries anew for each opening of the menu, from the list and the watched answer as
// they stand at that moment.
std::vector<engine::DayMenuEntry> MyDayPage::menuEntries() const {
  state::ProviderContainer& container = m_context.container;
  const auto list = container.read(engine::tasksProvider(false));
  // Both flags need a known answer. A list that is still loading counts as having no items, and an
  // m_potentialEmpty without a value is not equal to false, so it counts as no potential tasks.
  engine::DayMenuContext menu{.dayShown = !m_unspecified,
                              .hasItems = list.hasData() && !list.value()->empty(),
                              .hasPotentialTasks = m_potentialEmpty == std::optional<bool>(false)};
  std::vector<engine::DayMenuEntry> entries = engine::dayMenuEntries(menu, m_context.page.texts);
  // A page made without this link has nowhere to go, so the entry is taken out and not shown dead.
  if (!m_links.openMultiSelect) {
    std::erase_if(entries,
                  [](const engine::DayMenuEntry& entry) { return entry.value == "multi-select"; });
  }
  return entries;
}

void MyDayPage::openMenu() {
  // The menu hangs from the lower left corner of its button. The chosen entry comes back as its
  // value string, the key that chooseMenuEntry compares.
  popupMenuOf<engine::DayMenuEntry, std::string>(
      this, m_menu, QStringLiteral("myDayMenu"), menuEntries(), &engine::DayMenuEntry::value,
      m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())),
      [this](const std::string& value) {
        runPageAction(m_context.page, "The My Day menu", [&] { chooseMenuEntry(value); });
      });
}

// The strings have to match the values given by engine::dayMenuEntries; one that is not listed
// here does nothing.
void MyDayPage::chooseMenuEntry(const std::string& value) {
  if (value == "import") {
    showTaskImport();
  } else if (value == "export") {
    copySummary();
  } else if (value == "multi-select") {
    if (m_links.openMultiSelect) {
      m_links.openMultiSelect();
    }
  } else if (value == "delete_ptasks") {
    clearVirtualTasks();
  }
}

void MyDayPage::showTaskImport() {
  // The target day and zone as they are now, even while the tasks without a date are shown.
  const model::DateTime date = m_context.container.read(engine::selectedDateProvider);
  const std::optional<std::string> zone = this->zone();
  // Made before the page is pushed, so the import keeps this day and zone even if another day is
  // chosen while the dialog is open.
  exchange::ImportCallback import = exchange::taskImportCallback(
      PageServices(m_context.container).imports(), m_context.page.texts, date, zone);
  Router* router = &m_context.router;
  router->pushPage([import](RouteContext& page, const RouteMatch&) -> QWidget* {
    const services::AppLocalizations& texts = page.page.texts;
    // The dialog closes through the router of the route it was opened in, so the callback needs
    // nothing of this page, which may be gone by then.
    Router* pages = &page.router;
    return new ImportDialog(
        page.page, nullptr,
        ImportDialogInput{.title = texts.pick("导入任务", "Import Tasks"),
                          .hint = texts.pick("粘贴任务 JSON 或每行一个任务",
                                             "Paste task JSON or one task per line"),
                          .confirmLabel = texts.pick("导入", "Import"),
                          .initialText = "",
                          .onImport = import,
                          .textStyle = TypeRole::monospace,
                          .allowFile = false,
                          .onClose = [pages](std::optional<std::string>) { pages->pop(); },
                          .maxTextBytes = exchange::kMaxTaskImportTextBytes});
  });
}

// Starts copying the shown day's summary and reports the outcome in a snackbar once the work
// completes. There is no summary for the tasks without a date, so it returns at once for them.
void MyDayPage::copySummary() {
  if (m_unspecified) {
    return;
  }
  state::ProviderContainer& container = m_context.container;
  PageServices services(container);
  const exchange::DaySummarySource source{
      .database = services.database(),
      .preferences = *container.read(services::sharedPreferencesProvider),
      .generator = container.read(engine::dayGeneratorProvider),
      .scheduler = m_context.page.scheduler};
  const services::AppLocalizations& texts = m_context.page.texts;
  SnackbarSink& snackbars = m_context.page.snackbars;
  // The copy can finish after the page has been destroyed. Both handlers then stay silent, and the
  // texts and the snackbars, which they hold by reference, are not touched.
  QPointer<MyDayPage> self(this);
  exchange::copyDaySummary(source, m_date, m_context.page.clipboard)
      .onComplete(
          [self, &texts, &snackbars](const exchange::DaySummaryCopy& outcome) {
            if (self) {
              snackbars.showSnackbar(exchange::daySummarySnackbarText(outcome, texts));
            }
          },
          [self, &texts, &snackbars](std::exception_ptr failure) {
            if (self) {
              snackbars.showSnackbar(exchange::daySummaryFailureText(failure, texts),
                                     SnackbarKind::error);
            }
          });
}

// Clears the day on screen: m_date and the zone are read when the action runs. The tasks without a
// date have no such day, hence the early return.
void MyDayPage::clearVirtualTasks() {
  if (m_unspecified) {
    return;
  }
  runPageAction(m_context.page, "Clearing the virtual tasks",
                [this] { PageServices(m_context.container).previews().clearDay(m_date, zone()); });
}

void MyDayPage::openDaySelector() {
  if (m_unspecified) {
    return;
  }
  BottomSheet* sheet = &m_context.sheet;
  // The callback takes the sheet's address and not the page, since closing needs nothing else. The
  // selector is made without a parent and handed to the sheet.
  auto* selector =
      new DaySelectorBar(m_context.page, m_context.container, [sheet] { sheet->dismiss(); });
  sheet->open(selector);
  // Asked for after opening, when the selector has been given to the sheet. If the shown day is
  // none of its three day rows, the focus is left as it is.
  selector->focusSelected();
}

// Only asks: the day changes after a yes in the dialog, and the page then follows the container. A
// step of -1 is the day before the shown one, 1 the day after.
void MyDayPage::askStep(int days) {
  if (m_unspecified) {
    return;
  }
  confirmViewDateTasks(m_context.page, m_context.container,
                       engine::stepCalendarDays(m_date, days, zone()));
}

void MyDayPage::keyPressEvent(QKeyEvent* event) {
  // Without the keypad flag, Ctrl+Page Up on the keypad counts the same as on the main block,
  // while Ctrl+Shift+Page Up still does not match.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  // With no day shown there is nothing to step from, so the key goes on to the base class
  // unaccepted.
  if ((event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) &&
      modifiers == Qt::ControlModifier && !m_unspecified) {
    event->accept();
    runPageAction(m_context.page, "Stepping a day",
                  [&] { askStep(event->key() == Qt::Key_PageUp ? -1 : 1); });
    return;
  }
  QWidget::keyPressEvent(event);
}

void MyDayPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeAddTaskBar();
}

bool MyDayPage::eventFilter(QObject* watched, QEvent* event) {
  // The viewport narrows when the scroll bar comes, and takes its size once the rows show.
  if (watched == m_list->view()->viewport() && event->type() == QEvent::Resize) {
    placeAddTaskBar();
  }
  // The resize is only observed; passing it on lets the list handle it as usual.
  return QWidget::eventFilter(watched, event);
}

// Places the add bar by hand, keeps the list's rows clear of it and lifts the snackbars above it.
void MyDayPage::placeAddTaskBar() {
  // Over the cards: as wide as they are in the list's viewport, whatever its scroll bar takes.
  const QWidget* viewport = m_list->view()->viewport();
  // A hidden view's viewport may not have its real width yet, so the body's width stands in until
  // the view shows and its resize comes through the event filter.
  const int room = m_list->view()->isVisible() ? viewport->width() : m_body->width();
  const int width = std::max(0, room - 2 * ui::kPageMargin);
  const int height = m_addBar->sizeHint().height();
  // Were kGap16 16, a body 600 high and a bar of 48 would give a top of 600 - 48 - 16 = 536 and a
  // lower edge at 584.
  m_addBar->setGeometry(ui::kPageMargin, m_body->height() - height - ui::kGap16, width, height);
  // The bar overlaps its sibling, the list, so it has to be on top to be seen and clicked.
  m_addBar->raise();
  // With the same numbers and a kGap8 of 8 this keeps 72 free, so the rows end at 528, 8 above the
  // bar. It may resize the viewport and bring us back here through the event filter; the amount
  // does not depend on the viewport, so the second call asks for the same room.
  m_list->view()->reserveBottom(height + ui::kGap16 + ui::kGap8);
  // The snackbars are shared with other pages, so a page that is hidden, or still being built,
  // must not move them.
  if (isVisible()) {
    m_context.page.snackbars.setBottomOffset(height + ui::kGap16);
  }
}

void MyDayPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Placements made while the page was hidden left the snackbars alone, so their offset has to be
  // set now.
  placeAddTaskBar();
}

void MyDayPage::hideEvent(QHideEvent* event) {
  // The snackbars of other pages have the window's bottom to themselves again.
  m_context.page.snackbars.setBottomOffset(0);
  QWidget::hideEvent(event);
}

}  // namespace qm::pages
