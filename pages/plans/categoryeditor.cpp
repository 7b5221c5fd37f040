/*
 * Edits a plan category as a draft held by a CategoryEditController, with the fields, the common
 * frame and the delete question all tied to that controller. A change in a field goes through
 * edit, which replaces the draft; the controller's listener then rewrites the delete question.
 * Save hands the loaded and the edited category to the categories service, while Delete uses the
 * loaded uuid. The frame holds a plain pointer to the controller, so it has to be destroyed first.
 */
#include "pages/plans/categoryeditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <charconv>
#include <string>
#include <utility>
#include <variant>

#include "engine/categoryeditcontroller.h"
#include "engine/planproviders.h"
#include "pages/common/boundedtextedit.h"
#include "pages/common/entityeditor.h"
#include "pages/common/pageservices.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/router.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"
#include "services/textlimits.h"
#include "state/providercontainer.h"

namespace qm::pages {
namespace {

// Sets only the visible height of the description field, not how many lines it accepts.
constexpr int kDescriptionLines = 3;

// A Done that is complete from the start, for handlers whose work has already run when they
// return. If the work throws, the handler never gets as far as making one.
Done done(model::Scheduler& scheduler) {
  return Done::ready(scheduler, std::monostate{});
}

QLabel* fieldLabel(const std::string& text, std::string_view name, QWidget* parent) {
  return makeLabel(qs(text), TypeRole::label, name, parent);
}

}  // namespace

// from_chars has to succeed and also consume the whole text. So "12" gives 12 and "-3" gives -3,
// while "12a" stops at the letter and gives 0. An empty text, a leading plus sign and a number
// beyond 64 bits give 0 too.
std::int64_t categorySequenceOf(const QString& text) {
  const std::string digits = toStd(text);
  std::int64_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, failure] = std::from_chars(digits.data(), end, value);
  return failure == std::errc() && stop == end ? value : 0;
}

CategoryEditor::CategoryEditor(RouteContext& context, model::PlanCatg category, bool isNew,
                               QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_controller(std::make_unique<engine::CategoryEditController>(std::move(category))) {
  setObjectName(QStringLiteral("categoryEditor"));
  const services::AppLocalizations& texts = context.page.texts;
  // The category parameter has been moved into the controller by now, so the fields are filled
  // from the controller's copy.
  const model::PlanCatg& loaded = m_controller->initial();

  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("categoryEditorBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(ui::kPageMargin, ui::kGap16, ui::kPageMargin, ui::kGap16);
  column->setSpacing(ui::kGap8);

  column->addWidget(fieldLabel(texts.pick("名称", "Name"), "categoryNameLabel", body));
  m_name = new QLineEdit(qs(loaded.name), body);
  m_name->setObjectName(QStringLiteral("categoryNameField"));
  setStyleRole(m_name, "outlined");
  connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
    edit([&](model::PlanCatg& draft) { draft.name = toStd(text); });
  });
  column->addWidget(m_name);
  column->addSpacing(ui::kGap8);

  column->addWidget(fieldLabel(texts.pick("描述（可选）", "Description (optional)"),
                               "categoryDescriptionLabel", body));
  auto* description = new BoundedTextEdit(body);
  m_description = description;
  m_description->setObjectName(QStringLiteral("categoryDescriptionField"));
  // Filled before textChanged is connected, so that loading the stored text does not count as an
  // edit.
  m_description->setPlainText(qs(loaded.desc));
  m_description->setTabChangesFocus(true);
  // Room for the text lines, plus a gap and a border both above and below them.
  m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * kDescriptionLines +
                                2 * (ui::kGap8 + ui::kBorderWidth));
  connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
    edit([&](model::PlanCatg& draft) { draft.desc = toStd(m_description->toPlainText()); });
  });
  column->addWidget(m_description);
  column->addWidget(makeOverlongNotice(description, services::overlongEntryMessage(texts),
                                       "categoryDescriptionOverlong", body));
  column->addSpacing(ui::kGap8);

  column->addWidget(fieldLabel(texts.pick("次序", "Sequence"), "categorySequenceLabel", body));
  m_sequence = new QLineEdit(qs(std::to_string(loaded.seq)), body);
  m_sequence->setObjectName(QStringLiteral("categorySequenceField"));
  m_sequence->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  setStyleRole(m_sequence, "outlined");
  // The draft follows each keystroke, but the field itself is not rewritten. Typing "-5" therefore
  // passes through 0 at the lone minus sign and ends at -5, with the text left as typed.
  connect(m_sequence, &QLineEdit::textChanged, this, [this](const QString& text) {
    edit([&](model::PlanCatg& draft) { draft.seq = categorySequenceOf(text); });
  });
  column->addWidget(m_sequence);
  column->addStretch(1);

  EntityEditorInput input;
  input.title =
      isNew ? texts.pick("添加分类", "Add Category") : texts.pick("编辑分类", "Edit Category");
  input.controller = m_controller.get();
  input.body = body;
  model::Scheduler* scheduler = &context.page.scheduler;
  state::ProviderContainer* container = &context.container;
  input.onSave = [this, scheduler, container] {
    // The draft is read when Save runs, not when the handler is made, so it includes the latest
    // edits.
    PageServices(*container).categories().save(m_controller->initial(), m_controller->value());
    return done(*scheduler);
  };
  // A category not stored yet has nothing to delete.
  if (!isNew) {
    input.onDelete = [this, scheduler, container] {
      // The selection is cleared only after the removal: if remove throws, the category stays
      // selected.
      PageServices(*container).categories().remove(m_controller->initial().uuid);
      // The plans page shows its overview again.
      container->notifier(engine::selectedCatgProvider).clear();
      return done(*scheduler);
    };
  }
  input.deleteTitle = texts.pick("删除分类", "Delete Category");
  // A category offers no copy: the frame shows no Copy button.
  input.onCopy = [scheduler](std::unique_ptr<engine::EntityEditController>) {
    return done(*scheduler);
  };
  input.copyLabel = "";
  Router* router = &context.router;
  // The page is popped whatever result the frame reports.
  input.onClose = [router](std::optional<bool>) { router->pop(); };
  m_frame = new EntityEditor(context.page, std::move(input), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_frame);
  // Focus given to this editor, also through the dialog's own proxy, ends up in the frame.
  setFocusProxy(m_frame);

  const auto question = [this] {
    const std::string& name = m_controller->value().name;
    m_frame->setDeleteMessage(m_context.page.texts.isChinese()
                                  ? "确定要删除「" + name + "」吗？"
                                  : "Are you sure you want to delete \"" + name + "\"?");
  };
  // The listener keeps the question in step with the typed name. The direct call after it sets the
  // question for the loaded name, before any edit has been made.
  m_listening = m_controller->addListener(question);
  question();
}

// Members are destroyed before the QWidget base deletes its children. Left to the base, the frame
// would outlive the controller it points to.
CategoryEditor::~CategoryEditor() {
  // The frame listens to the controller, which goes with this object's members.
  delete m_frame;
}

// Works on a copy of the whole draft, so a change to one field keeps the others as last edited. If
// the change throws, setValue is not reached and the controller keeps its former draft.
void CategoryEditor::edit(const std::function<void(model::PlanCatg&)>& change) {
  runGuarded("Editing the category", [&] {
    model::PlanCatg next = m_controller->value();
    change(next);
    m_controller->setValue(std::move(next));
  });
}

}  // namespace qm::pages
